#include "csettingsdlgwin.h"

#include "csettingsdlg.h"

CSettingsDlgWin::CSettingsDlgWin(CAppSettings *settings, CDataFile *dataFile, QWidget *parent)
    : CDialogWin(parent)
{
    content = new CSettingsDlg(settings, dataFile, this);
}
