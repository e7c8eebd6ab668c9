/*
 * Hosts a chip column in a scroll area that takes ownership of it, forwards its drop signal, and
 * lays the chips out again after a resize changes the viewport.
 */
#include "clmcontainer.h"

#include "clmcontainerwidget.h"

CLMContainer::CLMContainer(CAppSettings *settings, QWidget *parent)
    : QScrollArea(parent)
{
    content = new CLMContainerWidget(settings, nullptr);
    setWidget(content);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(content, &CLMContainerWidget::signalDroped, this, &CLMContainer::signalDroped);
}

void CLMContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    content->layoutItems();
}
