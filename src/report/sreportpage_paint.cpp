/*
 * Fills a report page's elements with the values of one record and draws the page at its own size,
 * fitted into a target rectangle, or as a small preview image. bindRecord writes texts, image ids
 * and picture lists into the contents of the page's items. Painting does no binding itself, so a
 * record has to be bound before the page is drawn if its values are to show. render works out
 * scale and offset and hands over to paint, and updatePreview runs render on an image the page
 * keeps.
 */
#include "sreportpage.h"

#include "cdatafile.h"
#include "creportgeometry.h"
#include "seditorpictures.h"
#include "sreportitem.h"
#include "sreportrenderflags.h"

#include <QDate>
#include <QPainter>

#include <cmath>

namespace {

using G = CReportGeometry;

const QColor gridGrey(222, 222, 222);

} // namespace

void sReportPage::bindRecord()
{
    // An index outside the collection leaves the contents as they were, including texts from an
    // earlier binding.
    if (recordIndex < 0 || !collection || recordIndex >= collection->records.size())
        return;
    const CDataFile::slinedata *record = collection->records.at(recordIndex);
    if (!record)
        return;
    const QVector<void *> &values = record->values;
    for (sReportItem *item : qAsConst(items)) {
        sReportItem *content = item->content;
        if (!content)
            continue;
        switch (content->kind()) {
        case sReportItem::ITEM_FIELD:
        case sReportItem::ITEM_BARCODE: {
            const int i = collection->findFieldByKey(content->key);
            // A key that names no field, or a record with fewer values than the collection has
            // fields, keeps the old text.
            if (i >= 0 && i < values.size())
                content->text = collection->getValueText(values, i, true);
            break;
        }
        case sReportItem::ITEM_CAPTION:
            if (content->key == QLatin1String("#pagenumber")) {
                content->text = QString::number(pageNumber);
            } else if (content->key == QLatin1String("#date")) {
                content->text = QDate::currentDate().toString(collection->dateFormat);
            } else if (content->key == QLatin1String("#dbname")) {
                content->text = collection->name;
            } else {
                // Other keys name a field and the caption shows that field's title; with an
                // unknown key the caption's own text stays.
                const int i = collection->findFieldByKey(content->key);
                if (i >= 0)
                    content->text = collection->fields.at(i).title;
            }
            break;
        case sReportItem::ITEM_FIELD_IMAGE: {
            // Reset first, so that a record without this picture does not keep the id bound for
            // the one before.
            content->imageId = -1;
            const int i = collection->findFieldByKey(content->key);
            if (i >= 0 && i < values.size() && collection->fields.at(i).type == CDataFile::FT_IMAGELIST
                && values.at(i)) {
                const auto *list = static_cast<const CDataFile::ImageList *>(values.at(i));
                if (content->index >= 0 && content->index < list->size())
                    content->imageId = list->at(content->index).id;
            }
            break;
        }
        case sReportItem::ITEM_RECORD_PICTURES: {
            const int i = collection->findFieldByKey(content->key);
            if (i >= 0 && collection->fields.at(i).type == CDataFile::FT_ICON) {
                content->recordIndex = recordIndex;
                // The content gets the address of a list, not a copy, so the list must outlive it
                // and later changes to the list show through.
                content->recordPictures = recordPictures.isEmpty() ? &placeholderPictures
                                                                   : &recordPictures;
            } else {
                content->recordIndex = -1;
            }
            break;
        }
        default:
            break;
        }
    }
}

void sReportPage::paint(QPainter *painter,
                        const sReportRenderFlags *flags,
                        const sEditorPictures *pictures,
                        bool fillWhite)
{
    if (!painter || !flags)
        return;
    painter->save();
    const QRectF page(0, 0, pageSize.width(), pageSize.height());
    if (fillWhite)
        painter->fillRect(page, Qt::white);

    const int mode = pageBackground.mode;
    // Mode 1 puts the image unscaled in the top left corner and mode 2 stretches it over the page;
    // any other mode but -1, or a missing image, gives the plain colour.
    if (mode != -1) {
        if (pageBackground.image.isNull() || (mode != 1 && mode != 2))
            painter->fillRect(page, pageBackground.color);
        else if (mode == 1)
            painter->drawImage(QPointF(0, 0), pageBackground.image);
        else
            painter->drawImage(page, pageBackground.image);
    }

    // A grid finer than a page can show (from damaged view settings) is left out rather
    // than drawn line by line for ever.
    if (flags->gridStepX > 1 && flags->gridStepY > 1 && page.width() / flags->gridStepX < 100000
        && page.height() / flags->gridStepY < 100000) {
        QPen pen(gridGrey);
        // A cosmetic pen keeps its width in pixels when render scales the page.
        pen.setCosmetic(true);
        painter->setPen(pen);
        // Lines start one step in and stop short of the far edge: a height of 100 with step 25
        // gives 25, 50 and 75.
        for (double y = flags->gridStepY; y < page.height(); y += flags->gridStepY)
            painter->drawLine(QPointF(0, y), QPointF(page.width(), y));
        for (double x = flags->gridStepX; x < page.width(); x += flags->gridStepX)
            painter->drawLine(QPointF(x, 0), QPointF(x, page.height()));
    }

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setClipRect(QRect(0, 0, G::trunc(page.width()), G::trunc(page.height())));
    for (sReportItem *item : qAsConst(items))
        item->paint(painter, flags, pictures, searchCondition, highlight);
    painter->restore();
}

void sReportPage::render(QPainter *painter,
                         const QRectF &target,
                         const sReportRenderFlags *flags,
                         const sEditorPictures *pictures,
                         bool fillWhite)
{
    // The negated comparisons refuse a NaN size as well as zero, before the divisions below.
    if (!painter || !(pageSize.width() > 0) || !(pageSize.height() > 0))
        return;
    const double sx = target.width() / pageSize.width();
    const double sy = target.height() / pageSize.height();
    // The smaller factor lets the whole page fit: 200 x 100 into 400 x 400 gives factors 2 and 4,
    // so s is 2, dx is 0 and dy is 100.
    const double s = sx <= sy ? sx : sy;
    const double dx = G::roundTo((target.width() - pageSize.width() * s) / 2, 5);
    const double dy = G::roundTo((target.height() - pageSize.height() * s) / 2, 5);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->save();
    QTransform t;
    t.translate(target.left(), target.top());
    t.translate(dx, dy);
    t.scale(s, s);
    // Replaces the painter's transform instead of adding to it, so `target` is not moved or scaled
    // by one the caller had set; restore brings that one back.
    painter->setTransform(t, false);
    paint(painter, flags, pictures, fillWhite);
    painter->restore();
}

void sReportPage::updatePreview(bool border)
{
    int dx = 0, dy = 0;
    const double s = G::fitScale(G::trunc(pageSize.width()), G::trunc(pageSize.height()), 256, 256, &dx, &dy);
    // Within 256 x 256 even for sizes beyond the int range (a damaged file).
    const QSize size(qBound(1, G::trunc(pageSize.width() * s), 256),
                     qBound(1, G::trunc(pageSize.height() * s), 256));
    // The picture object is kept for the page's life (block elements point at it); only its
    // contents change.
    if (!previewPicture)
        previewPicture = new QImage;
    if (previewPicture->size() != size)
        *previewPicture = QImage(size, QImage::Format_ARGB32);
    previewPicture->fill(Qt::white);
    QPainter painter(previewPicture);
    sReportRenderFlags flags(nullptr);
    flags.cardMode = true;
    flags.dataMode = false;
    flags.showBoundaries = true;
    render(&painter, QRectF(0, 0, size.width(), size.height()), &flags, editorPictures, true);
    if (border) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // A one pixel outline reaches one pixel past the given width, hence the minus one: for 256
        // it covers pixels 0 to 255.
        painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
}
