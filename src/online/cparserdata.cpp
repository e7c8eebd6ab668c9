/*
 * Reads and writes parser packages as a binary stream: a header of magic and format version, the
 * package's version and name, then a counted list of entries. The loading functions all end in
 * read(), which checks counts and lengths against the bytes left before it allocates, and builds
 * into a separate record so that a failure returns an empty one. toBytes() writes the same fields
 * in the same order, so the two must change together.
 */
#include "cparserdata.h"

#include "cstreamformat.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A text of the stream, refusing a byte count that the rest of the data cannot hold. A null
// text (count 0xFFFFFFFF) reads as null.
bool readText(QDataStream &in, QString *text)
{
    const QIODevice *device = in.device();
    quint32 bytes = 0;
    in >> bytes;
    if (!CStreamFormat::ok(in))
        return false;
    // Must be tested before the size check below, which would take this odd, huge value for
    // damage.
    if (bytes == 0xFFFFFFFFu) {
        *text = QString();
        return true;
    }
    // Characters are two bytes each, so an odd count is damage. A count of 6 with 4 bytes left is
    // refused before memory is set aside for it.
    if ((bytes & 1u) || qint64(bytes) > device->size() - device->pos())
        return false;
    QByteArray raw(int(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(bytes)) != int(bytes))
        return false;
    QString result(int(bytes / 2), Qt::Uninitialized);
    const uchar *p = reinterpret_cast<const uchar *>(raw.constData());
    // Each character is stored high byte first: the bytes 0x00 0x41 give 0x0041, "A". Joining them
    // by hand keeps the result independent of the machine's byte order.
    for (int i = 0; i < result.size(); ++i)
        result[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    *text = result;
    return true;
}

// A list of texts: a count that the data must be able to hold (4 bytes a text at least).
bool readTexts(QDataStream &in, QStringList *texts)
{
    quint32 count = 0;
    in >> count;
    if (!CStreamFormat::ok(in) || !CStreamFormat::countFits(in, count, 4))
        return false;
    texts->clear();
    texts->reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        // A failure here leaves the list partly filled; read() then drops the whole package.
        if (!readText(in, &text))
            return false;
        texts->append(text);
    }
    return true;
}

} // namespace

CParserData CParserData::read(QIODevice *device, bool *ok)
{
    CParserData result;
    if (ok)
        *ok = false;
    // The length checks compare size() with pos(), which mean nothing on a sequential device such
    // as a pipe.
    if (!device || !device->isOpen() || device->isSequential())
        return result;
    QDataStream in(device);
    CStreamFormat::apply(in);
    quint32 fileMagic = 0;
    quint32 fileVersion = 0;
    in >> fileMagic;
    if (!CStreamFormat::ok(in) || fileMagic != magic)
        return result;
    in >> fileVersion;
    if (!CStreamFormat::ok(in) || fileVersion != formatVersion)
        return result;

    CParserData package;
    if (!readText(in, &package.version) || !readText(in, &package.name))
        return result;
    quint32 count = 0;
    in >> count;
    // An entry is a name and a list count at least: 8 bytes.
    if (!CStreamFormat::ok(in) || !CStreamFormat::countFits(in, count, 8))
        return result;
    for (quint32 i = 0; i < count; ++i) {
        ParserEntry entry;
        if (!readText(in, &entry.name) || !readTexts(in, &entry.scripts))
            return result;
        package.entries.append(entry);
    }
    if (ok)
        *ok = true;
    return package;
}

CParserData CParserData::fromBytes(const QByteArray &bytes)
{
    // QBuffer wants a pointer to a byte array it may change, hence the copy; implicit sharing
    // keeps it cheap.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer);
}

QByteArray CParserData::toBytes(const CParserData &package)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(out);
    // The version goes before the name, as read() expects. The fields fileName and spare are not
    // written, so they come back empty.
    out << magic << formatVersion << package.version << package.name
        << quint32(package.entries.size());
    for (const ParserEntry &entry : package.entries)
        out << entry.name << entry.scripts;
    return bytes;
}

CParserData CParserData::loadFolder(const QString &folder)
{
    QString path = folder;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return CParserData();
    // QDir matches name filters without regard to case by default, so the file is opened, and
    // recorded in fileName, under the spelling found on disk.
    const QStringList names = dir.entryList({QStringLiteral("parser.prb")});
    if (names.isEmpty())
        return CParserData();
    QFile file(path + QLatin1Char('/') + names.first());
    if (!file.open(QIODevice::ReadOnly))
        return CParserData();
    bool ok = false;
    CParserData package = read(&file, &ok);
    if (ok)
        package.fileName = names.first();
    return package;
}

int CParserData::entryPosition(const QString &entryName) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name == entryName)
            return i;
    }
    return -1;
}
