#include "ceditmarker.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

QString CEditMarker::value(const QWidget *owner)
{
    return owner ? owner->property(property).toString() : QString();
}

bool CEditMarker::isMarked(const QWidget *owner)
{
    const QString v = value(owner);
    return v == untouched() || v == edited();
}

bool CEditMarker::isUntouched(const QWidget *owner)
{
    return value(owner) == untouched();
}

void CEditMarker::set(QWidget *owner, const QString &value)
{
    if (!owner)
        return;
    owner->setProperty(property, value);
    restyle(owner);
}

void CEditMarker::restyle(QWidget *owner)
{
    if (!owner)
        return;
    owner->setStyleSheet(owner->styleSheet());
    // An empty own sheet is not re-applied by setStyleSheet; polishing again is what makes the
    // inherited sheets look at the property once more.
    owner->style()->unpolish(owner);
    owner->style()->polish(owner);
    owner->update();
}

void CEditMarker::mark(QWidget *owner)
{
    if (isMarked(owner))
        set(owner, edited());
}

void CEditMarker::markOrReset(QWidget *owner, const bool *resetFlag)
{
    if (isMarked(owner))
        set(owner, flag(resetFlag) ? untouched() : edited());
}

void CEditMarker::reset(QWidget *owner)
{
    if (isMarked(owner))
        set(owner, untouched());
}

bool CEditMarker::follow(const QWidget *from, QWidget *to)
{
    if (!from || !to)
        return false;
    const QVariant mine = from->property(property);
    if (to->property(property).toString() == mine.toString())
        return false;
    to->setProperty(property, mine);
    restyle(to);
    return true;
}
