/*
 * Prepares the dialog window, then creates the add form as its child.
 */
#include "caddlgwin.h"

#include "caddlg.h"
#include "uihelpers.h"

CAddDlgWin::CAddDlgWin(CDataFile *data, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CAddDlg(data, settings, this);
}
