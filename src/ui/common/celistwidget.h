#pragma once

#include <QListWidget>

// A list that tells its owner when its layout was redone and when a drag that started in it
// has ended (the drag object, its child, is deleted then). In the item editor it also takes
// part in the batch-edit marking: with a reset flag, a left click on it counts as touching the
// field of its marker owner (see CEditMarker).
class CEListWidget : public QListWidget
{
    Q_OBJECT
public:
    // A plain list: mouse presses go straight to the list view and nothing is marked edited.
    explicit CEListWidget(QWidget *parent = nullptr);
    // markerOwner null: the list carries its own marker.
    CEListWidget(bool *resetFlag, QWidget *parent, QWidget *markerOwner);

    bool *resetFlag = nullptr;
    QWidget *markerOwner = nullptr;

signals:
    void signalEdited();
    void signalMoved();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
