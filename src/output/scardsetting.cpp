/*
 * Supplies the starting card layout and turns one collection field into a page element made of two
 * linked parts. The container carries outline and position, the content carries text, key and
 * font. The container is sized and placed before it joins the page, and the field's type settles
 * the content's final kind last.
 */
#include "scardsetting.h"

#include "cdatafile.h"
#include "creportcanvas.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QPainterPath>

sCardSetting defaultCardSetting(CDataFile *)
{
    return sCardSetting();
}

sReportItem *addCardFieldItem(const QPoint &at,
                              int field,
                              sReportPage *page,
                              CReportCanvas *canvas,
                              CDataFile *collection,
                              const QSize &size,
                              int imageNumber,
                              int alignment)
{
    if (!page || !canvas || !collection || field < 0 || field >= collection->fields.size())
        return nullptr;
    // The inverse undoes the canvas's view: with a plain 2x zoom, viewport point (100, 60) becomes
    // page point (50, 30).
    QPointF p = canvas->viewTransform().inverted().map(QPointF(at));

    auto *container = new sReportItem(collection);
    auto *content = new sReportItem(collection);
    container->content = content;
    content->container = container;
    container->setKind(sReportItem::ITEM_CONTAINER);
    container->fixedContent = true;
    content->setKind(sReportItem::ITEM_FIELD);
    content->alignment = alignment;
    QFont font = content->font;
    font.setPointSize(12);
    content->setFont(font);
    const CDataFile::sfielddata &definition = collection->fields.at(field);
    content->setText(definition.title);
    content->key = definition.key;

    QPainterPath outline;
    outline.addRect(0, 0, size.width(), size.height());
    container->setPath(outline);
    container->setSize(outline.boundingRect().size());
    content->setSize(outline.boundingRect().size());

    // An element that would cross the right or bottom edge is pulled back to one unit before it:
    // on a page 200 wide, a 70 wide element at 150 moves to 129.
    const QSizeF pageSize = page->size();
    if (pageSize.width() < p.x() + size.width() + 1)
        p.setX(pageSize.width() - size.width() - 1);
    if (pageSize.height() < p.y() + size.height() + 1)
        p.setY(pageSize.height() - size.height() - 1);
    container->moveBy(p.x(), p.y());
    page->keepInside(container);
    page->addItem(container);

    // Picture kinds replace the field kind set above and override the caller's alignment, which
    // therefore counts for the other field types only.
    if (definition.type == CDataFile::FT_IMAGELIST) {
        content->setKind(sReportItem::ITEM_FIELD_IMAGE);
        content->index = imageNumber;
        content->alignment = 4;
    } else if (definition.type == CDataFile::FT_ICON) {
        content->setKind(sReportItem::ITEM_RECORD_PICTURES);
        content->alignment = 4;
    }
    return content;
}
