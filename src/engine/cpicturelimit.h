#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// The largest picture the program decodes from outside (report files, CSV imports, dropped
// and chosen files, web pages and downloads). The size is read from the picture's header
// before any pixel is decoded, so a small file that claims a huge picture costs nothing.
class CPictureLimit
{
public:
    // Pixels per side (what the raster engine paints) and in total (100 megapixels, 400 MB
    // decoded).
    static constexpr int maxSide = 32767;
    static constexpr qint64 maxPixels = qint64(100) * 1000 * 1000;

    static bool fits(const QSize &size);
    // Decodes a picture file or picture bytes; a null picture when the data is no picture or
    // claims a size above the limit (`tooLarge` then true).
    static QImage readFile(const QString &path, bool *tooLarge = nullptr);
    static QImage readData(const QByteArray &bytes, bool *tooLarge = nullptr);

private:
    static QImage read(QIODevice *device, bool *tooLarge);
};
