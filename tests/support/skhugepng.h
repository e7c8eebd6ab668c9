#pragma once

#include <QByteArray>
#include <QtEndian>

namespace SkTest {

// A real PNG file of width x height black pixels, one bit each: small on disk (a few tens of
// kilobytes for 100 megapixels), but a decoder that trusts its header allocates all of it.
inline QByteArray hugePng(quint32 width, quint32 height)
{
    auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xffffffffu;
    };
    auto chunk = [&crc32](const char *type, const QByteArray &data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), reinterpret_cast<uchar *>(out.data()));
        const QByteArray body = QByteArray(type, 4) + data;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(body), reinterpret_cast<uchar *>(crc.data()));
        return out + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, reinterpret_cast<uchar *>(header.data()));
    qToBigEndian<quint32>(height, reinterpret_cast<uchar *>(header.data() + 4));
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    // Every row: filter byte 0, then the row's bits.
    const QByteArray raw(int(height * (1 + (width + 7) / 8)), '\0');
    const QByteArray zlib = qCompress(raw, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib)
           + chunk("IEND", QByteArray());
}

} // namespace SkTest
