#include "centrydlgwin.h"

#include "ccamwidget.h"
#include "centrydlg.h"
#include "uihelpers.h"

#include <QPushButton>
#include <QResizeEvent>

CEntryDlgWin::CEntryDlgWin(QWidget *parent, CStorage *storage, CAppSettings *settings)
    : QDialog(parent)
{
    setupDialogWindow(this);
    content = new CEntryDlg(this, storage, settings);
}

CEntryDlgWin::~CEntryDlgWin()
{
    // A content shown elsewhere at this moment still belongs to this window.
    reclaimContent();
}

void CEntryDlgWin::reclaimContent()
{
    if (!content)
        return;
    if (content->parentWidget() != this)
        content->setParent(this);
    for (QPushButton *b : {content->okButton,
                           content->cancelButton,
                           content->applyButton,
                           content->leftButton,
                           content->rightButton,
                           content->editTemplateButton})
        b->show();
    content->show();
    resize(content->size());
}

void CEntryDlgWin::showEvent(QShowEvent *event)
{
    content->resize(lastWidth, lastHeight);
    content->result = -1;
    QDialog::showEvent(event);
    reclaimContent();
}

void CEntryDlgWin::resizeEvent(QResizeEvent *event)
{
    lastWidth = event->size().width();
    lastHeight = event->size().height();
    if (content)
        content->resize(event->size());
}

void CEntryDlgWin::closeEvent(QCloseEvent *event)
{
    // A later save from the fast-edit pane must not write into an item nobody edits now.
    if (content)
        content->releaseItem();
    // The camera is held only while the editor is open.
    if (content && content->camera)
        content->camera->OnStopCam();
    QDialog::closeEvent(event);
}
