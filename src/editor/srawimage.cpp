/*
 * Pixels come in from a QImage with alpha forced to 255, pass through operations that read one
 * raster and fill another, and go out as a QImage laid over the raster's own bytes. The operations
 * size their target themselves, so it may start empty; cropCopy is the exception and fills the
 * target at the size it already has. The colour adjustments may run in place, because each pixel
 * depends only on itself, while the flips need two different rasters.
 */
#include "srawimage.h"

#include <QImage>

#include <cmath>
#include <cstring>

namespace {

constexpr int kTurn = 92160; // 360 degrees in 1/256 degree

inline size_t byteCount(int width, int height)
{
    // Widening before multiplying keeps large pictures from overflowing int: 30000 x 30000 pixels
    // need 3.6 billion bytes.
    return size_t(width) * size_t(height) * 4;
}

// Gives the raster the size, keeping its bytes when the size is unchanged.
void resize(sRawImage &target, int width, int height)
{
    if (target.width != width || target.height != height) {
        // release zeroes the size, so the new one has to be stored after it.
        target.release();
        target.width = width;
        target.height = height;
    }
    // Fresh bytes are uninitialised; callers must write every pixel.
    if (!target.data)
        target.data = new uchar[byteCount(width, height)];
}

inline int clamp255(int x)
{
    // A plain cast to uchar would wrap instead: 260 would become 4.
    return x < 0 ? 0 : x > 255 ? 255 : x;
}

} // namespace

sRawImage::~sRawImage()
{
    release();
}

void sRawImage::release()
{
    delete[] data;
    data = nullptr;
    width = 0;
    height = 0;
}

void rawImageFromQImage(sRawImage &target, const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    QImage converted;
    const QImage *from = &image;
    // These three formats already hold one 32-bit value per pixel, so their lines are read
    // directly and the copy made by a conversion is saved.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = image.convertToFormat(QImage::Format_RGB32);
        from = &converted;
    }
    const int w = from->width();
    const int h = from->height();
    resize(target, w, h);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(from->constScanLine(y));
        // Rows are packed without padding here, whereas the QImage's own line addresses come from
        // constScanLine.
        quint32 *out = reinterpret_cast<quint32 *>(target.data + size_t(y) * w * 4);
        for (int x = 0; x < w; ++x)
            out[x] = line[x] | 0xff000000u;
    }
}

QImage *rawImageToQImage(const sRawImage &source)
{
    if (source.isEmpty())
        return nullptr;
    // The image wraps the bytes without copying them, so it dangles once the raster is released or
    // resized, and painting into it changes the raster.
    return new QImage(source.data, source.width, source.height, source.width * 4,
                      QImage::Format_ARGB32);
}

void copyRawImage(sRawImage &target, const sRawImage &source)
{
    // Copying a raster onto itself would hand memcpy overlapping memory, and there is nothing to
    // do anyway.
    if (source.width == 0 || source.height == 0 || !source.data || &target == &source)
        return;
    resize(target, source.width, source.height);
    std::memcpy(target.data, source.data, byteCount(source.width, source.height));
}

void allocRawImage(sRawImage &target, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    target.release();
    target.data = new uchar[byteCount(width, height)];
    target.width = width;
    target.height = height;
    std::memset(target.data, 0xff, byteCount(width, height));
}

void cropCopy(int x, int y, sRawImage &target, const sRawImage &source)
{
    if (target.isEmpty() || source.isEmpty())
        return;
    // Where the window runs past the right or bottom edge, the target keeps its pixels: with a
    // source 100 wide, x = 90 and a target 20 wide, columns 0 to 9 are filled and 10 to 19 stay.
    for (int i = 0; i < target.height; ++i) {
        const int sy = y + i;
        if (y < 0 || sy >= source.height)
            continue;
        for (int j = 0; j < target.width; ++j) {
            const int sx = x + j;
            if (x < 0 || sx >= source.width)
                continue;
            std::memcpy(target.data + (size_t(i) * target.width + j) * 4,
                        source.data + (size_t(sy) * source.width + sx) * 4, 4);
        }
    }
}

void flipHorizontal(const sRawImage &source, sRawImage &target)
{
    if (source.isEmpty())
        return;
    resize(target, source.width, source.height);
    const int w = source.width;
    for (int y = 0; y < source.height; ++y) {
        const quint32 *in = reinterpret_cast<const quint32 *>(source.data) + size_t(y) * w;
        quint32 *out = reinterpret_cast<quint32 *>(target.data) + size_t(y) * w;
        // Mirrors within the row. The target must be another raster, or the second half of the row
        // would read pixels already overwritten.
        for (int x = 0; x < w; ++x)
            out[x] = in[w - 1 - x];
    }
}

void flipVertical(const sRawImage &source, sRawImage &target)
{
    if (source.isEmpty())
        return;
    resize(target, source.width, source.height);
    const size_t row = size_t(source.width) * 4;
    for (int y = 0; y < source.height; ++y)
        std::memcpy(target.data + (source.height - 1 - y) * row, source.data + y * row, row);
}

void rotate90(const sRawImage &source, sRawImage &target, bool clockwise)
{
    // allocRawImage frees the target's old bytes, so turning a raster into itself would destroy
    // the source before it is read.
    if (source.isEmpty() || &source == &target)
        return;
    const int sw = source.width;
    const int sh = source.height;
    allocRawImage(target, sh, sw);
    const quint32 *in = reinterpret_cast<const quint32 *>(source.data);
    quint32 *out = reinterpret_cast<quint32 *>(target.data);
    const int tw = sh;
    // Walking the source row by row keeps its reads sequential; the writes go down a column.
    for (int sy = 0; sy < sh; ++sy) {
        const quint32 *line = in + size_t(sy) * sw;
        // For a source 3 wide and 2 high the target is 2 wide and 3 high: the pixel at (0, 0) goes
        // to (1, 0), the top right, when clockwise, and to (0, 2), the bottom left, otherwise.
        if (clockwise) {
            // target(x, y) = source(y, sh - 1 - x)  →  x = sh - 1 - sy, y = sx
            const int tx = sh - 1 - sy;
            for (int sx = 0; sx < sw; ++sx)
                out[size_t(sx) * tw + tx] = line[sx];
        } else {
            // target(x, y) = source(sw - 1 - y, x)  →  x = sy, y = sw - 1 - sx
            for (int sx = 0; sx < sw; ++sx)
                out[size_t(sw - 1 - sx) * tw + sy] = line[sx];
        }
    }
}

void adjustRgb(int blue, int green, int red, const sRawImage &source, sRawImage &target)
{
    if (source.isEmpty())
        return;
    resize(target, source.width, source.height);
    uchar tb[256], tg[256], tr[256];
    // One table per channel replaces a multiplication and division per pixel. At 150 percent,
    // level 100 becomes 150, and level 200 would be 300 and stops at 255.
    for (int i = 0; i < 256; ++i) {
        tb[i] = uchar(qMin(i * blue / 100, 255));
        tg[i] = uchar(qMin(i * green / 100, 255));
        tr[i] = uchar(qMin(i * red / 100, 255));
    }
    const size_t n = byteCount(source.width, source.height);
    const uchar *in = source.data;
    uchar *out = target.data;
    for (size_t i = 0; i < n; i += 4) {
        out[i] = tb[in[i]];
        out[i + 1] = tg[in[i + 1]];
        out[i + 2] = tr[in[i + 2]];
        out[i + 3] = in[i + 3];
    }
}

void adjustBrightnessContrast(int brightness,
                              int contrast,
                              const sRawImage &source,
                              sRawImage &target)
{
    if (source.isEmpty())
        return;
    resize(target, source.width, source.height);
    uchar table[256];
    // Contrast 200 with brightness 0 gives back each level. At contrast 300, level 200 becomes 300
    // * 73 / 200 + 127 = 236, and level 0 comes to -63 and is clamped to 0.
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(clamp255(contrast * (i + brightness - 127) / 200 + 127));
    const size_t n = byteCount(source.width, source.height);
    const uchar *in = source.data;
    uchar *out = target.data;
    for (size_t i = 0; i < n; i += 4) {
        out[i] = table[in[i]];
        out[i + 1] = table[in[i + 1]];
        out[i + 2] = table[in[i + 2]];
        out[i + 3] = in[i + 3];
    }
}

void rgbToHsv(int r, int g, int b, int *h, int *s, int *v)
{
    const int mx = qMax(r, qMax(g, b));
    const int mn = qMin(r, qMin(g, b));
    *v = mx;
    // Black has no hue and would divide by zero below. Its saturation of 0 makes hsvToRgb ignore
    // the marker hue.
    if (mx == 0) {
        *s = 0;
        *h = -256;
        return;
    }
    const int d = mx - mn;
    *s = d * 256 / mx;
    // Greys have no spread between channels, so the hue divisions must be skipped.
    if (d == 0) {
        *h = 0;
        return;
    }
    int x;
    // x counts sixths of the circle in steps of 1/256, offset by the largest channel: 0 for red,
    // 512 for green, 1024 for blue. For (255, 128, 0), x is 128 * 256 / 255 = 128, and times 60
    // that is 7680, or 30 degrees.
    if (r == mx)
        x = (g - b) * 256 / d;
    else if (g == mx)
        x = (b - r) * 256 / d + 512;
    else
        x = (r - g) * 256 / d + 1024;
    int hue = x * 60;
    // Only reds leaning towards blue come out negative; one full turn brings them into range.
    if (hue < 0)
        hue += kTurn;
    *h = hue;
}

void hsvToRgb(int h, int s, int v, int *r, int *g, int *b)
{
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    // Splits the hue into a sector i from 0 to 5 and a position f from 0 to 255 within it. Hue
    // 7680, saturation 256 and value 255 give i = 0, f = 128, p = 0 and t = 127, so the colour is
    // (255, 127, 0); the shifts round down, and a round trip may lose a level.
    const int hh = h / 60;
    const int i = hh >> 8;
    const int f = hh - i * 256;
    const int p = ((256 - s) * v) >> 8;
    const int q = ((256 - ((s * f) >> 8)) * v) >> 8;
    const int t = ((256 - (((256 - f) * s) >> 8)) * v) >> 8;
    switch (i) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

void adjustHsv(int hue, int saturation, int value, bool colorize, const sRawImage &source,
               sRawImage &target)
{
    if (source.isEmpty())
        return;
    resize(target, source.width, source.height);
    // Percentages become factors in 1/256, so 100 percent is 256 and the products below need only
    // a shift.
    const int S = int(saturation * 2.56);
    const int V = int(value * 2.56);
    const int turn = hue * 256;
    const size_t n = byteCount(source.width, source.height);
    const uchar *in = source.data;
    uchar *out = target.data;
    for (size_t i = 0; i < n; i += 4) {
        int h, s, v;
        rgbToHsv(in[i + 2], in[i + 1], in[i], &h, &s, &v);
        // One correction is enough while the hue change stays within a full turn: 330 degrees
        // turned by 60 is 99840, which wraps to 7680, or 30 degrees.
        int nh = colorize ? turn : h + turn;
        if (nh < 0)
            nh += kTurn;
        else if (nh >= kTurn)
            nh -= kTurn;
        // Saturation above 256 would make p negative in hsvToRgb. Grey pixels stay grey whatever
        // the factor, since their saturation is 0.
        const int ns = qMin((s * S) >> 8, 256);
        const int nv = (v * V) >> 8;
        int r, g, b;
        hsvToRgb(nh, ns, nv, &r, &g, &b);
        // The value is not capped before the conversion, so channels can pass 255: value 200 at
        // 150 percent becomes 300 and is cut here.
        out[i] = uchar(qMin(b, 255));
        out[i + 1] = uchar(qMin(g, 255));
        out[i + 2] = uchar(qMin(r, 255));
        out[i + 3] = in[i + 3];
    }
}

void rgbToHsvF(float r, float g, float b, float *h, float *s, float *v)
{
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    *v = mx;
    if (mx <= 0.0f) {
        *s = 0.0f;
        *h = -1.0f;
        return;
    }
    const float d = mx - mn;
    *s = d / mx;
    if (d == 0.0f) {
        *h = 0.0f;
        return;
    }
    float x;
    // Same sectors as in rgbToHsv, in whole units: green starts at 2 and blue at 4.
    if (r == mx)
        x = (g - b) / d;
    else if (g == mx)
        x = (b - r) / d + 2.0f;
    else
        x = (r - g) / d + 4.0f;
    float hue = x * 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    // A tiny negative hue plus 360 can round to exactly 360, which must become 0 to stay below a
    // full turn.
    if (hue >= 360.0f)
        hue -= 360.0f;
    *h = hue;
}

void hsvToRgbF(float h, float s, float v, float *r, float *g, float *b)
{
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    // Hue 90 lies halfway through sector 1, so f is 0.5; with s = 1 and v = 200 this gives p = 0
    // and q = 100, the colour (100, 200, 0). Nothing is rounded or clamped, and the result keeps
    // the scale of v.
    const float sector = std::floor(h / 60.0f);
    const float f = h / 60.0f - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (int(sector)) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}
