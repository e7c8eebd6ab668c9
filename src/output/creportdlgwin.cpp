/*
 * Wraps the report chooser in a dialog window that is its Qt parent.
 */
#include "creportdlgwin.h"

#include "creportdlg.h"
#include "uihelpers.h"

CReportDlgWin::CReportDlgWin(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CReportDlg(collection, settings, this);
}
