/*
 * Emits its signal after QWidget has handled the resize, without passing the size.
 */
#include "creportcreatorw3.h"

CReportCreatorW3::CReportCreatorW3(QWidget *parent)
    : QWidget(parent)
{ }

void CReportCreatorW3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit updateWidgetGeometry();
}
