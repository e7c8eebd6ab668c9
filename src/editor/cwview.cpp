/*
 * Lets the web view handle each mouse event first and then signals the same event to listeners,
 * while context menu requests stop here.
 */
#include "cwview.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

CWView::CWView(QGraphicsItem *parent) : QGraphicsWebView(parent) {}

void CWView::setZoom(double factor)
{
    // Scales from baseZoom, not the current zoom, so repeated calls do not compound: base 0.5 and
    // factor 1.5 give 0.75.
    setZoomFactor(baseZoom * factor);
}

void CWView::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

void CWView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsWebView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}

void CWView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsWebView::mouseReleaseEvent(event);
    emit mouseReleaseEventSignal(event);
}

void CWView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsWebView::mouseDoubleClickEvent(event);
    emit mouseDoubleClickEventSignal(event);
}
