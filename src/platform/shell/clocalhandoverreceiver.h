#pragma once

#include "chandovermessage.h"
#include "chandoverreceiver.h"

class QLocalServer;
class QLocalSocket;

// Listens for hand-over messages on a local socket in the user's private runtime folder. A
// message is what one connection sends before it closes; a connection from another user, one
// that sends more than CHandOverMessage::maxMessageSize or stays open too long is dropped.
class CLocalHandOverReceiver : public CHandOverReceiver
{
    Q_OBJECT
public:
    // An empty path uses defaultSocketPath().
    explicit CLocalHandOverReceiver(const QString &socketPath = QString(),
                                    QObject *parent = nullptr);
    ~CLocalHandOverReceiver() override;

    // The socket in the user's runtime folder; empty when there is no such folder.
    static QString defaultSocketPath();

    // Starts listening. The caller must be the one instance (it holds the instance lock): a
    // socket file left at the path by an instance that crashed is removed first. Fails when
    // there is no runtime folder: the program then works without hand-over.
    bool listen();
    QString socketPath() const { return path; }
    QString errorString() const;
    void dropWaiting() override;

    // How long a connection may take to send its message.
    static constexpr int messageTimeoutMs = 5000;

private slots:
    void takeConnections();

private:
    void readFrom(QLocalSocket *socket);
    void finish(QLocalSocket *socket);

    QLocalServer *server;
    QString path;
};
