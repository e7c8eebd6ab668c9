#include "creportstream.h"

#include "cpicturelimit.h"
#include "cstreamformat.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainterPath>
#include <QtEndian>

namespace {

qint32 int32At(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

quint32 uint32At(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

} // namespace

void CReportStream::refuse(QDataStream &stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
}

bool CReportStream::readPath(QDataStream &stream, QPainterPath &path)
{
    path = QPainterPath();
    QIODevice *device = stream.device();
    if (!device || !CStreamFormat::ok(stream)) {
        refuse(stream);
        return false;
    }
    // Layout: element count, then per element its type and two coordinates, then the
    // start of the current sub-path and the fill rule (the last two only when the count is
    // not zero).
    constexpr int elementBytes = 4 + 8 + 8;
    const QByteArray head = device->peek(4);
    if (head.size() < 4) {
        refuse(stream);
        return false;
    }
    const qint32 count = int32At(head, 0);
    if (count < 0) {
        refuse(stream);
        return false;
    }
    if (count > 0) {
        const qint64 needed = 4 + qint64(count) * elementBytes + 8;
        // Check the length against what the device still holds before peeking it all.
        if (!device->isSequential() && device->size() - device->pos() < needed) {
            refuse(stream);
            return false;
        }
        const QByteArray bytes = device->peek(needed);
        if (bytes.size() < needed) {
            refuse(stream);
            return false;
        }
        // The element types must form what a path can hold: a move first, every curve
        // followed by exactly its two control data elements, data elements nowhere else.
        int pendingData = 0;
        for (int i = 0; i < count; ++i) {
            const qint32 type = int32At(bytes, 4 + i * elementBytes);
            const bool valid
                    = pendingData > 0
                              ? type == QPainterPath::CurveToDataElement
                              : (i == 0 ? type == QPainterPath::MoveToElement
                                        : (type == QPainterPath::MoveToElement
                                           || type == QPainterPath::LineToElement
                                           || type == QPainterPath::CurveToElement));
            if (!valid) {
                refuse(stream);
                return false;
            }
            if (pendingData > 0)
                --pendingData;
            else if (type == QPainterPath::CurveToElement)
                pendingData = 2;
        }
        const qint32 start = int32At(bytes, 4 + count * elementBytes);
        const qint32 fillRule = int32At(bytes, 4 + count * elementBytes + 4);
        if (pendingData != 0 || start < 0 || start >= count
            || (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill)) {
            refuse(stream);
            return false;
        }
    }
    stream >> path;
    return CStreamFormat::ok(stream);
}

bool CReportStream::readImage(QDataStream &stream, QImage &image)
{
    image = QImage();
    QIODevice *device = stream.device();
    if (!device || !CStreamFormat::ok(stream)) {
        refuse(stream);
        return false;
    }
    // A null marker, then (when not zero) a PNG picture: its signature and its header chunk
    // with width and height.
    const QByteArray bytes = device->peek(4 + 8 + 8 + 8);
    if (bytes.size() < 4) {
        refuse(stream);
        return false;
    }
    if (int32At(bytes, 0) != 0) {
        static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
        if (bytes.size() < 28 || memcmp(bytes.constData() + 4, signature, 8) != 0
            || memcmp(bytes.constData() + 16, "IHDR", 4) != 0) {
            refuse(stream);
            return false;
        }
        const quint32 width = uint32At(bytes, 20);
        const quint32 height = uint32At(bytes, 24);
        if (width > quint32(CPictureLimit::maxSide) || height > quint32(CPictureLimit::maxSide)
            || !CPictureLimit::fits(QSize(int(width), int(height)))) {
            refuse(stream);
            return false;
        }
    }
    stream >> image;
    return CStreamFormat::ok(stream);
}
