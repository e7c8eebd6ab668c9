/*
 * Draws list view cards by rendering one off-screen widget into images and keeping those in a
 * cache limited by size. Painting looks an image up by record and size, renders it on a miss and
 * draws the selection mark on top, so selecting a card needs no new rendering. All cards share the
 * widget, so its entry and size are set anew before each rendering.
 */
#include "viewitemdelegate.h"

#include "cappsettings.h"
#include "creportgeometry.h"
#include "itemview.h"
#include "viewlistitemwidget.h"

#include <QPainter>

namespace {

double uiScale(const itemView *entry)
{
    return entry && entry->collection && entry->collection->settings
                   ? entry->collection->settings->uiScale
                   : 1.0;
}

} // namespace

viewItemDelegate::viewItemDelegate(CStorage *storage, QObject *parent)
    : QItemDelegate(parent)
    , surface(new viewListItemWidget(storage, nullptr))
{
    cache.setMaxCost(cacheLimitKb);
}

viewItemDelegate::~viewItemDelegate()
{
    delete surface;
}

void viewItemDelegate::clearCache()
{
    cache.clear();
}

QSize viewItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const itemView *entry = index.data(Qt::DisplayRole).value<itemView *>();
    if (!entry || !entry->cardWidth || !entry->cardHeight || !entry->zoom)
        return QSize(0, 0);
    // A card 200 wide at zoom 1.5 and interface scale 1.25 gets a width of 375.
    const double factor = *entry->zoom * uiScale(entry);
    return QSize(CReportGeometry::trunc(*entry->cardWidth * factor),
                 CReportGeometry::trunc(*entry->cardHeight * factor));
}

void viewItemDelegate::paint(QPainter *painter,
                             const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    itemView *entry = index.data(Qt::DisplayRole).value<itemView *>();
    if (!entry)
        return;
    const QSize size = option.rect.size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Cards are told apart by their record and size; the owner empties the cache whenever
    // what they show may have changed.
    const quint64 key = (quint64(quint32(entry->record)) << 32)
                        | (quint64(size.width() & 0xFFFF) << 16) | quint64(size.height() & 0xFFFF);
    QImage *card = cache.object(key);
    QImage uncached;
    if (!card) {
        surface->entry = *entry;
        surface->resize(size);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        surface->render(&drawn,
                        QPoint(0, 0),
                        QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
        // Costs are in kilobytes, like the cache limit: a 200 x 100 card takes 80000 bytes and
        // costs 78. Tiny cards still cost 1.
        const int cost = qMax(1, int(drawn.sizeInBytes() / 1024));
        // QCache deletes an object at once if its cost exceeds the limit, which would leave card
        // dangling. After insert the cache owns the image.
        if (cost <= cache.maxCost()) {
            card = new QImage(drawn);
            cache.insert(key, card, cost);
        } else {
            // Larger than the whole cache: drawn this once, not kept.
            uncached = drawn;
            card = &uncached;
        }
    }
    painter->save();
    painter->translate(option.rect.topLeft());
    if (card)
        painter->drawImage(0, 0, *card);
    if (option.state & QStyle::State_Selected) {
        // The flag is set before emitting, so a repaint caused by a receiver does not emit again.
        if (!entry->selectionSeen) {
            entry->selectionSeen = true;
            surface->emitSelected();
        }
        const double factor = (entry->zoom ? *entry->zoom : 1.0) * uiScale(entry);
        const int w = entry->cardWidth ? CReportGeometry::trunc(*entry->cardWidth * factor - 1) : size.width() - 1;
        const int h = entry->cardHeight ? CReportGeometry::trunc(*entry->cardHeight * factor - 1) : size.height() - 1;
        // The current card stands out: a light wash of the selection colour and a frame of
        // it three pixels wide, inside the card.
        QColor mark = option.palette.color(QPalette::Highlight);
        QColor wash = mark;
        wash.setAlpha(40);
        painter->setBrush(wash);
        painter->setPen(QPen(mark, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // For a card 200 wide at factor 1, w is 199 and the outline runs from 1 to 198, so the pen
        // covers pixels 0 to 199.
        painter->drawRect(QRect(1, 1, w - 2, h - 2));
    }
    painter->restore();
}
