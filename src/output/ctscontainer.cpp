/*
 * Puts a column of chips into a scroll area with a permanent vertical bar, passes the column's
 * signalRel on as signalPress, and lays the chips out again after each resize.
 */
#include "ctscontainer.h"

#include "ctscontainerwidget.h"

CTSContainer::CTSContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
    : QScrollArea(parent)
{
    content = new CTSContainerWidget(settings, keepsDrops, nullptr);
    setWidget(content);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(content, &CTSContainerWidget::signalRel, this, &CTSContainer::signalPress);
}

void CTSContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    content->relayout();
}
