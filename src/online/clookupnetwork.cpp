#include "clookupnetwork.h"

#include "csiteaddresses.h"
#include "onlinelog.h"

#include <QDebug>
#include <QNetworkRequest>

CLookupNetworkManager::CLookupNetworkManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

namespace {

QString siteOf(const QUrl &url)
{
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80));
}

} // namespace

void CLookupNetworkManager::restrictToSiteOf(const QUrl &url)
{
    site = url.isEmpty() ? QString() : siteOf(CSiteAddresses::resolve(url));
}

bool CLookupNetworkManager::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QNetworkReply *CLookupNetworkManager::createRequest(Operation op,
                                                    const QNetworkRequest &request,
                                                    QIODevice *outgoingData)
{
    const QUrl target = CSiteAddresses::resolve(request.url());
    if (!isAllowed(target) || (!site.isEmpty() && siteOf(target) != site)) {
        qCDebug(lcOnline) << "refused:" << request.url().toString();
        // An address of no scheme gives an error reply that finishes on its own.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, outgoingData);
    }
    QNetworkRequest sent(request);
    sent.setUrl(target);
    // Redirects are followed only to http and https.
    sent.setMaximumRedirectsAllowed(5);
    return QNetworkAccessManager::createRequest(op, sent, outgoingData);
}
