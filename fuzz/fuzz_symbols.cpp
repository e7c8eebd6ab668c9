// Draws arbitrary texts as every barcode type and encodes arbitrary bytes as QR Codes, both as
// UTF-8 and as Shift JIS. The first byte picks the type and the QR Code parameters.

#include "barcodeimage.h"
#include "cqrencoder.h"

#include <QGuiApplication>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const int type = selector % 11;
    const QImage image = barcodeImage(type, QString::fromUtf8(bytes));
    if (!image.isNull() && (image.width() > 5000 || image.height() > 1770))
        __builtin_trap();
    barcodeImage(type, QString::fromLatin1(bytes));

    auto qr = std::make_unique<CQrEncoder>();
    const int level = (selector >> 4) & 3;
    const int version = (selector >> 2) & 3 ? (selector * 7) % 41 : 0;
    const auto kind = selector & 0x40 ? CQrEncoder::BYTES_SHIFT_JIS : CQrEncoder::BYTES_UTF8;
    if (qr->encodeData(level, version, selector & 1, -1, bytes.constData(), bytes.size(), kind)
        && (qr->size != 4 * qr->version + 17 || qr->version < 1 || qr->version > 40))
        __builtin_trap();
    return 0;
}
