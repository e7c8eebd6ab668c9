// Feeds arbitrary bytes to the CSV import (every encoding choice, delimiter found in the text)
// over a collection of every field type; what imports is written out again and must import
// again to as many items.
#include "ccsvexporter.h"
#include "ccsvformat.h"
#include "ccsvimporter.h"
#include "cdefaulttemplate.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_csv";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QStringList codecs = CCsvFormat::encodingNames();
    const QString codec = codecs.at(data[0] % codecs.size());
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size) - 1);

    CDataFile file(nullptr, nullptr);
    CDefaultTemplate::build(&file, QStringLiteral("Fuzz"), QImage(), QString());
    CCsvImporter importer(&file, nullptr);
    importer.codecName = codec;
    importer.csvFolder = QStringLiteral("/nonexistent/fuzz/");
    if (!importer.prepare(bytes))
        return 0;
    const int added = importer.commit();
    if (added != file.records.size())
        std::abort();

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("again.csv"));
    QList<int> records;
    for (int i = 0; i < file.records.size(); ++i)
        records << i;
    CCsvExporter exporter(&file, nullptr);
    if (!exporter.write(path, records))
        std::abort();
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        std::abort();
    CDataFile copy(nullptr, nullptr);
    CDefaultTemplate::build(&copy, QStringLiteral("Fuzz"), QImage(), QString());
    CCsvImporter again(&copy, nullptr);
    again.csvFolder = importer.csvFolder;
    if (!again.prepare(written.readAll()) || again.commit() != added)
        std::abort();
    return 0;
}
