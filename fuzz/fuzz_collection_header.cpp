// Feeds arbitrary bytes to the header summary reader used by collection lists.
#include "cdatafile.h"
#include "collectioninfo.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_collection_header";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CollectionInfo info;
    CDataFile::readCollectionInfo(QString(), &info, QString(), &bytes);
    return 0;
}
