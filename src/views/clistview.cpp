#include "clistview.h"

CListView::CListView(QWidget *parent)
    : QListView(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CListView::selectAll()
{
    emit signalSelectAllStart();
    QListView::selectAll();
    emit signalSelectAllEnd();
}
