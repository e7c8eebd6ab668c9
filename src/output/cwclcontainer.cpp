/*
 * Puts the wizard's column of chips into a scroll area with a permanent vertical bar, passes the
 * column's signalRel on as signalPress, and lays the chips out again after each resize.
 */
#include "cwclcontainer.h"

#include "cwclcontainerwidget.h"

CWCLContainer::CWCLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
    : QScrollArea(parent)
{
    content = new CWCLContainerWidget(settings, keepsDrops, nullptr);
    setWidget(content);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(content, &CWCLContainerWidget::signalRel, this, &CWCLContainer::signalPress);
}

void CWCLContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    content->relayout();
}
