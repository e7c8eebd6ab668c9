/*
 * Creates the options form as its child, so Qt deletes both together.
 */
#include "clistreportdlgwin.h"

#include "clistreportdlg.h"

CListReportDlgWin::CListReportDlgWin(void *context, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
    , content(new CListReportDlg(context, settings, this))
{ }
