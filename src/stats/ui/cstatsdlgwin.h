#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CStats;
class CStatsDlg;

// Window of the statistic manager.
class CStatsDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CStatsDlgWin(CDataFile *collection, CAppSettings *settings, CStats *panel, QWidget *parent);

    CStatsDlg *content;
};
