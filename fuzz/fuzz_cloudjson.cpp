// The JSON reader reads whatever the storage service, or anyone in the middle, sends back.
#include "qdropboxaccount.h"
#include "qdropboxfileinfo.h"
#include "qdropboxjson.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QDropboxJson json(text);
    for (const char *key : {"a", "contents", "quota_info", "modified", "_anonArray", ""}) {
        const QString name = QString::fromLatin1(key);
        json.getArray(name, true);
        json.getTimestamp(name, true);
        json.getUInt(name, true);
        json.getString(name, true);
        if (QDropboxJson *nested = json.getJson(name))
            nested->toText();
    }
    json.getArray();
    // A copy goes through the text form; it must read back to the same table.
    const QDropboxJson copy(json);
    const QDropboxJson again(copy);
    if (copy.isValid() && again.compare(copy) != 0)
        std::abort();
    const QDropboxFileInfo info(text);
    info.contents();
    const QDropboxAccount account(text);
    account.freeSpace();
    return 0;
}
