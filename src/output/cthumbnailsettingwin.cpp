/*
 * Wraps the quick cards creator in a dialog window that is its Qt parent.
 */
#include "cthumbnailsettingwin.h"

#include "cthumbnailsetting.h"
#include "uihelpers.h"

CThumbnailSettingWin::CThumbnailSettingWin(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CThumbnailSetting(collection, settings, this);
}
