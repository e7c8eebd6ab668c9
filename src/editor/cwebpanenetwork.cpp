#include "cwebpanenetwork.h"

#include "crefusedreply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

CWebPaneNetwork::CWebPaneNetwork(Policy policy, QObject *parent)
    : QNetworkAccessManager(parent)
    , policy(policy)
{
}

QUrl CWebPaneNetwork::key(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

bool CWebPaneNetwork::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void CWebPaneNetwork::allowDocument(const QUrl &url)
{
    allowed.clear();
    allowed.insert(key(url));
}

QNetworkReply *CWebPaneNetwork::createRequest(Operation operation,
                                              const QNetworkRequest &request,
                                              QIODevice *outgoingData)
{
    const QUrl url = request.url();
    bool pass = isWebAddress(url);
    if (policy == DocumentOnly) {
        pass = pass && operation == GetOperation && allowed.contains(key(url));
    } else if (!pass) {
        // Pictures and fonts written into a page itself reach nothing outside it.
        pass = url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
    }
    if (!pass) {
        // The last few are kept; a long browse must not grow the list without end.
        if (refused.size() >= 100)
            refused.removeFirst();
        refused << url;
        return new CRefusedReply(request, operation, this);
    }
    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    if (policy == DocumentOnly) {
        // The page follows a redirect with a request of its own: the address it is sent to
        // becomes the document.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply]() {
            const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute)
                                        .toUrl();
            if (target.isValid()) {
                const QUrl next = reply->url().resolved(target);
                if (isWebAddress(next))
                    allowed.insert(key(next));
            }
        });
    }
    return reply;
}
