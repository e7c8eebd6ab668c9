#pragma once

#include <QHeaderView>
#include <QTableWidget>

// The grid's horizontal header: reports presses so that the shell can open its header menu.
class CGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CGridHeader(QWidget *parent = nullptr);

signals:
    void mousePressEventSignal(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The item grid. Besides QTableWidget's own signals it reports mouse presses and the start and
// end of a select-all.
class CDataGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit CDataGrid(QWidget *parent = nullptr);

    CGridHeader *gridHeader() const { return header; }

signals:
    void mousePressEventSignal(QMouseEvent *event);
    void signalSelectAllStart();
    void signalSelectAllEnd();

public slots:
    void selectAll() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    CGridHeader *header;
};
