#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QDropbox;
class QDropboxFile;

// What an upload needs to know of the open collection.
struct CSyncSource
{
    QString collectionFolder; // absolute, no trailing "/"
    QString fileName; // with ".zfk"
    QString baseName;
    QString displayName;
    QString idText;
};

// Packs a collection (its file and every file of its attachment folder) into one sync stream
// and sends it to the cloud as a chunked upload, after checking that the remote folders exist
// and that the account has room. Files are read and sent in pieces, never whole. A file the
// restore would refuse (over CSyncStream::maxElement bytes) stops the upload before anything
// is sent. Cancel goes through the client's and the device's abort().
class CSyncUpload : public QObject
{
    Q_OBJECT
public:
    enum Result {
        Done, // stored and committed
        NotAuthorised, // the service refused the token (error 12): ask for a new one
        Cancelled, // aborted by the user or a watchdog; no message
        Failed, // message() says why
    };

    CSyncUpload(QDropbox *client, QDropboxFile *device, QObject *parent = nullptr);

    Result run(const CSyncSource &source);
    // The user text of the result, untranslated: "Synchronization successful", "Dropbox is
    // full", "Open DB ERROR", "Connection ERROR" or "A file is too large for a copy in
    // Dropbox" (empty for NotAuthorised and Cancelled). The caller translates it.
    QString message() const { return m_message; }
    // The file a failure is about (relative to the attachment folder), when there is one.
    QString argument() const { return m_argument; }

    // Bytes handed to the device before each chunk is sent (10,000,000 by default).
    void setChunkSize(qint64 bytes) { m_chunkSize = bytes; }

    // Every regular file below the folder, sub-folders included; hidden files and symbolic
    // links are left out.
    static QStringList listFiles(const QString &folder);
    // Room the stream needs for `total` bytes of files: 4 % more plus 1 MiB.
    static qint64 neededSpace(qint64 total);

signals:
    void progress(double percent);
    // A problem the upload goes on after, untranslated ("Can't create working directory...").
    void warning(const QString &text);

private:
    Result fail(const QString &text);
    bool sendBuffer(bool first);
    bool writeFile(const QString &path, qint64 size);
    bool aborted() const;

    QDropbox *m_client;
    QDropboxFile *m_device;
    QString m_message;
    QString m_argument;
    qint64 m_totalBytes = 0;
    bool m_sendFailed = false;
    QByteArray m_buffer;
    qint64 m_chunkSize = 10000000;
    bool m_first = true;
    double m_progressFrom = 0.0;
    double m_progressTo = 0.0;
};
