/*
 * Hosts the gallery widget in a dialog and keeps it as large as the dialog.
 */
#include "cloadtemplatedlgwin.h"

#include "cloadtemplatedlg.h"

CLoadTemplateDlgWin::CLoadTemplateDlgWin(CDataFile *dataFile, QWidget *parent)
    : QDialog(parent)
{
    content = new CLoadTemplateDlg(dataFile, this);
}

void CLoadTemplateDlgWin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The content is still null while its own constructor resizes this window.
    if (content)
        content->setGeometry(0, 0, width(), height());
}
