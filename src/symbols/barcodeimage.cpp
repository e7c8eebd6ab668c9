#include "barcodeimage.h"

#include "barencoders.h"
#include "barrenderers.h"
#include "cqrencoder.h"

#include <memory>

namespace {

using Encoder = int (*)(const QByteArray &, QByteArray &);
using Renderer = QImage (*)(const QByteArray &);

struct SymbologyEntry
{
    Encoder encode;
    Renderer render;
};

// Indexed by BarcodeType; Interleaved 2 of 5 has its own renderer signature.
const SymbologyEntry symbologies[] = {
        {nullptr, nullptr},
        {encodeCodabar, renderCodabar},
        {encodeCode128, renderCode128},
        {encodeCode39, renderCode39},
        {encodeCode93, renderCode93},
        {encodeEan13, renderEanUpc},
        {encodeEan8, renderEanUpc},
        {encodeInterleaved2of5, nullptr},
        {encodeMsi, renderMsi},
        {encodePostnet, renderPostnet},
        {encodeUpcA, renderEanUpc},
};

} // namespace

QImage barcodeImage(int type, const QString &text, const QColor &colour)
{
    if (type == BARCODE_QR)
        return qrCodeImage(text, colour);
    if (type < BARCODE_CODABAR || type > BARCODE_UPCA)
        return QImage();

    // Every one-dimensional alphabet is ASCII; anything else cannot be drawn faithfully.
    for (QChar c : text) {
        if (c.unicode() > 126)
            return QImage();
    }
    const QByteArray bytes = text.toLatin1();
    barColor = colour;
    QByteArray glyphs;
    if (symbologies[type].encode(bytes, glyphs) != BAR_OK)
        return QImage();
    if (type == BARCODE_I25)
        return renderInterleaved2of5(glyphs, text);
    return symbologies[type].render(glyphs);
}

QImage qrCodeImage(const QString &text, const QColor &colour, int level)
{
    const QByteArray bytes = CQrEncoder::textBytes(text);
    if (bytes.isEmpty())
        return QImage();
    auto encoder = std::make_unique<CQrEncoder>();
    if (!encoder->encodeData(
                level, 0, true, -1, bytes.constData(), bytes.size(), CQrEncoder::BYTES_UTF8))
        return QImage();
    QImage image(encoder->size, encoder->size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < encoder->size; ++x) {
        for (int y = 0; y < encoder->size; ++y) {
            if (encoder->modules[x][y])
                image.setPixelColor(x, y, colour);
        }
    }
    return image.scaled(encoder->size * 10,
                        encoder->size * 10,
                        Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}
