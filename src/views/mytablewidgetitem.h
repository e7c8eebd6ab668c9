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
};
