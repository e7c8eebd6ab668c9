/*
 * Draws the cell grid and leaves mouse moves to the parent widget.
 */
#include "ctepage.h"

#include <QMouseEvent>
#include <QPainter>

CTEPage::CTEPage(QWidget *parent)
    : QWidget(parent)
{
}

void CTEPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(180, 180, 180));
    // Partial cells get no lines: a width of 660 gives 82 columns, ending at x = 656.
    const int columns = width() / 8;
    const int rows = height() / 8;
    for (int i = 0; i <= columns; ++i)
        painter.drawLine(8 * i, 0, 8 * i, 8 * rows);
    for (int j = 0; j <= rows; ++j)
        painter.drawLine(0, 8 * j, 8 * columns, 8 * j);
}

void CTEPage::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}
