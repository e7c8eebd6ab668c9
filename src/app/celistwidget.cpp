#include "celistwidget.h"

#include <QEvent>

CEListWidget::CEListWidget(QWidget *parent)
    : QListWidget(parent)
{ }

bool CEListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        emit signalEdited();
    else if (event->type() == QEvent::ChildRemoved)
        emit signalMoved();
    return QListWidget::event(event);
}
