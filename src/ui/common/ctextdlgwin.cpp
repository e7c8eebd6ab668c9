#include "ctextdlgwin.h"

#include "ctextdlg.h"

CTextDlgWin::CTextDlgWin(CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
    , content(new CTextDlg(settings, this))
{ }
