#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CFormulaDlg;
class QString;
class QWidget;

// The "Edit Formula" window. The caller presets the content, runs exec(), reads
// `content->accepted` and deletes the window.
class CFormulaDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CFormulaDlgWin(CDataFile *dataFile, CAppSettings *settings, int fieldIndex, QWidget *parent);

    // The item editor's way in: edits one item's own expression of Formula field
    // `fieldIndex`; true (and the expression replaced) when the user pressed Ok.
    static bool editItemFormula(CDataFile *dataFile,
                                CAppSettings *settings,
                                int fieldIndex,
                                QWidget *parent,
                                QString *expression);

    CFormulaDlg *content = nullptr;
};
