#pragma once

#include "csyncstreamreader.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class CAppSettings;
class CDataFile;
class CRestoreWriter;
class QDropbox;
class QDropboxFile;
class QDropboxFileInfo;

// The backup controller of the open collection: it owns one cloud client and one remote file
// device and offers what the windows need: the list of stored copies in the product folder,
// the authorisation with its login link, deleting a stored copy, logging out, sending the
// open collection and restoring a stored copy. It shows no window; everything it has to say
// goes out through its signals, already translated.
//
// The token pair lives in the settings object (and through it in the credential store). It is
// forgotten only when the service refuses it, or at once when the user logs out; a network
// failure or a cancelled request never costs the user the login.
class CDropBoxManager : public QObject
{
    Q_OBJECT
public:
    explicit CDropBoxManager(QObject *parent = nullptr);
    ~CDropBoxManager() override;

    Q_INVOKABLE void init(CDataFile *dataFile);
    Q_INVOKABLE void getDataList();
    Q_INVOKABLE QString getLink() const;
    Q_INVOKABLE void openBrowserLink();
    // Exchanges the authorised request token for an access token and keeps the new pair.
    // False (and a message) when the service did not grant it.
    Q_INVOKABLE bool requestAccessToken();
    Q_INVOKABLE void removePath(const QString &path);
    Q_INVOKABLE bool sync(const QString &remotePath);
    Q_INVOKABLE void logOut();
    Q_INVOKABLE bool syncNewDB(const QString &folder,
                               const QString &baseName,
                               const QString &existingPath = QString());
    // Sends the open collection; returns when the upload has ended.
    void upload();

    // True while a listing or an upload runs: only then does a refused token start a new
    // authorisation.
    bool state = true;

    QDropbox *client() const { return m_client; }
    QDropboxFile *device() const { return m_device; }
    // Guard of the listing and of the start of a download (30 s).
    void setWatchdogInterval(int milliseconds) { m_watchdog.setInterval(milliseconds); }

    static QString remoteFolderPath() { return QStringLiteral("dropbox/FolioShelfkeep"); }
    // The stream length up to the end of the collection file, from the first bytes of a
    // stream; -1 while they are not all there.
    static qint64 headerLength(const QByteArray &prefix);
    static void waitMs(int milliseconds);

signals:
    void clear();
    void addData(const QString &path, const QString &modified);
    void signalTokenExpired(const QString &link);
    void error(const QString &text);
    void requestPath(const QString &displayName, const QString &baseName);
    void openDoc(const QString &path);
    void addDB(const QString &path);
    void complite(const QString &text);
    void progress(double percent);
    void setProgresTitle(const QString &title);
    void lock();
    void enabled();

public slots:
    void cancelConnect();

private slots:
    void requestToken();
    void tokenExpired(const QString &token, const QString &secret);
    void getData(const QByteArray &data);
    void calcProgressDownloadBase(double bytes);
    void calcProgressDownloadPacket(double percent);
    void connectError();
    void deviceError();
    void connectDropBox(const QString &text);
    void uploadProgress(double percent);
    void uploadWarning(const QString &text);

private:
    QString tx(const char *text) const;
    QString tx(const QString &text) const;
    CAppSettings *settings() const;
    void publishList(const QList<QDropboxFileInfo> &entries);
    void emitProgress(double value);
    // Downloads the stored copy at the remembered remote path into `folder`, writing
    // folder/baseName.zfk and its image folder. False when it did not arrive whole; a message
    // has then been given unless the user cancelled.
    bool downloadInto(const QString &folder, const QString &baseName);
    void restoreFailed(const QString &text);

    QDropbox *m_client = nullptr;
    QDropboxFile *m_device = nullptr;
    CDataFile *m_dataFile = nullptr;
    QTimer m_watchdog;
    bool m_loginOffered = false;
    // The service refused the token during the running operation. The request for a new
    // token that follows at once clears the client's error, so the refusal is kept here.
    bool m_refused = false;

    // Restore.
    std::unique_ptr<CRestoreWriter> m_writer;
    std::unique_ptr<CSyncStreamReader> m_reader;
    bool m_headerOnly = false;
    bool m_headerStopped = false;
    bool m_streamRefused = false;
    bool m_messageGiven = false;
    QByteArray m_prefix;
    qint64 m_baseSize = 0;
    QString m_remotePath;
    QString m_pathToOpen;
    bool m_restoreIntoNew = false;
};
