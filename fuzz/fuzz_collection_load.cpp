// Feeds arbitrary bytes to the collection loader (full and header-only) and writes back what
// loads, which must then load again.
#include "cdatafile.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_collection_load";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

static int load(CDataFile &file, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return file.load(stream, QStringLiteral("/fuzz/"), QStringLiteral("/fuzz/input.zfk"), nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CDataFile header(nullptr, nullptr, true);
    load(header, bytes);

    CDataFile file(nullptr, nullptr);
    if (load(file, bytes) != 0)
        return 0;
    for (const CDataFile::slinedata *record : qAsConst(file.records)) {
        for (int i = 0; i < file.fields.size(); ++i)
            file.getValueText(record->values, i, true);
        file.passesFilters(record->values);
    }
    QByteArray written;
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        file.save(stream, QString(), QStringLiteral("input.zfk"), false, true);
    }
    CDataFile again(nullptr, nullptr);
    if (load(again, written) != 0)
        abort(); // what the engine writes, it must read
    return 0;
}
