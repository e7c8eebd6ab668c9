/*
 * Fills the window with the category manager, created as its child.
 */
#include "ccatmanagerdlgwin.h"

#include "ccatmanagerdlg.h"

CCatManagerDlgWin::CCatManagerDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    content = new CCatManagerDlg(dataFile, settings, this);
}
