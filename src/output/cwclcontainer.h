#pragma once

#include "cchiplist.h"
#include "cwclcontainerwidget.h"

// One chip list of the checklist and cards wizard: a scroll area around its column of chips. Its list never reports a drop: the wizard reads the lists when OK is pressed.
class CWCLContainer : public CChipListArea
{
public:
    CWCLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
        : CChipListArea(new CWCLContainerWidget(settings, keepsDrops, nullptr), parent)
        , content(static_cast<CWCLContainerWidget *>(widget()))
    { }

    CWCLContainerWidget *content;
};
