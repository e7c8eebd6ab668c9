/*
 * A plain parent for the tiles, with no behaviour of its own.
 */
#include "cilcontainerwidget.h"

CILContainerWidget::CILContainerWidget(QWidget *parent)
    : QWidget(parent)
{ }
