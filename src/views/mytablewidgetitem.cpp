#include "mytablewidgetitem.h"

#include <QDate>
#include <QStringList>

MyTableWidgetItem::MyTableWidgetItem()
    : QObject(nullptr)
    , QTableWidgetItem(QTableWidgetItem::Type)
{ }

MyTableWidgetItem::~MyTableWidgetItem() = default;

// Text comparisons are plain UTF-16 code-unit order, case-sensitive, as QString's operator<.
bool MyTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const QVariant key = data(SortKeyRole);
    const QVariant otherKey = other.data(SortKeyRole);
    switch (int(key.type())) {
    case QVariant::Invalid:
        return text() < other.text();
    case QVariant::String:
        if (key.toString().isNull())
            return text() < other.text();
        return key.toString() < otherKey.toString();
    case QVariant::Double:
        return otherKey.toDouble() > key.toDouble();
    case QVariant::Int:
        return key.toInt() < otherKey.toInt();
    case QVariant::Date:
        return key.toDate() < otherKey.toDate();
    case QVariant::StringList: {
        const QStringList list = key.toStringList();
        return (list.isEmpty() ? QString() : list.first()) < otherKey.toString();
    }
    default:
        return text() < other.text();
    }
}
