#include "cstatsdlgwin.h"

#include "cstatsdlg.h"

CStatsDlgWin::CStatsDlgWin(CDataFile *collection, CAppSettings *settings, CStats *panel, QWidget *parent)
    : CDialogWin(parent)
{
    content = new CStatsDlg(collection, settings, panel, this);
}
