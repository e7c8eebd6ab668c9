#include "clocalhandoversender.h"

#include "clocalhandoverreceiver.h"

#include <QDir>
#include <QLocalSocket>

CLocalHandOverSender::CLocalHandOverSender(const QString &socketPath)
    : path(socketPath.isEmpty() ? CLocalHandOverReceiver::defaultSocketPath() : socketPath)
{ }

bool CLocalHandOverSender::send(const QStringList &arguments)
{
    if (path.isEmpty())
        return false;
    const QByteArray payload = CHandOverMessage::encode(
            CHandOverMessage::resolveArguments(arguments, QDir::currentPath()));
    if (payload.size() > CHandOverMessage::maxMessageSize)
        return false;
    QLocalSocket socket;
    // Nobody listens when no instance of this user runs: that fails at once.
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(payload);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) { }
    const bool sent = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}
