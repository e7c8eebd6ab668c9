#include "clookupnetwork.h"

#include "csiteaddresses.h"
#include "onlinelog.h"
#include "script.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>

CLookupNetworkManager::CLookupNetworkManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    // Every redirection is looked at: it is followed only to a permitted site, and never
    // from https to http.
    setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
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

bool CLookupNetworkManager::isPermittedSite(const QUrl &url)
{
    if (CSiteAddresses::isPermitted(url))
        return true;
    // The collectables catalogue site is a setting of its own.
    const QUrl catalogue(Script::catalogueSite());
    return siteOf(url) == siteOf(catalogue);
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
    if (!isAllowed(target) || !isPermittedSite(request.url()) || (!site.isEmpty() && siteOf(target) != site)) {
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
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, sent, outgoingData);
    const QString restriction = site;
    connect(reply, &QNetworkReply::redirected, reply, [reply, restriction](const QUrl &to) {
        const QUrl from = reply->url();
        const bool downgrade = from.scheme().toLower() == QLatin1String("https")
                               && to.scheme().toLower() != QLatin1String("https");
        if (isAllowed(to) && isPermittedSite(to) && !downgrade
            && (restriction.isEmpty() || siteOf(to) == restriction)) {
            emit reply->redirectAllowed();
        } else {
            qCDebug(lcOnline) << "redirection refused:" << to.toString();
            reply->abort();
        }
    });
    return reply;
}
