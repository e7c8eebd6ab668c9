#include "mytablewidgetitem.h"

#include <QDate>
#include <QStringList>

#include <typeinfo>

MyTableWidgetItem::MyTableWidgetItem()
    : QTableWidgetItem(QTableWidgetItem::Type)
    , whole(0)
{ }

MyTableWidgetItem::~MyTableWidgetItem() = default;

void MyTableWidgetItem::forgetSortKey()
{
    kind = NoKey;
    nullText = false;
    listSize = 0;
    whole = 0;
    text_.clear();
}

void MyTableWidgetItem::clear()
{
    static const QTableWidgetItem blank;
    QTableWidgetItem::operator=(blank);
    forgetSortKey();
}

void MyTableWidgetItem::copyContentOf(const MyTableWidgetItem &other)
{
    QTableWidgetItem::operator=(other);
    kind = other.kind;
    nullText = other.nullText;
    listSize = other.listSize;
    whole = other.whole;
    text_ = other.text_;
}

void MyTableWidgetItem::takeContentOf(MyTableWidgetItem &other)
{
    QTableWidgetItem::operator=(other);
    kind = other.kind;
    nullText = other.nullText;
    listSize = other.listSize;
    whole = other.whole;
    text_.swap(other.text_);
    other.text_.clear();
}

void MyTableWidgetItem::setData(int role, const QVariant &value)
{
    QTableWidgetItem::setData(role, value);
    if (role != SortKeyRole)
        return;
    forgetSortKey();
    switch (int(value.type())) {
    case QVariant::Invalid:
        break;
    case QVariant::String:
        kind = TextKey;
        text_ = value.toString();
        nullText = text_.isNull();
        break;
    case QVariant::Double:
        kind = NumberKey;
        number = value.toDouble();
        break;
    case QVariant::Int:
        kind = WholeKey;
        whole = value.toInt();
        break;
    case QVariant::Date:
        kind = DateKey;
        whole = value.toDate().toJulianDay();
        break;
    case QVariant::StringList: {
        kind = ListKey;
        const QStringList list = value.toStringList();
        listSize = list.size();
        text_ = list.isEmpty() ? QString() : list.first();
        break;
    }
    default:
        kind = OtherKey;
        break;
    }
}

// Text comparisons are plain UTF-16 code-unit order, case-sensitive, as QString's operator<.
// Two cells whose keys are of the same kind compare their compact keys; any other pair goes
// through the variants, converting the other cell's key to this cell's kind.
bool MyTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const MyTableWidgetItem *typed = nullptr;
    if (typeid(other) == typeid(MyTableWidgetItem))
        typed = static_cast<const MyTableWidgetItem *>(&other);
    if (!typed || typed->kind != kind)
        return variantLess(other);
    switch (kind) {
    case NoKey:
    case OtherKey:
        return text() < other.text();
    case TextKey:
        if (nullText)
            return text() < other.text();
        return text_ < typed->text_;
    case NumberKey:
        return typed->number > number;
    case WholeKey:
    case DateKey:
        return whole < typed->whole;
    case ListKey:
        // A list other than of one entry reads as an empty text.
        return text_ < (typed->listSize == 1 ? typed->text_ : QString());
    }
    return false;
}

bool MyTableWidgetItem::variantLess(const QTableWidgetItem &other) const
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
