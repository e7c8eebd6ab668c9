#pragma once

#include <QLineEdit>

// One-line text of Number, Integer and String fields, and the text part of several other
// editors. Typing, and Delete or Backspace (even in an empty field), mark its marker owner as
// touched in a batch; a Control-click puts it back to untouched (see CEditMarker).
class CLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    // markerOwner null: the line edit carries its own marker. resetFlag null: a plain line edit.
    CLineEdit(bool *resetFlag, QWidget *parent, QWidget *markerOwner);

    bool *resetFlag;
    QWidget *markerOwner;

signals:
    void signalMouseClickEv();
    void signalPopup();

public slots:
    void slotEditText();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
