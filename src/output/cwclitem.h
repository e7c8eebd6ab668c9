#pragma once

#include "cfieldchip.h"

// One field chip of the checklist and cards wizard's lists.
class CWCLItem : public CFieldChip
{
    Q_OBJECT
public:
    CWCLItem(CAppSettings *settings, QWidget *parent);
};
