#include "creportgeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

int CReportGeometry::trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

int CReportGeometry::pixels(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::lround(std::clamp(value, double(-maxPixels), double(maxPixels))));
}

double CReportGeometry::fitScale(int w, int h, int W, int H, int *dx, int *dy)
{
    if (dx)
        *dx = 0;
    if (dy)
        *dy = 0;
    if (w <= 0 || h <= 0)
        return 0.0;
    const double s = std::min(double(W) / w, double(H) / h);
    if (dx)
        *dx = trunc((W - w * s) / 2);
    if (dy)
        *dy = trunc((H - h * s) / 2);
    return s;
}

double CReportGeometry::roundTo(double x, int n)
{
    const double f = std::pow(10.0, n);
    return std::floor(x * f + 0.5) / f;
}
