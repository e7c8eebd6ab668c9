// The sync stream reader takes a stored copy from the cloud, piece by piece.
#include "csyncstream.h"
#include "csyncstreamreader.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CheckingSink : public CSyncStreamReader::Sink
{
public:
    bool collectionName(const QString &name) override
    {
        if (!CSyncStream::isPlainName(name))
            std::abort();
        return true;
    }
    bool collectionData(const QByteArray &) override { return true; }
    bool collectionEnd(qint64 size) override { return size <= CSyncStream::maxElement; }
    bool attachmentCount(quint32) override { return true; }
    bool attachmentBegin(const QString &path, qint64 size) override
    {
        // Every name handed on stays inside the attachment folder.
        if (path.isEmpty() || size > CSyncStream::maxElement)
            std::abort();
        for (const QString &level : path.split(QLatin1Char('/')))
            if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String("..")
                || level.contains(QLatin1Char('\\')))
                std::abort();
        return true;
    }
    bool attachmentData(const QByteArray &) override { return true; }
    bool attachmentEnd() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size, so chunk borders fall everywhere.
    const int piece = 1 + data[0] % 64;
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    CheckingSink sink;
    CSyncStreamReader reader(&sink);
    for (int at = 0; at < stream.size(); at += piece)
        if (!reader.feed(stream.mid(at, piece)))
            return 0;
    reader.finish();
    return 0;
}
