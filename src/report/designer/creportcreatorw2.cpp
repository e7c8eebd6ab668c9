/*
 * Emits its signal after QWidget has handled the resize, without passing the size.
 */
#include "creportcreatorw2.h"

CReportCreatorW2::CReportCreatorW2(QWidget *parent)
    : QWidget(parent)
{ }

void CReportCreatorW2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit updateWidgetGeometry();
}
