#pragma once

#include <QListView>

// The card view: one card per grid row. It reports the start and end of a select-all and asks
// for custom context menus.
class CListView : public QListView
{
    Q_OBJECT
public:
    explicit CListView(QWidget *parent = nullptr);

signals:
    void signalSelectAllStart();
    void signalSelectAllEnd();

public slots:
    void selectAll() override;
};
