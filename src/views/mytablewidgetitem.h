#pragma once

#include <QObject>
#include <QTableWidgetItem>

// A table cell that sorts by a typed key kept in role 33 (numbers by value, dates by date,
// author lists by their first entry) rather than by its text. Cells without a key sort by
// their text.
class MyTableWidgetItem : public QObject, public QTableWidgetItem
{
    Q_OBJECT
public:
    static constexpr int SortKeyRole = Qt::UserRole + 1;

    MyTableWidgetItem();
    ~MyTableWidgetItem() override;

    bool operator<(const QTableWidgetItem &other) const override;
    void setData(int role, const QVariant &value) override;

private:
    // The sort key kept beside the item's roles, so that sorting reads it directly.
    QVariant sortKey;
};
