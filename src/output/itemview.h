#pragma once

#include "cdatafile.h"

#include <QImage>
#include <QMetaType>
#include <QStringList>

class CReportCreatorWin;
class QListView;

// One card of the card view: the item it shows and what it is drawn with. The size and zoom
// cells are shared by every card of the view, so one change resizes all of them.
struct itemView
{
    QListView *listView = nullptr;
    // Display texts of the card setting's fields below and beside the picture.
    QStringList textsBelow;
    QStringList textsBeside;
    QImage picture;
    int iconSize = 0;
    bool hidden = false;
    // Card height and width in pixels at 100 %, and the zoom factor.
    int *cardHeight = nullptr;
    int *cardWidth = nullptr;
    double *zoom = nullptr;
    // Position of the item in the collection's item list, and its id.
    int record = 0;
    int itemId = 0;
    // Without a collection the card stays blank.
    CDataFile *collection = nullptr;
    // The hidden card designer whose canvas holds the card template.
    CReportCreatorWin *designer = nullptr;
    bool selectionSeen = false;
    // The quick search, for the search highlights of card texts.
    const CDataFile::sfiltercond *searchState = nullptr;
};

// The name the collection views know the card record by.
using sCardItem = itemView;

Q_DECLARE_METATYPE(itemView *)
