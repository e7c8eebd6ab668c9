#include "creportlimits.h"

#include <QFont>
#include <QPainterPath>
#include <QSizeF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Page sizes are inches times units per inch, and card sizes steps times 1.18: both land on
// the bounds only up to rounding.
constexpr double pageSlack = 1e-6;

// The singular values of the linear part, largest first; both 0 when it is not finite.
void singularValues(const QTransform &t, double *high, double *low)
{
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double sum = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    if (!std::isfinite(sum) || !std::isfinite(det)) {
        *high = *low = 0;
        return;
    }
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    *high = std::sqrt((sum + root) / 2);
    // From the determinant rather than the difference, which loses everything to rounding
    // for a strongly sheared transform.
    *low = *high > 0 ? std::fabs(det) / *high : 0;
}

} // namespace

bool CReportLimits::coordinateFits(double value)
{
    return std::isfinite(value) && std::fabs(value) <= maxCoordinate;
}

bool CReportLimits::pageSizeFits(const QSizeF &size)
{
    auto side = [](double v) {
        return std::isfinite(v) && v >= minPageSide - pageSlack && v <= maxPageSide + pageSlack;
    };
    return side(size.width()) && side(size.height());
}

double CReportLimits::stretch(const QTransform &transform)
{
    double high = 0, low = 0;
    singularValues(transform, &high, &low);
    if (!(low > 0))
        return std::numeric_limits<double>::infinity();
    return high / low;
}

bool CReportLimits::transformFits(const QTransform &t)
{
    // The designer moves, scales and turns elements: no perspective.
    if (t.m13() != 0 || t.m23() != 0 || t.m33() != 1)
        return false;
    if (!coordinateFits(t.dx()) || !coordinateFits(t.dy()))
        return false;
    double high = 0, low = 0;
    singularValues(t, &high, &low);
    return high <= maxScale && low > 0 && high / low <= maxStretch;
}

bool CReportLimits::elementSizeFits(const QSizeF &size)
{
    // An element whose size was never set keeps the invalid size (-1 x -1), and is saved so.
    return coordinateFits(size.width()) && coordinateFits(size.height());
}

bool CReportLimits::pathFits(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!coordinateFits(e.x) || !coordinateFits(e.y))
            return false;
    }
    return true;
}

bool CReportLimits::fontFits(const QFont &font)
{
    const double points = font.pointSizeF();
    if (!std::isfinite(points) || points > maxFontPoints)
        return false;
    return font.pixelSize() <= maxFontPixels;
}

bool CReportLimits::paintable(const QTransform &transform)
{
    if (!std::isfinite(transform.dx()) || !std::isfinite(transform.dy()))
        return false;
    return stretch(transform) <= maxPaintStretch;
}
