#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CListReportDlg;

// The modal window of the list report options; callers read its content's result.
class CListReportDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CListReportDlgWin(void *context, CAppSettings *settings, QWidget *parent);

    CListReportDlg *content;
};
