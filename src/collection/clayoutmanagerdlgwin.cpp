/*
 * Wraps the layout editor widget in a dialog window, which as its Qt parent also deletes it.
 */
#include "clayoutmanagerdlgwin.h"

#include "clayoutmanagerdlg.h"

CLayoutManagerDlgWin::CLayoutManagerDlgWin(CDataFile *dataFile,
                                           CAppSettings *settings,
                                           QWidget *parent)
    : CDialogWin(parent)
{
    content = new CLayoutManagerDlg(dataFile, settings, this);
}
