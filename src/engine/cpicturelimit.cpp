#include "cpicturelimit.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

bool CPictureLimit::fits(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide
           && size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

QImage CPictureLimit::read(QIODevice *device, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QImageReader reader(device);
    // A picture whose header gives no size is not decoded either: the size cannot be
    // checked before the pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    if (!fits(size)) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // Formats whose header may differ from the pixels they hold.
    if (!fits(image.size())) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    return image;
}

QImage CPictureLimit::readFile(const QString &path, bool *tooLarge)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (tooLarge)
            *tooLarge = false;
        return QImage();
    }
    return read(&file, tooLarge);
}

QImage CPictureLimit::readData(const QByteArray &bytes, bool *tooLarge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, tooLarge);
}
