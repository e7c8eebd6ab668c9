#pragma once

#include <QNetworkAccessManager>
#include <QStringList>

// The network access of the preview page. The page has business only with local files the
// preview names: the collection's pictures and previews, and the pictures and style sheets
// of a preview template. Every other request (web addresses, other local files) is refused
// and noted in `refused`.
class CPreviewNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit CPreviewNetwork(QObject *parent = nullptr);

    // Folders (absolute paths) whose files the page may load.
    void setAllowedFolders(const QStringList &folders);
    QStringList allowedFolders() const { return allowed; }
    // Whether a URL is one the page may load; `local` receives its file path.
    bool admits(const QUrl &url, QString *local = nullptr) const;

    QStringList refused;

protected:
    QNetworkReply *createRequest(Operation op,
                                 const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    QStringList allowed;
};
