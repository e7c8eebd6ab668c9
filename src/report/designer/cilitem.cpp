/*
 * Paints a tile and glides it to its place. After the first placement setTarget only records the
 * goal, and the tile's own timer does the moving through animateStep. The dragged flag suspends
 * that movement without losing the target.
 */
#include "cilitem.h"

#include <QPainter>
#include <QTimerEvent>

CILItem::CILItem(const QString &caption, void *ownerData, QWidget *parent)
    : QWidget(parent)
    , caption(caption)
    , ownerData(ownerData)
{ }

CILItem::~CILItem()
{
    if (animationTimer >= 0)
        killTimer(animationTimer);
}

void CILItem::setTarget(int x, int y)
{
    targetX = x;
    targetY = y;
    // The timer id doubles as the "already placed" mark: -1 means no, and the timer then runs
    // until the tile is destroyed.
    if (animationTimer < 0) {
        move(x, y);
        animationTimer = startTimer(30);
    }
}

int CILItem::stepToward(int from, int to)
{
    // The extra 1 rounds the half up: from 10 to 13 the tile goes to 12, then 13. Without it the
    // last pixel would halve to 0 and never be covered.
    if (from < to)
        return from + (to - from + 1) / 2;
    if (from > to)
        return from + (to - from - 1) / 2;
    return from;
}

void CILItem::animateStep()
{
    if (dragged)
        return;
    const int x = stepToward(this->x(), targetX);
    const int y = stepToward(this->y(), targetY);
    if (x != this->x() || y != this->y())
        move(x, y);
}

void CILItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == animationTimer)
        animateStep();
    else
        QWidget::timerEvent(event);
}

void CILItem::mousePressEvent(QMouseEvent *event)
{
    // The base handler ignores the press, so it travels on to the parent widget as well.
    emit startDD(this);
    QWidget::mousePressEvent(event);
}

void CILItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (picture && !picture->isNull()) {
        // A theme's tile picture larger than the tile is fitted to it rather than cut.
        if (picture->width() > width() || picture->height() > height())
            painter.drawImage(rect(), *picture);
        else
            painter.drawImage(0, 0, *picture);
    }
    painter.setPen(selected ? QColor(255, 50, 50) : QColor(0, 93, 179));
    painter.setFont(QFont(QStringLiteral("Times"), 10));
    const int w = width();
    const int h = height();
    if (!secondText.isEmpty()) {
        painter.drawText(QRect(4, 4, w - 8, h - 20), Qt::AlignCenter | Qt::TextWordWrap, caption);
        painter.drawText(QRect(20, h - 20, w - 28, 14),
                         Qt::AlignRight | Qt::AlignVCenter,
                         secondText);
    } else {
        painter.drawText(QRect(4, 4, w - 8, h - 12), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
}
