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

    // The most characters the user can type or paste in. Unlike QLineEdit's own limit (which
    // this hides) it never cuts a text set by code: a stored value longer than the limit is
    // shown whole, and the user can shorten it but not make it longer.
    void setMaxLength(int length);
    int maxLength() const { return typingLimit; }

    bool *resetFlag;
    QWidget *markerOwner;
    int typingLimit = 32767;

signals:
    void signalMouseClickEv();
    void signalPopup();

public slots:
    void slotEditText();

private slots:
    void keepWithinLimit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString shownText;
};
