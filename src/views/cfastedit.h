#pragma once

#include <QLabel>

// The label of the preview pane on which the embedded item editor lies. A scroll area moves
// its widget sideways when the pane is narrower than the editor; the editor stays flush left.
class CFastEdit : public QLabel
{
    Q_OBJECT
public:
    explicit CFastEdit(QWidget *parent = nullptr);

protected:
    void moveEvent(QMoveEvent *event) override;
};
