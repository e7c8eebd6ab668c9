#pragma once

#include <QHeaderView>
#include <QTableWidget>
#include <QVector>

#include <functional>

// The grid's horizontal header: after its own handling of a press (sorting, dragging,
// resizing) it reports the press, so that the shell can open its header menu.
class CCustomHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CCustomHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void mousePressEventSignal(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QVector<QTableWidgetItem *> spareCells;
};

// The item grid (also the plain table of other windows). Besides QTableWidget's own signals it
// reports mouse presses and brackets a select-all with two signals.
class CDataGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit CDataGrid(QWidget *parent = nullptr);
    ~CDataGrid() override;

    // A refill of a large grid would otherwise delete and recreate every cell, which on a
    // collection of tens of thousands of items costs far more than writing the cells. So the
    // grid lends its cells to a pool of spares before a refill and the refill takes them back.
    // recycleCells moves every cell out of the grid into the pool (the grid keeps its rows and
    // columns, all empty); spareCell hands one back, reset to a blank item (the caller writes
    // every role it uses; without blank, as it was, for a caller that replaces all it holds),
    // or null when the pool is empty; trimSpareCells deletes the spares beyond keep.
    void recycleCells();
    QTableWidgetItem *spareCell(bool blank = true);
    void trimSpareCells(qint64 keep);
    qint64 spareCellCount() const { return spareCells.size(); }

    // Only the columns the user sees (and the one the grid is sorted by) hold cells; a hidden
    // column's cells go when it hides and come back when it shows. dropColumnCells deletes
    // the cells of one column; columnHasCells tells whether any row has one there. A grid
    // whose columns hold cells in every row or in none (setWholeColumns) answers that from
    // its first row, which keeps sorting a grid with many empty columns cheap.
    void dropColumnCells(int column);
    bool columnHasCells(int column) const;
    void setWholeColumns(bool whole) { wholeColumns = whole; }

    CCustomHeaderView *gridHeader() const { return customHeader; }

    // The grid sorts its rows itself, as the table would (stably, by the cells' own order,
    // rows without a cell in the column last, selection and current cell following their
    // rows) but without the cost the table's sort has per cell of every column, hidden ones
    // included. sortRows sorts without touching the header's indicator. The other two hide
    // the table's functions of the same name: switching sorting on makes the header's
    // indicator sort through sortRows, and sortItems sorts and sets the indicator.
    void sortRows(int column, Qt::SortOrder order);
    void setSortingEnabled(bool enable);
    // Sorts by `column` and, among rows equal there, by `subColumn` (none when negative), in
    // one move of the rows: the order sorting by subColumn and then by column gives.
    void sortRows(int column, Qt::SortOrder order, int subColumn, Qt::SortOrder subOrder);

    // The sort a header click adds under the clicked column, asked for at every click (the
    // shell's sub-sort): a column, or a negative one for none. The grid then sorts once by
    // both. headerSortDone tells whether the last sort was such a click's, by exactly these
    // keys, with nothing sorted since; it answers once.
    struct SortKeys
    {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        int subColumn = -1;
        Qt::SortOrder subOrder = Qt::AscendingOrder;
        bool operator==(const SortKeys &other) const
        {
            return column == other.column && order == other.order
                   && subColumn == other.subColumn && subOrder == other.subOrder;
        }
    };
    void setHeaderSubSort(std::function<SortKeys()> source) { headerSubSort = std::move(source); }
    bool headerSortDone(const SortKeys &keys);
    void sortItems(int column, Qt::SortOrder order = Qt::AscendingOrder);

    CCustomHeaderView *customHeader;

signals:
    void mousePressEventSignal(QMouseEvent *event);
    void signalSelectAllStart();
    void signalSelectAllEnd();

public slots:
    void selectAll() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void sortByHeader(int column, Qt::SortOrder order);
    // Puts the rows of `sequence` (rows in their present places, in the present order of the
    // sequence) into the order of their cells in `column`, stably; rows without a cell there
    // go last.
    void orderRows(int column, Qt::SortOrder order, QVector<int> &sequence) const;
    // Moves row sorted[r] to row r for every r.
    void moveRows(const QVector<int> &sorted);

    QVector<QTableWidgetItem *> spareCells;
    bool wholeColumns = false;
    std::function<SortKeys()> headerSubSort;
    SortKeys lastHeaderSort;
    bool lastSortByHeader = false;
};
