/*
 * Filters requests by operation and scheme: a GET that admits() accepts goes to the base class
 * unchanged, and the rest are swapped for another request, so the caller gets a reply object
 * either way.
 */
#include "clocalonlynetwork.h"

#include <QNetworkRequest>
#include <QUrl>

CLocalOnlyNetwork::CLocalOnlyNetwork(QObject *parent)
    : QNetworkAccessManager(parent)
{}

bool CLocalOnlyNetwork::admits(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

QNetworkReply *CLocalOnlyNetwork::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    if (op == GetOperation && admits(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // An empty address gives a reply that fails without touching the network.
    return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl()), nullptr);
}
