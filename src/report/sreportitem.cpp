/*
 * Keeps an element's geometry in a transform, an angle, a size and an outline path. A container's
 * rotation is turned into its path, leaving the transform to position and scale it, while other
 * kinds carry the rotation in the transform itself. Moving, turning and fitting therefore branch
 * on the kind, which has to be set first. Committed turns and rebuilt frames are passed down to
 * the content.
 */
#include "sreportitem.h"

#include <QtMath>

#include <cmath>

sReportItem::sReportItem(CDataFile *collection)
    : collection(collection)
{}

sReportItem::~sReportItem()
{
    delete content;
}

QString sReportItem::barcodeTypeLabel(int type)
{
    // Indexed directly by BARCODE_TYPE, so the order must follow the enum.
    static const char *const labels[] = {"QR Code",
                                         "Codabar",
                                         "Code 128",
                                         "Code 39",
                                         "Code 93",
                                         "EAN 13",
                                         "EAN 8",
                                         "Interleaved 2 of 5",
                                         "MSI",
                                         "Postnet",
                                         "UPC"};
    if (type < BARCODE_QR || type > BARCODE_UPC)
        return QString();
    return QLatin1String(labels[type]);
}

sReportItem *sReportItem::setKind(int kind)
{
    itemKind = kind;
    return this;
}

void sReportItem::setSize(const QSizeF &size)
{
    QSizeF s = size;
    // A size of (0, 40) becomes (40, 40), while (0, 0) stays as it is.
    if (s.width() == 0)
        s.setWidth(s.height());
    if (s.height() == 0)
        s.setHeight(s.width());
    itemSize = s;
}

QSizeF sReportItem::size() const
{
    // read() fills itemSize straight from the stream, so a zero side can still be stored here.
    QSizeF s = itemSize;
    if (s.width() == 0)
        s.setWidth(s.height());
    if (s.height() == 0)
        s.setHeight(s.width());
    return s;
}

void sReportItem::translate(double dx, double dy)
{
    itemTransform.translate(dx, dy);
}

void sReportItem::scale(double sx, double sy)
{
    itemTransform.scale(sx, sy);
}

namespace {

// A scale entry used as a divisor; a degenerate transform from a damaged file moves as if
// unscaled rather than to infinity.
double divisor(double m)
{
    const double a = std::fabs(m);
    return a > 1e-12 ? a : 1.0;
}

} // namespace

void sReportItem::moveBy(double dx, double dy)
{
    if (itemKind == ITEM_CONTAINER) {
        // translate() works in the element's own scaled units, hence the division: at scale 2 a
        // move by 10 becomes 5.
        itemTransform.translate(dx / divisor(itemTransform.m11()),
                                dy / divisor(itemTransform.m22()));
        return;
    }
    // The rotation is taken out first so that m11 and m22 hold the scale and the move follows the
    // page axes; at 90 degrees both would otherwise be near zero. This relies on itemRotation
    // matching the angle in the transform.
    itemTransform.rotate(-itemRotation);
    itemTransform.translate(dx / divisor(itemTransform.m11()), dy / divisor(itemTransform.m22()));
    itemTransform.rotate(itemRotation);
}

void sReportItem::rotate(double degrees, bool commit)
{
    if (itemKind == ITEM_CONTAINER) {
        const QPointF c = itemPath.boundingRect().center();
        QTransform turn;
        // The last call applies to points first: the centre goes to the origin, the path turns,
        // then it moves back.
        turn.translate(c.x(), c.y());
        turn.rotate(degrees);
        turn.translate(-c.x(), -c.y());
        itemPath = turn.map(itemPath);
    } else {
        itemTransform.rotate(degrees);
    }
    if (!commit)
        return;
    itemRotation += degrees;
    // One correction is enough for steps of up to a full turn: 350 plus 20 gives 10. Exactly 360
    // is kept.
    if (itemRotation < 0)
        itemRotation += 360;
    if (itemRotation > 360)
        itemRotation -= 360;
    if (content)
        content->itemRotation = itemRotation;
}

QRectF sReportItem::mappedRect() const
{
    // For a container this leaves the rotation out, because that lives in the path.
    const QSizeF s = size();
    return itemTransform.mapRect(QRectF(0, 0, s.width(), s.height()));
}

QRectF sReportItem::boundingRect() const
{
    return itemTransform.map(itemPath).boundingRect();
}

void sReportItem::setGeometry(const QRectF &target, bool rebuild)
{
    if (itemKind != ITEM_CONTAINER)
        return;
    const QRectF b = itemPath.boundingRect();
    if (!rebuild) {
        // Points are shifted to the origin, scaled, then placed. An outline at (10, 10) sized 100
        // x 50 with a target at (20, 30) sized 200 x 100 gets scale 2, and its corner lands on
        // (20, 30).
        QTransform t;
        t.translate(target.left(), target.top());
        // An empty outline cannot be scaled onto the target; keep its scale instead of
        // dividing by zero.
        t.scale(b.width() != 0 ? target.width() / b.width() : 1.0,
                b.height() != 0 ? target.height() / b.height() : 1.0);
        t.translate(-b.left(), -b.top());
        itemTransform = t;
        return;
    }
    double snapped;
    // Each limit belongs to the lower step: 45 gives 0, 46 gives 90, and 225 gives 180.
    if (itemRotation > 315)
        snapped = 0;
    else if (itemRotation > 225)
        snapped = 270;
    else if (itemRotation > 135)
        snapped = 180;
    else if (itemRotation > 45)
        snapped = 90;
    else
        snapped = 0;
    itemRotation = snapped;
    itemTransform = QTransform();
    itemTransform.translate(target.left(), target.top());
    QPainterPath frame;
    // The sides are swapped so that the turned outline has the target's width and height: 300 x
    // 200 at 90 degrees starts as 200 x 300.
    if (snapped == 90 || snapped == 270)
        frame.addRect(0, 0, target.height(), target.width());
    else
        frame.addRect(0, 0, target.width(), target.height());
    itemPath = frame;
    setSize(frame.boundingRect().size());
    // itemRotation already holds the snapped angle, so committing would count it twice.
    rotate(itemRotation, false);
    if (content) {
        const QPointF c = itemPath.boundingRect().center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(itemRotation);
        t.translate(-c.x(), -c.y());
        // Replaces the content's own transform with the same turn about the same centre, so it
        // keeps to the new frame.
        content->itemTransform = t;
        content->itemSize = itemSize;
        content->itemRotation = itemRotation;
    }
}

sReportItem *sReportItem::resetTransform()
{
    itemTransform = QTransform();
    itemRotation = 0;
    if (content)
        return content->resetTransform();
    return this;
}
