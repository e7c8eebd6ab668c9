// The JSON reader reads whatever the storage service, or anyone in the middle, sends back.
#include "qdropboxaccount.h"
#include "qdropboxfileinfo.h"
#include "qdropboxjson.h"

#include <cstdint>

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
    // Copies go through the text form.
    const QDropboxJson copy(json);
    const QDropboxJson again(copy);
    again.compare(copy);
    const QDropboxFileInfo info(text);
    info.contents();
    const QDropboxAccount account(text);
    account.freeSpace();
    return 0;
}
