#pragma once

#include <QStringList>

// Hands the argument list of this start to an instance that may already be running.
class CHandOverSender
{
public:
    virtual ~CHandOverSender() = default;

    // Sends the list; the result only says whether it left this process, not whether anybody
    // received it.
    virtual bool send(const QStringList &arguments) = 0;
};
