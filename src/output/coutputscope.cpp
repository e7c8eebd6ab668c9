/*
 * Turns the grid into an ordered list of rows, and rows into record indexes. Rows are gathered by
 * logical number, from the selection or the whole grid, and both ways end in inGridOrder(), which
 * puts them in screen order. rowRecords() then takes such a list and finds each row's record
 * through the item id in its first cell.
 */
#include "coutputscope.h"

#include "cdatafile.h"
#include "cinfodlgwin.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

bool COutputScope::scopeRows(QTableWidget *grid, CAppSettings *settings, QWidget *parent, QList<int> *rows)
{
    rows->clear();
    if (!grid)
        return true;
    const bool anySelected = grid->selectionModel() && grid->selectionModel()->hasSelection();
    if (!anySelected) {
        *rows = allRows(grid);
        return true;
    }
    const int answer = CInfoDlgWin::printScope(settings, parent);
    // Closing the question gives -2, and rows stays empty. An answer of 0 takes the selected rows,
    // hidden ones included; any other takes the whole grid.
    if (answer == -2)
        return false;
    *rows = answer == 0 ? selectedRows(grid, true) : allRows(grid);
    return true;
}

QList<int> COutputScope::allRows(QTableWidget *grid)
{
    QList<int> rows;
    if (!grid)
        return rows;
    rows.reserve(grid->rowCount());
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << row;
    return inGridOrder(grid, rows);
}

QList<int> COutputScope::selectedRows(QTableWidget *grid, bool includeHidden)
{
    QList<int> rows;
    if (!grid || !grid->selectionModel())
        return rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!includeHidden && grid->isRowHidden(row))
            continue;
        // Column 0 stands for the row, so a row with only other cells selected is not taken.
        if (grid->selectionModel()->isSelected(grid->model()->index(row, 0)))
            rows << row;
    }
    return inGridOrder(grid, rows);
}

QList<int> COutputScope::inGridOrder(QTableWidget *grid, const QList<int> &rows)
{
    if (!grid)
        return rows;
    // Each row is put at its screen position and the positions are then read from the top. With
    // rows 0 and 2 given and row 2 shown first, logicalAt[0] is 2 and the result is 2, 0.
    // Duplicates come out once, and rows outside the grid are dropped.
    QVector<int> logicalAt(grid->rowCount(), -1);
    QVector<bool> chosen(grid->rowCount(), false);
    for (int row : rows) {
        if (row < 0 || row >= grid->rowCount())
            continue;
        chosen[row] = true;
        const int visual = grid->visualRow(row);
        if (visual >= 0 && visual < logicalAt.size())
            logicalAt[visual] = row;
    }
    QList<int> ordered;
    ordered.reserve(rows.size());
    for (int visual = 0; visual < logicalAt.size(); ++visual) {
        const int row = logicalAt.at(visual);
        if (row >= 0 && chosen.at(row))
            ordered << row;
    }
    return ordered;
}

int COutputScope::rowRecord(QTableWidget *grid, CDataFile *collection, int row)
{
    if (!grid || !collection || row < 0 || row >= grid->rowCount())
        return -1;
    const QTableWidgetItem *cell = grid->item(row, 0);
    if (!cell)
        return -1;
    bool ok = false;
    const int id = cell->data(Qt::UserRole).toInt(&ok);
    if (!ok)
        return -1;
    const int record = collection->findRecordIndex(id);
    return record >= 0 && record < collection->records.size() ? record : -1;
}

bool COutputScope::rowRecords(QTableWidget *grid, CDataFile *collection, const QList<int> &rows, QList<int> *records)
{
    records->clear();
    records->reserve(rows.size());
    for (int row : rows) {
        const int record = rowRecord(grid, collection, row);
        // The records found before this row stay in the list, so it is complete only when the
        // result is true.
        if (record < 0)
            return false;
        records->append(record);
    }
    return true;
}
