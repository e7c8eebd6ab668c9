// Feeds arbitrary bytes to the readers of the language list and of translation files.
#include "cappsettings.h"

#include <QBuffer>
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        CTranslationTable table;
        CAppSettings::parseTranslation(&buffer, &table);
        for (const auto &pair : qAsConst(table)) {
            if (pair.first.isEmpty() || pair.second.isEmpty())
                __builtin_trap();
        }
        if (!table.isEmpty() && translate(&table, table.first().first) != table.first().second)
            __builtin_trap();
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        QStringList names;
        QStringList files;
        CAppSettings::parseLanguageList(&buffer, QStringLiteral("/languages/"), &names, &files);
        if (names.size() != files.size())
            __builtin_trap();
    }
    return 0;
}
