#include "cudphandoversender.h"

#include <QDir>
#include <QHostAddress>
#include <QUdpSocket>

CUdpHandOverSender::CUdpHandOverSender(quint16 port)
    : port(port)
{ }

bool CUdpHandOverSender::send(const QStringList &arguments)
{
    const QByteArray payload = CHandOverMessage::encode(
            CHandOverMessage::resolveArguments(arguments, QDir::currentPath()));
    if (payload.size() > CHandOverMessage::maxDatagramSize)
        return false;
    QUdpSocket socket;
    return socket.writeDatagram(payload, QHostAddress(QHostAddress::LocalHost), port)
           == payload.size();
}
