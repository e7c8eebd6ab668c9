#pragma once

#include "chandovermessage.h"
#include "chandoverreceiver.h"

class QUdpSocket;

// Listens for hand-over datagrams on 127.0.0.1. Datagrams from anywhere but the loopback
// address, and datagrams larger than CHandOverMessage::maxDatagramSize, are read and dropped.
class CUdpHandOverReceiver : public CHandOverReceiver
{
    Q_OBJECT
public:
    // Port 0 binds a free port (see localPort), which is what tests use.
    explicit CUdpHandOverReceiver(quint16 port = CHandOverMessage::defaultPort,
                                  QObject *parent = nullptr);

    // Binds the socket. Fails when the port is taken: the program then works without
    // hand-over.
    bool listen();
    quint16 localPort() const;
    QString errorString() const;

private slots:
    void readPending();

private:
    QUdpSocket *socket;
    quint16 port;
};
