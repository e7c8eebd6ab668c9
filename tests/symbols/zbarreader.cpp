#include "zbarreader.h"

#include <QPainter>

#include <zbar.h>

#include <cstring>

QList<QByteArray> zbarDecode(const QImage &image, int border, bool qrOnly)
{
    QImage grey(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_Grayscale8);
    grey.fill(255);
    {
        QPainter p(&grey);
        p.drawImage(border, border, image);
    }
    const int width = grey.width();
    const int height = grey.height();
    auto *pixels = static_cast<unsigned char *>(std::malloc(size_t(width) * size_t(height)));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + size_t(y) * size_t(width), grey.constScanLine(y), size_t(width));

    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner,
                                        zbar::ZBAR_NONE,
                                        zbar::ZBAR_CFG_ENABLE,
                                        qrOnly ? 0 : 1);
    if (qrOnly)
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    for (zbar::zbar_symbol_type_t type : {zbar::ZBAR_I25,
                                          zbar::ZBAR_CODABAR,
                                          zbar::ZBAR_CODE39,
                                          zbar::ZBAR_CODE93,
                                          zbar::ZBAR_CODE128}) {
        zbar::zbar_image_scanner_set_config(scanner, type, zbar::ZBAR_CFG_MIN_LEN, 1);
    }
    zbar::zbar_image_t *zimage = zbar::zbar_image_create();
    zbar::zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage, unsigned(width), unsigned(height));
    zbar::zbar_image_set_data(zimage,
                              pixels,
                              size_t(width) * size_t(height),
                              zbar::zbar_image_free_data);

    QList<QByteArray> found;
    if (zbar::zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(zimage); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            found.append(QByteArray(zbar::zbar_symbol_get_data(symbol),
                                    int(zbar::zbar_symbol_get_data_length(symbol))));
        }
    }
    zbar::zbar_image_destroy(zimage);
    zbar::zbar_image_scanner_destroy(scanner);
    return found;
}
