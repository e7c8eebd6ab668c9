/*
 * Turns asynchronous network replies into blocking calls. Each request is started by send() and
 * handed to wait(), which records it in m_reply and runs a local event loop until
 * networkRequestFinished, onWaitLimit or abort ends it. m_reply names the reply still of interest
 * and is cleared before a reply is aborted, so that the finished signal of a dropped reply is
 * ignored. Reads and writes go through m_buffer at m_position, while a stream mode download hands
 * its data out through getData. A chunked upload needs flush(true), then flush(false) for further
 * chunks, then finish, because m_uploadId and m_offset carry over from reply to reply.
 */
#include "qdropboxfile.h"

#include "ccloudendpoints.h"
#include "qdropbox.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

#include <limits>

// Without an api object the requests return false or empty results until setApi supplies one.
QDropboxFile::QDropboxFile(QObject *parent)
    : QDropboxFile(QString(), nullptr, parent)
{
}

QDropboxFile::QDropboxFile(QDropbox *api, QObject *parent)
    : QDropboxFile(QString(), api, parent)
{
}

QDropboxFile::QDropboxFile(const QString &filename, QDropbox *api, QObject *parent)
    : QIODevice(parent)
    , m_manager(this)
    , m_filename(filename)
    , m_api(api)
{
    // The manager's signal covers all replies, including those that were given up, so the slot
    // compares each with m_reply.
    connect(&m_manager, &QNetworkAccessManager::finished, this, &QDropboxFile::networkRequestFinished);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &QDropboxFile::onWaitLimit);
}

QDropboxFile::~QDropboxFile()
{
    // abort() emits finished at once. Clearing m_reply first makes networkRequestFinished merely
    // schedule the reply for deletion. m_metadata and the timer are children of this object and go
    // with it; m_buffer has no such owner.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
    }
    delete m_buffer;
}

bool QDropboxFile::event(QEvent *event)
{
    return QObject::event(event);
}

// QIODevice keeps no position for a sequential device, so pos, seek, readData and writeData share
// m_position instead.
bool QDropboxFile::isSequential() const
{
    return true;
}

void QDropboxFile::ensureBuffer()
{
    if (!m_buffer)
        m_buffer = new QByteArray;
}

// Makes the running wait() return false. The flag is reset by the next wait(), whereas the text
// stays readable through errorString().
void QDropboxFile::fail(const QString &text)
{
    m_requestFailed = true;
    setErrorString(text);
}

// ---- addresses -------------------------------------------------------------------------------

QUrl QDropboxFile::contentUrl(const QString &path) const
{
    return QDropbox::buildUrl(CCloudEndpoints::baseUrl(CCloudEndpoints::contentHost()), path);
}

QUrl QDropboxFile::apiUrl(const QString &path) const
{
    return QDropbox::buildUrl(QUrl(m_api->apiBaseUrl()), path);
}

// ---- device ----------------------------------------------------------------------------------

bool QDropboxFile::open(OpenMode mode)
{
    // An earlier abort would otherwise make every wait() of this session return false.
    m_aborted = false;
    if (isOpen())
        QIODevice::close();
    if (!QIODevice::open(mode))
        return false;
    // The buffer must exist before download(), since networkRequestFinished writes to it without a
    // check.
    ensureBuffer();
    const bool writing = mode & WriteOnly;
    // Old content is fetched for reading and for appending without truncation. WriteOnly or
    // ReadWrite alone starts with an empty buffer, and so does Append with Truncate.
    const bool needContent = !writing || ((mode & Append) && !(mode & Truncate));
    if (needContent) {
        if (!download()) {
            QIODevice::close();
            return false;
        }
        // Appending continues behind the downloaded bytes; reading starts at the front.
        m_position = writing ? m_buffer->size() : 0;
    } else {
        m_buffer->clear();
        m_position = 0;
    }
    // The record fetched here is the state that hasChangedOnServer later compares with. Failing to
    // get it does not make open fail.
    delete m_metadata;
    m_metadata = nullptr;
    obtainMetadata();
    return true;
}

qint64 QDropboxFile::pos() const
{
    return m_position;
}

bool QDropboxFile::seek(qint64 position)
{
    // The position just behind the last byte is allowed, because writing there appends. Without a
    // buffer only 0 is accepted.
    if (position < 0 || position > (m_buffer ? m_buffer->size() : 0))
        return false;
    m_position = position;
    return true;
}

bool QDropboxFile::reset()
{
    m_position = 0;
    return true;
}

qint64 QDropboxFile::readData(char *data, qint64 maxSize)
{
    if (!m_buffer || m_position >= m_buffer->size() || maxSize <= 0)
        return 0;
    // Delivers no more than what is left: with 10 bytes buffered and the position at 8, a request
    // for 5 copies 2 and moves the position to 10.
    const qint64 count = qMin(maxSize, qint64(m_buffer->size()) - m_position);
    memcpy(data, m_buffer->constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 QDropboxFile::writeData(const char *data, qint64 size)
{
    ensureBuffer();
    if (size <= 0)
        return 0;
    // The limit of 1,073,741,823 bytes keeps the int conversions below in range.
    if (m_buffer->size() + size > std::numeric_limits<int>::max() / 2)
        return -1;
    // Bytes written inside the buffer are inserted and overwrite nothing: XY written at position 2
    // of abcd gives abXYcd and leaves the position at 4.
    if (m_position >= m_buffer->size())
        m_buffer->append(data, int(size));
    else
        m_buffer->insert(int(m_position), QByteArray(data, int(size)));
    m_position += size;
    return size;
}

// ---- requests --------------------------------------------------------------------------------

QNetworkReply *QDropboxFile::send(const QUrl &url,
                                  const QString &method,
                                  const QByteArray &body,
                                  const QByteArray &contentType)
{
    // The request is signed for the same method that selects the manager call below, so the two
    // must stay in step. Anything other than GET or POST is sent as PUT.
    QNetworkRequest request = m_api->signedRequest(url, method);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (method == QLatin1String("GET"))
        return m_manager.get(request);
    if (method == QLatin1String("POST"))
        return m_manager.post(request, body);
    return m_manager.put(request, body);
}

// Callers must not touch the reply afterwards: networkRequestFinished has scheduled its deletion
// by then.
bool QDropboxFile::wait(QNetworkReply *reply, WaitKind kind)
{
    m_reply = reply;
    m_waitKind = kind;
    // These values describe one request only. A count left in m_streamed, for example, would
    // falsify the length check in judge().
    m_requestFailed = false;
    m_timedOut = false;
    m_streamed = 0;
    m_lastErrorStatus = 0;
    if (kind == WaitDownload) {
        connect(reply, &QNetworkReply::downloadProgress, this, &QDropboxFile::clacProgress);
        if (m_streamMode)
            connect(reply, &QNetworkReply::readyRead, this, &QDropboxFile::slotReadyRead);
    } else {
        connect(reply, &QNetworkReply::uploadProgress, this, &QDropboxFile::clacProgress);
        // Bytes of the answer to an upload only prolong the wait. Sending them through
        // clacProgress would report them as upload progress. A stopped timer is not started again.
        connect(reply, &QNetworkReply::downloadProgress, this, [this] {
            if (m_waitTimer->isActive())
                m_waitTimer->start(m_waitLimit);
        });
    }
    QEventLoop loop;
    // m_loop names the innermost running loop; the previous one is put back when this loop ends.
    QEventLoop *outer = m_loop;
    m_loop = &loop;
    m_waitTimer->start(m_waitLimit);
    // A reply that is no longer current has nothing left that would end the loop.
    if (m_reply == reply)
        loop.exec();
    // A timer left running could later hit an unrelated request.
    m_waitTimer->stop();
    m_loop = outer;
    if (m_reply == reply)
        m_reply = nullptr;
    return !m_requestFailed && !m_aborted;
}

// Runs when no data moved for m_waitLimit milliseconds, because each progress signal restarts the
// timer.
void QDropboxFile::onWaitLimit()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_timedOut = true;
    fail(tr("The service did not answer in time"));
    // Cleared before the abort so that the finished signal cannot treat this reply as a result.
    // The loop therefore has to be ended here.
    m_reply = nullptr;
    reply->abort();
    if (m_waitKind == WaitDownload && m_streamMode)
        emit error();
    if (m_loop)
        m_loop->quit();
}

bool QDropboxFile::judge(QNetworkReply *reply, const QByteArray &body)
{
    // The status is noted before the error test, since Qt reports 4xx and 5xx answers as errors
    // too and the function would return without it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        m_lastErrorStatus = status;
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return false;
    }
    // Catches answers that Qt does not count as errors, such as a redirect that was not followed,
    // or a missing status, which reads as 0.
    if (status < 200 || status > 299) {
        fail(tr("The service answered with status %1").arg(status));
        return false;
    }
    // A body shorter than announced was cut off (a compressed body arrives unpacked, so its
    // announced length says nothing).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // Parts already handed out by slotReadyRead count as well: with 1000 bytes announced, 700
    // streamed and 200 left in body, the sum is 900 and the request fails.
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity")
        && length.toLongLong() != m_streamed + body.size()) {
        fail(tr("The connection broke off before the whole answer arrived"));
        return false;
    }
    return true;
}

void QDropboxFile::networkRequestFinished(QNetworkReply *reply)
{
    // Scheduled before the comparison so that replies given up earlier are freed too.
    reply->deleteLater();
    if (reply != m_reply)
        return; // aborted or timed out before
    // setAborted(true) leaves m_reply in place, so a reply can still arrive here after an abort.
    // Its content is dropped and wait() returns false.
    if (m_aborted || !reply->isOpen()) {
        m_reply = nullptr;
        if (m_loop)
            m_loop->quit();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_waitKind == WaitDownload) {
        // judge() is passed over, as it would fail the request on this status.
        if (status == 404) {
            // A file that does not exist reads as an empty file.
            m_lastErrorStatus = 0;
            m_buffer->clear();
        } else {
            // In stream mode this is only the rest that slotReadyRead has not taken, or the whole
            // error page.
            const QByteArray body = reply->readAll();
            if (judge(reply, body)) {
                if (m_streamMode) {
                    if (!body.isEmpty())
                        emit getData(body);
                } else {
                    *m_buffer = body;
                    emit readyRead();
                }
            } else if (m_streamMode) {
                emit error();
            }
        }
    } else if (m_waitKind == WaitWrite) {
        handleWriteReply(reply->readAll());
    }
    // Cleared only now because handleWriteReply still reads the reply through m_reply.
    m_reply = nullptr;
    if (m_loop)
        m_loop->quit();
}

// Serves every write request, not just chunks. A valid answer without upload_id and offset empties
// the upload state; a failed request leaves it as it was.
void QDropboxFile::handleWriteReply(const QByteArray &body)
{
    QNetworkReply *reply = m_reply;
    if (!judge(reply, body))
        return;
    const QDropboxJson json(QString::fromUtf8(body).trimmed());
    if (json.isValid()) {
        m_uploadId = json.getString(QStringLiteral("upload_id"));
        // The offset is a 64-bit byte count: uploads of 2 GiB and more are ordinary.
        m_offset = qint64(qMin<quint64>(json.getUInt(QStringLiteral("offset"), true),
                                        quint64(std::numeric_limits<qint64>::max())));
    } else {
        m_uploadId.clear();
        m_offset = 0;
    }
    // Emitted before uploadChunk empties the buffer, so the size is that of the data just sent.
    emit bytesWritten(m_buffer ? m_buffer->size() : 0);
}

void QDropboxFile::slotReadyRead()
{
    QNetworkReply *reply = m_reply;
    // abort() also closes the device and ends the waiting loop; error() then tells the receiver of
    // the stream.
    if (!reply || reply->error() != QNetworkReply::NoError || !reply->isOpen()) {
        abort();
        emit error();
        return;
    }
    // Only a successful answer is data; an error page is read when the reply ends.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return;
    if (m_waitTimer->isActive())
        m_waitTimer->start(m_waitLimit);
    const QByteArray data = reply->readAll();
    // Bytes taken here are missing from the final readAll(), so they are counted for the length
    // check in judge().
    m_streamed += data.size();
    if (!data.isEmpty())
        emit getData(data);
}

void QDropboxFile::clacProgress(qint64 done, qint64 total)
{
    if (m_aborted)
        return;
    if (m_waitTimer->isActive())
        m_waitTimer->start(m_waitLimit);
    // Qt passes -1 for an unknown total, in which case only the byte count is reported. With 250
    // of 1000 bytes done the percentage is 25.
    if (total > 0)
        emit progress(100.0 / double(total) * double(done));
    emit progressByte(double(done));
}

bool QDropboxFile::download()
{
    if (!m_api)
        return false;
    // An earlier reply still running must not feed its progress or data into the new download.
    if (m_reply) {
        disconnect(m_reply, &QNetworkReply::downloadProgress, this, &QDropboxFile::clacProgress);
        disconnect(m_reply, &QNetworkReply::readyRead, this, &QDropboxFile::slotReadyRead);
    }
    // Both markers are filled by one arg() call. With two chained calls a percent sign in the
    // encoded path could be taken for another marker.
    QNetworkReply *reply = send(contentUrl(QStringLiteral("/%1/files/%2")
                                               .arg(m_api->version().left(1),
                                                    QDropbox::encodePath(m_filename))),
                                QStringLiteral("GET"), QByteArray());
    const bool ok = wait(reply, WaitDownload);
    return ok;
}

// Sends the whole buffer in one request and keeps it, so a later flush sends the earlier data
// again together with what was added.
bool QDropboxFile::putFile()
{
    if (!m_api)
        return false;
    ensureBuffer();
    const QUrl url = QDropbox::buildUrl(
        CCloudEndpoints::baseUrl(CCloudEndpoints::contentHost()),
        QStringLiteral("/%1/files_put/%2").arg(m_api->version().left(1), QDropbox::encodePath(m_filename)),
        {QDropbox::Parameter(QStringLiteral("overwrite"),
                             m_overwrite ? QStringLiteral("true") : QStringLiteral("false"))});
    const bool ok = wait(send(url, QStringLiteral("PUT"), *m_buffer), WaitWrite);
    return ok && !m_aborted;
}

bool QDropboxFile::uploadChunk(bool first)
{
    if (!m_api)
        return false;
    ensureBuffer();
    QList<QDropbox::Parameter> items;
    // A request without these items begins a new upload. If its answer names upload id abc and
    // offset 4096, the next chunk is sent with exactly these two values.
    if (!first) {
        items << QDropbox::Parameter(QStringLiteral("upload_id"), m_uploadId)
              << QDropbox::Parameter(QStringLiteral("offset"), QString::number(m_offset));
    }
    const QUrl url = QDropbox::buildUrl(CCloudEndpoints::baseUrl(CCloudEndpoints::contentHost()),
                                        QStringLiteral("/%1/chunked_upload").arg(m_api->version().left(1)),
                                        items);
    bool ok = wait(send(url, QStringLiteral("PUT"), *m_buffer), WaitWrite);
    if (ok && m_uploadId.isEmpty()) {
        // Without an upload id the next chunk would start a new upload and lose this one.
        fail(tr("The service did not accept the upload"));
        ok = false;
    }
    // The following writes then form the next chunk from position 0. After an abort the buffer is
    // left alone.
    if (!m_aborted) {
        m_buffer->clear();
        m_position = 0;
    }
    return ok && !m_aborted;
}

bool QDropboxFile::commitChunkedUpload(const QString &root, const QString &path)
{
    if (m_aborted || !m_api)
        return false;
    ensureBuffer();
    // The offset sent is the one from the last chunk's answer, so every chunk must have been
    // flushed before.
    const QUrl url = QDropbox::buildUrl(
        CCloudEndpoints::baseUrl(CCloudEndpoints::contentHost()),
        QStringLiteral("/%1/commit_chunked_upload/").arg(m_api->version().left(1))
            + QDropbox::encodePath(root + QLatin1Char('/') + path),
        {QDropbox::Parameter(QStringLiteral("upload_id"), m_uploadId),
         QDropbox::Parameter(QStringLiteral("offset"), QString::number(m_offset))});
    const bool ok = wait(send(url, QStringLiteral("POST"), QByteArrayLiteral("123"),
                              QByteArrayLiteral("application/octet-stream")),
                         WaitWrite);
    return ok && !m_aborted;
}

// The answer replaces m_uploadId and m_offset, so this must not run between the chunks of an
// upload.
bool QDropboxFile::fileOperation(const QString &operation, const QString &path, const QString &root)
{
    if (!m_api)
        return false;
    ensureBuffer();
    const QUrl url = QDropbox::buildUrl(QUrl(m_api->apiBaseUrl()),
                                        QStringLiteral("/%1/fileops/%2").arg(m_api->version().left(1), operation),
                                        {QDropbox::Parameter(QStringLiteral("root"), root),
                                         QDropbox::Parameter(QStringLiteral("path"), path)});
    // WaitWrite is used although this is a GET: as a download the answer would land in m_buffer,
    // and a 404 would count as success.
    return wait(send(url, QStringLiteral("GET"), QByteArray()), WaitWrite);
}

bool QDropboxFile::flush(bool first)
{
    if (m_aborted)
        return false;
    return m_streamMode ? uploadChunk(first) : putFile();
}

// In stream mode only the commit is sent. Data still in the buffer needs a flush first.
bool QDropboxFile::finish(const QString &root, const QString &path)
{
    if (m_aborted) {
        QIODevice::close();
        return false;
    }
    if (!(openMode() & WriteOnly))
        return true;
    return m_streamMode ? commitChunkedUpload(root, path) : flush(true);
}

void QDropboxFile::abort()
{
    // Set before anything else, so that whatever runs during the steps below already sees the
    // abort.
    m_aborted = true;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
    }
    if (m_loop)
        m_loop->quit();
    // With m_aborted set, finish only closes the device and uses neither argument.
    finish(QString(), QString());
}

// Works on the given root and path; the device's own filename plays no part.
bool QDropboxFile::removeFile(const QString &path, const QString &root)
{
    return fileOperation(QStringLiteral("delete"), path, root);
}

bool QDropboxFile::createFolder(const QString &path, const QString &root)
{
    return fileOperation(QStringLiteral("create_folder"), path, root);
}

void QDropboxFile::obtainMetadata()
{
    if (!m_api)
        return;
    const QDropboxFileInfo info = m_api->metadataBlocking(m_filename);
    delete m_metadata;
    // Rebuilt from text because a copied record has no parent, while this one is to be owned by
    // the device.
    m_metadata = new QDropboxFileInfo(info.toText(), this);
}

QDropboxFileInfo QDropboxFile::metadata()
{
    if (!m_api)
        return QDropboxFileInfo();
    // Only a missing record is filled in. The result is always fetched anew, and the stored record
    // stays the basis for hasChangedOnServer.
    if (!m_metadata)
        obtainMetadata();
    return m_api->metadataBlocking(m_filename);
}

bool QDropboxFile::hasChangedOnServer()
{
    if (!m_api)
        return false;
    const QDropboxFileInfo fresh = m_api->metadataBlocking(m_filename);
    // False therefore also covers the case where either side is unknown, not just equal revisions.
    if (!fresh.isValid() || !m_metadata || !m_metadata->isValid())
        return false;
    return fresh.rev() != m_metadata->rev();
}

QList<QDropboxFileInfo> QDropboxFile::revisions(int max)
{
    if (!m_api)
        return {};
    const QList<QDropboxFileInfo> list = m_api->revisionsBlocking(m_filename, max);
    // A failed query and a file without revisions both give an empty list; lastError() of the api
    // object tells them apart.
    return m_api->lastError() == QDropbox::ErrorNone ? list : QList<QDropboxFileInfo>();
}
