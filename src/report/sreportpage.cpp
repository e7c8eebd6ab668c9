/*
 * Keeps a page's list of elements: owning and deleting them, holding them inside the page, and
 * finding them by selection or by point. The list order is the paint order, so results list the
 * topmost element last. Record pictures are only stored here for the elements to show, and
 * consumesRecord() tells whether binding the page uses up an item.
 */
#include "sreportpage.h"

#include "cappsettings.h"
#include "sreportitem.h"

sReportPage::sReportPage(sEditorPictures *editorPictures, CDataFile *collection)
    : collection(collection)
    , editorPictures(editorPictures)
{
    QImage placeholder;
    if (collection && collection->settings && !collection->settings->imagesFolder.isEmpty())
        placeholder.load(collection->settings->imagesFolder + QStringLiteral("noimage.png"));
    // Appended even when nothing was loaded, so the list has one entry, possibly a null image.
    placeholderPictures.append(placeholder);
}

sReportPage::~sReportPage()
{
    qDeleteAll(items);
    items.clear();
    delete previewPicture;
}

void sReportPage::addItem(sReportItem *container)
{
    if (container)
        items.append(container);
}

void sReportPage::setSize(const QSizeF &size)
{
    // Must come first, since keepInside() measures against pageSize.
    pageSize = size;
    for (sReportItem *item : qAsConst(items))
        keepInside(item);
}

void sReportPage::keepInside(sReportItem *element)
{
    if (!element)
        return;
    // Measured once, before any move: an element no larger than the page can cross only one of two
    // opposite sides, so each axis moves at most once.
    const QRectF r = element->mappedRect();
    if (r.left() < 0)
        element->moveBy(-r.left(), 0);
    if (r.right() > pageSize.width())
        element->moveBy(pageSize.width() - r.right(), 0);
    if (r.top() < 0)
        element->moveBy(0, -r.top());
    if (r.bottom() > pageSize.height())
        element->moveBy(0, pageSize.height() - r.bottom());
}

void sReportPage::selectedItems(QList<sReportItem *> &list, bool all) const
{
    list.clear();
    for (sReportItem *item : items) {
        if (all || item->isSelected())
            list.append(item);
    }
}

bool sReportPage::itemsAt(const QPointF &point, QList<sReportItem *> &list) const
{
    list.clear();
    for (sReportItem *item : items) {
        // Tests the transformed outline, not its bounding rectangle, so a point beside a turned
        // element but within its bounds does not hit.
        if (item->transform().map(item->path()).contains(point))
            list.append(item);
    }
    return !list.isEmpty();
}

bool sReportPage::itemsAt(double x, double y, QList<sReportItem *> &list) const
{
    return itemsAt(QPointF(x, y), list);
}

void sReportPage::clearSelection()
{
    for (sReportItem *item : qAsConst(items))
        item->setSelected(false);
}

void sReportPage::setRecordPictures(const QList<QImage> &pictures)
{
    recordPictures = pictures;
}

void sReportPage::clearRecordPictures()
{
    recordPictures.clear();
}

bool sReportPage::consumesRecord(const sReportPage *page)
{
    if (!page)
        return false;
    for (const sReportItem *item : page->items) {
        const sReportItem *c = item->content;
        if (c && (c->kind() == sReportItem::ITEM_FIELD || c->kind() == sReportItem::ITEM_FIELD_IMAGE
                  || c->kind() == sReportItem::ITEM_BARCODE))
            return true;
    }
    return false;
}
