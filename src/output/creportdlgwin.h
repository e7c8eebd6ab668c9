#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CReportDlg;

// The Report manager window; the command reads content->resultCode after exec().
class CReportDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CReportDlgWin(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    CReportDlg *content;
};
