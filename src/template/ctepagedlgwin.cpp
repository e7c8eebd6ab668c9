/*
 * Sets up the dialog window first, then creates the form as its child.
 */
#include "ctepagedlgwin.h"

#include "ctepagedlg.h"
#include "uihelpers.h"

CTEPageDlgWin::CTEPageDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CTEPageDlg(dataFile, settings, this);
}
