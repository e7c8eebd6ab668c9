/*
 * Builds a chip column by passing fixed drop options to CChipList.
 */
#include "ctscontainerwidget.h"

CTSContainerWidget::CTSContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent)
    : CChipList(settings, keepsDrops, SourceDeletesDrops, true, parent)
{ }
