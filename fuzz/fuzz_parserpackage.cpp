// The parser package reader reads files downloaded from the add-on service or left in the
// user's folder; whatever they hold, it gives a package or an empty record, never a crash or
// a read past the data.
#include "cparserdata.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const CParserData package = CParserData::fromBytes(bytes);
    // What was read was in the data: every text costs at least its count.
    qint64 total = 0;
    for (const ParserEntry &entry : package.entries) {
        total += 8 + 2 * entry.name.size();
        for (const QString &script : entry.scripts)
            total += 4 + 2 * script.size();
    }
    if (total > qint64(size))
        std::abort();
    // A package read again from its own bytes is the same package.
    if (!package.entries.isEmpty()
        && CParserData::fromBytes(CParserData::toBytes(package)) != package)
        std::abort();
    package.entryPosition(QStringLiteral("Init"));
    return 0;
}
