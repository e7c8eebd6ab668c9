#pragma once

#include "itemview.h"

#include <QAbstractListModel>
#include <QList>

// The card view's rows: one card entry each, in display order. Its owner fills `entries`
// directly and then resets the view; the model announces no changes itself.
class viewListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit viewListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display role of a valid row gives a pointer to its stored entry.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QList<itemView> entries;
};
