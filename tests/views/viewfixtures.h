#pragma once

#include <QList>
#include <QVariant>

// Tags values as the fixture builder takes them.
inline QVariant tagsValue(const QList<int> &tags)
{
    QVariantList list;
    for (int tag : tags)
        list << tag;
    return list;
}
