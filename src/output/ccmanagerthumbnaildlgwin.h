#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CManagerThumbnailDlg;

// The window of the Cards Manager. The caller runs exec() and then reads content->changed.
class CCManagerThumbnailDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CCManagerThumbnailDlgWin(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    CManagerThumbnailDlg *content = nullptr;
};
