#pragma once

#include <QList>

class CAppSettings;
class CDataFile;
class QTableWidget;
class QWidget;

// How every output that starts from the main window picks its items from the collection
// grid: the "Selected" or "Visible" question, the grid's displayed order, and the item
// behind a row.
class COutputScope
{
public:
    // The rows to output, in displayed order. With a selected cell the user picks "Selected"
    // (rows whose first cell is selected) or "Visible" (every row); without one every row is
    // taken and nothing is asked. False when the question was closed.
    static bool scopeRows(QTableWidget *grid, CAppSettings *settings, QWidget *parent, QList<int> *rows);
    // Every row of the grid, in displayed order.
    static QList<int> allRows(QTableWidget *grid);
    // The rows whose first cell is selected, in displayed order; hidden rows only when asked.
    static QList<int> selectedRows(QTableWidget *grid, bool includeHidden);
    // The rows sorted by the position the grid shows them at.
    static QList<int> inGridOrder(QTableWidget *grid, const QList<int> &rows);
    // The record index (position in the item list) of a row's item, from the item id its
    // first cell carries; -1 when the row has no first cell or names no item.
    static int rowRecord(QTableWidget *grid, CDataFile *collection, int row);
    // The record indexes of the rows, in the same order; false at the first row that names
    // no item.
    static bool rowRecords(QTableWidget *grid, CDataFile *collection, const QList<int> &rows, QList<int> *records);
};
