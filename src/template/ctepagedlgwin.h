#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CTEPageDlg;

// The window of the page properties dialog; the template editor presets its content, runs
// exec(), reads the result and deletes it.
class CTEPageDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CTEPageDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CTEPageDlg *content = nullptr;
};
