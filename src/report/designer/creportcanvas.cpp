/*
 * Shows one report page in a scrollable, zoomable viewport and lets the user select, move, resize,
 * rotate, add and delete its items. Mouse positions are turned into page coordinates; a press
 * picks a handle or an item, startDrag() saves the state at that moment, and dragStep() works from
 * it until the drag ends. Page items are containers, and what they show is a second item in their
 * content member. currentElement and fades hold plain pointers to containers, so forgetElement()
 * has to run before one is deleted. Finished edits are announced through documentEdited().
 */
#include "creportcanvas.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "creportgeometry.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "seditorpictures.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"
#include "uihelpers.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
const char *const kTreeDragFormat = "application/x-qabstractitemmodeldatalist";

// Decides which of two drags a size handle starts. True gives DRAG_RESIZE, where a corner moves
// freely in both directions; false gives DRAG_SCALE, where a corner keeps the proportions. A
// container without content scales.
bool resizesByFrame(const sReportItem *container)
{
    if (!container->content)
        return false;
    switch (container->content->kind()) {
    case sReportItem::ITEM_FIELD:
    case sReportItem::ITEM_CAPTION:
    case sReportItem::ITEM_FIELD_IMAGE:
    case sReportItem::ITEM_RECORD_PICTURES:
    case sReportItem::ITEM_BARCODE:
        return true;
    default:
        return false;
    }
}

// hx and hy are half the side lengths: 8 and 8 around (100, 50) give the area from (92, 42) to
// (108, 58).
QRectF squareAround(const QPointF &centre, double hx, double hy)
{
    return QRectF(centre.x() - hx, centre.y() - hy, 2 * hx, 2 * hy);
}
} // namespace

CReportCanvas::CReportCanvas(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : QAbstractScrollArea(parent)
    , CReportPE(collection, settings)
{
    // With tracking on, moves arrive without a button held. dragStep() needs them to choose the
    // cursor, and mouseMoveEvent() to notice a release that never arrived.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent() has to cover the whole
    // area itself: grey without a page, page and surround otherwise.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() starts the timer anew for each fade frame, and the paint that finds no fades
    // lets it rest.
    fadeTimer.setSingleShot(true);
    connect(&fadeTimer, &QTimer::timeout, viewport(), QOverload<>::of(&QWidget::update));
    // The document's constructor ran before this widget could take the call.
    OnZoomNormal();
}

CReportCanvas::~CReportCanvas()
{
    // The fades and currentElement only borrow page items, so they are dropped here and not
    // deleted.
    fadeTimer.stop();
    fades.clear();
    currentElement = nullptr;
}

// --- view ---

void CReportCanvas::refresh()
{
    // The scroll ranges come from the zoomed page plus a margin on both sides. With a margin of
    // 10, a page 600 wide at zoom 1.5 takes 920; a viewport of 800 then scrolls from 0 to 120, and
    // one of 1000 gets an empty range. Has to run after a change of zoom, page size, grid or
    // viewport size.
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const QSizeF size = currentPage ? currentPage->size() : QSizeF();
    const int contentWidth = CReportGeometry::pixels(size.width() * zoom + 2 * margin);
    const int contentHeight = CReportGeometry::pixels(size.height() * zoom + 2 * margin);
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    h->setRange(0, qMax(0, contentWidth - vw));
    h->setPageStep(vw / 2);
    h->setSingleStep(8);
    v->setRange(0, qMax(0, contentHeight - vh));
    v->setPageStep(vh / 2);
    v->setSingleStep(8);
    // The painted grid has twice the snap step, so items also snap halfway between two grid lines.
    // The step is 0 while the grid is hidden.
    editorFlags->gridStepX = gridShown ? 2 * gridStepX : 0.0;
    editorFlags->gridStepY = gridShown ? 2 * gridStepY : 0.0;
    viewport()->update();
}

// Gives the viewport position of the page's top left corner. Scrolling and centring do not add up:
// where the page fits, the scroll range is empty and its value 0; where it does not, the centring
// term is 0. Content 920 wide in a viewport of 1000 is shifted by 40. The content size must be
// computed just as in refresh(), or the two disagree.
QPointF CReportCanvas::pageOrigin() const
{
    const QSizeF size = currentPage ? currentPage->size() : QSizeF();
    const int contentWidth = CReportGeometry::pixels(size.width() * zoom + 2 * margin);
    const int contentHeight = CReportGeometry::pixels(size.height() * zoom + 2 * margin);
    const double x = margin - horizontalScrollBar()->value()
                     + qMax(0, (viewport()->width() - contentWidth) / 2);
    const double y = margin - verticalScrollBar()->value()
                     + qMax(0, (viewport()->height() - contentHeight) / 2);
    return QPointF(x, y);
}

// QTransform applies the later call to a point first, so a point is scaled before it is shifted.
// With the origin at (30, 20) and zoom 2, page point (10, 10) lands on (50, 40).
QTransform CReportCanvas::viewTransform() const
{
    const QPointF origin = pageOrigin();
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.scale(zoom, zoom);
    return transform;
}

// Inverts the transform used for painting, so hit tests and drags agree with what is on screen.
// This needs a zoom other than 0.
QPointF CReportCanvas::toPage(const QPointF &viewportPoint) const
{
    return viewTransform().inverted().map(viewportPoint);
}

// Rounds each coordinate to the nearest grid step, halves upwards: with a step of 10, 14 becomes
// 10 and 15 becomes 20. floor() keeps that rule for negative values, where a cast would cut
// towards zero. The point comes back unchanged when snapping is off or a step is not positive,
// which also avoids a division by zero.
QPointF CReportCanvas::snapPoint(const QPointF &p, int snapOn) const
{
    if (snapOn != 1 || gridStepX <= 0 || gridStepY <= 0)
        return p;
    return QPointF(std::floor(p.x() / gridStepX + 0.5) * gridStepX,
                   std::floor(p.y() / gridStepY + 0.5) * gridStepY);
}

// Zooming out divides by the same factor, so one step in and one step out cancel each other unless
// a limit was reached.
void CReportCanvas::OnZoomIn()
{
    zoom = qMin(zoom * 1.1, maxZoom);
    refresh();
}

void CReportCanvas::OnZoomOut()
{
    zoom = qMax(zoom / 1.1, minZoom);
    refresh();
}

void CReportCanvas::OnZoomNormal()
{
    zoom = normalZoom;
    refresh();
}

void CReportCanvas::OnGrid()
{
    gridShown = gridShown ? 0 : 1;
    refresh();
    emit documentEdited();
}

void CReportCanvas::OnSnap()
{
    // Kept as exactly 0 or 1, because snapPoint() snaps only when it is given 1.
    snap = snap ? 0 : 1;
    emit documentEdited();
}

void CReportCanvas::OnBoundaries()
{
    editorFlags->showBoundaries = !editorFlags->showBoundaries;
    viewport()->update();
    emit documentEdited();
}

// The end of the page's item list is the front. The loop walks a separate list of the selected
// items, since the page's own list changes meanwhile. They are appended in the order
// selectedItems() gave them, so they keep that order among themselves.
void CReportCanvas::moveToFrontSelItems()
{
    if (!currentPage)
        return;
    QList<sReportItem *> selected;
    currentPage->selectedItems(selected, false);
    for (sReportItem *item : qAsConst(selected)) {
        currentPage->items.removeOne(item);
        currentPage->items.append(item);
    }
    viewport()->update();
    if (!selected.isEmpty())
        emit documentEdited();
}

// Counterpart of moveToFrontSelItems(): the start of the item list is the back.
void CReportCanvas::moveToBackSelItems()
{
    if (!currentPage)
        return;
    QList<sReportItem *> selected;
    currentPage->selectedItems(selected, false);
    for (sReportItem *item : qAsConst(selected)) {
        currentPage->items.removeOne(item);
        currentPage->items.prepend(item);
    }
    viewport()->update();
    if (!selected.isEmpty())
        emit documentEdited();
}

// The scroll ranges depend on the viewport's size, so they are worked out again.
void CReportCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

// --- painting ---

void CReportCanvas::paintEvent(QPaintEvent *)
{
    // Three layers in a fixed order: the page under the view transform, the surround in plain
    // viewport pixels, then the selection marks under the view transform again. The marks come
    // last because they can reach beyond the page when an item lies at its edge, and the surround
    // would cover them there.
    QPainter painter(viewport());
    if (!currentPage) {
        painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
        return;
    }
    const QTransform view = viewTransform();
    painter.setTransform(view);
    currentPage->paint(&painter, editorFlags, editorPictures, true);

    painter.resetTransform();
    const QPointF origin = pageOrigin();
    const QSizeF size = currentPage->size();
    const int left = qRound(origin.x());
    const int top = qRound(origin.y());
    const int right = qRound(origin.x() + size.width() * zoom);
    const int bottom = qRound(origin.y() + size.height() * zoom);
    // QRect's right and bottom belong to the rectangle: a page from 20 to 120 is passed as ending
    // at 119, and paintPageFrame() adds the 1 again.
    paintPageFrame(painter, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));

    painter.setTransform(view);
    // With no fade running, the marks are drawn plainly and the timer is not started again, which
    // ends the animation.
    if (fades.isEmpty()) {
        QList<sReportItem *> selected;
        currentPage->selectedItems(selected, false);
        for (sReportItem *item : qAsConst(selected))
            item->paintSelection(&painter, editorPictures);
        return;
    }
    // The counters count paints, not time, so a repaint for another reason also moves a fade on. A
    // fade-out of 3 is drawn at opacity 2/3, 1/3 and 0, a fade-in of 5 at 0.2, 0.4 and so on up to
    // 1.
    for (sSelectionFade &fade : fades) {
        if (fade.counter > 0)
            --fade.counter;
        const double part = double(fade.counter) / fade.total;
        painter.setOpacity(fade.fadeIn ? 1.0 - part : part);
        fade.item->paintSelection(&painter, editorPictures);
    }
    painter.setOpacity(1.0);
    // Finished fades leave the list now, but the timer still fires once more: the next paint then
    // finds the list empty and draws the lasting selection.
    fades.erase(std::remove_if(fades.begin(),
                               fades.end(),
                               [](const sSelectionFade &fade) { return fade.counter == 0; }),
                fades.end());
    fadeTimer.start(30);
}

// Fills the viewport around the page. L and T are the page's first pixels, R and B the first ones
// behind it, so widths and heights are plain differences. With a theme, the order is needed: base
// colour, corner areas, stretched borders and then the pictures, each drawn over the one before.
void CReportCanvas::paintPageFrame(QPainter &painter, const QRect &page)
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int L = page.left();
    const int T = page.top();
    const int R = page.right() + 1;
    const int B = page.bottom() + 1;
    const CThemeResources *theme = settings ? settings->theme : nullptr;
    if (!theme) {
        // No theme pictures: a plain grey surround.
        const QColor grey(128, 128, 128);
        painter.fillRect(0, 0, vw, T, grey);
        painter.fillRect(0, B, vw, vh - B, grey);
        painter.fillRect(0, T, L, B - T, grey);
        painter.fillRect(R, T, vw - R, B - T, grey);
        return;
    }
    const sThemeImages &images = theme->images;
    const QImage &edgeL = images.pageFrame[sThemeImages::PageLeft];
    const QImage &edgeR = images.pageFrame[sThemeImages::PageRight];
    const QImage &edgeT = images.pageFrame[sThemeImages::PageTop];
    const QImage &edgeB = images.pageFrame[sThemeImages::PageBottom];
    const QImage &cornerLT = images.pageFrame[sThemeImages::PageLeftTop];
    const QImage &cornerRT = images.pageFrame[sThemeImages::PageRightTop];
    const QImage &cornerLB = images.pageFrame[sThemeImages::PageLeftBottom];
    const QImage &cornerRB = images.pageFrame[sThemeImages::PageRightBottom];

    // Sizes come out zero or negative when the page is scrolled past an edge of the viewport, or
    // when a picture is larger than the room beside the page. Such pieces are left out.
    auto fill = [&](int x, int y, int w, int h, const QColor &colour) {
        if (w > 0 && h > 0)
            painter.fillRect(x, y, w, h, colour);
    };
    auto strip = [&](const QImage &image, const QRect &source, int x, int y, int w, int h) {
        if (w > 0 && h > 0 && !image.isNull())
            painter.drawImage(QRect(x, y, w, h), image, source);
    };
    // These give source areas one pixel wide or high, which strip() stretches outwards. For a null
    // picture the last column or row would start at -1, but strip() tests the picture before it
    // uses the area.
    auto firstColumn = [](const QImage &image) { return QRect(0, 0, 1, image.height()); };
    auto lastColumn = [](const QImage &image) {
        return QRect(image.width() - 1, 0, 1, image.height());
    };
    auto firstRow = [](const QImage &image) { return QRect(0, 0, image.width(), 1); };
    auto lastRow = [](const QImage &image) {
        return QRect(0, image.height() - 1, image.width(), 1);
    };

    // The edge pictures are shadows that may be see-through: give them the surround's own
    // colour to fall on, so nothing of an earlier frame shows through.
    const QColor surround = images.cornerColors[sThemeImages::CornerLeftTop];
    fill(0, 0, vw, T, surround);
    fill(0, B, vw, vh - B, surround);
    fill(0, T, L, B - T, surround);
    fill(R, T, vw - R, B - T, surround);

    // 1: the far corners in the corner pictures' outermost colours.
    fill(0, 0, L - cornerLT.width() + 2, T - cornerLT.height() + 2,
         images.cornerColors[sThemeImages::CornerLeftTop]);
    // The four areas reach a pixel or two into the place of the corner pictures; the steps after
    // this one draw over the overlap.
    fill(R + cornerRT.width() - 1, 0, vw - R - cornerRT.width() + 2, T - cornerRT.height() + 2,
         images.cornerColors[sThemeImages::CornerRightTop]);
    fill(0, B + cornerLB.height() - 1, L - cornerLB.width() + 2, vh - B - cornerLB.height() + 2,
         images.cornerColors[sThemeImages::CornerLeftBottom]);
    fill(R + cornerRB.width() - 1, B + cornerRB.height() - 1, vw - R - cornerRB.width() + 2,
         vh - B - cornerRB.height() + 2, images.cornerColors[sThemeImages::CornerRightBottom]);

    // 2: the outermost pixel rows and columns stretched to the viewport's edges.
    strip(edgeL, firstColumn(edgeL), 0, T, L - edgeL.width(), B - T);
    // With R at 700, a picture 8 wide and a viewport of 800, the last column is stretched over 708
    // to 800, and step 3 puts the picture itself at 700 to 708.
    strip(edgeR, lastColumn(edgeR), R + edgeR.width(), T, vw - R - edgeR.width(), B - T);
    strip(edgeT, firstRow(edgeT), L, 0, R - L, T - edgeT.height());
    strip(edgeB, lastRow(edgeB), L, B + edgeB.height(), R - L, vh - B - edgeB.height());
    {
        // Each corner picture is continued in two directions: its outer column sideways to the
        // viewport's edge, its outer row up or down. That fills the bands between the plain corner
        // areas and the stretched page edges.
        const int w = cornerLT.width(), h = cornerLT.height();
        strip(cornerLT, firstColumn(cornerLT), 0, T - h, L - w, h);
        strip(cornerLT, firstRow(cornerLT), L - w, 0, w, T - h);
    }
    {
        const int w = cornerLB.width(), h = cornerLB.height();
        strip(cornerLB, firstColumn(cornerLB), 0, B, L - w, h);
        strip(cornerLB, lastRow(cornerLB), L - w, B + h, w, vh - B - h);
    }
    {
        const int w = cornerRT.width(), h = cornerRT.height();
        strip(cornerRT, lastColumn(cornerRT), R + w, T - h, vw - R - w, h);
        strip(cornerRT, firstRow(cornerRT), R, 0, w, T - h);
    }
    {
        const int w = cornerRB.width(), h = cornerRB.height();
        strip(cornerRB, lastColumn(cornerRB), R + w, B, vw - R - w, h);
        strip(cornerRB, lastRow(cornerRB), R, B + h, w, vh - B - h);
    }

    // 3: the frame itself.
    strip(edgeL, edgeL.rect(), L - edgeL.width(), T, edgeL.width(), B - T);
    // Edge pictures are stretched along the page's side but keep their own thickness; the corner
    // pictures below are drawn unscaled.
    strip(edgeR, edgeR.rect(), R, T, edgeR.width(), B - T);
    strip(edgeT, edgeT.rect(), L, T - edgeT.height(), R - L, edgeT.height());
    strip(edgeB, edgeB.rect(), L, B, R - L, edgeB.height());
    if (!cornerLT.isNull())
        painter.drawImage(L - cornerLT.width(), T - cornerLT.height(), cornerLT);
    if (!cornerRT.isNull())
        painter.drawImage(R, T - cornerRT.height(), cornerRT);
    if (!cornerLB.isNull())
        painter.drawImage(L - cornerLB.width(), B, cornerLB);
    if (!cornerRB.isNull())
        painter.drawImage(R, B, cornerRB);
}

// --- handles ---

QList<QRectF> CReportCanvas::handleRects(const sReportItem *item) const
{
    // Returns HANDLE_COUNT rectangles in page coordinates, indexed by handle number; those that do
    // not apply stay empty. Pixel sizes are divided by the zoom, so the handles are equally large
    // on screen at any zoom: a square is 16 pixels wide, which at zoom 2 is 8 page units.
    QList<QRectF> rects;
    for (int i = 0; i < HANDLE_COUNT; ++i)
        rects << QRectF();
    if (!item)
        return rects;
    const QTransform view = viewTransform();
    const double m11 = qAbs(view.m11());
    const double m22 = qAbs(view.m22());
    if (m11 <= 0 || m22 <= 0)
        return rects;
    const double hx = 8 / m11;
    const double hy = 8 / m22;
    // The frame stands slightly outside the item, by 2 pixels at the left and top and 1 at the
    // right and bottom.
    const QRectF R = item->boundingRect().adjusted(-2 / m11, -2 / m22, 1 / m11, 1 / m22);
    const QPointF c = R.center();
    rects[HANDLE_TOP_LEFT] = squareAround(R.topLeft(), hx, hy);
    rects[HANDLE_TOP_RIGHT] = squareAround(QPointF(R.right(), R.top()), hx, hy);
    rects[HANDLE_BOTTOM_LEFT] = squareAround(QPointF(R.left(), R.bottom()), hx, hy);
    rects[HANDLE_BOTTOM_RIGHT] = squareAround(QPointF(R.right(), R.bottom()), hx, hy);
    rects[HANDLE_LEFT] = squareAround(QPointF(R.left(), c.y()), hx, hy);
    rects[HANDLE_RIGHT] = squareAround(QPointF(R.right(), c.y()), hx, hy);
    rects[HANDLE_BOTTOM] = squareAround(QPointF(c.x(), R.bottom()), hx, hy);
    // Lies between the two upper corner squares and reaches 24 pixels down. When the frame is 16
    // pixels wide or less, nothing is left between them, so the bar is empty and cannot be hit.
    rects[HANDLE_MOVE_BAR] = QRectF(R.left() + hx, R.top(), R.width() - 2 * hx, 3 * hy);
    // Measures 15 by 15 pixels, starts 3 pixels to the right of the frame and ends level with its
    // bottom.
    rects[HANDLE_ROTATE] = QRectF(R.right() + 3 / m11, R.bottom() - 15 / m22, 15 / m11, 15 / m22);

    const QImage &fit = editorPictures->pictures[sEditorPictures::ScaleI];
    const QImage &natural = editorPictures->pictures[sEditorPictures::ScaleResI];
    const double pixelWidth = R.width() * m11;
    const double pixelHeight = R.height() * m22;
    // Only content that can be panned inside its container gets these two handles, and only while
    // there is room: if the natural picture is 20 by 20 pixels, the frame has to be over 60 wide
    // and 40 high on screen. They are centred a quarter of the frame's width to either side of the
    // middle.
    if (item->content && !item->fixedContent && !natural.isNull()
        && pixelWidth > 3 * natural.width() && pixelHeight > 2 * natural.height()) {
        const QSizeF fitSize(fit.width() / m11, fit.height() / m22);
        const QSizeF naturalSize(natural.width() / m11, natural.height() / m22);
        const QPointF right(c.x() + R.width() / 4, c.y());
        const QPointF left(c.x() - R.width() / 4, c.y());
        rects[HANDLE_PICTURE_RIGHT] = QRectF(right - QPointF(fitSize.width() / 2, fitSize.height() / 2),
                                             fitSize);
        rects[HANDLE_PICTURE_LEFT] = QRectF(left - QPointF(naturalSize.width() / 2,
                                                          naturalSize.height() / 2),
                                            naturalSize);
    }
    return rects;
}

// Where rectangles overlap, the handle with the lowest number wins, so the numbering is also the
// order of precedence. The result is -1 when no handle is hit, and also for a null item, whose
// rectangles are all empty.
int CReportCanvas::handleAt(const sReportItem *item, const QPointF &point) const
{
    const QList<QRectF> rects = handleRects(item);
    for (int i = 0; i < rects.size(); ++i) {
        if (!rects.at(i).isEmpty() && rects.at(i).contains(point))
            return i;
    }
    return -1;
}

// --- geometry helpers ---

QRectF CReportCanvas::fitResizeRect(QRectF r, const QSizeF &pageSize, int handle, double aspect)
{
    // Brings both sides up to minSide, then cuts the rectangle at each page edge and takes the
    // matching amount off the other dimension; the handle decides which edge gives way. An aspect
    // of 0 stands for the proportions of r, which are read here before the minimum size can change
    // them.
    if (aspect == 0)
        aspect = r.height() != 0 ? r.width() / r.height() : 1.0;
    // Turns away negative, infinite and NaN values. The comparison is written so that NaN fails it
    // as well.
    if (!(aspect > 0) || !std::isfinite(aspect))
        aspect = 1.0;
    // The dragged edge gives way while the opposite one stays, so an edge pulled past its
    // counterpart stops minSide away from it and does not turn the item over.
    if (r.right() < r.left() + minSide) {
        if (handle == HANDLE_TOP_RIGHT || handle == HANDLE_BOTTOM_RIGHT || handle == HANDLE_RIGHT)
            r.setRight(r.left() + minSide);
        else
            r.setLeft(r.right() - minSide);
    }
    if (r.bottom() < r.top() + minSide) {
        if (handle == HANDLE_TOP_LEFT || handle == HANDLE_TOP_RIGHT)
            r.setTop(r.bottom() - minSide);
        else
            r.setBottom(r.top() + minSide);
    }
    if (r.width() < minSide)
        r.setWidth(minSide);
    if (r.height() < minSide)
        r.setHeight(minSide);
    const double W = pageSize.width();
    const double H = pageSize.height();
    // At aspect 2, a top left corner dragged to x = -10 is cut to 0 and the top moves down by 10 /
    // 2 = 5. The proportions hold and the bottom right corner stays where it is.
    if (r.left() < 0) {
        const double over = -r.left();
        r.setLeft(0);
        if (handle == HANDLE_TOP_LEFT)
            r.setTop(r.top() + over / aspect);
        else
            r.setBottom(r.bottom() - over / aspect);
    }
    if (r.right() > W) {
        const double over = r.right() - W;
        r.setRight(W);
        if (handle == HANDLE_TOP_RIGHT)
            r.setTop(r.top() + over / aspect);
        else
            r.setBottom(r.bottom() - over / aspect);
    }
    // Here the overhang is a height, so it is multiplied by the aspect: at aspect 2, being 5 too
    // high costs 10 of the width.
    if (r.top() < 0) {
        const double over = -r.top();
        r.setTop(0);
        if (handle == HANDLE_TOP_LEFT)
            r.setLeft(r.left() + over * aspect);
        else
            r.setRight(r.right() - over * aspect);
    }
    if (r.bottom() > H) {
        const double over = r.bottom() - H;
        r.setBottom(H);
        if (handle == HANDLE_BOTTOM_RIGHT)
            r.setRight(r.right() - over * aspect);
        else
            r.setLeft(r.left() + over * aspect);
    }
    return r;
}

// Only shifts the rectangle and leaves its size alone: a left edge at -5 moves it 5 to the right.
// The distances are all taken from the unshifted copy.
QRectF CReportCanvas::keepRectInPage(QRectF r, const QSizeF &pageSize)
{
    const QRectF before = r;
    if (before.left() < 0)
        r.translate(-before.left(), 0);
    if (before.right() > pageSize.width())
        r.translate(-(before.right() - pageSize.width()), 0);
    if (before.top() < 0)
        r.translate(0, -before.top());
    if (before.bottom() > pageSize.height())
        r.translate(0, -(before.bottom() - pageSize.height()));
    return r;
}

void CReportCanvas::renumberBlocks(sReportPage *page)
{
    // Makes the order numbers of the page's blocks run from 0 without gaps: 0, 2, 5 become 0, 1,
    // 2. The stable sort leaves blocks with equal numbers in the order of the page's item list. A
    // deleted block has to be out of that list first, or it is counted too.
    if (!page)
        return;
    QList<sReportItem *> blockElements;
    for (sReportItem *container : qAsConst(page->items)) {
        if (container->content && container->content->kind() == sReportItem::ITEM_BLOCK)
            blockElements << container->content;
    }
    std::stable_sort(blockElements.begin(), blockElements.end(), [](const sReportItem *a, const sReportItem *b) {
        return a->blockOrder < b->blockOrder;
    });
    for (int i = 0; i < blockElements.size(); ++i)
        blockElements.at(i)->blockOrder = i;
}

// --- mouse ---

void CReportCanvas::startDrag(int mode, const QPointF &point)
{
    // Saves the state at the press. dragStep() measures from it, goes back to it, and at the end
    // compares with it to see whether anything changed. currentElement must be set before the
    // call.
    dragMode = mode;
    pressPoint = point;
    lastPosition = point;
    startRect = currentElement->boundingRect();
    startSize = startRect.size();
    savedTransform = currentElement->transform();
    savedRotation = currentElement->rotation();
    savedPath = currentElement->path();
    savedContentTransform = currentElement->content ? currentElement->content->transform()
                                                   : QTransform();
}

void CReportCanvas::addFade(sReportItem *item, int frames, bool fadeIn)
{
    // An item that is already fading keeps its running fade; a second entry would draw its marks
    // twice.
    for (const sSelectionFade &fade : qAsConst(fades)) {
        if (fade.item == item)
            return;
    }
    fades << sSelectionFade{frames, frames, fadeIn, item};
}

void CReportCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!currentPage || event->button() != Qt::LeftButton)
        return;
    const QPointF point = toPage(event->localPos());
    lastPosition = point;
    bool started = false;
    QList<sReportItem *> before;
    currentPage->selectedItems(before, false);
    // Handles of the selected item are tested before the items under the pointer, because they
    // reach beyond the item and may lie over a neighbour.
    if (!before.isEmpty()) {
        currentElement = before.first();
        emit selectionChanged();
        const int hit = currentElement ? handleAt(currentElement, point) : -1;
        // Relies on the size handles being numbered in one run from HANDLE_TOP_LEFT to
        // HANDLE_BOTTOM.
        if (hit >= HANDLE_TOP_LEFT && hit <= HANDLE_BOTTOM) {
            handle = hit;
            startDrag(resizesByFrame(currentElement) ? DRAG_RESIZE : DRAG_SCALE, point);
            started = true;
        } else if (hit == HANDLE_MOVE_BAR) {
            handle = hit;
            startDrag(DRAG_MOVE, point);
            started = true;
        } else if (hit == HANDLE_ROTATE) {
            handle = hit;
            startDrag(DRAG_ROTATE, point);
            started = true;
        }
    }
    if (!started) {
        // No handle was grabbed, so the press selects: the first item hit replaces the whole
        // selection, and a press on an empty place just clears it.
        currentPage->clearSelection();
        QList<sReportItem *> hits;
        currentPage->itemsAt(point, hits);
        sReportItem *now = hits.isEmpty() ? nullptr : hits.first();
        if (now)
            now->setSelected(true);
        emit selectionChanged();
        // Items that lose their selection fade out over 3 paints and a newly selected one fades in
        // over 5. An item that stays selected gets no fade.
        for (sReportItem *old : qAsConst(before)) {
            if (old != now)
                addFade(old, 3, false);
        }
        if (now && !before.contains(now))
            addFade(now, 5, true);
        currentElement = now;
        // The press that selects an item also starts dragging it. With fixed content the container
        // moves as a whole; otherwise it stays in place and the content is panned inside it.
        if (now && now->content) {
            if (now->fixedContent) {
                handle = HANDLE_MOVE_BAR;
                startDrag(DRAG_MOVE, point);
            } else {
                startDrag(DRAG_PAN, point);
            }
        }
    }
    viewport()->update();
}

void CReportCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A drag without the left button held means that the release went elsewhere, so this move ends
    // the drag.
    const bool missedRelease = dragMode != DRAG_NONE && !(event->buttons() & Qt::LeftButton);
    dragStep(event, missedRelease);
}

void CReportCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt leaves the released button out of buttons(), so this is true once the left button is up.
    // Letting go of another button while the left one is held does not end the drag.
    if (!(event->buttons() & Qt::LeftButton))
        dragStep(event, true);
}

void CReportCanvas::leaveEvent(QEvent *event)
{
    // A leave event brings no position, so the drag ends at the last one known.
    dragStep(nullptr, true);
    QAbstractScrollArea::leaveEvent(event);
}

// Serves the mouse moves both with and without a drag. Moving, rotating and resizing start again
// from the state saved by startDrag() at each step, so rounding and snapping do not build up;
// panning goes on from the step before. With finish set, the drag ends after this step.
void CReportCanvas::dragStep(QMouseEvent *event, bool finish)
{
    if (event)
        lastPosition = toPage(event->localPos());
    QPointF p = lastPosition;
    if (!currentPage) {
        dragMode = DRAG_NONE;
        return;
    }
    const QSizeF pageSize = currentPage->size();
    // A drag needs its element; without one the step only chooses the cursor.
    if (dragMode != DRAG_NONE && !currentElement)
        dragMode = DRAG_NONE;

    switch (dragMode) {
    case DRAG_MOVE: {
        // The whole distance since the press is applied to the starting rectangle. Snapping comes
        // before the page limits, so at the page's edge the limits win over the grid.
        QRectF r = startRect.translated(p - pressPoint);
        r.moveTopLeft(snapPoint(r.topLeft(), snap));
        r = keepRectInPage(r, pageSize);
        currentElement->setGeometry(r, false);
        break;
    }
    case DRAG_PAN: {
        if (sReportItem *content = currentElement->content) {
            // The pointer moves in page units, the content in those of its container. The distance
            // is therefore divided by the container's scale and turned back by its rotation: in an
            // unrotated container scaled by 2, a drag of 10 moves the content by 5. A scale of 0
            // is taken as 1 to avoid dividing by zero.
            QPointF d = p - pressPoint;
            const QTransform own = currentElement->transform();
            const double sx = qAbs(own.m11()) > 0 ? qAbs(own.m11()) : 1.0;
            const double sy = qAbs(own.m22()) > 0 ? qAbs(own.m22()) : 1.0;
            d = QPointF(d.x() / sx, d.y() / sy);
            d = QTransform().rotate(-currentElement->rotation()).map(d);
            content->translate(d.x(), d.y());
        }
        // Each pan step adds to the one before, so the next has to be measured from here.
        pressPoint = p;
        break;
    }
    case DRAG_ROTATE: {
        const QPointF c = startRect.center();
        const double a = -angleBetween(c, pressPoint, p);
        // The angle covers the whole way from the press to the pointer. Without going back to the
        // saved state, each step would add all of it again.
        currentElement->setTransform(savedTransform);
        currentElement->setPath(savedPath);
        currentElement->rotate(a, finish);
        // The turn can shift the middle of the bounding rectangle, so the item is moved back until
        // its centre is where it was at the press.
        const QPointF now = currentElement->boundingRect().center();
        currentElement->moveBy(c.x() - now.x(), c.y() - now.y());
        if (sReportItem *content = currentElement->content) {
            const QPointF centre = savedPath.boundingRect().center();
            // A point passes through these calls from the last to the first: the centre goes to
            // the origin, the turn is made there, and the centre goes back. The angle includes the
            // rotation from before the drag, since this transform replaces the content's old one
            // and does not add to it.
            QTransform turn;
            turn.translate(centre.x(), centre.y());
            turn.rotate(a + savedRotation);
            turn.translate(-centre.x(), -centre.y());
            content->setTransform(turn);
        }
        break;
    }
    case DRAG_SCALE:
    case DRAG_RESIZE: {
        // The pointer is held inside the page, so the distances below stay bounded even when the
        // mouse is far outside.
        p.setX(qBound(0.0, p.x(), pageSize.width()));
        p.setY(qBound(0.0, p.y(), pageSize.height()));
        const double dx = p.x() - pressPoint.x();
        double dy = p.y() - pressPoint.y();
        const double aspect = startSize.height() != 0 ? startSize.width() / startSize.height() : 1.0;
        // Relies on the four corner handles being numbered in one run.
        const bool corner = handle >= HANDLE_TOP_LEFT && handle <= HANDLE_BOTTOM_RIGHT;
        const bool keepAspect = dragMode == DRAG_SCALE && corner;
        // Proportional corner drags follow the horizontal distance alone. For an item of 200 by
        // 100 the aspect is 2: 20 to the right at the bottom right corner gives 10 down, so 220 by
        // 110. On the other diagonal the sign turns: 20 to the right at the top right corner lifts
        // the top by 10.
        if (keepAspect)
            dy = (handle == HANDLE_TOP_LEFT || handle == HANDLE_BOTTOM_RIGHT) ? dx / aspect
                                                                              : -dx / aspect;
        QRectF r = startRect;
        switch (handle) {
        case HANDLE_TOP_LEFT:
            r.setLeft(r.left() + dx);
            r.setTop(r.top() + dy);
            break;
        case HANDLE_TOP_RIGHT:
            r.setTop(r.top() + dy);
            r.setRight(r.right() + dx);
            break;
        case HANDLE_BOTTOM_LEFT:
            r.setLeft(r.left() + dx);
            r.setBottom(r.bottom() + dy);
            break;
        case HANDLE_BOTTOM_RIGHT:
            r.setRight(r.right() + dx);
            r.setBottom(r.bottom() + dy);
            break;
        case HANDLE_LEFT:
            r.setLeft(r.left() + dx);
            break;
        case HANDLE_RIGHT:
            r.setRight(r.right() + dx);
            break;
        case HANDLE_BOTTOM:
            r.setBottom(r.bottom() + dy);
            break;
        default:
            break;
        }
        // Only the left and right edges snap here and the height follows from the width, because
        // snapping the height too would break the proportions: a width snapped to 220 at aspect 2
        // gives 110. The top or bottom edge away from the dragged corner serves as the anchor.
        if (keepAspect) {
            r.moveLeft(snapPoint(r.topLeft(), snap).x());
            r.setRight(snapPoint(r.bottomRight(), snap).x());
            const double h = r.width() / aspect;
            if (handle == HANDLE_TOP_LEFT || handle == HANDLE_TOP_RIGHT)
                r.setTop(r.bottom() - h);
            else
                r.setBottom(r.top() + h);
        } else {
            // Moving the top left corner shifts the whole rectangle, so the bottom right corner
            // has to be snapped after it.
            r.moveTopLeft(snapPoint(r.topLeft(), snap));
            r.setBottomRight(snapPoint(r.bottomRight(), snap));
        }
        r = fitResizeRect(r, pageSize, handle, 0);
        // The minimum size or the page edges can still change the proportions. If the ratio then
        // differs from the starting one at five decimals, this step is dropped and the item keeps
        // the size it had.
        const bool distorted = keepAspect
                               && roundTo(r.width() / r.height(), 5) != roundTo(aspect, 5);
        // Leaves only the switch; the repaint and the end of the drag below still run.
        if (distorted)
            break;
        if (dragMode == DRAG_SCALE) {
            currentElement->setGeometry(r, false);
        } else {
            // Goes back to the outline and transform of the press before the new rectangle is
            // applied, so that steps do not pile up. The move afterwards takes out any offset
            // between the rectangle asked for and the one reached.
            currentElement->setPath(savedPath);
            currentElement->setTransform(savedTransform);
            currentElement->setGeometry(r, true);
            const QRectF b = currentElement->boundingRect();
            currentElement->moveBy(r.x() - b.x(), r.y() - b.y());
        }
        break;
    }
    // Without a drag the pointer only sets the cursor, according to the handle of the first
    // selected item beneath it. That item also becomes currentElement.
    default: {
        QList<sReportItem *> selected;
        currentPage->selectedItems(selected, false);
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (!selected.isEmpty()) {
            currentElement = selected.first();
            switch (handleAt(currentElement, p)) {
            case HANDLE_TOP_LEFT:
            case HANDLE_BOTTOM_RIGHT:
                shape = Qt::SizeFDiagCursor;
                break;
            case HANDLE_TOP_RIGHT:
            case HANDLE_BOTTOM_LEFT:
                shape = Qt::SizeBDiagCursor;
                break;
            case HANDLE_LEFT:
            case HANDLE_RIGHT:
                shape = Qt::SizeHorCursor;
                break;
            case HANDLE_BOTTOM:
                shape = Qt::SizeVerCursor;
                break;
            case HANDLE_MOVE_BAR:
                shape = Qt::SizeAllCursor;
                break;
            case HANDLE_ROTATE:
            case HANDLE_PICTURE_RIGHT:
            case HANDLE_PICTURE_LEFT:
                shape = Qt::OpenHandCursor;
                break;
            default:
                break;
            }
        }
        viewport()->setCursor(shape);
        break;
    }
    }
    viewport()->update();
    if (finish) {
        // Has to be worked out before dragMode is reset. Comparing with the state saved at the
        // press keeps a plain click from counting as an edit.
        const bool changed = dragMode != DRAG_NONE && currentElement
                             && (currentElement->transform() != savedTransform
                                 || currentElement->path() != savedPath
                                 || currentElement->rotation() != savedRotation
                                 || (currentElement->content
                                     && currentElement->content->transform() != savedContentTransform));
        dragMode = DRAG_NONE;
        viewport()->setCursor(Qt::ArrowCursor);
        if (changed)
            emit documentEdited();
    }
}

// --- keys and deleting ---

void CReportCanvas::keyPressEvent(QKeyEvent *event)
{
    // The keys do nothing during a drag, since deleting would take away the item being dragged.
    // The event goes on to the scroll area in either case.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && dragMode == DRAG_NONE)
        deleteSelected();
    QAbstractScrollArea::keyPressEvent(event);
}

// Must run before a container is deleted, because paintEvent() and dragStep() would otherwise
// follow a dangling pointer. Losing the current element also ends its drag.
void CReportCanvas::forgetElement(sReportItem *container)
{
    fades.erase(std::remove_if(fades.begin(),
                               fades.end(),
                               [container](const sSelectionFade &fade) { return fade.item == container; }),
                fades.end());
    if (currentElement == container) {
        currentElement = nullptr;
        dragMode = DRAG_NONE;
    }
}

void CReportCanvas::deleteSelected()
{
    if (!currentPage)
        return;
    QList<sReportItem *> selected;
    currentPage->selectedItems(selected, false);
    if (selected.isEmpty())
        return;
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString text = translate(table, QStringLiteral("Are You sure?")) + QStringLiteral("\r\n")
                         + translate(table, QStringLiteral("Do You want to delete selected item?"));
    // Only the answer 0 goes on to delete; any other leaves everything as it is.
    if (CInfoDlgWin::question(translate(table, QStringLiteral("Question")), text, settings, window())
        != 0)
        return;
    // The container leaves the page's list and the canvas's own pointers before it is destroyed.
    // Renumbering follows, so a deleted block is not counted: removing block 1 from 0, 1, 2 leaves
    // 0 and 1.
    for (sReportItem *container : qAsConst(selected)) {
        currentPage->items.removeOne(container);
        forgetElement(container);
        delete container;
        renumberBlocks(currentPage);
    }
    emit selectionChanged();
    viewport()->update();
    emit documentEdited();
}

// --- adding ---

sReportItem *CReportCanvas::placeContainer(sReportItem *content, const QSizeF &size, const QPoint &point)
{
    // Wraps the content in a new container, links the two in both directions and puts the
    // container on the current page, which the callers have to check for null. The point is in
    // viewport pixels, the size in page units. The content is returned, and its container member
    // leads to the container.
    auto *container = new sReportItem(collection);
    container->setKind(sReportItem::ITEM_CONTAINER);
    container->fixedContent = true;
    container->content = content;
    content->container = container;
    QPainterPath outline;
    outline.addRect(0, 0, size.width(), size.height());
    container->setPath(outline);
    container->setSize(size);
    content->setSize(size);

    // Pulls the position back so that the item ends one unit before the right and bottom edges:
    // 100 wide and dropped at 550 on a page of 600, it goes to 499.
    QPointF drop = toPage(point);
    const QSizeF pageSize = currentPage->size();
    if (drop.x() + size.width() + 1 > pageSize.width())
        drop.setX(pageSize.width() - size.width() - 1);
    if (drop.y() + size.height() + 1 > pageSize.height())
        drop.setY(pageSize.height() - size.height() - 1);
    dropPoint = drop;
    container->moveBy(drop.x(), drop.y());
    currentPage->keepInside(container);
    currentPage->addItem(container);
    viewport()->update();
    emit documentEdited();
    return content;
}

sReportItem *CReportCanvas::addFieldItem(const QString &text, const QPoint &point, const QSize &size)
{
    if (!currentPage)
        return nullptr;
    auto *content = new sReportItem(collection);
    content->setKind(sReportItem::ITEM_FIELD);
    content->setText(text);
    return placeContainer(content, QSizeF(size), point);
}

sReportItem *CReportCanvas::addTextItem(const QString &text, const QPoint &point)
{
    if (!currentPage)
        return nullptr;
    auto *content = new sReportItem(collection);
    content->setKind(sReportItem::ITEM_TEXT);
    content->setText(text);
    const QFont font(QStringLiteral("Arial"), 48, QFont::Normal);
    content->setFont(font);
    content->setColor(QColor(88, 88, 88));
    // The text's measured bounds, with 2 units to spare in each direction, become its size on the
    // page.
    const QRectF bounds = QFontMetricsF(font).boundingRect(text);
    return placeContainer(content, QSizeF(bounds.width() + 2, bounds.height() + 2), point);
}

sReportItem *CReportCanvas::addImageItem(const QImage &source, const QPoint &point)
{
    if (!currentPage || source.isNull())
        return nullptr;
    QImage image = source;
    const int longer = qMax(image.width(), image.height());
    // Pictures are kept with at most 1024 pixels on the longer side: 4096 by 2048 gives f = 4 and
    // becomes 1024 by 512. The lower limit of 1 saves very thin pictures: at 3000 by 1 the height
    // would otherwise come out as 0.
    if (longer > 1024) {
        const double f = longer / 1024.0;
        image = image.scaled(qMax(1, int(image.width() / f)),
                             qMax(1, int(image.height() / f)),
                             Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    const QSizeF pageSize = currentPage->size();
    int dx = 0;
    int dy = 0;
    // This scale only sets the size on the page, for a box of a quarter of the page's width and
    // height; the stored picture keeps its pixels.
    const double s = fitScale(image.width(),
                              image.height(),
                              int(pageSize.width() / 4),
                              int(pageSize.height() / 4),
                              &dx,
                              &dy);
    const QSizeF size(qMax(1, int(image.width() * s)), qMax(1, int(image.height() * s)));
    auto *content = new sReportItem(collection);
    content->setKind(sReportItem::ITEM_PICTURE);
    content->picture = image;
    return placeContainer(content, size, point);
}

sReportItem *CReportCanvas::addBlockItem(sReportPage *block, const QPoint &point)
{
    if (!currentPage || !block)
        return nullptr;
    const QSizeF pageSize = currentPage->size();
    int w = int(block->size().width());
    int h = int(block->size().height());
    // The limit is one unit below the page's size, matching the unit that placeContainer() leaves
    // free. A block under it on both sides keeps its size.
    if (w >= pageSize.width() - 1 || h >= pageSize.height() - 1) {
        int dx = 0;
        int dy = 0;
        const double s = fitScale(w, h, int(pageSize.width() - 1), int(pageSize.height() - 1), &dx, &dy);
        w = qMax(1, int(w * s));
        h = qMax(1, int(h * s));
    }
    // The number of blocks already on the page is the next free order number as long as the
    // numbers run from 0 without gaps, which renumberBlocks() restores after a deletion.
    int order = 0;
    for (const sReportItem *container : qAsConst(currentPage->items)) {
        if (container->content && container->content->kind() == sReportItem::ITEM_BLOCK)
            ++order;
    }
    auto *content = new sReportItem(collection);
    content->setKind(sReportItem::ITEM_BLOCK);
    // The item refers to the block's page and does not copy it, so the same block can stand in
    // several items.
    content->block = block;
    content->blockOrder = order;
    content->index = blocks.indexOf(block);
    return placeContainer(content, QSizeF(w, h), point);
}

sReportPage *CReportCanvas::addBlock(const QSizeF &size, const QString &name)
{
    // Only adds the block to the list; addBlockItem() is what places it on a page. currentPage
    // stays as it is.
    auto *block = new sReportPage(editorPictures, collection);
    block->setSize(size);
    block->name = name;
    blocks.append(block);
    return block;
}

sReportPage *CReportCanvas::addPage(const QSizeF &size, const QString &name)
{
    auto *page = new sReportPage(editorPictures, collection);
    page->setSize(size);
    page->name = name;
    // New pages go to the end of the first group, which is made here if there is none yet.
    // currentPage does not change.
    if (pageGroups.isEmpty())
        pageGroups.append(QList<sReportPage *>());
    pageGroups.first().append(page);
    return page;
}

// --- drag and drop from the field palette ---

void CReportCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // This is the format that Qt's item views use for dragged rows. It is tested on entering,
    // moving and dropping alike, since each of these events is accepted or refused on its own.
    if (event->mimeData()->hasFormat(QLatin1String(kTreeDragFormat)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CReportCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kTreeDragFormat)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CReportCanvas::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(kTreeDragFormat))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The canvas creates no item itself. It reports the drop in viewport pixels, which is what the
    // add methods take as their point.
    emit itemDropped(event->pos());
}
