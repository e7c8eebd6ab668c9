#include "ccamscanwidget.h"

CCamScanWidget::CCamScanWidget(CAppSettings *, QWidget *parent)
    : QWidget(parent)
{
}

CCamScanWidget::~CCamScanWidget() = default;
