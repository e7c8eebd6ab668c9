#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Reads every barcode and QR Code in a picture with zbar, all symbologies on, after putting
// a white quiet zone of border pixels around it. Returns the data of each symbol found.
QList<QByteArray> zbarDecode(const QImage &image, int border = 40);
