/*
 * Builds the wizard's chip column by passing fixed options to CChipList.
 */
#include "cwclcontainerwidget.h"

CWCLContainerWidget::CWCLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent)
    : CChipList(settings, keepsDrops, SourceDeletesDrops, false, parent)
{ }
