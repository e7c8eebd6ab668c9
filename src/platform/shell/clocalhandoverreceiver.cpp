#include "clocalhandoverreceiver.h"

#include "cruntimefolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set on a connection whose message is dropped: its end delivers nothing.
const char *const droppedProperty = "skHandOverDropped";

// True when the process at the other end of the connection runs as this user.
bool peerIsThisUser(const QLocalSocket *socket)
{
    struct ucred peer = {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && size == sizeof(peer) && peer.uid == ::geteuid();
}

void drop(QLocalSocket *socket)
{
    socket->setProperty(droppedProperty, true);
    socket->abort();
    socket->deleteLater();
}

} // namespace

CLocalHandOverReceiver::CLocalHandOverReceiver(const QString &socketPath, QObject *parent)
    : CHandOverReceiver(parent)
    , server(new QLocalServer(this))
    , path(socketPath.isEmpty() ? defaultSocketPath() : socketPath)
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &CLocalHandOverReceiver::takeConnections);
}

CLocalHandOverReceiver::~CLocalHandOverReceiver()
{
    // Closing removes the socket file, so the next start finds no instance here.
    server->close();
}

QString CLocalHandOverReceiver::defaultSocketPath()
{
    const QString folder = CRuntimeFolder::path();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/shelfkeep-handover");
}

bool CLocalHandOverReceiver::listen()
{
    if (path.isEmpty())
        return false;
    QLocalServer::removeServer(path);
    return server->listen(path);
}

QString CLocalHandOverReceiver::errorString() const
{
    return path.isEmpty() ? QStringLiteral("No private runtime folder") : server->errorString();
}

void CLocalHandOverReceiver::dropWaiting()
{
    // Connections still waiting to be taken are taken now, so that they are dropped too.
    // (Each one taken is handed to takeConnections at once; the wait ends when none is left.)
    for (int i = 0; i < 1000; ++i) {
        bool timedOut = true;
        server->waitForNewConnection(0, &timedOut);
        if (timedOut)
            break;
    }
    for (QLocalSocket *socket : server->findChildren<QLocalSocket *>()) {
        if (!socket->property(droppedProperty).toBool())
            drop(socket);
    }
}

void CLocalHandOverReceiver::takeConnections()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            drop(socket);
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The sender closes its end when the message is complete.
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
            finish(socket);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        QTimer::singleShot(messageTimeoutMs, socket, [socket] { drop(socket); });
        // Data may have come with the connection.
        readFrom(socket);
    }
}

void CLocalHandOverReceiver::readFrom(QLocalSocket *socket)
{
    if (socket->property(droppedProperty).toBool())
        return;
    if (socket->bytesAvailable() > CHandOverMessage::maxMessageSize)
        drop(socket);
}

void CLocalHandOverReceiver::finish(QLocalSocket *socket)
{
    if (socket->property(droppedProperty).toBool())
        return;
    socket->setProperty(droppedProperty, true);
    const QByteArray payload = socket->readAll();
    socket->disconnect(this);
    socket->deleteLater();
    if (payload.size() <= CHandOverMessage::maxMessageSize)
        deliver(CHandOverMessage::decode(payload));
}
