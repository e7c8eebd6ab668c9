/*
 * Marks the time field as edited on a dateTimeChanged signal, unless the shared flag is null or
 * set. A left click on a marked field turns it back to untouched when CEditMarker::flag agrees.
 */
#include "ctimeedit.h"

#include "ceditmarker.h"
#include "clineedit.h"

#include <QMouseEvent>

CTimeEdit::CTimeEdit(bool *resetFlag, QWidget *parent)
    : QTimeEdit(parent)
    , resetFlag(resetFlag)
{
    setLineEdit(new CLineEdit(resetFlag, this, this));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &CTimeEdit::slotDataSet);
}

void CTimeEdit::slotDataSet()
{
    // Any change counts, typed, stepped or set; the loader takes a fill back with ready().
    if (!resetFlag || *resetFlag)
        return;
    CEditMarker::set(this, CEditMarker::edited());
}

void CTimeEdit::ready()
{
    CEditMarker::reset(this);
}

void CTimeEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && CEditMarker::flag(resetFlag)
        && CEditMarker::isMarked(this))
        CEditMarker::set(this, CEditMarker::untouched());
    // The press goes on to the base class whether or not the mark was cleared.
    QTimeEdit::mousePressEvent(event);
}
