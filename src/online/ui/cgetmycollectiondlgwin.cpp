/*
 * Puts the import panel into a fixed-size dialog and turns a rejection of that dialog into a call
 * of the panel's onAbort.
 */
#include "cgetmycollectiondlgwin.h"

#include "cgetmycollectiondlg.h"

CGetMyCollectionDlgWin::CGetMyCollectionDlgWin(CDataFile *collection, int mode, QWidget *parent)
    : CDialogWin(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    content = new CGetMyCollectionDlg(collection, mode, this);
    setFixedSize(560, 180);
    connect(this, &QDialog::rejected, content, &CGetMyCollectionDlg::onAbort);
}
