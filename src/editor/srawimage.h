#pragma once

#include <QtGlobal>

class QImage;

// A plain 32-bit picture for the image adjustment window: rows from the top without gaps,
// each pixel the bytes blue, green, red, alpha (a 32-bit QImage pixel on a little-endian
// machine). The record owns its bytes; it is copied only through copyRawImage, never by value.
struct sRawImage
{
    sRawImage() = default;
    ~sRawImage();
    sRawImage(const sRawImage &) = delete;
    sRawImage &operator=(const sRawImage &) = delete;

    bool isEmpty() const { return !data || width <= 0 || height <= 0; }
    // Frees the bytes and makes the record empty.
    void release();

    uchar *data = nullptr;
    int width = 0;
    int height = 0;
};

// The pixels of `image` with alpha 255; a null or empty image leaves the raster untouched.
void rawImageFromQImage(sRawImage &target, const QImage &image);
// A new heap QImage (ARGB32) over the raster's bytes, or null when the raster is empty. It is
// valid while the raster lives unchanged; the caller deletes it.
QImage *rawImageToQImage(const sRawImage &source);
// Deep copy; an empty source leaves the target as it was.
void copyRawImage(sRawImage &target, const sRawImage &source);
// A new opaque white raster; a zero width or height leaves the target as it was.
void allocRawImage(sRawImage &target, int width, int height);
// The window of the source at (x, y) into the target; pixels outside the source keep theirs.
void cropCopy(int x, int y, sRawImage &target, const sRawImage &source);
void flipHorizontal(const sRawImage &source, sRawImage &target);
void flipVertical(const sRawImage &source, sRawImage &target);
// Reallocates the target to the turned size.
void rotate90(const sRawImage &source, sRawImage &target, bool clockwise);
// Each channel scaled by its percentage (0..200), at most 255.
void adjustRgb(int blue, int green, int red, const sRawImage &source, sRawImage &target);
// brightness −100..100 shifts every level; contrast 100..300, 200 keeping distances from 127.
void adjustBrightnessContrast(int brightness,
                              int contrast,
                              const sRawImage &source,
                              sRawImage &target);

// Integer colour model: hue in 1/256 degree (0..92159, −256 for black), saturation 0..256,
// value 0..255.
void rgbToHsv(int r, int g, int b, int *h, int *s, int *v);
void hsvToRgb(int h, int s, int v, int *r, int *g, int *b);
// Hue turned by `hue` degrees (or set to it with colorize); saturation and value scaled by
// percentages 0..200.
void adjustHsv(int hue, int saturation, int value, bool colorize, const sRawImage &source,
               sRawImage &target);

// The same conversions in floating point: hue in degrees (−1 for black), s and v 0..1 and
// 0..255.
void rgbToHsvF(float r, float g, float b, float *h, float *s, float *v);
void hsvToRgbF(float h, float s, float v, float *r, float *g, float *b);
