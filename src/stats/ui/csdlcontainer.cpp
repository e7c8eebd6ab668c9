/*
 * Puts a column of chips into a scroll area without a horizontal bar, lays the chips out again
 * after each resize, and passes the column's signalRel on as signalPress.
 */
#include "csdlcontainer.h"

#include "csdlcontainerwidget.h"

CSDLContainer::CSDLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
    : QScrollArea(parent)
{
    content = new CSDLContainerWidget(settings, keepsDrops, nullptr);
    setWidget(content);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(content, &CSDLContainerWidget::signalRel, this, &CSDLContainer::signalPress);
}

void CSDLContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    content->relayout();
}
