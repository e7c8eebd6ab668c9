#include "cdatagrid.h"

#include <QMouseEvent>

CGridHeader::CGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
}

void CGridHeader::mousePressEvent(QMouseEvent *event)
{
    emit mousePressEventSignal(event);
    QHeaderView::mousePressEvent(event);
}

CDataGrid::CDataGrid(QWidget *parent)
    : QTableWidget(parent)
    , header(new CGridHeader(this))
{
    setHorizontalHeader(header);
    setSelectionBehavior(QAbstractItemView::SelectRows);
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
