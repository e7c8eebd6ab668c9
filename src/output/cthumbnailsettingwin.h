#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CThumbnailSetting;

// The window of the quick cards creator, centred over the Cards Manager. The caller runs
// exec() and then reads content->created.
class CThumbnailSettingWin : public CDialogWin
{
    Q_OBJECT
public:
    CThumbnailSettingWin(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    CThumbnailSetting *content = nullptr;
};
