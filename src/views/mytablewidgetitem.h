#pragma once

#include <QString>
#include <QTableWidgetItem>

// A table cell that sorts by a typed key kept in role 33 (numbers by value, dates by date,
// author lists by their first entry) rather than by its text. Cells without a key sort by
// their text.
//
// The cell is a plain table item, not a QObject: it has no signals, and a grid holds hundreds
// of thousands of them. Setting the key also keeps a compact copy of it beside the roles, so
// that a sort compares two cells without converting variants.
class MyTableWidgetItem : public QTableWidgetItem
{
public:
    static constexpr int SortKeyRole = Qt::UserRole + 1;

    MyTableWidgetItem();
    ~MyTableWidgetItem() override;

    bool operator<(const QTableWidgetItem &other) const override;
    void setData(int role, const QVariant &value) override;

    // Makes a reused cell blank again: no roles, the flags of a new cell.
    void clear();
    // Takes everything another cell holds (roles and flags shared until either changes), its
    // compact key included: a sort moves the contents of cells between rows this way rather
    // than the cells themselves, and a new cell starts as a copy of its column's model cell.
    void copyContentOf(const MyTableWidgetItem &other);
    // The same, leaving `other` with an empty compact text key: for moving contents round a
    // cycle of cells, where every cell's content is replaced right after it is taken.
    void takeContentOf(MyTableWidgetItem &other);

    // The compact key, for a sort that compares the keys of a whole column without going
    // through the cells: its kind, and the part of it that kind uses. Two cells of one kind
    // order as operator< orders them: whole numbers and dates by wholeKey, numbers by
    // numberKey, texts by textKey (a cell with a null text key sorts by its text instead),
    // lists by textKey against the other cell's textKey when that list has one entry and
    // against an empty text otherwise.
    enum KeyKind : quint8 { NoKey, TextKey, NumberKey, WholeKey, DateKey, ListKey, OtherKey };
    KeyKind keyKind() const { return kind; }
    bool textKeyIsNull() const { return nullText; }
    int listKeySize() const { return listSize; }
    double numberKey() const { return number; }
    qint64 wholeKey() const { return whole; }
    const QString &textKey() const { return text_; }

private:
    void forgetSortKey();

    // The comparison by the variants themselves, for keys of different kinds.
    bool variantLess(const QTableWidgetItem &other) const;

    KeyKind kind = NoKey;
    // TextKey: the key is a null string, so the cell sorts by its text.
    bool nullText = false;
    // ListKey: how many entries the list holds.
    int listSize = 0;
    union {
        double number;
        qint64 whole;
    };
    // TextKey: the key; ListKey: its first entry.
    QString text_;
};
