/*
 * Sets up a chip column with rows 48 apart for chips 44 high.
 */
#include "csdlcontainerwidget.h"

CSDLContainerWidget::CSDLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent)
    : CChipList(settings, keepsDrops, SourceRefusesDrops, true, parent)
{
    rowStep = 48;
    chipHeight = 44;
}
