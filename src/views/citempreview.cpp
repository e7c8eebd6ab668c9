#include "citempreview.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>

CItemPreview::CItemPreview(CDataFile *dataFile, QWidget *parent)
    : QWidget(parent)
    , firstPanel(new QWidget(this))
    , statsPanel(new QWidget(this))
    , fastEditArea(new QScrollArea(this))
    , fastEditSnapshot(new QLabel(fastEditArea))
    , layoutMenu(new QMenu(this))
    , webView(new QLabel(firstPanel))
    , dataFile(dataFile)
{
    webView->setAlignment(Qt::AlignCenter);
    webView->setWordWrap(true);
    statsPanel->hide();
    fastEditArea->hide();
}

void CItemPreview::fillTemplateMenu()
{
    layoutMenu->clear();
}

bool CItemPreview::isFastEditActive() const
{
    return fastEditArea->isVisible();
}

void CItemPreview::OnTemplateChange(const CDataFile::layoutType *) { }

void CItemPreview::refresh()
{
    setItem(dataFile, currentItem);
}

void CItemPreview::setItem(CDataFile *file, CDataFile::slinedata *item)
{
    dataFile = file;
    currentItem = item;
    if (!item)
        webView->clear();
}

void CItemPreview::showWelcome()
{
    currentItem = nullptr;
    webView->setText(tr("No item selected"));
}

void CItemPreview::updateSize()
{
    const int panelHeight = qMax(0, height() - 4 - heightReduction);
    firstPanel->setGeometry(0, topInset, width(), panelHeight);
    webView->setGeometry(0, 0, firstPanel->width(), firstPanel->height());
    statsPanel->setGeometry(firstPanel->geometry());
    fastEditArea->setGeometry(firstPanel->geometry());
}

void CItemPreview::slotStatsDialog() { }

void CItemPreview::slotStatSettings() { }

void CItemPreview::slotStatsRefresh() { }

void CItemPreview::resizeEvent(QResizeEvent *)
{
    updateSize();
}
