#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CTEFieldDlg;

// The window of the field properties dialog; the template editor presets its content, runs
// exec(), reads the result and the field back and deletes it.
class CTEFieldDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CTEFieldDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CTEFieldDlg *content = nullptr;
};
