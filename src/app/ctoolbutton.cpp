#include "ctoolbutton.h"

CToolButton::CToolButton(QWidget *parent)
    : QToolButton(parent)
{ }

// The owner's hover picture replaces the button's own hover look: the events stop here.
void CToolButton::enterEvent(QEvent *)
{
    emit signalEnterEvent();
}

void CToolButton::leaveEvent(QEvent *)
{
    emit signalLeaveEvent();
}
