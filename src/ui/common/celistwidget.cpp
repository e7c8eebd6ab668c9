#include "celistwidget.h"

#include "ceditmarker.h"

#include <QEvent>
#include <QMouseEvent>

CEListWidget::CEListWidget(QWidget *parent)
    : CEListWidget(nullptr, parent, nullptr)
{ }

CEListWidget::CEListWidget(bool *resetFlag, QWidget *parent, QWidget *markerOwner)
    : QListWidget(parent)
    , resetFlag(resetFlag)
    , markerOwner(markerOwner ? markerOwner : this)
{ }

bool CEListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        emit signalEdited();
    else if (event->type() == QEvent::ChildRemoved)
        emit signalMoved();
    return QListWidget::event(event);
}

void CEListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && resetFlag)
        CEditMarker::markOrReset(markerOwner, resetFlag);
    QListWidget::mousePressEvent(event);
}
