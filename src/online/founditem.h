#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// The values found online for one item: pictures in the order their downloads finished, and
// texts by output label ("Title", "Authors", ...). A plain record copied by value.
struct FoundItem
{
    QList<QImage> pictures;
    QMap<QString, QString> values;

    void clear()
    {
        pictures.clear();
        values.clear();
    }
    bool isEmpty() const { return pictures.isEmpty() && values.isEmpty(); }
};
