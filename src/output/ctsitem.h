#pragma once

#include "cfieldchip.h"

// One field chip of the quick cards creator's lists.
class CTSItem : public CFieldChip
{
    Q_OBJECT
public:
    CTSItem(CAppSettings *settings, QWidget *parent);
};
