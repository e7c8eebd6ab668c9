/*
 * Puts a CPaperSizeDlg into a dialog window, passing all options on unchanged.
 */
#include "cpapersizedlgwin.h"

#include "cpapersizedlg.h"

CPaperSizeDlgWin::CPaperSizeDlgWin(CAppSettings *settings, QWidget *parent, bool sizeOnly, int mode)
    : CDialogWin(parent)
    , content(new CPaperSizeDlg(settings, this, sizeOnly, mode))
{ }
