#include "clineedit.h"

#include "ceditmarker.h"

#include <QKeyEvent>
#include <QMouseEvent>

CLineEdit::CLineEdit(bool *resetFlag, QWidget *parent, QWidget *markerOwner)
    : QLineEdit(parent)
    , resetFlag(resetFlag)
    , markerOwner(markerOwner ? markerOwner : this)
{
    // textEdited comes before textChanged: while it runs, shownText is still the text from
    // before the user's change. It is read back rather than taken from the signal, which may
    // carry a text that a handler of textEdited has already replaced.
    connect(this, &QLineEdit::textChanged, this, [this] { shownText = text(); });
    connect(this, &QLineEdit::textEdited, this, &CLineEdit::keepWithinLimit);
    connect(this, &QLineEdit::textEdited, this, &CLineEdit::slotEditText);
}

void CLineEdit::setMaxLength(int length)
{
    typingLimit = qMax(0, length);
}

void CLineEdit::keepWithinLimit()
{
    // What the user put in beyond the limit is cut from the end of the insertion, as a line
    // edit's own limit does; a text that was already longer may only get shorter.
    const int allowed = qMax(typingLimit, shownText.size());
    const int excess = text().size() - allowed;
    if (excess <= 0)
        return;
    const int cursor = cursorPosition();
    QString kept = text();
    const int from = qMax(0, cursor - excess);
    kept.remove(from, excess);
    setText(kept);
    setCursorPosition(from);
}

void CLineEdit::slotEditText()
{
    if (!resetFlag || !CEditMarker::isMarked(markerOwner))
        return;
    CEditMarker::set(markerOwner, CEditMarker::edited());
    emit signalMouseClickEv();
}

void CLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && CEditMarker::flag(resetFlag)
        && CEditMarker::isMarked(markerOwner)) {
        CEditMarker::set(markerOwner, CEditMarker::untouched());
        emit signalMouseClickEv();
    }
    emit signalPopup();
    QLineEdit::mousePressEvent(event);
}

void CLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete or Backspace count as a change even when there is nothing to delete: in a batch
    // that is how an empty value is applied to every item.
    if (!isReadOnly() && resetFlag && !*resetFlag && CEditMarker::isMarked(markerOwner)
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        CEditMarker::set(markerOwner, CEditMarker::edited());
        emit signalMouseClickEv();
    }
    QLineEdit::keyPressEvent(event);
}
