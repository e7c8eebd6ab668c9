#pragma once

#include "itemview.h"

#include <QImage>
#include <QWidget>

class CReportCreatorWin;
class CStorage;

// The off-screen surface on which one card is painted: white, with the card of the entry
// copied into it drawn from its top-left corner.
class viewListItemWidget : public QWidget
{
    Q_OBJECT
public:
    viewListItemWidget(CStorage *storage, QWidget *parent = nullptr);

    // The card of item `record` drawn through the template the designer's canvas holds, at
    // page size / 1.334 × zoom pixels. A 10 × 10 white picture when the record does not
    // exist or the canvas has no page. With highlight and a search state, field values that
    // match the quick search are marked. Without withPictures the item's pictures are left
    // out (picture slots show their placeholder).
    static QImage renderCardImage(int record,
                                  CDataFile *collection,
                                  CReportCreatorWin *designer,
                                  double zoom,
                                  bool highlight,
                                  const CDataFile::sfiltercond *searchState,
                                  CStorage *storage = nullptr,
                                  bool withPictures = true);
    // The pictures a card shows for an item: the previews of its Icon field, or else those
    // the image store keeps for the record.
    static QList<QImage> recordPictures(CDataFile *collection, CStorage *storage, int record);

    void emitSelected() { emit selected(); }

    itemView entry;

signals:
    void selected();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CStorage *storage;
};
