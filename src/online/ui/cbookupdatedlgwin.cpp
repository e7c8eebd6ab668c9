/*
 * Wraps the book updater in a dialog window: the constructor first sets the window up, then
 * creates the content with itself as parent.
 */
#include "cbookupdatedlgwin.h"

#include "cbookupdatedlg.h"
#include "uihelpers.h"

CBookUpdateDlgWin::CBookUpdateDlgWin(CDataFile *data,
                                     CAppSettings *settings,
                                     QTableWidget *collectionGrid,
                                     CStorage *storage,
                                     QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CBookUpdateDlg(data, settings, collectionGrid, storage, this);
}
