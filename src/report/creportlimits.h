#pragma once

#include <QtGlobal>

class QFont;
class QPainterPath;
class QSizeF;
class QTransform;

// What the designer can make, checked on every value a report file brings before anything
// is painted from it: a file outside these bounds is damaged (or hostile) and is refused.
// Values that no dialog bounds (element sizes, offsets, pen widths) get bounds far beyond
// any page, which keep the painters' arithmetic and the font rasteriser in range.
class CReportLimits
{
public:
    // Page units per inch, and the page and block sides of the page properties dialog:
    // 0.1 to 50 inches.
    static constexpr double unitsPerInch = 4 * 25.4;
    static constexpr double minPageSide = 0.1 * unitsPerInch;
    static constexpr double maxPageSide = 50 * unitsPerInch;
    // Positions, element sizes and outline points, in page units either way from the origin.
    static constexpr double maxCoordinate = 1e6;
    // An element's own scale, and how much more it may stretch one way than the other: the
    // canvas stretches an outline of at least 15 units over at most a page's side, so at most
    // 5080 / 15 one way while 15 / 5080 the other.
    static constexpr double maxScale = 1e4;
    static constexpr double maxStretch = 1.2e5;
    // A painter's whole transform (page, canvas zoom, blocks and elements together) that an
    // element is still drawn with. Glyphs that small are rasterised as bitmaps stretched by
    // it, and the rasteriser fails above 32767 pixels a side: 64 * sqrt(stretch) must stay
    // below that.
    static constexpr double maxPaintStretch = 2.5e5;
    // The font sizes the text dialog offers to type.
    static constexpr double maxFontPoints = 1638;
    static constexpr int maxFontPixels = 2184;

    static bool pageSizeFits(const QSizeF &size);
    static bool transformFits(const QTransform &transform);
    static bool elementSizeFits(const QSizeF &size);
    static bool pathFits(const QPainterPath &path);
    static bool fontFits(const QFont &font);
    // Finite, and within ±maxCoordinate.
    static bool coordinateFits(double value);
    // The ratio of the largest to the smallest stretch of the transform's linear part
    // (infinite for a degenerate or non-finite one).
    static double stretch(const QTransform &transform);
    // Whether a painter with this transform draws an element at all.
    static bool paintable(const QTransform &transform);
};
