#pragma once

#include "chandovermessage.h"
#include "chandoversender.h"

// Sends the hand-over message over the local socket of the user's running instance. A
// collection path among the arguments is made absolute against this process's working folder
// first.
class CLocalHandOverSender : public CHandOverSender
{
public:
    // An empty path uses CLocalHandOverReceiver::defaultSocketPath().
    explicit CLocalHandOverSender(const QString &socketPath = QString());

    // False at once when no instance of this user listens.
    bool send(const QStringList &arguments) override;

private:
    QString path;
};
