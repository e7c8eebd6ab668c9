#include "cdatagrid.h"

#include "mytablewidgetitem.h"

#include <QMouseEvent>
#include <QSignalBlocker>

CCustomHeaderView::CCustomHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{ }

void CCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}

CDataGrid::CDataGrid(QWidget *parent)
    : QTableWidget(parent)
    , customHeader(new CCustomHeaderView(Qt::Horizontal))
{
    setHorizontalHeader(customHeader);
    customHeader->setSectionsMovable(true);
    customHeader->setSectionsClickable(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
}

CDataGrid::~CDataGrid()
{
    qDeleteAll(spareCells);
}

void CDataGrid::recycleCells()
{
    const int rows = rowCount();
    const int columns = columnCount();
    spareCells.reserve(spareCells.size() + rows * columns);
    {
        // Taking a cell reports one change per cell; nobody needs those here, since every
        // caller refills the grid right after and the views are told of that.
        const QSignalBlocker blocker(model());
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (QTableWidgetItem *cell = takeItem(row, column))
                    spareCells.append(cell);
            }
        }
    }
    viewport()->update();
}

QTableWidgetItem *CDataGrid::spareCell()
{
    if (spareCells.isEmpty())
        return nullptr;
    QTableWidgetItem *cell = spareCells.takeLast();
    // Drops every role and flag the cell carried in its former row.
    if (auto *typed = dynamic_cast<MyTableWidgetItem *>(cell)) {
        typed->clear();
    } else {
        static const QTableWidgetItem blank;
        *cell = blank;
    }
    return cell;
}

void CDataGrid::dropColumnCells(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    {
        const QSignalBlocker blocker(model());
        for (int row = 0; row < rowCount(); ++row)
            delete takeItem(row, column);
    }
    viewport()->update();
}

bool CDataGrid::columnHasCells(int column) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, column))
            return true;
    }
    return false;
}

void CDataGrid::trimSpareCells(qint64 keep)
{
    keep = qMax<qint64>(0, keep);
    while (spareCells.size() > keep)
        delete spareCells.takeLast();
    if (spareCells.isEmpty())
        spareCells.squeeze();
}

void CDataGrid::selectAll()
{
    emit signalSelectAllStart();
    QTableWidget::selectAll();
    emit signalSelectAllEnd();
}

void CDataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    emit mousePressEventSignal(event);
}
