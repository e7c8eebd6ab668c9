#include "mytablewidgetitem.h"

#include <QDate>
#include <QStringList>

MyTableWidgetItem::MyTableWidgetItem()
    : QObject(nullptr)
    , QTableWidgetItem(QTableWidgetItem::Type)
{ }

MyTableWidgetItem::~MyTableWidgetItem() = default;

void MyTableWidgetItem::setData(int role, const QVariant &value)
{
    QTableWidgetItem::setData(role, value);
    if (role == SortKeyRole)
        sortKey = value;
}

// Text comparisons are plain UTF-16 code-unit order, case-sensitive, as QString's operator<.
bool MyTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const QVariant &key = sortKey;
    const auto *typed = dynamic_cast<const MyTableWidgetItem *>(&other);
    const QVariant otherKey = typed ? typed->sortKey : other.data(SortKeyRole);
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
        const QString first = list.isEmpty() ? QString() : list.first();
        // A one-entry list reads as its entry: no conversion needed for the common case.
        if (otherKey.type() == QVariant::StringList) {
            const QStringList otherList = otherKey.toStringList();
            if (otherList.size() == 1)
                return first < otherList.first();
        }
        return first < otherKey.toString();
    }
    default:
        return text() < other.text();
    }
}
