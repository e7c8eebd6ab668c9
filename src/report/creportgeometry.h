#pragma once

#include <QtGlobal>

// Number helpers of the report painters, the canvas and the card view: truncations that stay defined for any value a file
// may hold, and the fit of a picture into a box.
class CReportGeometry
{
public:
    // Truncation toward zero, clamped to the int range; NaN gives 0.
    static int trunc(double value);
    // A length or position in widget pixels (sizes, zooms and positions from files and
    // settings multiplied together): rounded, NaN 0, and held within +-maxPixels so that
    // sums and differences of a few of them stay ints.
    static constexpr int maxPixels = 1 << 24;
    static int pixels(double value);
    // s = min(W / w, H / h) and the centring offsets (W - w * s) / 2, (H - h * s) / 2,
    // truncated toward zero. 0 (offsets 0) when w or h is not positive.
    static double fitScale(int w, int h, int W, int H, int *dx, int *dy);
    // floor(x * 10^n + 0.5) / 10^n.
    static double roundTo(double x, int n);
};
