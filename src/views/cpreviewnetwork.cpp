#include "cpreviewnetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkRequest>

CPreviewNetwork::CPreviewNetwork(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

void CPreviewNetwork::setAllowedFolders(const QStringList &folders)
{
    allowed.clear();
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // Compared as the files' real paths: a link or ".." cannot lead out of a folder.
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty() && !allowed.contains(real))
            allowed << real;
    }
}

bool CPreviewNetwork::admits(const QUrl &url, QString *local) const
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return true;
    if (!url.isLocalFile())
        return false;
    // The page names pictures as file://localhost/…: the host names this machine.
    QUrl file = url;
    if (file.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        file.setHost(QString());
    const QString real = QFileInfo(file.toLocalFile()).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString &folder : allowed) {
        if (real.startsWith(folder + QLatin1Char('/'))) {
            if (local)
                *local = real;
            return true;
        }
    }
    return false;
}

QNetworkReply *CPreviewNetwork::createRequest(Operation op,
                                              const QNetworkRequest &request,
                                              QIODevice *outgoingData)
{
    QString local;
    if ((op == GetOperation || op == HeadOperation) && admits(request.url(), &local)) {
        if (local.isEmpty())
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        QNetworkRequest plain(request);
        plain.setUrl(QUrl::fromLocalFile(local));
        return QNetworkAccessManager::createRequest(op, plain, outgoingData);
    }
    refused << request.url().toString();
    // A request without an address ends at once with an error: nothing is fetched.
    return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl()), nullptr);
}
