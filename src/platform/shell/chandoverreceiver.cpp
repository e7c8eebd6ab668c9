#include "chandoverreceiver.h"

#include "chandovermessage.h"

void CHandOverReceiver::deliver(const QStringList &arguments)
{
    emit listReceived(arguments);
    const QString path = CHandOverMessage::requestedCollection(arguments);
    if (!path.isEmpty())
        emit collectionRequested(path);
}
