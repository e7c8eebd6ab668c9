#pragma once

#include "chandovermessage.h"
#include "chandoversender.h"

// Sends the hand-over datagram to 127.0.0.1 on the given UDP port. A collection path among
// the arguments is made absolute against this process's working folder first.
class CUdpHandOverSender : public CHandOverSender
{
public:
    explicit CUdpHandOverSender(quint16 port = CHandOverMessage::defaultPort);

    bool send(const QStringList &arguments) override;

private:
    quint16 port;
};
