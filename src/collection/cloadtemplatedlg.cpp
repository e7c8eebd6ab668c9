/*
 * Shows a web gallery with scripts and plugins off and turns a click on a template link into a
 * downloaded template. Clicked links go through loadPage, which either shows the page or starts
 * downloadTeplate. That method fetches the pictures one after another in a local event loop, then
 * starts the template's own request, whose end arrives in slotLoadFinished. There the bytes are
 * checked, stored through templateData and announced with newDocRequested. The cancelled flag and
 * pendingTemplate tie these steps together: slotExit sets the flag first, so that replies arriving
 * afterwards are ignored.
 */
#include "cloadtemplatedlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cmakeraddresses.h"
#include "collectioninfo.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

// 16 MiB for one picture and 256 MiB for the template; each is applied while data arrives and
// again in wholeBody.
constexpr qint64 maxImageBytes = 16 * 1024 * 1024;
constexpr qint64 maxTemplateBytes = 256 * 1024 * 1024;

// The gallery's pages may show what lies on the gallery's host; everything else they name is
// refused before it is asked for.
class GalleryNetwork : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op,
                                 const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        const QUrl url = request.url();
        const bool allowed = (op == GetOperation || op == HeadOperation)
                             && (CLoadTemplateDlg::isGalleryAddress(url)
                                 || url.scheme() == QLatin1String("data")
                                 || url.scheme() == QLatin1String("about"));
        if (allowed)
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        // createRequest has to return a reply object, so a refused request is sent on with an
        // empty address, which makes it fail without reaching a host. Its body is dropped as well.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl());
        return QNetworkAccessManager::createRequest(GetOperation, refused, nullptr);
    }
};

QNetworkRequest galleryRequest(const QUrl &url)
{
    // Redirects are not followed, so an answer cannot lead to an address that isGalleryAddress has
    // not checked. The redirect itself then fails the test for status 200 in wholeBody.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// The body of a finished reply when it is a whole answer 200 within the limit; else empty.
QByteArray wholeBody(QNetworkReply *reply, qint64 limit)
{
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return QByteArray();
    // Asking for one byte more than the limit tells a body of exactly the limit, which passes,
    // from a longer one, without reading the rest.
    const QByteArray body = reply->read(limit + 1);
    if (body.size() > limit)
        return QByteArray();
    // When the server announced a length, a body of another size counts as incomplete.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body.size())
        return QByteArray();
    return body;
}

} // namespace

// The window must not be null: it is used unchecked here and in slotExit. The data file may be
// null, in which case there are no settings, translations or theme.
CLoadTemplateDlg::CLoadTemplateDlg(CDataFile *dataFile, QWidget *window)
    : QWidget(window)
    , dataFile(dataFile)
    , settings(dataFile ? dataFile->settings : nullptr)
    , window(window)
{
    translations = settings ? settings->translations : nullptr;
    CThemeResources *theme = settings ? settings->theme : nullptr;

    // With the maximum at 101, the values set in this class stay below the end of the bar: the
    // pictures add up to less than 100 and the last step is 99.
    progress = new CProgressDialog(translate(translations, QStringLiteral("Loading Template...")),
                                   translate(translations, QStringLiteral("Cancel")),
                                   0,
                                   101,
                                   this);
    progress->setModal(true);
    progress->setFixedSize(250, 80);
    progress->button()->setGeometry(160, 55, 80, 20);
    if (theme) {
        progress->bar()->setStyleSheet(theme->progressStyle);
        theme->applyStyle(progress->button(), CThemeResources::CancelButtonRole);
    }
    connect(progress, &CProgressDialog::canceled, this, &CLoadTemplateDlg::slotExit);
    progress->hide();

    window->setWindowTitle(translate(translations, QStringLiteral("Load Template")));
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMaximizeButtonHint);
    window->setMinimumSize(800, 570);
    window->resize(1000, 820);

    view = new QWebView(this);
    auto *page = new QWebPage(view);
    // The restricting manager has to be in place before the first load. The page is its parent and
    // deletes it.
    page->setNetworkAccessManager(new GalleryNetwork(page));
    QWebSettings *web = page->settings();
    web->setAttribute(QWebSettings::JavascriptEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    // The page follows no link by itself; each click is reported through linkClicked, so loadPage
    // decides what happens.
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    view->setPage(page);
    connect(view, &QWebView::linkClicked, this, &CLoadTemplateDlg::loadPage);
    view->setHtml(translate(translations, QStringLiteral("Loading Page...")).toHtmlEscaped());
    const QUrl gallery(CMakerAddresses::templateGallery());
    if (isGalleryAddress(gallery))
        view->load(gallery);

    // This manager carries the template request alone. The view and the pictures use managers of
    // their own, so their finished replies do not reach slotLoadFinished.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &CLoadTemplateDlg::slotLoadFinished);
    setGeometry(0, 0, window->width(), window->height());
}

CLoadTemplateDlg::~CLoadTemplateDlg()
{
    // The flag comes first because abort emits finished at once, and slotLoadFinished must then
    // return without touching the window.
    cancelled = true;
    if (pendingTemplate)
        pendingTemplate->abort();
}

bool CLoadTemplateDlg::isTemplateLink(const QUrl &link)
{
    return link.toString().contains(QLatin1String(".zfk?"), Qt::CaseInsensitive);
}

// For "images/img0000001a.jpg" the marker is found at 6 and the name is "img0000001a.jpg". The
// character tests cover the whole entry and not just the name, because downloadTeplate appends the
// whole entry to the gallery address.
QString CLoadTemplateDlg::imageFileName(const QString &entry)
{
    static const QRegularExpression plainPicture(QStringLiteral("^img[0-9A-Fa-f]{8}\\.jpg$"));
    if (entry.isEmpty() || entry.contains(QLatin1String("..")) || entry.contains(QLatin1Char('\\'))
        || entry.startsWith(QLatin1Char('/')) || entry.contains(QLatin1Char(':'))
        || entry.contains(QLatin1Char('?')) || entry.contains(QLatin1Char('#'))
        || entry.contains(QLatin1Char('%')))
        return QString();
    const int marker = entry.indexOf(QLatin1String("/img"));
    const QString name = marker >= 0 ? entry.mid(marker + 1) : entry;
    return plainPicture.match(name).hasMatch() ? name : QString();
}

// Scheme, host and port must all agree with the gallery's. A missing port counts as the scheme's
// usual one, so an https address without a port equals the same address with :443.
bool CLoadTemplateDlg::isGalleryAddress(const QUrl &url)
{
    const QUrl gallery(CMakerAddresses::templateGallery());
    return CMakerAddresses::isSafeDownload(url) && url.scheme() == gallery.scheme()
           && url.host().compare(gallery.host(), Qt::CaseInsensitive) == 0
           && url.port(gallery.scheme() == QLatin1String("https") ? 443 : 80)
                      == gallery.port(gallery.scheme() == QLatin1String("https") ? 443 : 80);
}

void CLoadTemplateDlg::loadPage(const QUrl &link)
{
    // The template test comes first, since a template link on the gallery's host would also pass
    // the second test and be opened as a page. Links to other hosts that name no template are
    // ignored silently.
    if (isTemplateLink(link))
        downloadTeplate(link);
    else if (isGalleryAddress(link))
        view->load(link);
}

void CLoadTemplateDlg::downloadTeplate(const QUrl &link)
{
    const QString text = link.toString();
    const int mark = text.indexOf(QLatin1String(".zfk?"), 0, Qt::CaseInsensitive);
    if (mark < 0)
        return;
    if (!isGalleryAddress(link)) {
        templateError();
        return;
    }
    if (templateImages)
        templateImages->clear();
    cancelled = false;
    progress->setValue(0);
    // The five characters of ".zfk?" are skipped and the rest is split at commas. An empty list
    // still gives one empty entry, which imageFileName turns down, so the template is fetched
    // without pictures.
    const QStringList entries = text.mid(mark + 5).split(QLatin1Char(','));
    progress->show();
    // The extra share is kept for the template: with three pictures each step is 25 and the last
    // one reaches 75.
    const double step = 100.0 / (entries.size() + 1);
    double value = 0;
    const QString base = CMakerAddresses::templateGallery();
    for (const QString &entry : entries) {
        if (cancelled)
            return;
        value += step;
        const QString name = imageFileName(entry);
        const QUrl address(base + entry);
        if (!name.isEmpty() && isGalleryAddress(address)) {
            QNetworkAccessManager imageManager;
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QNetworkReply *reply = imageManager.get(galleryRequest(address));
            // Four things can end the wait: the reply finishing, the timeout, the Cancel button,
            // and too many bytes, where abort makes the reply finish.
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            connect(progress, &CProgressDialog::canceled, &loop, &QEventLoop::quit);
            connect(reply, &QNetworkReply::downloadProgress, &loop, [reply](qint64 received, qint64) {
                if (received > maxImageBytes)
                    reply->abort();
            });
            timer.start(imageWaitMs);
            // If the reply has already finished, its signal will not come again and the loop would
            // run until the timeout.
            if (!reply->isFinished())
                loop.exec();
            // The body is read before abort, which closes the reply. After a timeout the reply is
            // unfinished, so the result is empty and the picture is skipped.
            const QByteArray data = wholeBody(reply, maxImageBytes);
            reply->abort();
            delete reply;
            if (cancelled)
                return;
            // A picture that did not arrive whole is left out.
            if (!data.isEmpty() && templateImages)
                templateImages->append({name, data});
        }
        progress->setValue(value);
    }
    progress->setValue(50);
    if (pendingTemplate)
        pendingTemplate->abort();
    QNetworkReply *reply = manager->get(galleryRequest(link));
    pendingTemplate = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxTemplateBytes)
            reply->abort();
    });
    // The reply is the timer's context object, so nothing runs once it has been deleted. On a
    // timeout, abort emits finished and slotLoadFinished reports the failure.
    QTimer::singleShot(templateWaitMs, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
}

void CLoadTemplateDlg::slotLoadFinished(QNetworkReply *reply)
{
    if (!reply) {
        templateError();
        slotExit();
        return;
    }
    // The reply is still emitting its signal here, so it may only be deleted later, from the event
    // loop.
    reply->deleteLater();
    if (reply != pendingTemplate || cancelled)
        return;
    // Cleared before slotExit runs, which would otherwise abort a reply that has already finished.
    pendingTemplate = nullptr;
    progress->setValue(99);
    const QByteArray bytes = wholeBody(reply, maxTemplateBytes);
    CollectionInfo info;
    // Only a collection file this program reads is a template; an error page is none.
    if (bytes.isEmpty() || !CDataFile::readCollectionInfo(QString(), &info, QString(), &bytes)) {
        progress->hide();
        // Pictures fetched before the failure are dropped too, so the caller finds neither a
        // template nor parts of one.
        if (templateData)
            templateData->clear();
        if (templateImages)
            templateImages->clear();
        templateError();
        slotExit();
        return;
    }
    progress->hide();
    window->hide();
    if (templateData)
        *templateData = bytes;
    // The bytes must be stored before this signal, since directly connected receivers run inside
    // the emit.
    emit newDocRequested();
    slotExit();
}

void CLoadTemplateDlg::templateError()
{
    CInfoDlgWin::message(translate(translations, QStringLiteral("Error")),
                         translate(translations, QStringLiteral("Template load ERROR!")),
                         settings,
                         this);
}

void CLoadTemplateDlg::slotExit()
{
    // Set before abort, whose finished signal calls slotLoadFinished immediately; otherwise a
    // cancelled download would be reported as an error.
    cancelled = true;
    if (pendingTemplate)
        pendingTemplate->abort();
    progress->hide();
    window->close();
}

void CLoadTemplateDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    view->setGeometry(0, 0, width(), height());
}
