#pragma once

#include <QNetworkAccessManager>

// The network access of the hidden page that lays items out for printing: it may read local
// files and inline data, and nothing else; every other request fails at once.
class CLocalOnlyNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit CLocalOnlyNetwork(QObject *parent = nullptr);

    static bool admits(const QUrl &url);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};
