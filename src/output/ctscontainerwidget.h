#pragma once

#include "cchiplist.h"
#include "ctsitem.h"

// A column of field chips of the quick cards creator. Its chips come only from lists of its own kind; its
// source list takes a drop in only to delete it, so dragging a chip there removes it.
class CTSContainerWidget : public CChipList<CTSItem>
{
    Q_OBJECT
public:
    CTSContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent);
};
