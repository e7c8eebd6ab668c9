#pragma once

#include "qdropboxfileinfo.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

class QDropbox;
class QEventLoop;
class QNetworkReply;
class QTimer;

// One file in the cloud storage as a sequential device. Opening it for reading downloads it
// (in stream mode piece by piece through getData); writing fills a memory buffer that flush
// uploads, whole or as the next chunk of a chunked upload that finish commits. It also deletes
// remote files and creates remote folders. Requests are signed with the client's key and token
// and block the caller in a local event loop until the reply was handled, the wait limit
// passed without data arriving, or abort() was called.
//
// A reply is a success only with a 2xx status and an intact body; everything else (another
// status, a broken or reset connection, a cut-off body, a time-out) fails the request, and
// errorString() then says why. A download of a file that does not exist (404) gives an empty
// file.
class QDropboxFile : public QIODevice
{
    Q_OBJECT
public:
    explicit QDropboxFile(QObject *parent = nullptr);
    QDropboxFile(QDropbox *api, QObject *parent = nullptr);
    QDropboxFile(const QString &filename, QDropbox *api, QObject *parent = nullptr);
    ~QDropboxFile() override;

    void setStreamMode(bool streamMode) { m_streamMode = streamMode; }
    bool streamMode() const { return m_streamMode; }
    void setFilename(const QString &filename) { m_filename = filename; }
    QString filename() const { return m_filename; }
    void setOverwrite(bool overwrite) { m_overwrite = overwrite; }
    bool overwrite() const { return m_overwrite; }
    void setApi(QDropbox *api) { m_api = api; }
    QDropbox *api() const { return m_api; }
    // Longest wait without any data moving, in milliseconds (30,000 by default).
    void setWaitLimit(int milliseconds) { m_waitLimit = milliseconds; }
    int waitLimit() const { return m_waitLimit; }

    bool event(QEvent *event) override;
    bool isSequential() const override;
    bool open(OpenMode mode) override;
    qint64 pos() const override;
    bool seek(qint64 position) override;
    bool reset() override;

    // Uploads the buffer: in stream mode as a chunk (`first`: no upload id known yet),
    // otherwise as the whole file. False when aborted or the upload failed.
    bool flush(bool first = false);
    // Commits a chunked upload under root/path (stream mode) or uploads the whole buffer.
    // Returns false when that failed or the device was aborted; true otherwise, also when there
    // was nothing to do.
    bool finish(const QString &root, const QString &path);
    void abort();
    bool isAborted() const { return m_aborted; }
    void setAborted(bool aborted) { m_aborted = aborted; }

    bool removeFile(const QString &path, const QString &root);
    bool createFolder(const QString &path, const QString &root);

    QDropboxFileInfo metadata();
    bool hasChangedOnServer();
    QList<QDropboxFileInfo> revisions(int max = 10);

    // The HTTP status of the last reply that carried an error status, 0 otherwise.
    int lastErrorStatus() const { return m_lastErrorStatus; }
    // The state of the chunked upload in progress (empty before the first chunk).
    QString uploadId() const { return m_uploadId; }
    qint64 offset() const { return m_offset; }

signals:
    void getData(const QByteArray &data);
    void progress(double percent);
    void progressByte(double bytes);
    void error();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private slots:
    void networkRequestFinished(QNetworkReply *reply);
    void clacProgress(qint64 done, qint64 total);
    void slotReadyRead();

private:
    enum WaitKind { WaitNone = 0, WaitDownload = 1, WaitWrite = 2 };

    QUrl contentUrl(const QString &path) const;
    QUrl apiUrl(const QString &path) const;
    bool download();
    bool putFile();
    bool uploadChunk(bool first);
    bool commitChunkedUpload(const QString &root, const QString &path);
    bool fileOperation(const QString &operation, const QString &path, const QString &root);
    QNetworkReply *send(const QUrl &url, const QString &method, const QByteArray &body,
                        const QByteArray &contentType = QByteArray());
    // Runs the local loop until the reply was handled; false when the request failed.
    bool wait(QNetworkReply *reply, WaitKind kind);
    bool judge(QNetworkReply *reply, const QByteArray &body);
    void handleWriteReply(const QByteArray &body);
    void obtainMetadata();
    void ensureBuffer();
    void fail(const QString &text);
    void onWaitLimit();

    QNetworkAccessManager m_manager;
    bool m_streamMode = false;
    bool m_aborted = false;
    QNetworkReply *m_reply = nullptr;
    QByteArray *m_buffer = nullptr;
    QString m_filename;
    QString m_uploadId;
    qint64 m_offset = 0;
    QDropbox *m_api = nullptr;
    int m_waitKind = WaitNone;
    QEventLoop *m_loop = nullptr;
    QTimer *m_waitTimer = nullptr;
    int m_waitLimit = 30000;
    int m_lastErrorStatus = 0;
    bool m_requestFailed = false;
    bool m_timedOut = false;
    qint64 m_streamed = 0;
    bool m_overwrite = true;
    qint64 m_position = 0;
    QDropboxFileInfo *m_metadata = nullptr;
};
