#include "viewlistitemwidget.h"

#include "cappsettings.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportpagerun.h"
#include "cstorage.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QPainter>

viewListItemWidget::viewListItemWidget(CStorage *storage, QWidget *parent)
    : QWidget(parent)
    , storage(storage)
{}

QList<QImage> viewListItemWidget::recordPictures(CDataFile *collection, CStorage *storage, int record)
{
    QList<QImage> pictures;
    if (!collection || record < 0 || record >= collection->records.size())
        return pictures;
    const CDataFile::slinedata *item = collection->records.at(record);
    const int icon = collection->findFieldByType(CDataFile::FT_ICON);
    if (item && icon >= 0 && icon < item->values.size() && item->values.at(icon))
        pictures = static_cast<const CDataFile::siconvalue *>(item->values.at(icon))->previews;
    if (pictures.isEmpty() && storage) {
        for (const QImage *picture : storage->getRecordPreviews(record)) {
            if (picture)
                pictures << *picture;
        }
    }
    return pictures;
}

QImage viewListItemWidget::renderCardImage(int record,
                                           CDataFile *collection,
                                           CReportCreatorWin *designer,
                                           double zoom,
                                           bool highlight,
                                           const CDataFile::sfiltercond *searchState,
                                           CStorage *storage,
                                           bool withPictures)
{
    QImage result(10, 10, QImage::Format_ARGB32);
    result.fill(Qt::white);
    if (!collection || !designer || record < 0 || record >= collection->records.size())
        return result;
    CReportCanvas *canvas = designer->content->canvas;
    sReportPage *page = canvas->currentPage;
    if (!page)
        return result;
    // A damaged template may claim any page size: a card beyond the largest picture Qt draws
    // is refused like a missing page.
    const double cw = page->size().width() / 1.334 * zoom;
    const double ch = page->size().height() / 1.334 * zoom;
    if (!(cw >= 1 && cw <= 32767 && ch >= 1 && ch <= 32767))
        return result;
    const int w = int(cw);
    const int h = int(ch);
    QImage card(w, h, QImage::Format_ARGB32);

    sReportRenderFlags flags(collection);
    flags.cardMode = true;
    flags.dataMode = true;
    page->setRecordPictures(withPictures ? recordPictures(collection, storage, record) : QList<QImage>());
    page->searchCondition = searchState;

    CReportPageRun run(canvas, {record});
    while (sReportPage *output = run.next()) {
        card.fill(Qt::white);
        output->highlight = highlight;
        QPainter painter(&card);
        output->render(&painter, QRectF(0, 0, w, h), &flags, canvas->editorPictures, true);
        painter.end();
        result = card;
    }
    page->clearRecordPictures();
    page->searchCondition = nullptr;
    return result;
}

void viewListItemWidget::paintEvent(QPaintEvent *)
{
    if (!entry.collection)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const double scale = entry.collection->settings ? entry.collection->settings->uiScale : 1.0;
    const double zoom = entry.zoom ? *entry.zoom : 1.0;
    const QImage image = renderCardImage(entry.record,
                                         entry.collection,
                                         entry.designer,
                                         zoom * scale,
                                         true,
                                         entry.searchState,
                                         storage);
    painter.drawImage(0, 0, image);
}
