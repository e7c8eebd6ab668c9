#include "cfakehandoverreceiver.h"

void CFakeHandOverReceiver::inject(const QStringList &arguments)
{
    deliver(arguments);
}
