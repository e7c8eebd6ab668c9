#pragma once

#include "cchiplist.h"
#include "ctscontainerwidget.h"

// One chip list of the quick cards creator: a scroll area around its column of chips. It reports every finished drop on its list as signalPress().
class CTSContainer : public CChipListArea
{
public:
    CTSContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
        : CChipListArea(new CTSContainerWidget(settings, keepsDrops, nullptr), parent)
        , content(static_cast<CTSContainerWidget *>(widget()))
    { }

    CTSContainerWidget *content;
};
