#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Barcode types of the report barcode element.
enum BarcodeType {
    BARCODE_QR = 0,
    BARCODE_CODABAR = 1,
    BARCODE_CODE128 = 2,
    BARCODE_CODE39 = 3,
    BARCODE_CODE93 = 4,
    BARCODE_EAN13 = 5,
    BARCODE_EAN8 = 6,
    BARCODE_I25 = 7,
    BARCODE_MSI = 8,
    BARCODE_POSTNET = 9,
    BARCODE_UPCA = 10,
};

// Draws text as a symbol of the given barcode type in the given colour. The picture is null
// when the type is unknown or the text cannot be encoded exactly: empty, a character outside
// the symbology's alphabet, a wrong digit count or check digit, or too long for the symbol or
// the picture. One-dimensional symbols carry their human-readable text; no quiet zone is
// added around any symbol.
QImage barcodeImage(int type, const QString &text, const QColor &colour = Qt::black);

// Draws text as the smallest QR Code that holds it at the given error correction level (0 L
// to 3 H), ten pixels per module. Digits and the alphanumeric set use their compact modes;
// every other text is stored as UTF-8 bytes (CQrEncoder::textBytes).
QImage qrCodeImage(const QString &text, const QColor &colour = Qt::black, int level = 0);
