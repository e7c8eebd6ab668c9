#include "crefusedreply.h"

#include <QTimer>

CRefusedReply::CRefusedReply(const QNetworkRequest &request,
                             QNetworkAccessManager::Operation operation,
                             QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(QNetworkReply::ContentAccessDenied, QStringLiteral("Refused by the web pane"));
    // The page connects to the reply after it was created: the failure is reported from the
    // event loop.
    QTimer::singleShot(0, this, &CRefusedReply::fail);
}

void CRefusedReply::fail()
{
    if (isFinished())
        return;
    setFinished(true);
    emit errorOccurred(QNetworkReply::ContentAccessDenied);
    emit finished();
}

void CRefusedReply::abort()
{
    fail();
}

qint64 CRefusedReply::bytesAvailable() const
{
    return 0;
}

qint64 CRefusedReply::readData(char *, qint64)
{
    return -1;
}
