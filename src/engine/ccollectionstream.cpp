/*
 * Reads lists, pictures and icons from a QDataStream, testing stored counts and picture sizes
 * before acting on them. Lists are read element by element once their count is seen to fit.
 * Pictures and icons are gone through twice: a skipping pass checks the structure and finds the
 * end, then the device returns to the start and Qt's operator does the real read, so they need a
 * device that can seek. Count checks use a device size remembered per thread while a SizeScope
 * exists.
 */
#include "ccollectionstream.h"

#include "cstreamformat.h"

#include <QDataStream>
#include <QIODevice>
#include <QSize>

namespace {
// Smallest stored form of one element, used to bound counts read from a stream.
constexpr qint64 kMinElementBytes = 4; // a string or byte array: its length
constexpr qint64 kMinIconEntryBytes = 4 + 4 + 8 + 4 + 4; // image marker, name, size, mode, state

// The count is tested before reserve: with 400 bytes left, at most 100 elements of 4 bytes pass. A
// failed element empties the list, so callers get the whole list or nothing.
template<typename List>
bool readList(QDataStream &stream, List &list)
{
    list.clear();
    quint32 count = 0;
    stream >> count;
    if (!CStreamFormat::ok(stream))
        return false;
    if (!CCollectionStream::countFits(stream, count, kMinElementBytes))
        return CCollectionStream::fail(stream);
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        typename List::value_type element;
        stream >> element;
        if (!CStreamFormat::ok(stream)) {
            list.clear();
            return false;
        }
        list.append(element);
    }
    return true;
}

thread_local const QIODevice *scopeDevice = nullptr;
thread_local qint64 scopeSize = 0;

quint32 bigEndian32(const char *bytes)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended; 00 00 01 00 gives 256.
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}
} // namespace

CCollectionStream::SizeScope::SizeScope(const QDataStream &stream)
    : previousDevice(scopeDevice)
    , previousSize(scopeSize)
{
    // A sequential device has no fixed size to remember, so countFits falls back to CStreamFormat
    // for it. The destructor puts the former pair back, which lets scopes nest.
    const QIODevice *device = stream.device();
    scopeDevice = device && !device->isSequential() ? device : nullptr;
    scopeSize = scopeDevice ? device->size() : 0;
}

CCollectionStream::SizeScope::~SizeScope()
{
    scopeDevice = previousDevice;
    scopeSize = previousSize;
}

bool CCollectionStream::countFits(const QDataStream &stream, qint64 count, qint64 minBytesEach)
{
    const QIODevice *device = stream.device();
    if (!device || device != scopeDevice)
        return CStreamFormat::countFits(stream, count, minBytesEach);
    if (count < 0)
        return false;
    if (minBytesEach <= 0)
        return true;
    // The position is asked for anew, so the room shrinks as reading goes on. Division rounds
    // down: 100 bytes left hold 4 entries of 24 bytes, and a fifth is refused.
    return count <= (scopeSize - device->pos()) / minBytesEach;
}

bool CCollectionStream::fail(QDataStream &stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool CCollectionStream::readStrings(QDataStream &stream, QStringList &list)
{
    return readList(stream, list);
}

bool CCollectionStream::readStrings(QDataStream &stream, QVector<QString> &list)
{
    return readList(stream, list);
}

bool CCollectionStream::readByteArrays(QDataStream &stream, QList<QByteArray> &list)
{
    return readList(stream, list);
}

// 8192 x 8192 just passes, as 67108864 / 8192 is 8192; a width of 8193 at that height fails.
// Testing for zero first keeps the division valid.
bool CCollectionStream::pictureSizeFits(quint32 width, quint32 height)
{
    // Divided, not multiplied: two 32-bit sides can overflow even a 64-bit product.
    return width > 0 && height > 0 && qint64(width) <= maxImagePixels / qint64(height);
}

// Walks the chunks of a PNG file without decoding it: checks the picture size in its header
// and finds where it ends.
bool CCollectionStream::skipPng(QDataStream &stream)
{
    char signature[8];
    if (stream.readRawData(signature, 8) != 8 || memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
        return fail(stream);
    bool sawHeader = false;
    for (;;) {
        char head[8];
        if (stream.readRawData(head, 8) != 8)
            return fail(stream);
        const quint32 length = bigEndian32(head);
        // The 4 extra bytes are the checksum after a chunk's data, which the length does not
        // count.
        if (length > 0x7fffffffu || !CCollectionStream::countFits(stream, qint64(length) + 4, 1))
            return fail(stream);
        const QByteArray type(head + 4, 4);
        if (type == "IHDR") {
            char header[8];
            if (length < 8 || stream.readRawData(header, 8) != 8)
                return fail(stream);
            if (!pictureSizeFits(bigEndian32(header), bigEndian32(header + 4)))
                return fail(stream);
            sawHeader = true;
            // An IHDR of 13 bytes has had 8 read by now, leaving 5 plus the checksum: 9 to skip.
            if (stream.skipRawData(int(length - 8 + 4)) != int(length - 8 + 4))
                return fail(stream);
        } else if (stream.skipRawData(int(length + 4)) != int(length + 4)) {
            return fail(stream);
        }
        // IEND ends the walk, but counts as success only after an IHDR whose picture size was
        // accepted.
        if (type == "IEND")
            return sawHeader || fail(stream);
    }
}

bool CCollectionStream::skipImage(QDataStream &stream)
{
    qint32 marker = 0;
    stream >> marker;
    if (!CStreamFormat::ok(stream))
        return false;
    return marker == 0 || skipPng(stream);
}

bool CCollectionStream::readImage(QDataStream &stream, QImage &image)
{
    QIODevice *device = stream.device();
    if (!device || device->isSequential())
        return fail(stream);
    const qint64 start = device->pos();
    if (!skipImage(stream))
        return false;
    const qint64 end = device->pos();
    device->seek(start);
    stream >> image;
    if (!CStreamFormat::ok(stream))
        return false;
    // The next item starts where the walk ended, wherever the decoder left the device.
    device->seek(end);
    return true;
}

bool CCollectionStream::readIcon(QDataStream &stream, QIcon &icon)
{
    QIODevice *device = stream.device();
    if (!device || device->isSequential())
        return fail(stream);
    const qint64 start = device->pos();
    QString key;
    stream >> key;
    if (!CStreamFormat::ok(stream))
        return false;
    if (key == QLatin1String("QPixmapIconEngine")) {
        qint32 count = 0;
        stream >> count;
        // A negative count is refused here too; with 240 bytes left, at most 10 entries pass.
        if (!CStreamFormat::ok(stream)
            || !CCollectionStream::countFits(stream, count, kMinIconEntryBytes))
            return fail(stream);
        for (qint32 i = 0; i < count; ++i) {
            QString fileName;
            QSize size;
            quint32 mode = 0;
            quint32 state = 0;
            if (!skipImage(stream))
                return false;
            stream >> fileName >> size >> mode >> state;
            if (!CStreamFormat::ok(stream))
                return false;
        }
    } else if (key == QLatin1String("QIconLoaderEngine")) {
        QString themeName;
        stream >> themeName;
    } else if (!key.isEmpty()) {
        return fail(stream); // an engine whose stored form we cannot bound
    }
    if (!CStreamFormat::ok(stream))
        return false;
    const qint64 end = device->pos();
    device->seek(start);
    stream >> icon;
    if (!CStreamFormat::ok(stream))
        return false;
    device->seek(end);
    return true;
}
