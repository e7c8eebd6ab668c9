#pragma once

#include "chandoversender.h"

#include <QList>

// Hand-over sender double: keeps every list instead of sending it.
class CRecordingHandOverSender : public CHandOverSender
{
public:
    bool send(const QStringList &arguments) override
    {
        sent.append(arguments);
        return result;
    }

    QList<QStringList> sent;
    bool result = true;
};
