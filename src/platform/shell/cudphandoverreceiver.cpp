#include "cudphandoverreceiver.h"

#include <QHostAddress>
#include <QUdpSocket>

CUdpHandOverReceiver::CUdpHandOverReceiver(quint16 port, QObject *parent)
    : CHandOverReceiver(parent)
    , socket(new QUdpSocket(this))
    , port(port)
{
    connect(socket, &QUdpSocket::readyRead, this, &CUdpHandOverReceiver::readPending);
}

bool CUdpHandOverReceiver::listen()
{
    // Without DontShareAddress a second socket could bind the same port and take the
    // datagrams meant for the running instance.
    return socket->bind(QHostAddress(QHostAddress::LocalHost),
                        port,
                        QAbstractSocket::DontShareAddress);
}

quint16 CUdpHandOverReceiver::localPort() const
{
    return socket->localPort();
}

QString CUdpHandOverReceiver::errorString() const
{
    return socket->errorString();
}

void CUdpHandOverReceiver::readPending()
{
    QByteArray buffer(CHandOverMessage::maxDatagramSize, Qt::Uninitialized);
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        QHostAddress sender;
        const qint64 read = socket->readDatagram(buffer.data(), buffer.size(), &sender);
        if (read < 0)
            break;
        if (size > buffer.size() || !sender.isLoopback())
            continue;
        deliver(CHandOverMessage::decode(QByteArray(buffer.constData(), int(read))));
    }
}
