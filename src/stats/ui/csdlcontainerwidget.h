#pragma once

#include "cchiplist.h"
#include "csdlitem.h"

// A column of data-set chips of the statistic manager. Its chips come only from lists of its
// own kind; its source list (the templates) refuses every drag, so a chip dragged there returns
// home.
class CSDLContainerWidget : public CChipList<CSDLItem>
{
    Q_OBJECT
public:
    CSDLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent);
};
