/*
 * Checks the account, measures the local files and streams them to the device in chunks. run() is
 * the whole sequence: remote folders, local files, free space, then opening the device, sending
 * and the final commit. Fields and file contents gather in m_buffer; writeFile() hands it to
 * sendBuffer() when it reaches the chunk size, and run() sends the rest. m_sendFailed tells run()
 * whether a false from writeFile() came from sending or from reading. The checks take the first 10
 * percent of the progress, the file bytes the other 90.
 */
#include "csyncupload.h"

#include "csyncstream.h"
#include "qdropbox.h"
#include "qdropboxfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString connectionError = QStringLiteral("Connection ERROR");
const QString openError = QStringLiteral("Open DB ERROR");
const QString fullError = QStringLiteral("Dropbox is full");
const QString folderWarning = QStringLiteral("Can't create working directory...");
const QString tooLargeError = QStringLiteral("A file is too large for a copy in Dropbox");

constexpr qint64 readPiece = 1 << 20;

} // namespace

CSyncUpload::CSyncUpload(QDropbox *client, QDropboxFile *device, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_device(device)
{
}

QStringList CSyncUpload::listFiles(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

qint64 CSyncUpload::neededSpace(qint64 total)
{
    // For 100,000,000 bytes this gives 104,000,000 + 1,048,576 = 105,048,576.
    return qint64(double(total) * 1.04) + 1048576;
}

CSyncUpload::Result CSyncUpload::fail(const QString &text)
{
    m_message = text;
    return Failed;
}

bool CSyncUpload::aborted() const
{
    return m_client->isAborted() || m_device->isAborted();
}

bool CSyncUpload::sendBuffer(bool first)
{
    // The device's progress of this chunk moves the bar across the chunk's share of the stream.
    const double from = m_progressFrom;
    const double to = m_progressTo;
    // Connected for this one chunk, so that its own from and to apply. With a share from 10 to 55,
    // a device progress of 50 is reported as 10 + 45 * 0.5 = 32.5.
    const QMetaObject::Connection relay
        = connect(m_device, &QDropboxFile::progress, this, [this, from, to](double percent) {
              emit progress(from + (to - from) * qBound(0.0, percent, 100.0) / 100.0);
          });
    const bool written = m_device->write(m_buffer) == m_buffer.size();
    m_buffer.clear();
    const bool ok = written && m_device->flush(first);
    disconnect(relay);
    m_sendFailed = !ok;
    m_first = false;
    m_progressFrom = to;
    if (ok)
        emit progress(to);
    return ok;
}

bool CSyncUpload::writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length field is already in the stream, so exactly size bytes must follow it; bytes added
    // to the file since it was measured are not read.
    qint64 left = size;
    while (left > 0) {
        const QByteArray piece = file.read(qMin(left, readPiece));
        if (piece.isEmpty())
            return false; // the file shrank or cannot be read: the stream would be corrupt
        left -= piece.size();
        m_buffer.append(piece);
        m_progressTo += 90.0 * double(piece.size()) / double(qMax<qint64>(1, m_totalBytes));
        // The test comes after the append, so a chunk can exceed the limit by almost one piece.
        // Starting from an empty buffer with the default size, nine full pieces hold 9,437,184
        // bytes and the tenth triggers the sending at 10,485,760.
        if (m_buffer.size() >= m_chunkSize) {
            if (!sendBuffer(m_first))
                return false;
        }
    }
    return true;
}

CSyncUpload::Result CSyncUpload::run(const CSyncSource &source)
{
    m_message.clear();
    m_argument.clear();
    m_buffer.clear();
    m_first = true;
    m_sendFailed = false;
    m_totalBytes = 0;
    if (!m_client || !m_device)
        return fail(QString());
    emit progress(0.0);

    const auto requestFailed = [this](Result *result) {
        // Asked first because an abort records no error in the client and would otherwise pass for
        // a success.
        if (m_client->isAborted()) {
            *result = Cancelled;
            return true;
        }
        if (m_client->lastError() == QDropbox::ErrorTokenExpired) {
            *result = NotAuthorised;
            return true;
        }
        if (m_client->lastError() != QDropbox::ErrorNone) {
            *result = fail(connectionError);
            return true;
        }
        return false;
    };
    Result result = Failed;

    // The root answers only for an accepted token.
    const QDropboxFileInfo root = m_client->metadataBlocking(QStringLiteral("dropbox"));
    if (requestFailed(&result))
        return result;
    if (!root.isValid())
        return fail(connectionError);

    const QDropboxFileInfo folder
        = m_client->metadataBlocking(QStringLiteral("dropbox/") + CSyncStream::remoteFolder());
    if (requestFailed(&result))
        return result;
    // A 404 sets no error in the client, so a missing folder shows up as an invalid info instead
    // of a failed request. Failing to create it is only a warning and the upload goes on, unless
    // the device was aborted.
    if (!folder.isValid() && !m_device->createFolder(CSyncStream::remoteFolder(), QStringLiteral("dropbox"))) {
        if (m_device->isAborted())
            return Cancelled;
        emit warning(folderWarning);
    }

    // Everything that goes into the stream, checked before anything is sent.
    const QString collectionPath = source.collectionFolder + QLatin1Char('/') + source.fileName;
    const QFileInfo collectionInfo(collectionPath);
    // The temporary QFile proves that the file can be opened and closes again at once; the content
    // is read later by writeFile.
    if (!collectionInfo.isFile() || !QFile(collectionPath).open(QIODevice::ReadOnly))
        return fail(openError);
    const QString attachmentFolder = source.collectionFolder + QLatin1Char('/') + source.baseName;
    const QStringList files = listFiles(attachmentFolder);
    QList<qint64> sizes;
    m_totalBytes = collectionInfo.size();
    if (collectionInfo.size() > CSyncStream::maxElement) {
        m_argument = source.fileName;
        return fail(tooLargeError);
    }
    const QDir attachmentDir(attachmentFolder);
    QStringList entries;
    for (const QString &path : files) {
        const qint64 size = QFileInfo(path).size();
        const QString entry = CSyncStream::entryName(attachmentDir.relativeFilePath(path));
        if (size > CSyncStream::maxElement) {
            m_argument = attachmentDir.relativeFilePath(path);
            return fail(tooLargeError);
        }
        // The reader applies the same check to each entry name, and one refused name would end the
        // whole restore.
        if (CSyncStream::entryPath(entry).isEmpty()) {
            m_argument = attachmentDir.relativeFilePath(path);
            return fail(openError);
        }
        sizes << size;
        entries << entry;
        m_totalBytes += size;
    }

    const QDropboxAccount account = m_client->accountInfoBlocking();
    if (requestFailed(&result))
        return result;
    const qint64 free = account.freeSpace();
    // Space exactly equal to the need is refused too. m_totalBytes counts file contents alone, so
    // the margin in neededSpace has to cover names and length fields.
    if (free <= 0 || free <= neededSpace(m_totalBytes))
        return fail(fullError);

    m_device->setStreamMode(true);
    m_device->setFilename(CSyncStream::remoteFileName(source.baseName, source.displayName, source.idText));
    if (!m_device->open(QIODevice::WriteOnly))
        return m_device->isAborted() || m_client->isAborted() ? Cancelled : fail(connectionError);

    const auto transferFailed = [this] {
        return aborted() ? Cancelled : fail(connectionError);
    };
    m_progressFrom = m_progressTo = 10.0;
    m_buffer = CSyncStream::encodeMagic() + CSyncStream::encodeString(source.fileName)
               + CSyncStream::encodeLength(collectionInfo.size(), true);
    if (!writeFile(collectionPath, collectionInfo.size()))
        return aborted() ? Cancelled : (!m_sendFailed ? fail(openError) : transferFailed());
    m_buffer += CSyncStream::encodeCount(quint32(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        if (aborted())
            return Cancelled;
        m_buffer += CSyncStream::encodeString(entries.at(i)) + CSyncStream::encodeLength(sizes.at(i), true);
        if (!writeFile(files.at(i), sizes.at(i)))
            return aborted() ? Cancelled : (!m_sendFailed ? fail(openError) : transferFailed());
    }
    // The last file may have ended just as a chunk was sent, leaving the buffer empty; otherwise
    // the tail goes out here.
    if (!m_buffer.isEmpty() || m_first) {
        if (!sendBuffer(m_first))
            return transferFailed();
    }
    if (aborted())
        return Cancelled;
    // Cuts off the 8 characters of "dropbox/", because finish takes the root and the path below it
    // as separate arguments.
    const QString remote = m_device->filename().mid(int(qstrlen("dropbox/")));
    if (!m_device->finish(QStringLiteral("dropbox"), remote))
        return transferFailed();
    emit progress(100.0);
    m_message = QStringLiteral("Synchronization successful");
    return Done;
}
