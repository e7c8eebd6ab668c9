// The hand-over message reader gets whatever any process of the user sends to its socket.
#include "chandovermessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                       int(size));
    const QStringList list = CHandOverMessage::decode(payload);
    // Whatever was read writes back and reads again unchanged.
    if (CHandOverMessage::decode(CHandOverMessage::encode(list)) != list)
        std::abort();
    CHandOverMessage::requestedCollection(list);
    return 0;
}
