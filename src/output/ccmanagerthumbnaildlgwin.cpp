/*
 * Sets up the dialog window first and then creates the Cards Manager content inside it, passing
 * itself as the parent.
 */
#include "ccmanagerthumbnaildlgwin.h"

#include "cmanagerthumbnaildlg.h"
#include "uihelpers.h"

CCManagerThumbnailDlgWin::CCManagerThumbnailDlgWin(CDataFile *collection,
                                                   CAppSettings *settings,
                                                   QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CManagerThumbnailDlg(collection, settings, this);
}
