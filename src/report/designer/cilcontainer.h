#pragma once

#include <QList>
#include <QScrollArea>

class CILContainerWidget;
class CILItem;

// The scroll area of a strip: a column of tiles, one row every 64 pixels. Null entries of
// the list are drop gaps that open where a dragged tile would land.
class CILContainer : public QScrollArea
{
    Q_OBJECT
public:
    explicit CILContainer(QWidget *parent);

    // Sizes the inner widget and sends every tile toward its row.
    void layoutItems();
    // Removes the gaps and, when the point (in the coordinates of `strip`) lies inside the
    // inner widget, opens one at the row under it. (-1000, -1000) only removes the gaps.
    void updateDropGap(const QPoint &point, QWidget *strip);
    int firstGap() const { return items.indexOf(nullptr); }

    CILContainerWidget *inner;
    QList<CILItem *> items;
    int rowPitch = 64;
    int itemWidth = 70;
    int itemHeight = 60;
};
