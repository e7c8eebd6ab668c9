#pragma once

#include <QList>
#include <QString>

class CDataFile;
class QTableWidget;

// How the list outputs read the collection grid: its shown columns in screen order, the
// column of item thumbnails, the item id of a row, and a grid text made safe for an HTML page.
class COutputGrid
{
public:
    // The logical columns that are not hidden, in the order the header shows them.
    static QList<int> shownColumns(const QTableWidget *grid);
    // The last shown column (in logical order) whose header names the field keyed "thumb";
    // -1 when none does.
    static int thumbColumn(const QTableWidget *grid, const CDataFile *collection);
    // The item id carried by the row's first cell; false when there is none.
    static bool itemIdOfRow(const QTableWidget *grid, int row, int *itemId);
    // A grid text as HTML: escaped, the rating star as "&#9734;", empty as "&nbsp;".
    static QString cellHtml(const QString &text);
};
