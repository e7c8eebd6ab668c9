#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CCurSettingsDlg;

// The window of the currency and date settings. The caller runs exec(), reads the content's
// result and deletes the window.
class CCurSettingsDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CCurSettingsDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CCurSettingsDlg *content = nullptr;
};
