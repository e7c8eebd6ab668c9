/*
 * Shows tiles in containers, keeps track of the selected and current tile, and lets a tile be
 * dragged within the list or out of it. A press reported by a tile only records the tile and the
 * cursor position; the rest of the gesture advances when pollDrag is called, so it has to be
 * called repeatedly while the mouse is in use. The flags pressing and dragging, together with
 * currentItem, tell each call whether it sees a click, the start of a drag, a move or a drop.
 * During a drag the tile is out of its container's list and a ghost copy follows the cursor.
 */
#include "ciconlist.h"

#include "cappsettings.h"
#include "cilcontainer.h"
#include "cilcontainerwidget.h"
#include "cilitem.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

CIconList::CIconList(void *ownerData, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , ownerData(ownerData)
{
    setMouseTracking(true);
    auto *container = new CILContainer(this);
    container->setGeometry(0, 0, 100, 250);
    containers << container;
    if (settings && settings->theme) {
        itemPicture = settings->theme->iconListItem;
        stripPicture = settings->theme->iconListCont;
    }
}

CIconList::~CIconList()
{
    // The ghost is a child of the area passed to pollDrag, so it is deleted here explicitly
    // instead of being left to this widget's own child clean-up.
    delete ghost;
}

CILItem *CIconList::addItem(const QString &caption, int id, void *tag)
{
    CILContainer *container = containers.first();
    auto *item = new CILItem(caption, ownerData, container->inner);
    item->id = id;
    item->tag = tag;
    // Points at the list's own picture, so the tiles share one image and rely on this list
    // outliving them.
    item->picture = &itemPicture;
    item->resize(container->itemWidth, container->itemHeight);
    connect(item, &CILItem::startDD, this, &CIconList::OnStartDD);
    container->items.append(item);
    item->show();
    container->layoutItems();
    return item;
}

QList<CILItem *> CIconList::tiles() const
{
    QList<CILItem *> result;
    for (const CILContainer *container : containers)
        for (CILItem *item : container->items)
            if (item)
                result << item;
    return result;
}

bool CIconList::holds(const CILItem *item) const
{
    for (const CILContainer *container : containers)
        if (container->items.contains(const_cast<CILItem *>(item)))
            return true;
    return false;
}

void CIconList::clearSelection()
{
    for (CILItem *item : tiles()) {
        if (item->selected) {
            item->selected = false;
            item->update();
        }
    }
    currentItem = nullptr;
}

void CIconList::clear()
{
    // The drag state is reset before the tiles are deleted, since currentItem may point to one of
    // them.
    currentItem = nullptr;
    pressing = false;
    dragging = false;
    delete ghost;
    ghost = nullptr;
    for (CILContainer *container : qAsConst(containers)) {
        qDeleteAll(container->items);
        container->items.clear();
        container->layoutItems();
    }
}

// With exclusive set, the old selection is cleared even when item is null or not in this list.
// Without it, the tile becomes current but is not marked as selected.
void CIconList::setCurrentItem(CILItem *item, bool exclusive)
{
    if (exclusive)
        clearSelection();
    if (!item || !holds(item))
        return;
    currentItem = item;
    if (exclusive)
        item->selected = true;
    item->update();
}

// Takes the first tile whose data matches. When none does, an exclusive call still clears the
// selection and a non-exclusive one changes nothing.
void CIconList::selectItem(void *data, bool exclusive)
{
    CILItem *found = nullptr;
    for (CILItem *item : tiles()) {
        if (item->data == data) {
            found = item;
            break;
        }
    }
    setCurrentItem(found, exclusive);
}

CILItem *CIconList::selectedItem() const
{
    for (CILItem *item : tiles())
        if (item->selected)
            return item;
    return nullptr;
}

void CIconList::layoutAll()
{
    for (CILContainer *container : qAsConst(containers))
        container->layoutItems();
}

void CIconList::OnStartDD(void *pointer)
{
    auto *item = static_cast<CILItem *>(pointer);
    // The cast from void * checks nothing; holds only compares the address, so a foreign pointer
    // is turned away before it is used.
    if (!holds(item))
        return;
    currentItem = item;
    item->update();
    pressPosition = QCursor::pos();
    pressing = true;
}

void CIconList::pollDrag(QWidget *area)
{
    pollDrag(area, QCursor::pos(), QApplication::mouseButtons() & Qt::LeftButton);
}

// Takes position and button state as arguments, so the gesture can be driven without a real mouse.
// The call that starts a drag goes on to place the ghost and open the gap as well.
void CIconList::pollDrag(QWidget *area, const QPoint &globalPos, bool leftDown)
{
    if (!currentItem)
        return;
    // Released before a drag began: this is a click. Clearing pressing afterwards keeps later idle
    // calls from reporting the same click again.
    if (!leftDown && !dragging) {
        if (pressing) {
            currentItem->selected = true;
            currentItem->update();
            emit itemSelected(currentItem);
        }
        pressing = false;
        return;
    }
    // The distance is the sum of both axes: 6 right and 5 down gives 11 and starts the drag, while
    // 5 and 5 gives 10 and does not.
    if (leftDown && pressing && !dragging
        && (globalPos - pressPosition).manhattanLength() > 10) {
        for (CILContainer *container : qAsConst(containers)) {
            const int index = container->items.indexOf(currentItem);
            if (index >= 0) {
                // Remembered so that a drop outside the containers can put the tile back in its
                // old place.
                sourceContainer = container;
                sourceIndex = index;
                container->items.removeAt(index);
                break;
            }
        }
        dragging = true;
        currentItem->dragged = true;
        // Moves the real tile above the visible part of its parent; the ghost stands in for it.
        // Without an area there is no ghost, but the drag still runs.
        currentItem->move(0, -100);
        if (area) {
            ghost = new CILItem(currentItem->caption, ownerData, area);
            ghost->id = currentItem->id;
            ghost->data = currentItem->data;
            ghost->selected = currentItem->selected;
            ghost->picture = &itemPicture;
            ghost->resize(currentItem->size());
            ghost->dragged = true;
            ghost->show();
            ghost->raise();
        }
    }
    if (!dragging)
        return;
    if (leftDown) {
        if (ghost && area) {
            const QPoint p = area->mapFromGlobal(globalPos);
            // Centres the ghost on the cursor and keeps it inside the area. With an area 400 wide
            // and a ghost 90 wide, a cursor at 20 gives -25, held at 0, and one at 390 gives 345,
            // held at 310. The inner qMax keeps the upper limit from going below 0 when the area
            // is the smaller one.
            const int x = qBound(0, p.x() - ghost->width() / 2, qMax(0, area->width() - ghost->width()));
            const int y = qBound(0, p.y() - ghost->height() / 2, qMax(0, area->height() - ghost->height()));
            ghost->move(x, y);
        }
        const QPoint local = mapFromGlobal(globalPos);
        for (CILContainer *container : qAsConst(containers))
            container->updateDropGap(local, this);
        return;
    }

    // The drop.
    CILItem *item = currentItem;
    const QPoint local = mapFromGlobal(globalPos);
    CILContainer *target = nullptr;
    for (CILContainer *container : qAsConst(containers)) {
        if (container->geometry().contains(local)) {
            target = container;
            break;
        }
    }
    if (target) {
        // setParent hides a widget, which is why show is called again further down.
        item->setParent(target->inner);
        int index = target->firstGap();
        // An open gap is filled in place; otherwise the tile goes to the end. Its row follows from
        // the index: with a rowPitch of 50, index 2 lands at y 104.
        if (index >= 0)
            target->items[index] = item;
        else {
            index = target->items.size();
            target->items.append(item);
        }
        item->setTarget(3, target->rowPitch * index + 4);
        item->move(item->targetX, item->targetY);
    } else {
        CILContainer *source = sourceContainer ? sourceContainer : containers.first();
        // Gaps are removed first so that sourceIndex counts real tiles again; qBound covers a list
        // that has become shorter.
        source->items.removeAll(nullptr);
        source->items.insert(qBound(0, sourceIndex, source->items.size()), item);
    }
    item->dragged = false;
    item->show();
    dragging = false;
    pressing = false;
    currentItem = nullptr;
    delete ghost;
    ghost = nullptr;
    for (CILContainer *container : qAsConst(containers))
        container->updateDropGap(QPoint(-1000, -1000), this);
    // Sent only for a drop outside the containers, after the tile is back in its source list and
    // the drag state is reset. The signal below follows both kinds of drop.
    if (!target)
        emit itemDropped(item, globalPos);
    emit signalItemDrop();
}

void CIconList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (stripPicture.isNull())
        return;
    const int w = stripPicture.width();
    // Splits the picture into a top part, one row to stretch and a bottom part. A height of 20
    // gives k = 9: rows 0 to 8 on top, row 9 stretched, rows 11 to 19 at the bottom. Heights below
    // 4 leave no end parts, so the whole picture is stretched instead.
    const int k = stripPicture.height() / 2 - 1;
    const int h = height();
    if (k <= 0) {
        painter.drawImage(QRect(0, 0, w, h), stripPicture);
        return;
    }
    painter.drawImage(QRect(0, 0, w, k), stripPicture, QRect(0, 0, w, k));
    painter.drawImage(QRect(0, k, w, h - 2 * k - 1), stripPicture, QRect(0, k, w, 1));
    painter.drawImage(QRect(0, h - k - 1, w, k), stripPicture, QRect(0, k + 2, w, k));
}

void CIconList::resizeEvent(QResizeEvent *event)
{
    for (CILContainer *container : qAsConst(containers)) {
        container->setGeometry(4, 4, width() - 8, height() - 8);
        container->layoutItems();
    }
    QWidget::resizeEvent(event);
}
