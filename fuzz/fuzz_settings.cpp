// Feeds arbitrary bytes to the settings file reader.
#include "cappsettings.h"
#include "cmemorycredentialstore.h"
#include "cstreamformat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static CMemoryCredentialStore store;
    CAppSettings::setCredentialStore(&store);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CAppSettings settings;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    CStreamFormat::apply(in);
    settings.readFrom(in);
    // Whatever the file holds, the numbers the program acts on stay in their ranges.
    if (!(settings.uiScale >= 1.0 && settings.uiScale <= 2.0) || settings.backupCount < 0
        || settings.backupCount > 10 || settings.autoSaveMinutes < 0
        || settings.autoSaveMinutes > 120 || settings.copyFilesMode > 2
        || !(settings.marginLeft >= 0.0 && settings.marginLeft <= 100.0))
        abort();
    // What was read must write back without trouble.
    QByteArray out;
    QDataStream writer(&out, QIODevice::WriteOnly);
    CStreamFormat::apply(writer);
    settings.writeTo(writer);
    return 0;
}
