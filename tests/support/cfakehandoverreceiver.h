#pragma once

#include "chandoverreceiver.h"

// Hand-over receiver double: the test injects what a later start would have sent.
class CFakeHandOverReceiver : public CHandOverReceiver
{
    Q_OBJECT
public:
    using CHandOverReceiver::CHandOverReceiver;

    void inject(const QStringList &arguments);
};
