/*
 * Hosts the currency and date settings widget, whose buttons close this window.
 */
#include "ccursettingsdlgwin.h"

#include "ccursettingsdlg.h"

CCurSettingsDlgWin::CCurSettingsDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    content = new CCurSettingsDlg(dataFile, settings, this);
}
