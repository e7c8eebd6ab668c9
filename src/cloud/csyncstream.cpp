/*
 * Encodes the fields of a sync stream and maps attachment paths to entry names and back. The
 * encoders return byte arrays that the caller joins in stream order, adding the file contents
 * itself after a length field. entryPath undoes entryName and returns an empty text for a name it
 * refuses.
 */
#include "csyncstream.h"

#include "cstreamformat.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegExp>

QString CSyncStream::remoteFileName(const QString &baseName,
                                    const QString &displayName,
                                    const QString &idText)
{
    QString base = baseName;
    base.remove(QLatin1Char(' '));
    QString display = displayName;
    // "My  Books!" becomes "My_Books_": the two blanks form one run, and the final mark is a run
    // of its own.
    display.replace(QRegExp(QStringLiteral("[^\\w]+")), QStringLiteral("_"));
    return QStringLiteral("dropbox/") + remoteFolder() + QLatin1Char('/') + base + QLatin1Char('_')
           + display + QLatin1Char('_') + idText + extension();
}

QByteArray CSyncStream::encodeMagic()
{
    return encodeCount(magic);
}

QByteArray CSyncStream::encodeString(const QString &text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(stream);
    stream << text;
    return bytes;
}

QByteArray CSyncStream::encodeLength(qint64 size, bool null)
{
    // A non-zero size is written as it is even with null set, so 5 gives the bytes 00 00 00 05.
    return encodeCount(size == 0 && null ? nullLength : quint32(size));
}

QByteArray CSyncStream::encodeCount(quint32 count)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(count >> 24);
    bytes[1] = char(count >> 16);
    bytes[2] = char(count >> 8);
    bytes[3] = char(count);
    return bytes;
}

QString CSyncStream::entryName(const QString &relativePath)
{
    QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QString file = parts.takeLast();
    QString name = file;
    for (const QString &folder : parts)
        name += QLatin1Char('\\') + folder;
    return name;
}

bool CSyncStream::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QString CSyncStream::entryPath(const QString &entryName)
{
    const QStringList parts = entryName.split(QLatin1Char('\\'));
    // The split keeps empty parts, so a doubled or trailing backslash yields an empty level, which
    // isPlainName refuses.
    for (const QString &part : parts)
        if (!isPlainName(part))
            return QString();
    QStringList path = parts.mid(1);
    path << parts.first();
    return path.join(QLatin1Char('/'));
}
