/*
 * Keeps a column of tiles in rows and opens a hole in it under a dragged tile. A gap is a null
 * entry in the same list as the tiles, so it takes a row of its own and pushes the later tiles
 * down one.
 */
#include "cilcontainer.h"

#include "cilcontainerwidget.h"
#include "cilitem.h"

CILContainer::CILContainer(QWidget *parent)
    : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Dark);
    inner = new CILContainerWidget;
    setWidget(inner);
    setWidgetResizable(false);
}

void CILContainer::layoutItems()
{
    const int rows = items.size() + 1;
    const int h = items.isEmpty() ? height() : qMax(height(), rows * rowPitch);
    inner->resize(itemWidth + 8, h);
    for (int i = 0; i < items.size(); ++i) {
        if (CILItem *item = items.at(i))
            item->setTarget(3, rowPitch * i + 4);
    }
}

void CILContainer::updateDropGap(const QPoint &point, QWidget *strip)
{
    // The old gap goes before the new one is placed, so repeated calls never pile up gaps.
    items.removeAll(nullptr);
    const QPoint local = inner->mapFrom(strip, point);
    if (point != QPoint(-1000, -1000) && local.x() > 0 && local.y() > 0
        && local.x() < inner->width() && local.y() < inner->height()) {
        // With 64 pixel rows, y = 130 gives row 2.
        const int index = local.y() / rowPitch;
        if (index >= items.size())
            items.append(nullptr);
        else
            items.insert(index, nullptr);
    }
    layoutItems();
}
