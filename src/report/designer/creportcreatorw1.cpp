/*
 * Emits its signal after QWidget has handled the resize, without passing the size.
 */
#include "creportcreatorw1.h"

CReportCreatorW1::CReportCreatorW1(QWidget *parent)
    : QWidget(parent)
{ }

void CReportCreatorW1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit updateWidgetGeometry();
}
