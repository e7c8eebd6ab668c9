#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CTmplEditor;

// The template editor window. The opening command presets its content, calls
// CTmplEditor::updateLists, runs exec(), reads the result and deletes the window.
class CTmplEditorWin : public CDialogWin
{
    Q_OBJECT
public:
    CTmplEditorWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CTmplEditor *content = nullptr;
};
