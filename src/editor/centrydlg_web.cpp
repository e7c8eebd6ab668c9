/*
 * Turns a typed phrase into pictures in the item. A site button builds the site's search address,
 * a hidden page loads it under a timer, and the addresses of pictures found in the answer become a
 * table shown in the visible page. searchMode, set when a search starts, decides later which
 * elements count as pictures. A double click, a right press, the snapshot button or the webcam
 * then hands over an image that is stored first and listed in the item second. The search buttons
 * stay disabled while a request runs, so one search ends before the next begins.
 */
#include "centrydlg.h"

#include "cappsettings.h"
#include "ccamwidget.h"
#include "cimagemanager.h"
#include "cinfodlgwin.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "cwebpanenetwork.h"
#include "cwebsearchsites.h"
#include "cwview.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <memory>

// The item editor's "Web search" page (a site's search results read by a hidden page and shown
// as a grid of pictures, a small browser, pictures taken from the page into the item) and its
// "Manage images" page with the webcam. Every use of the web engine by the editor is here.

namespace {

int whole(double value)
{
    return int(value);
}

// Style roles of the theme as the web page uses them.
enum {
    RoleButton = 1,
    RoleLabel = 9,
    RoleEditor = 10,
    RoleViewer = 15,
    RoleBacking = 21
};

const char *const BlankPage = "<html><body></body></html>";

// The settings both of the editor's pages share: no plug-ins or applets, no windows opened and
// no clipboard read by scripts.
void restrictPage(QWebSettings *web, bool javaScript, bool images)
{
    web->setAttribute(QWebSettings::JavascriptEnabled, javaScript);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    web->setAttribute(QWebSettings::AutoLoadImages, images);
}

// A word of the phrase as it goes into a site's address: what would otherwise end the query
// value or start another ("&", "#", "?", "+", "=") is percent-encoded, as is every byte outside
// plain ASCII letters and digits.
QString queryWord(const QString &word)
{
    // The word is taken as UTF-8 and each byte is encoded on its own, so "R&B" becomes "R%26B" and
    // "é" becomes "%C3%A9". Hyphen, dot, underscore and tilde pass unchanged. The result is pure
    // ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(word));
}

} // namespace

// --- building --------------------------------------------------------------------------------

void CEntryDlg::createSearchPage()
{
    searchPage = new QWebPage;
    searchPage->setNetworkAccessManager(
            new CWebPaneNetwork(CWebPaneNetwork::DocumentOnly, searchPage));
    // A result page is read as the site serves it: nothing runs and no picture is fetched.
    restrictPage(searchPage->settings(), false, false);
}

CEntryDlg::~CEntryDlg()
{
    // The only member that is not a Qt child of the editor. A search still running ends here
    // without telling an editor that is going away.
    if (searchPage)
        disconnect(searchPage, nullptr, this, nullptr);
    delete searchPage;
}

void CEntryDlg::buildWebPage(QWidget *page)
{
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };
    const QString images = settings ? settings->imagesFolder : QString();

    auto *phraseLabel = new QLabel(tr2("Search phrase"), page);
    phraseLabel->setGeometry(8, 0, 640, 18);
    style(phraseLabel, RoleLabel);
    phraseEdit = new QLineEdit(page);
    phraseEdit->setGeometry(8, 18, 640, 22);
    style(phraseEdit, RoleEditor);

    auto button = [&](const QString &caption, const QRect &place, void (CEntryDlg::*slot)()) {
        auto *b = new QPushButton(caption, page);
        b->setGeometry(place);
        // A push button inside a dialog is auto-default unless told otherwise, and Enter in the
        // phrase or address field could then press one of them.
        b->setAutoDefault(false);
        style(b, RoleButton);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auctionButton = button(QStringLiteral("eBay"), QRect(8, 45, 70, 20), &CEntryDlg::OnEBaySearch);
    bookshopButton = button(QStringLiteral("Amazon"), QRect(88, 45, 70, 20),
                            &CEntryDlg::OnAmazonSearch);
    collectablesButton = button(QStringLiteral("Delcampe"), QRect(168, 45, 70, 20),
                                &CEntryDlg::OnDelcampe);
    collectablesButton->hide();
    catalogueButton = button(QStringLiteral("Colnect"), QRect(248, 45, 70, 20),
                             &CEntryDlg::OnColnect);
    catalogueButton->hide();

    webHint = new QLabel(tr2("Double click or use Right Button on Image to Add it into list"), page);
    webHint->resize(600, 20);
    style(webHint, RoleLabel);

    // Wide enough for its caption in the themes' button padding; it still ends before Back.
    openUrlButton = button(tr2("Open URL"), QRect(518, 70, 68, 22), &CEntryDlg::OnGoogleSearch);
    backButton = button(QString(), QRect(588, 70, 25, 22), &CEntryDlg::OnWebBack);
    backButton->setIcon(QIcon(QDir(images).filePath(QStringLiteral("bwback.png"))));
    backButton->setIconSize(QSize(16, 16));
    snapshotButton = button(QString(), QRect(618, 70, 25, 22), &CEntryDlg::OnWebCaptured);
    snapshotButton->setIcon(QIcon(QDir(images).filePath(QStringLiteral("camcapt.png"))));
    snapshotButton->setIconSize(QSize(16, 16));

    addressEdit = new QLineEdit(CWebSearchSites::address(CWebSearchSites::HomePage), page);
    addressEdit->setGeometry(8, 70, 500, 22);
    style(addressEdit, RoleEditor);

    webFrame = new QWidget(page);
    webFrame->setGeometry(9, 96, 638, 288);
    style(webFrame, RoleBacking);

    // The scene and its view go with the editor.
    webScene = new QGraphicsScene(this);
    webViewer = new QGraphicsView(webScene, page);
    webViewer->setGeometry(8, 95, 640, 290);
    webViewer->setFrameShape(QFrame::NoFrame);
    webViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    webViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    webViewer->setAutoFillBackground(true);
    webViewer->scale(0.6, 0.6);
    style(webViewer, RoleViewer);

    webView = new CWView;
    auto *viewPage = new QWebPage(webView);
    viewPage->setNetworkAccessManager(new CWebPaneNetwork(CWebPaneNetwork::WebAddresses, viewPage));
    webView->setPage(viewPage);
    webView->resize(1062, 479);
    webView->moveBy(2, 2);
    webView->setZoom(1.0);
    webScene->addItem(webView);
    // A page opened from the address field is a web page like any other and may need its
    // scripts; it still opens no windows and reads no clipboard.
    restrictPage(viewPage->settings(), true, true);
    webView->setHtml(QString::fromLatin1(BlankPage), QUrl());
    connect(webView, &CWView::mouseDoubleClickEventSignal, this, &CEntryDlg::OnWebDoubleClick);
    connect(webView, &CWView::mousePressEventSignal, this, &CEntryDlg::OnWebClick);
}

void CEntryDlg::buildCameraPage(QWidget *page)
{
    camera = new CCamWidget(settings, page);
    camera->setGeometry(0, 0, 600, 300);
    connect(camera, &CCamWidget::imageCaptured, this, &CEntryDlg::OnImageCaptured);
}

// --- geometry --------------------------------------------------------------------------------

void CEntryDlg::placeWebHint()
{
    if (!webHint)
        return;
    // The hint sits right above the strip of pictures at the bottom of the page (where the
    // strip would be when the template has no list to show there).
    const int strip = imageTarget ? imageTarget->y()
                                  : whole(pageStack->height() - 128 * scale - 2);
    // With no list, a stack 500 high and scale 1, strip is 500 - 128 - 2 = 370, and a hint 20 high
    // goes to y = 370 - 20 + 2 = 352, its last two pixels reaching into the strip.
    webHint->move(12, strip - webHint->height() + 2);
}

// Refits the browser to the size of the stack. A stack of 662 by 530 at scale 1 gives a viewer of
// 640 by 530 - 240 = 290; the page becomes 1066 by 483 and is drawn at 0.6, which is 639.6 by
// 289.8, so it fills the viewer. The page stays 1066 wide whatever the window's width; only the
// drawing scale changes, so the width that sites lay out for does not.
void CEntryDlg::layoutWebPane()
{
    if (!webViewer)
        return;
    const int SW = pageStack->width();
    const int SH = pageStack->height();
    webFrame->resize(SW - 23, whole(SH - (128 * scale + 112) - 1));
    const int VW = SW - 22;
    const int VH = whole(SH - (128 * scale + 112));
    webViewer->resize(VW, VH);
    // A very small window leaves nothing to show; going on would divide by zero or give the page a
    // negative size.
    if (VW <= 0 || VH <= 0)
        return;
    webView->resize(1066, 1066 * VH / VW);
    const double k = VW * 0.6 / 640;
    // Replaces the transformation; calling scale() here would multiply onto the previous one at
    // each resize.
    webViewer->setTransform(QTransform::fromScale(k, k));
    webViewer->centerOn(webView);
}

// --- the item's phrase -----------------------------------------------------------------------

void CEntryDlg::resetWebPane(const QString &phrase)
{
    if (!phraseEdit)
        return;
    phraseEdit->setText(phrase);
    addressEdit->setText(CWebSearchSites::address(CWebSearchSites::HomePage));
    webView->setHtml(QString::fromLatin1(BlankPage), QUrl());
}

// --- searching -------------------------------------------------------------------------------

void CEntryDlg::OnEBaySearch()
{
    const QString phrase = phraseEdit ? phraseEdit->text() : QString();
    if (phrase.isEmpty())
        return;
    webView->setZoom(1.13);
    searchAuction(phrase);
}

void CEntryDlg::OnAmazonSearch()
{
    const QString phrase = phraseEdit ? phraseEdit->text() : QString();
    if (phrase.isEmpty())
        return;
    webView->setZoom(1.13);
    searchBookshop(phrase);
}

void CEntryDlg::OnDelcampe()
{
    const QString phrase = phraseEdit ? phraseEdit->text() : QString();
    if (phrase.isEmpty())
        return;
    webView->setZoom(1.13);
    searchCollectablesAuction(phrase);
}

void CEntryDlg::OnColnect()
{
    const QString phrase = phraseEdit ? phraseEdit->text() : QString();
    if (phrase.isEmpty())
        return;
    webView->setZoom(1.13);
    searchCatalogue(phrase, QStringLiteral("stamps"));
}

void CEntryDlg::searchAuction(const QString &phrase)
{
    QRandomGenerator *random = QRandomGenerator::global();
    const QString tail = QStringLiteral("&_sacat=See-All-Categories&_trksid=p%1.c0.m%2.l%3")
                                 .arg(random->bounded(9999))
                                 .arg(random->bounded(999))
                                 .arg(random->bounded(9999));
    startSearch(phrase,
                CWebSearchSites::address(CWebSearchSites::Auction)
                        + QStringLiteral("/sch/i.html?_nkw="),
                tail, 0);
}

// The %3D in the head is an already encoded equals sign, which keeps "search-alias=aps" together
// as the value of the url parameter. Mode 1 also picks the font of the waiting text in
// startSearch.
void CEntryDlg::searchBookshop(const QString &phrase)
{
    startSearch(phrase,
                CWebSearchSites::address(CWebSearchSites::Bookshop)
                        + QStringLiteral("/s/ref=nb_sb_noss?url=search-alias%3Daps&field-keywords="),
                QString(), 1);
}

void CEntryDlg::searchCollectablesAuction(const QString &phrase)
{
    startSearch(phrase,
                CWebSearchSites::address(CWebSearchSites::CollectablesAuction)
                        + QStringLiteral("/items?searchString="),
                QString(), 2);
}

void CEntryDlg::searchCatalogue(const QString &phrase, const QString &section)
{
    startSearch(phrase,
                CWebSearchSites::address(CWebSearchSites::Catalogue) + QStringLiteral("/en/")
                        + queryWord(section) + QStringLiteral("/list/item_name/"),
                QString(), 3);
}

// Runs the common part of a search. The mode is kept in searchMode for collectImageUrls; head and
// tail must arrive encoded, since only the words of the phrase are encoded here. Control comes
// back without waiting for the site: an answer is handled in pageFinished, and pageTimeout is the
// way out for a search that takes too long.
void CEntryDlg::startSearch(const QString &phrase, const QString &head, const QString &tail, int mode)
{
    // Empty parts are kept so that first() has an element even for a phrase of blanks only. The
    // loop below drops the later ones: "red  fox" with two blanks still gives "red+fox".
    const QStringList words = phrase.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QString font = mode == 1 ? QStringLiteral("<font style=\"font-size: 15pt\">")
                                   : QStringLiteral("<font size=\"5\">");
    // The phrase goes into HTML as text; unescaped, a "<" in it would be read as the start of a
    // tag.
    webView->setHtml(QStringLiteral("<html><body>") + font + tr2("Processing request")
                             + QStringLiteral(": \"") + phrase.toHtmlEscaped()
                             + QStringLiteral("\"</font></body></html>"),
                     QUrl());
    imageUrls.clear();

    QString address = head + queryWord(words.first());
    for (int i = 1; i < words.size(); ++i) {
        if (!words.at(i).isEmpty())
            address += QLatin1Char('+') + queryWord(words.at(i));
    }
    address += tail;

    // Locked before the load starts, because searchMode, imageUrls and the hidden page serve one
    // search at a time. pageFinished and pageTimeout both unlock.
    setSearchBusy(true);
    searchMode = mode;
    // The connection lasts for one search and is cut by whichever method ends it. UniqueConnection
    // rules out a second one, which would make pageFinished run twice for one answer.
    connect(searchPage, &QWebPage::loadFinished, this, &CEntryDlg::pageFinished,
            Qt::UniqueConnection);
    const QUrl url(address, QUrl::TolerantMode);
    if (auto *network = qobject_cast<CWebPaneNetwork *>(searchPage->networkAccessManager()))
        network->allowDocument(url);
    searchPage->mainFrame()->load(url);
    searchTimer->start(searchTimeoutMs);
}

void CEntryDlg::setSearchBusy(bool busy)
{
    for (QPushButton *b :
         {auctionButton, bookshopButton, collectablesButton, catalogueButton, openUrlButton}) {
        if (b)
            b->setEnabled(!busy);
    }
}

// Ends a search that got an answer, good or bad. The timer is stopped first so that it cannot fire
// over the result, and the connection is cut so that a later signal of the hidden page is not
// taken for an answer.
void CEntryDlg::pageFinished(bool ok)
{
    searchTimer->stop();
    disconnect(searchPage, &QWebPage::loadFinished, this, &CEntryDlg::pageFinished);
    setSearchBusy(false);
    if (ok) {
        // collectImageUrls only appends, so it needs an empty list. Finding nothing is not an
        // error: the grid is then an empty table.
        imageUrls.clear();
        collectImageUrls(searchPage->mainFrame()->documentElement());
        webView->setHtml(pictureGridHtml(imageUrls), QUrl());
    } else {
        webView->setHtml(QStringLiteral("<html><body>") + tr2("Unable to complete request!")
                                 + QStringLiteral("</body></html>"),
                         QUrl());
    }
}

void CEntryDlg::pageTimeout()
{
    // A late answer must not replace what the user sees now.
    disconnect(searchPage, &QWebPage::loadFinished, this, &CEntryDlg::pageFinished);
    // Stopping a load makes the page report it as finished without success; with the connection
    // still in place, pageFinished would run in the middle of this method.
    stopSearchPage();
    webView->setHtml(QStringLiteral("<html><body>") + tr2("Unable to complete request!")
                             + QStringLiteral("</body></html>"),
                     QUrl());
    setSearchBusy(false);
}

void CEntryDlg::stopSearchPage()
{
    if (searchPage)
        searchPage->triggerAction(QWebPage::Stop);
}

// Walks the tree depth first, so the addresses come in the order of the page. The element passed
// in is not tested itself, only what lies below it. An address met twice is listed twice, and the
// recursion goes as deep as the page is nested.
void CEntryDlg::collectImageUrls(const QWebElement &element)
{
    const QString collectablesHost = QLatin1Char('.')
                                     + CWebSearchSites::address(CWebSearchSites::CollectablesImages)
                                     + QStringLiteral("/img_large/auction/");
    const QString catalogueThumbs = QStringLiteral("http://")
                                    + CWebSearchSites::address(CWebSearchSites::CatalogueImages)
                                    + QStringLiteral("/images/t/");
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = child.tagName().toLower();
        switch (searchMode) {
        case 0: {
            const QString src = child.attribute(QStringLiteral("src"));
            if (tag == QLatin1String("img") && src.contains(QLatin1String("thumbs")))
                imageUrls << src;
            break;
        }
        case 1:
            if (tag == QLatin1String("img")
                && child.attribute(QStringLiteral("class"))
                           .contains(QLatin1String("productimage"), Qt::CaseInsensitive))
                imageUrls << child.attribute(QStringLiteral("src"));
            break;
        case 2: {
            const QString href = child.attribute(QStringLiteral("href"));
            if (tag == QLatin1String("a") && href.contains(collectablesHost, Qt::CaseInsensitive))
                imageUrls << href;
            break;
        }
        // The thumbnail's address is turned into one in another folder: "/images/t/12/3.jpg"
        // becomes "/images/f/12/3.jpg". replace() changes each "/t/" in the string, not just the
        // first.
        case 3: {
            QString src = child.attribute(QStringLiteral("src"));
            if (tag == QLatin1String("img") && src.contains(catalogueThumbs, Qt::CaseInsensitive))
                imageUrls << src.replace(QLatin1String("/t/"), QLatin1String("/f/"));
            break;
        }
        default:
            break;
        }
        collectImageUrls(child);
    }
}

QString CEntryDlg::pictureGridHtml(const QStringList &addresses)
{
    const int n = addresses.size();
    // Rounds up to a multiple of 5, while the rows below hold 4 cells: 6 pictures give 10 cells in
    // rows of 4, 4 and 2, the last four of them empty. No pictures give no cells.
    const int cells = (n + 4) / 5 * 5;
    QString html = QStringLiteral("<html><body><table><tr>");
    for (int i = 0; i < cells; ++i) {
        if (i > 0 && i % 4 == 0)
            html += QStringLiteral("</tr><tr>");
        html += QStringLiteral("<td width=\"140px\" align=\"center\">");
        // arg() binds to the last literal only, so a percent sequence in the address is not
        // mistaken for a place marker. Escaping keeps a quote in the address from ending the src
        // attribute.
        if (i < n)
            html += QStringLiteral("<img class=\"img\" width=\"220px\" src=\"")
                    + addresses.at(i).toHtmlEscaped()
                    + QStringLiteral("\" alt=\"Item image\" i=\"%1\" itemprop=\"image\"></img><br />")
                              .arg(i);
        html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr></table></body></html>");
    return html;
}

// --- browsing --------------------------------------------------------------------------------

void CEntryDlg::OnGoogleSearch()
{
    if (!webView)
        return;
    webView->setZoom(1.0);
    QString text = addressEdit->text();
    if (text.isEmpty()) {
        webView->load(QUrl(CWebSearchSites::address(CWebSearchSites::HomePage)));
        return;
    }
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))
        && !text.startsWith(QLatin1String("file:///")))
        text.prepend(QLatin1String("http://"));
    webView->load(QUrl(text, QUrl::TolerantMode));
}

void CEntryDlg::OnWebBack()
{
    if (webView)
        webView->back();
}

// --- pictures into the item ------------------------------------------------------------------

bool CEntryDlg::imageTargetFull() const
{
    // False without a target as well, so a caller has to check imageTarget itself.
    return imageTarget && imageTarget->images.size() >= imageTarget->maxCount;
}

// The picture goes into the store first, and only a valid id reaches the list. A missing list is
// noticed before storing, so no picture is stored that has no list to go to. addImageItem does not
// check maxCount; callers must ask imageTargetFull first.
bool CEntryDlg::storePicture(const QImage &picture)
{
    if (!imageTarget || !storage)
        return false;
    const CDataFile::simageitem entry = storage->addImage(picture, QString());
    if (entry.id < 0) {
        CInfoDlgWin::message(QGuiApplication::applicationDisplayName(),
                             tr2("The file %1 corrupted or is too large!").arg(QString()),
                             settings, this);
        return false;
    }
    imageTarget->addImageItem(entry, false);
    return true;
}

void CEntryDlg::OnWebDoubleClick(QGraphicsSceneMouseEvent *event)
{
    // Without an image list to receive it, a picture has nowhere to go.
    if (!event || !imageTarget || !webView)
        return;
    if (imageTargetFull()) {
        CInfoDlgWin::message(tr2("Error"), tr2("You have added max number of images!"), settings,
                             this);
        return;
    }
    // pos() is in the coordinates of the view item, so the viewer's scale is already undone and
    // the point can be passed to the page as it is.
    const QWebHitTestResult hit = webView->page()->mainFrame()->hitTestContent(
            event->pos().toPoint());
    // The hit gives the picture as the page has loaded it, without another request. On text or
    // empty ground it is null and the click does nothing.
    const QPixmap pixmap = hit.pixmap();
    if (pixmap.isNull())
        return;
    storePicture(pixmap.toImage());
}

void CEntryDlg::OnWebClick(QGraphicsSceneMouseEvent *event)
{
    if (event && event->button() == Qt::RightButton)
        OnWebDoubleClick(event);
}

void CEntryDlg::OnImageCaptured(QImage *picture)
{
    // Taken over at once, so the picture is freed on each way out, also when there is no list for
    // it.
    std::unique_ptr<QImage> owned(picture);
    if (!owned || !imageTarget)
        return;
    if (imageTargetFull()) {
        owned.reset();
        CInfoDlgWin::message(tr2("Error"), tr2("You have added max number of images!"), settings,
                             this);
        return;
    }
    storePicture(*owned);
}

void CEntryDlg::OnWebCaptured()
{
    if (!imageTarget || !webView || imageTargetFull())
        return;
    QWebPage *page = webView->page();
    QImage shot(page->viewportSize(), QImage::Format_ARGB32);
    if (shot.isNull())
        return;
    // A new QImage holds undefined pixels, and a page need not paint a background of its own.
    shot.fill(Qt::white);
    QPainter painter(&shot);
    page->mainFrame()->render(&painter);
    // The painter must let go of the image before it is passed on or destroyed.
    painter.end();
    storePicture(shot);
}
