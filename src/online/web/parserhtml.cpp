#include "parserhtml.h"

#include "chtmlscripthost.h"
#include "clookupnetwork.h"
#include "cscriptrunner.h"
#include "onlinelog.h"
#include "script.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// An address with every part decoded, part by part (a whole address cannot be decoded fully
// without becoming ambiguous): "ISBN%3A1" and "ISBN:1" in a query name the same page.
QString comparableAddress(const QUrl &address)
{
    if (!address.isValid() || address.isEmpty())
        return QString();
    QStringList parts {address.scheme(), address.host(QUrl::FullyDecoded),
                       QString::number(address.port()), address.path(QUrl::FullyDecoded)};
    const QList<QPair<QString, QString>> items = QUrlQuery(address).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        parts << item.first << item.second;
    return parts.join(QChar(0));
}

} // namespace

ParserHtml::ParserHtml(QObject *parent)
    : CHtmlPageReader(parent)
{
    page = new QWebPage(this);
    // The page is only read: nothing of it runs, nothing beyond it is fetched.
    QWebSettings *settings = page->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebSettings::AutoLoadImages, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    // Replies that name no character set are read as UTF-8, as JSON always is.
    settings->setDefaultTextEncoding(QStringLiteral("utf-8"));
    network = new CLookupNetworkManager(page);
    page->setNetworkAccessManager(network);
    connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            connectionError = true;
            break;
        default:
            break;
        }
    });
    frame = page->mainFrame();
    connect(frame, &QWebFrame::loadStarted, this, &ParserHtml::loadStart);
    connect(frame, &QWebFrame::loadFinished, this, &ParserHtml::loadFinish);

    host = new CHtmlScriptHost(this);
    CScriptRunner::prepare(engine, host);
}

ParserHtml::~ParserHtml() = default;

void ParserHtml::install()
{
    Script::setHtmlReaderFactory([](QObject *parent) { return new ParserHtml(parent); });
}

void ParserHtml::load(const QString &url, const CParserData &newPackage, int newEntry, int newScript)
{
    if (currentMode == -1)
        return;
    package = newPackage;
    entry = newEntry;
    script = newScript;
    const QUrl address = QUrl::fromEncoded(url.toUtf8());
    const QString decoded = comparableAddress(address);
    const bool sameAsResults = currentMode == 1 && !decoded.isEmpty()
                               && decoded == resultPageAddress;
    resultPageAddress.clear();
    if (sameAsResults) {
        // The item is the result page itself (an ISBN answers with the edition): the page
        // the frame holds is read again, as after a load.
        loadingAddress = decoded;
        QTimer::singleShot(0, this, [this] { loadFinish(true); });
        return;
    }
    if (!CLookupNetworkManager::isAllowed(address)) {
        // Only web addresses are read; anything else leaves an empty page behind, on which
        // the script runs as on a page that failed to load.
        qCDebug(lcOnline) << "refused page:" << url;
        frame->setHtml(QString());
        return;
    }
    network->restrictToSiteOf(address);
    connectionError = false;
    loadingAddress = decoded;
    frame->load(address);
}

void ParserHtml::loadStart()
{
    qCDebug(lcOnline) << "start";
}

void ParserHtml::loadFinish(bool ok)
{
    qCDebug(lcOnline) << "finish: " << ok;
    if (!ok && connectionError) {
        connectionError = false;
        loadingAddress.clear();
        emit connectionFailed();
        return;
    }
    if (entry < 0 || entry >= package.entries.size() || script < 0
        || script >= package.entries.at(entry).scripts.size())
        return;
    delivered = false;
    // A new search asks the site again; only the item read right after this result page may
    // take it as it is.
    if (ok && currentMode == 0)
        resultPageAddress = loadingAddress;
    CScriptRunner::run(engine, package.entries.at(entry).scripts.at(script));
    // A stopped lookup still ends: with nothing, and the engine says why.
    if (!delivered && CScriptRunner::lookupStopped()) {
        if (currentMode == 0)
            emit finishParserCommon({});
        else
            emit finishParserDetail({});
    }
}

QWebElement ParserHtml::elementAt(int level, int index) const
{
    if (level == -1)
        level = levels.isEmpty() ? 0 : levels.size() - 1;
    if (level < 0 || level >= levels.size())
        return QWebElement();
    const QList<QWebElement> &list = levels.at(level);
    if (index < 0 || index >= list.size())
        return QWebElement();
    return list.at(index);
}
