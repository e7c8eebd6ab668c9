#pragma once

#include <QToolButton>

// A tool button that reports the mouse entering and leaving it, so that its owner can swap in
// a hover picture.
class CToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CToolButton(QWidget *parent = nullptr);

signals:
    void signalEnterEvent();
    void signalLeaveEvent();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
