#pragma once

#include <QListWidget>

// A list that tells its owner when its layout was redone and when a drag that started in it
// has ended (the drag object, its child, is deleted then).
class CEListWidget : public QListWidget
{
    Q_OBJECT
public:
    // A plain list: mouse presses go straight to the list view and nothing is marked edited.
    explicit CEListWidget(QWidget *parent = nullptr);

signals:
    void signalEdited();
    void signalMoved();

protected:
    bool event(QEvent *event) override;
};
