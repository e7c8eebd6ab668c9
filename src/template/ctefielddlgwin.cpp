/*
 * Wraps a CTEFieldDlg in a dialog window, which owns it as its parent.
 */
#include "ctefielddlgwin.h"

#include "ctefielddlg.h"
#include "uihelpers.h"

CTEFieldDlgWin::CTEFieldDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CTEFieldDlg(dataFile, settings, this);
}
