#pragma once

#include "cchiplist.h"
#include "csdlcontainerwidget.h"

// One chip list of the statistic manager: a scroll area around its column of chips. It
// reports every finished drop on its list as signalPress().
class CSDLContainer : public CChipListArea
{
public:
    CSDLContainer(CAppSettings *settings, QWidget *parent, bool keepsDrops)
        : CChipListArea(new CSDLContainerWidget(settings, keepsDrops, nullptr), parent)
        , content(static_cast<CSDLContainerWidget *>(widget()))
    { }

    CSDLContainerWidget *content;
};
