#pragma once

#include <QCache>
#include <QImage>
#include <QItemDelegate>

class CStorage;
class viewListItemWidget;

// Paints a card of the card view and gives its size: the card template page at the view's
// zoom and the UI scale. A card once drawn is kept in a cache of bounded size, so scrolling
// back over a wall of cards does not render them again; the owner empties it whenever the
// cards' data, template or search changes.
class viewItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    // The memory the cached cards may take, in kilobytes.
    static constexpr int cacheLimitKb = 96 * 1024;

    viewItemDelegate(CStorage *storage, QObject *parent = nullptr);
    ~viewItemDelegate() override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void clearCache();
    void setCacheLimitKb(int kb) { cache.setMaxCost(kb); }
    int cachedCards() const { return cache.count(); }
    int cachedKb() const { return cache.totalCost(); }

    viewListItemWidget *surface;

private:
    mutable QCache<quint64, QImage> cache;
};
