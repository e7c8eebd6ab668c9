/*
 * Receives the parts of a backup stream in order and either keeps the collection in memory (header
 * pass) or writes collection and attachments to disk. Each callback returns false to stop the
 * reading; writeFailed() and headerComplete() then tell a disk failure from an intended stop. One
 * file object serves the collection and then each attachment, so every file has to be closed
 * before the next begins.
 */
#include "crestorewriter.h"

#include "csyncstream.h"

#include <QDir>
#include <QFileInfo>

CRestoreWriter::CRestoreWriter() = default;

CRestoreWriter::CRestoreWriter(const QString &targetFolder, const QString &baseName)
    : m_headerOnly(false)
    , m_target(targetFolder)
    , m_base(baseName)
{
}

CRestoreWriter::~CRestoreWriter()
{
    if (m_file.isOpen())
        m_file.close();
}

QString CRestoreWriter::collectionPath() const
{
    return m_target + QLatin1Char('/') + m_base + QStringLiteral(".zfk");
}

QString CRestoreWriter::imageFolder() const
{
    return m_target + QLatin1Char('/') + m_base;
}

bool CRestoreWriter::fail()
{
    if (m_file.isOpen())
        m_file.close();
    m_writeFailed = true;
    return false;
}

bool CRestoreWriter::writePiece(const QByteArray &piece)
{
    // Data without an open file counts as a write failure, as does a write that takes fewer bytes
    // than it was given.
    if (!m_file.isOpen())
        return fail();
    if (!piece.isEmpty() && m_file.write(piece) != piece.size())
        return fail();
    return true;
}

bool CRestoreWriter::collectionName(const QString &name)
{
    m_storedName = name;
    if (m_headerOnly)
        return true;
    m_file.setFileName(collectionPath());
    // The target folder is fresh: the name can only be taken by something planted there.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail();
    return true;
}

bool CRestoreWriter::collectionData(const QByteArray &piece)
{
    if (m_headerOnly) {
        m_collection.append(piece);
        return true;
    }
    return writePiece(piece);
}

bool CRestoreWriter::collectionEnd(qint64)
{
    if (m_headerOnly) {
        // Everything needed is here: stop the reading (and with it the download).
        m_headerComplete = true;
        return false;
    }
    if (!m_file.flush())
        return fail();
    m_file.close();
    return true;
}

bool CRestoreWriter::attachmentCount(quint32)
{
    if (m_headerOnly)
        return false;
    return QDir().mkpath(imageFolder()) ? true : fail();
}

QString CRestoreWriter::placeInside(const QString &root, const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!CSyncStream::isPlainName(part))
            return QString();
    }
    const QString rootCanonical = QFileInfo(root).canonicalFilePath();
    if (rootCanonical.isEmpty())
        return QString();
    QString folder = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        const QFileInfo level(folder);
        // A link or a plain file in the place of a folder is refused, since a link could lead the
        // write out of root.
        if (level.isSymLink() || (level.exists() && !level.isDir()))
            return QString();
        if (!level.exists() && !QDir().mkdir(folder))
            return QString();
    }
    const QString folderCanonical = QFileInfo(folder).canonicalFilePath();
    // The slash after the root matters: without it /x/books2 would pass as lying inside /x/books.
    if (folderCanonical != rootCanonical
        && !folderCanonical.startsWith(rootCanonical + QLatin1Char('/')))
        return QString();
    return folder + QLatin1Char('/') + parts.last();
}

bool CRestoreWriter::attachmentBegin(const QString &path, qint64)
{
    if (m_headerOnly)
        return false;
    const QString target = placeInside(imageFolder(), path);
    if (target.isEmpty())
        return fail();
    m_file.setFileName(target);
    // NewOnly makes a path that occurs twice in the stream fail instead of overwriting the first
    // attachment.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail();
    return true;
}

bool CRestoreWriter::attachmentData(const QByteArray &piece)
{
    return writePiece(piece);
}

bool CRestoreWriter::attachmentEnd()
{
    if (!m_file.isOpen())
        return fail();
    if (!m_file.flush())
        return fail();
    m_file.close();
    return true;
}
