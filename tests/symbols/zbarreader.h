#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Reads the barcodes in a picture with zbar after putting a white quiet zone of border pixels
// around it. With qrOnly only QR Codes are looked for (the one-dimensional readers can find
// stray short symbols in the modules of a large QR Code), otherwise every symbology is on.
// Returns the data of each symbol found.
QList<QByteArray> zbarDecode(const QImage &image, int border = 40, bool qrOnly = false);
