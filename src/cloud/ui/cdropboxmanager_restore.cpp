// The restore side of the backup controller: the header pass that finds the local collection
// a stored copy belongs to, the full download into a fresh folder, and putting it in place.

#include "cdropboxmanager.h"

#include "cappsettings.h"
#include "ccollectionswap.h"
#include "cdatafile.h"
#include "collectioninfo.h"
#include "crestorewriter.h"
#include "csyncstream.h"
#include "qdropboxfile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Extension = QStringLiteral(".zfk");

// Brings a folder to one form so that a name can be appended directly: forward slashes and a
// single slash at the end. C:\Books becomes C:/Books/.
QString normalisedFolder(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // One pass only halves a run of slashes: a////b turns into a//b, and the next round makes it
    // a/b.
    while (folder.contains(QStringLiteral("//")))
        folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    return folder;
}

// exists() follows a link, so a link whose target is gone would look like a free name; the second
// test counts it as taken.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// Adds up the stream's own length fields, so the collection bytes need not have arrived. With a
// name of 5 characters (10 bytes of UTF-16) and a collection of 1000 bytes the result is 8 + 10 +
// 4 + 1000 = 1022.
qint64 CDropBoxManager::headerLength(const QByteArray &prefix)
{
    // magic, file name (QString), collection length: the stream up to the end of the file.
    if (prefix.size() < 8)
        return -1;
    QDataStream in(prefix);
    quint32 magic = 0;
    quint32 nameLength = 0;
    in >> magic >> nameLength;
    const qint64 name = nameLength == CSyncStream::nullLength ? 0 : qint64(nameLength);
    if (prefix.size() < 8 + name + 4)
        return -1;
    in.skipRawData(int(name));
    quint32 fileLength = 0;
    in >> fileLength;
    const qint64 file = fileLength == CSyncStream::nullLength ? 0 : qint64(fileLength);
    return 8 + name + 4 + file;
}

// Feeds each downloaded piece to the reader. A false from feed() can mean that the header pass is
// done, that a file could not be written or that the stream is malformed; the writer's state tells
// which.
void CDropBoxManager::getData(const QByteArray &data)
{
    m_watchdog.stop();
    if (!m_device || m_device->isAborted() || !m_reader)
        return;
    // The start of the stream is gathered only until the length is known, and nothing more is
    // added once 65536 bytes are held. The length serves the progress display alone.
    if (m_headerOnly && m_baseSize <= 0 && m_prefix.size() < 65536) {
        m_prefix.append(data);
        m_baseSize = qMax<qint64>(0, headerLength(m_prefix));
    }
    if (m_reader->feed(data))
        return;
    if (m_headerOnly && m_writer && m_writer->headerComplete()) {
        // The header pass has what it came for: stop the download, which is no failure.
        m_headerStopped = true;
        // The aborted flag is cleared right after the abort because sync() and the progress slots
        // read a set flag as a cancel by the user.
        m_device->abort();
        m_device->setAborted(false);
        return;
    }
    m_streamRefused = true;
    m_device->abort();
    if (m_writer && m_writer->writeFailed())
        restoreFailed(tx("The restored files could not be written."));
    else
        restoreFailed(QStringLiteral("Data is corrupted!"));
}

// Shows only the first failure of an operation, since one broken stream can be noticed both here
// during the transfer and after open() returns. sync() and syncNewDB() reset the flag at their
// start. Progress goes to 100 first so that the dialog hides its progress window before the
// message appears.
void CDropBoxManager::restoreFailed(const QString &text)
{
    if (m_messageGiven)
        return;
    m_messageGiven = true;
    emit progress(100.0);
    emit error(text);
}

void CDropBoxManager::calcProgressDownloadBase(double bytes)
{
    if (!m_device || m_device->isAborted())
        return;
    // Once the length is known the byte count becomes a whole percentage: 500 bytes of 2000 give
    // 25.
    if (m_baseSize <= 0)
        emitProgress(bytes);
    else
        emitProgress(double(qint64(100.0 / double(m_baseSize) * bytes)));
}

void CDropBoxManager::calcProgressDownloadPacket(double percent)
{
    if (!m_device || m_device->isAborted())
        return;
    // The download fills only 95 of the 100, so 50 percent shows as 47.5; syncNewDB() sends the
    // final 100 when the copy has arrived whole.
    emitProgress(percent * 0.95);
}

// Reads the stored copy in two passes: first only up to the end of the collection file, kept in
// memory to learn its id, then the whole stream through syncNewDB(). If exactly one recent
// collection has the same id, that one is replaced; otherwise requestPath() lets the user choose a
// place.
bool CDropBoxManager::sync(const QString &remotePath)
{
    if (!m_device)
        return false;
    disconnect(m_device, &QDropboxFile::progressByte, this, nullptr);
    disconnect(m_device, &QDropboxFile::progress, this, nullptr);
    if (!m_dataFile)
        return false;

    m_headerOnly = true;
    m_headerStopped = false;
    m_streamRefused = false;
    m_messageGiven = false;
    m_prefix.clear();
    m_baseSize = 0;
    m_writer = std::make_unique<CRestoreWriter>();
    m_reader = std::make_unique<CSyncStreamReader>(m_writer.get());

    m_device->setStreamMode(true);
    m_device->setFilename(QStringLiteral("dropbox") + remotePath);
    emit progress(0.0);
    emit setProgresTitle(tx("Get info"));
    connect(m_device, &QDropboxFile::progressByte, this, &CDropBoxManager::calcProgressDownloadBase);
    m_watchdog.start();
    const bool opened = m_device->open(QIODevice::ReadOnly);
    m_watchdog.stop();
    disconnect(m_device, &QDropboxFile::progressByte, this, nullptr);
    m_remotePath = remotePath;
    if (m_device->isOpen())
        m_device->close();

    const bool complete = m_writer->headerComplete();
    const QByteArray bytes = m_writer->collectionBytes();
    const QString storedName = m_writer->storedFileName();
    // The reader was given a plain pointer to the writer, so it goes first. The results had to be
    // copied out above because both objects end here.
    m_reader.reset();
    m_writer.reset();
    m_headerOnly = false;
    if (!complete) {
        // The order matters: a failure already reported or a cancel stays silent, a 401 leads to a
        // new login, other failed opens report the connection, and only an open that succeeded
        // without a full header counts as corrupt data.
        if (m_streamRefused || m_messageGiven || m_device->isAborted())
            return false;
        if (!opened && m_device->lastErrorStatus() == 401) {
            // The service refused the token: ask for a new login, after which the dialog
            // repeats the import.
            state = true;
            requestToken();
            return false;
        }
        if (!opened) {
            connectError();
            return false;
        }
        restoreFailed(QStringLiteral("Data is corrupted!"));
        return false;
    }
    emit progress(100.0);
    waitMs(100);

    CAppSettings *s = settings();
    const QString fallbackIcon = s ? s->imagesFolder + QStringLiteral("noimage.png") : QString();
    CollectionInfo copy;
    if (!CDataFile::readCollectionInfo(QString(), &copy, fallbackIcon, &bytes)
        || copy.idText.isEmpty()) {
        restoreFailed(QStringLiteral("Data is corrupted!"));
        return false;
    }

    QStringList matches;
    const QStringList recent = s ? s->recentFiles : QStringList();
    for (const QString &path : recent) {
        CollectionInfo local;
        if (CDataFile::readCollectionInfo(path, &local, fallbackIcon) && local.idText == copy.idText)
            matches.append(path);
    }

    // Has to be set before requestPath() is emitted: the dialog calls syncNewDB() from inside that
    // signal, and syncNewDB() reads this flag to decide whether it opens the result itself.
    m_restoreIntoNew = true;
    // The stored name comes from the stream: only a plain name is offered for the new file.
    QString baseName = QFileInfo(storedName).completeBaseName();
    if (!CSyncStream::isPlainName(baseName))
        baseName = QStringLiteral("mybookcollection");
    // Without a match there is nothing to replace, and with two or more the id cannot tell which
    // one is meant.
    if (matches.size() != 1) {
        emit requestPath(copy.name, baseName);
        return true;
    }

    const QString match = matches.first();
    const QFileInfo matchInfo(match);
    m_restoreIntoNew = false;
    m_pathToOpen.clear();
    // Goes two levels up from the file: /docs/books.zfk/books.zfk gives /docs/, from which
    // syncNewDB() builds the same wrapper path again. For a flat file syncNewDB() works out the
    // folder itself.
    const QString holder = QFileInfo(matchInfo.absolutePath()).absolutePath() + QLatin1Char('/');
    if (!syncNewDB(holder, matchInfo.completeBaseName(), match)) {
        emit progress(100.0);
        return false;
    }
    if (m_device->isAborted())
        return false;
    // m_pathToOpen is filled only when a flat file was moved into a wrapper; otherwise the matched
    // path still names the restored file.
    emit openDoc(m_pathToOpen.isEmpty() ? match : m_pathToOpen);
    emit complite(tx("Synchronization successful"));
    return true;
}

bool CDropBoxManager::downloadInto(const QString &folder, const QString &baseName)
{
    m_headerOnly = false;
    m_streamRefused = false;
    m_writer = std::make_unique<CRestoreWriter>(folder, baseName);
    m_reader = std::make_unique<CSyncStreamReader>(m_writer.get());
    m_device->setStreamMode(true);
    m_device->setFilename(QStringLiteral("dropbox") + m_remotePath);

    const bool opened = m_device->open(QIODevice::ReadOnly);
    if (m_device->isOpen())
        m_device->close();
    const bool aborted = m_device->isAborted();
    bool whole = false;
    if (opened && !aborted && !m_streamRefused) {
        // Every announced attachment must have arrived, and nothing may follow them.
        whole = m_reader->finish();
        if (!whole)
            restoreFailed(m_writer->writeFailed() ? tx("The restored files could not be written.")
                                                  : QStringLiteral("Data is corrupted!"));
    } else if (!opened && !aborted && !m_streamRefused) {
        restoreFailed(tx("Connection ERROR"));
    }
    m_reader.reset();
    m_writer.reset();
    return whole;
}

// Downloads into a folder that did not exist before and touches the old collection only after the
// whole copy has arrived. An empty existingPath means a new collection, which needs a free place;
// otherwise the collection at that path is replaced.
bool CDropBoxManager::syncNewDB(const QString &folderText,
                                const QString &baseName,
                                const QString &existingPath)
{
    if (!m_device || !m_dataFile)
        return false;
    m_messageGiven = false;
    if (!CSyncStream::isPlainName(baseName)) {
        restoreFailed(tx("The collection file name is not valid."));
        return false;
    }
    QString folder = normalisedFolder(folderText);
    bool flat = false;
    if (!existingPath.isEmpty()) {
        const QFileInfo existing(existingPath);
        // A wrapped collection sits in a folder named like itself, as in
        // /docs/books.zfk/books.zfk. A plain file /docs/books.zfk lies in a folder called docs, so
        // it counts as flat and the new copy goes beside it.
        if (existing.isFile() && existing.dir().dirName() != existing.fileName()) {
            flat = true;
            folder = normalisedFolder(existing.absolutePath());
        }
    }

    auto finish = [this](bool ok) {
        disconnect(m_device, &QDropboxFile::progress, this, nullptr);
        return ok;
    };
    connect(m_device, &QDropboxFile::progress, this, &CDropBoxManager::calcProgressDownloadPacket);
    emit progress(0.0);
    waitMs(100);
    emit setProgresTitle(tx("Downloading"));

    QString name = baseName;
    const QString wrapper = folder + name + Extension;
    QString target = wrapper;
    // A new collection never goes into a place that is taken: that would replace whatever
    // collection lives there now.
    if (existingPath.isEmpty() && taken(wrapper)) {
        restoreFailed(tx("Files or folders for new collection already exists!")
                      + QStringLiteral("\r\n") + tx("Use another file name!"));
        return finish(false);
    }
    // Looks for a free folder with a number from 0 to 99. If books.zfk is taken, a flat collection
    // gets books0.zfk and the new base name books0, while a wrapped one is downloaded to
    // books.zfk/books.zfk0 and keeps its name, because it is swapped into the wrapper later.
    if (taken(target)) {
        target.clear();
        for (int n = 0; n < 100; ++n) {
            const QString candidate = flat ? folder + baseName + QString::number(n) + Extension
                                           : wrapper + QLatin1Char('/') + name + Extension
                                                     + QString::number(n);
            if (!taken(candidate)) {
                target = candidate;
                if (flat)
                    name = baseName + QString::number(n);
                break;
            }
        }
    }
    if (target.isEmpty()) {
        restoreFailed(tx("There is no free name for the restored collection in this folder."));
        return finish(false);
    }
    if (!QDir().mkpath(target)) {
        restoreFailed(tx("The restored files could not be written."));
        return finish(false);
    }
    if (!downloadInto(target, name)) {
        CDataFile::removeDirRecursive(target);
        return finish(false);
    }
    disconnect(m_device, &QDropboxFile::progress, this, nullptr);
    // From here on files change place, so the dialog disables its progress window, and with it the
    // cancel, before the 100 hides it.
    emit lock();
    emit progress(100.0);
    waitMs(100);

    QString livePath = wrapper + QLatin1Char('/') + name + Extension;
    if (flat) {
        // The restored copy lies complete in a wrapper folder of its own beside the old file;
        // the old file, its previous generation and its image folder go only now.
        livePath = target + QLatin1Char('/') + name + Extension;
        if (CAppSettings *s = settings()) {
            const int index = s->recentFiles.indexOf(existingPath);
            if (index >= 0)
                s->recentFiles[index] = livePath;
        }
        m_pathToOpen = livePath;
        const QFileInfo existing(existingPath);
        QFile::remove(existingPath);
        QFile::remove(existingPath + QStringLiteral(".000"));
        CDataFile::removeDirRecursive(existing.absolutePath() + QLatin1Char('/')
                                      + existing.completeBaseName());
    } else if (target != wrapper) {
        QString kept;
        const CCollectionSwap::Result swapped = CCollectionSwap::replace(wrapper, name, target, &kept);
        if (swapped != CCollectionSwap::Replaced) {
            CDataFile::removeDirRecursive(target);
            if (swapped == CCollectionSwap::BackupKept)
                restoreFailed(tx("The restore failed and the collection could not be put back as "
                                 "it was. Its previous files are kept in:")
                              + QStringLiteral("\r\n") + QDir::toNativeSeparators(kept));
            else
                restoreFailed(tx("The restore failed. The collection was left as it was."));
            return false;
        }
    }

    emit addDB(livePath);
    // A new collection is opened here. When a matching one was replaced, sync() sends openDoc()
    // and the success message itself, so sending them here too would open it twice.
    if (m_restoreIntoNew) {
        emit openDoc(livePath);
        emit complite(tx("Synchronization successful"));
    }
    return true;
}
