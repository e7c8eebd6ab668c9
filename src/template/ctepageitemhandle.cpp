/*
 * Turns a mouse drag on a handle into grid-stepped resizes of its box. A press records the pointer
 * and the box's geometry; each move passes the pointer, in canvas coordinates, to resizeTo. That
 * derives the new size from the press state, applies it through movingResize or plainResize, trims
 * the box to the canvas and has the handles placed again, so it needs a press before it.
 */
#include "ctepageitemhandle.h"

#include "ctepageitem.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

int snap(int value)
{
    // Integer division drops the remainder towards zero: 67 becomes 64 and 7 becomes 0.
    return value / 8 * 8;
}

// Resizes keeping the far edges: the box shrinks no further than its minimum, and a size
// beyond its maximum leaves it as it was.
void movingResize(QWidget *box, int x, int y, int w, int h)
{
    const int minW = qMax(box->minimumWidth(), 16);
    const int minH = qMax(box->minimumHeight(), 16);
    // setGeometry would cut an oversized width by itself but keep the moved x, so the far edge
    // would shift.
    if (qMax(minW, w) > box->maximumWidth() || qMax(minH, h) > box->maximumHeight())
        return;
    // Only a moving left edge is corrected. A box at 40, 32 wide, asked for width 8 arrives with x
    // = 64; the minimum of 16 pulls x back to 56, so the right edge stays at 72.
    if (w < minW && x != box->x())
        x -= minW - w;
    if (h < minH && y != box->y())
        y -= minH - h;
    box->setGeometry(x, y, qMax(minW, w), qMax(minH, h));
}

void plainResize(QWidget *box, int w, int h)
{
    box->resize(qMax(qMax(box->minimumWidth(), 16), w), qMax(qMax(box->minimumHeight(), 16), h));
}

} // namespace

CTEPageItemHandle::CTEPageItemHandle(CTEPageItem *box, int index)
    : QWidget(box->parentWidget())
    , box(box)
    , index(index)
{
    // An explicitly hidden child stays hidden when the canvas is shown; the box shows its handles
    // once it is selected.
    hide();
    setMouseTracking(false);
    setAutoFillBackground(true);
    setFixedSize(8, 8);
    static const Qt::CursorShape cursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                               Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                               Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                               Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    setCursor(cursors[qBound(0, index, 7)]);
}

void CTEPageItemHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::blue);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void CTEPageItemHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !active || !parentWidget()) {
        event->ignore();
        return;
    }
    event->accept();
    // Canvas coordinates, because the handle moves during the drag and positions relative to it
    // would drift.
    pressPoint = parentWidget()->mapFromGlobal(event->globalPos());
    startRect = box->geometry();
    currentRect = startRect;
}

void CTEPageItemHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void CTEPageItemHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !parentWidget()) {
        event->ignore();
        return;
    }
    event->accept();
    resizeTo(parentWidget()->mapFromGlobal(event->globalPos()));
}

bool CTEPageItemHandle::resizeTo(const QPoint &m)
{
    QWidget *canvas = parentWidget();
    if (!canvas)
        return false;
    // Sizes come from the press geometry, so rounding does not add up over many moves; the fixed
    // edge comes from the current one. With handle 0, a box at x = 40, 80 wide, dragged 13 to the
    // right gets width snap(67) = 64 and x = 120 - 64 = 56.
    const QPoint d = m - pressPoint;
    const int W = canvas->width();
    const int H = canvas->height();
    const QRect S = startRect;
    const QRect B = box->geometry();
    int w = B.width();
    int h = B.height();
    switch (index) {
    case 0:
        // A left or top edge may not follow the pointer into the last 16 pixels of the canvas, nor
        // a right or bottom edge into the first 16, which leaves room for the smallest box.
        if (m.x() > W - 16 || m.y() > H - 16)
            return false;
        w = snap(S.width() - d.x());
        h = snap(S.height() - d.y());
        movingResize(box, B.x() + B.width() - w, B.y() + B.height() - h, w, h);
        break;
    case 1:
        if (m.y() > H - 16)
            return false;
        h = snap(S.height() - d.y());
        movingResize(box, B.x(), B.y() + B.height() - h, w, h);
        break;
    case 2:
        if (m.x() < 16 || m.y() > H - 16)
            return false;
        w = snap(S.width() + d.x());
        h = snap(S.height() - d.y());
        movingResize(box, B.x(), B.y() + B.height() - h, w, h);
        break;
    case 3:
        if (m.x() < 16)
            return false;
        plainResize(box, snap(S.width() + d.x()), h);
        break;
    case 4:
        if (m.x() < 16 || m.y() < 16)
            return false;
        plainResize(box, snap(S.width() + d.x()), snap(S.height() + d.y()));
        break;
    case 5:
        if (m.y() < 16)
            return false;
        plainResize(box, w, snap(S.height() + d.y()));
        break;
    case 6:
        if (m.x() > W - 16 || m.y() < 16)
            return false;
        w = snap(S.width() - d.x());
        h = snap(S.height() + d.y());
        movingResize(box, B.x() + B.width() - w, B.y(), w, h);
        break;
    case 7:
        if (m.x() > W - 16)
            return false;
        w = snap(S.width() - d.x());
        movingResize(box, B.x() + B.width() - w, B.y(), w, h);
        break;
    default:
        return false;
    }
    // The box stays inside the page: what a resize pushed over an edge is taken back.
    QRect now = box->geometry();
    // right() is the last pixel inside the box, so reaching W is already outside. At W = 657 a box
    // at 600, 80 wide, is cut to 57 and snapped to 56.
    if (now.left() < 0 || now.top() < 0 || now.right() >= W || now.bottom() >= H) {
        const QRect inside = now.intersected(QRect(0, 0, W, H));
        now = QRect(inside.x(), inside.y(), snap(inside.width()), snap(inside.height()));
        box->setGeometry(now.x(), now.y(), qMax(16, now.width()), qMax(16, now.height()));
    }
    currentRect.setSize(box->size());
    box->placeHandles();
    return true;
}
