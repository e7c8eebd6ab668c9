#pragma once

#include <QNetworkReply>

// The answer to a request that the web pane does not let out: it fails at once, with nothing
// sent and nothing read.
class CRefusedReply : public QNetworkReply
{
    Q_OBJECT
public:
    CRefusedReply(const QNetworkRequest &request,
                  QNetworkAccessManager::Operation operation,
                  QObject *parent);

    void abort() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void fail();
};
