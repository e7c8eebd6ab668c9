#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CSettingsDlg;

// The window of the Preferences. The caller runs exec() and deletes the window.
class CSettingsDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CSettingsDlgWin(CAppSettings *settings, CDataFile *dataFile, QWidget *parent);

    CSettingsDlg *content = nullptr;
};
