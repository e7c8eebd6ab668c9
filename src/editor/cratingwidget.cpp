/*
 * Draws a row of stars scaled to the widget's height and lets the mouse pick a rating. Moves turn
 * the pointer position into hoverValue, a press copies that into rating, and painting shows both.
 * While editable is false the mouse changes neither, but setValue still works.
 */
#include "cratingwidget.h"

#include "ceditmarker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

CRatingWidget::CRatingWidget(bool *resetFlag, QWidget *parent)
    : QWidget(parent)
    , resetFlag(resetFlag)
{
    setup(3, 5);
    hoverValue = 0;
    setMouseTracking(true);
}

void CRatingWidget::setup(int value, int max)
{
    rating = value;
    maximum = max;
    starPolygon.clear();
    // 0.8 × 3.14 per point: the five points of a star drawn in one stroke.
    for (int i = 0; i < 5; ++i) {
        // Each point lies 2.512 rad (about 144 degrees) past the last, so the stroke skips a
        // neighbour every time and crosses itself into a star.
        const double a = i * 0.8 * 3.14;
        starPolygon << QPointF(0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
    }
    hoverPolygon.clear();
    hoverPolygon << QPointF(0.4, 0.5) << QPointF(0.5, 0.4) << QPointF(0.6, 0.5)
                 << QPointF(0.5, 0.6) << QPointF(0.4, 0.5);
}

void CRatingWidget::setValue(int value)
{
    rating = value;
    repaint();
}

int CRatingWidget::cellSize() const
{
    // A widget squeezed to 8 pixels or less still gets one-pixel cells: no division by zero,
    // no mirrored stars.
    return qMax(1, height() - 8);
}

int CRatingWidget::hoverAt(int x) const
{
    const int size = cellSize();
    // At height 24 a cell is 16 wide: x = 11 gives 0, x = 12 gives 1, x = 28 gives 2.
    return qMin((x + size / 4) / size, maximum);
}

void CRatingWidget::mousePressEvent(QMouseEvent *event)
{
    if (!editable)
        return;
    if (resetFlag && event->button() == Qt::LeftButton)
        CEditMarker::markOrReset(this, resetFlag);
    // The count comes from the last move, so a press left of the first threshold stores 0.
    rating = hoverValue;
    update();
}

void CRatingWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!editable)
        return;
    hoverValue = hoverAt(event->pos().x());
    update();
}

void CRatingWidget::leaveEvent(QEvent *)
{
    hoverValue = 0;
    update();
}

void CRatingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QColor fill = useDefaultColour ? QColor(144, 186, 36) : starColour;
    const QColor hover(150, 50, 50);
    const int size = cellSize();
    painter.translate(6, (height() - size) / 2);
    painter.scale(size, size);
    for (int i = 0; i < maximum; ++i) {
        if (i < rating) {
            painter.setBrush(fill);
            // The stroke winds twice round the star's centre; odd-even filling would leave a hole
            // there.
            painter.drawPolygon(starPolygon, Qt::WindingFill);
        }
        if (editable && i < hoverValue) {
            painter.setBrush(hover);
            painter.drawPolygon(hoverPolygon, Qt::WindingFill);
        }
        painter.translate(1.0, 0.0);
    }
    painter.restore();
}

void CRatingWidget::resizeEvent(QResizeEvent *)
{ }
