#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

class CDataFile;
class CReportCanvas;
struct sReportItem;
struct sReportPage;

// The choice a card layout is generated from: the fields below the item picture and beside
// it (field indexes, in order), the picture's side and the card's width, in creator pixels.
struct sCardSetting
{
    QList<int> fieldsBelow = {0};
    QList<int> fieldsBeside;
    int iconSize = 70;
    int cardSize = 200;
};

// The layout every new quick card starts from, and the built-in card's: field 0 below a 70
// pixel picture on a 200 pixel card.
sCardSetting defaultCardSetting(CDataFile *collection);

// Adds one field element to a card page: a frame of `size` (page units) holding the field's
// title in a 12-point font, placed at the canvas viewport point `at` (mapped to the page
// through the canvas's view) and kept inside the page. Image List fields become a picture of
// the item (picture `imageNumber`), Icon fields the item's record pictures, both centred.
// Returns the content element, or null when the canvas has no page or the field is unknown.
sReportItem *addCardFieldItem(const QPoint &at,
                              int field,
                              sReportPage *page,
                              CReportCanvas *canvas,
                              CDataFile *collection,
                              const QSize &size,
                              int imageNumber,
                              int alignment);
