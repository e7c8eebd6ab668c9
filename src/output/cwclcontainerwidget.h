#pragma once

#include "cchiplist.h"
#include "cwclitem.h"

// A column of field chips of the checklist and cards wizard. Its chips come only from lists of its own kind; its
// source list takes a drop in only to delete it, so dragging a chip there removes it.
class CWCLContainerWidget : public CChipList<CWCLItem>
{
    Q_OBJECT
public:
    CWCLContainerWidget(CAppSettings *settings, bool keepsDrops, QWidget *parent);
};
