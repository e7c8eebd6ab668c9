#pragma once

#include <QHeaderView>
#include <QTableWidget>

// The grid's horizontal header: after its own handling of a press (sorting, dragging,
// resizing) it reports the press, so that the shell can open its header menu.
class CCustomHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CCustomHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void mousePressEventSignal(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The item grid (also the plain table of other windows). Besides QTableWidget's own signals it
// reports mouse presses and brackets a select-all with two signals.
class CDataGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit CDataGrid(QWidget *parent = nullptr);

    CCustomHeaderView *gridHeader() const { return customHeader; }

    CCustomHeaderView *customHeader;

signals:
    void mousePressEventSignal(QMouseEvent *event);
    void signalSelectAllStart();
    void signalSelectAllEnd();

public slots:
    void selectAll() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
