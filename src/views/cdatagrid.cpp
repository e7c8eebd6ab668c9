#include "cdatagrid.h"

#include <QMouseEvent>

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
