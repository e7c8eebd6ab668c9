#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CBackupManagerDlg;
class CDataFile;

// The window of the Backup Manager. The caller scans, runs exec(), reads the content's
// result and deletes the window.
class CBackupManagerDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CBackupManagerDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CBackupManagerDlg *content = nullptr;
};
