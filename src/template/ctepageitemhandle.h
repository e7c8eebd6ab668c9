#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class CTEPageItem;

// One of the eight resize handles of a selected field box. It lives on the canvas beside its
// box, so it can stick out of it, and resizes the box in steps of the grid.
class CTEPageItemHandle : public QWidget
{
    Q_OBJECT
public:
    CTEPageItemHandle(CTEPageItem *box, int index);

    int gridWidth = 8;
    int gridHeight = 8;
    CTEPageItem *box;
    int index;
    QPoint pressPoint;
    QRect currentRect;
    QRect startRect;
    bool active = true;

    // The geometry a drag of this handle to canvas point `m` gives the box, from the press
    // state; false when the move must change nothing.
    bool resizeTo(const QPoint &m);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
