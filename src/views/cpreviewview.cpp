#include "cpreviewview.h"

#include "cpreviewnetwork.h"
#include "cstorage.h"

#include <QMouseEvent>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebSettings>

CPreviewView::CPreviewView(CDataFile *dataFile, QWidget *parent)
    : QWebView(parent)
    , dataFile(dataFile)
    , network(new CPreviewNetwork(this))
{
    QWebPage *webPage = page();
    webPage->setNetworkAccessManager(network);
    QWebSettings *s = webPage->settings();
    s->setAttribute(QWebSettings::AutoLoadImages, true);
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    webPage->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Dropping a file on the pane would make the view load it as a page.
    setAcceptDrops(false);
}

void CPreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view's own double click (selecting a word) is never run.
    if (!page() || !page()->mainFrame())
        return;
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(event->pos());
    const QString image = hit.imageUrl().toString();
    if (image.isEmpty() || !dataFile || !dataFile->storage)
        return;
    const QString path = dataFile->storage->imagePathFromPreview(image);
    if (!path.isEmpty())
        emit pictureOpened(path);
}

void CPreviewView::contextMenuEvent(QContextMenuEvent *)
{
}
