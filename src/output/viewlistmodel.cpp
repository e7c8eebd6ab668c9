#include "viewlistmodel.h"

viewListModel::viewListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int viewListModel::rowCount(const QModelIndex &) const
{
    return entries.size();
}

QVariant viewListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= entries.size()
        || role != Qt::DisplayRole)
        return QVariant();
    return QVariant::fromValue(const_cast<itemView *>(&entries.at(index.row())));
}

Qt::ItemFlags viewListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEnabled;
}
