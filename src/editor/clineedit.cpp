#include "clineedit.h"

#include "ceditmarker.h"

#include <QKeyEvent>
#include <QMouseEvent>

CLineEdit::CLineEdit(bool *resetFlag, QWidget *parent, QWidget *markerOwner)
    : QLineEdit(parent)
    , resetFlag(resetFlag)
    , markerOwner(markerOwner ? markerOwner : this)
{
    connect(this, &QLineEdit::textEdited, this, &CLineEdit::slotEditText);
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
