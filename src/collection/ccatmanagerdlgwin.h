#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CCatManagerDlg;

// The window of the category manager. The caller runs exec() and deletes the window; there is
// no result to read, every change is applied at once.
class CCatManagerDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CCatManagerDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CCatManagerDlg *content = nullptr;
};
