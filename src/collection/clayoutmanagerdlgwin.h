#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CLayoutManagerDlg;

// The window of the Layout Manager. The caller connects the content's previewData, runs
// exec(), reads the content's accepted value and deletes the window.
class CLayoutManagerDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CLayoutManagerDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CLayoutManagerDlg *content = nullptr;
};
