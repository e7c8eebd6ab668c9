// Feeds arbitrary statistics settings texts (one per line; the first byte picks the format
// version) to the settings reader, computes them over a small collection and writes them back.
#include "cdatafile.h"
#include "cstatscalc.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

CDataFile *fixture()
{
    static CDataFile *file = [] {
        auto *f = new CDataFile(nullptr, nullptr);
        const struct
        {
            int type;
            const char *key;
        } fields[] = {{CDataFile::FT_FIXEDCATEGORY, "stat"}, {CDataFile::FT_INTEGER, "quantity"},
                      {CDataFile::FT_NUMBER, "price"},       {CDataFile::FT_CATEGORY, "genre"},
                      {CDataFile::FT_TAGS, "tags"},          {CDataFile::FT_TIME, "length"}};
        for (const auto &d : fields) {
            CDataFile::sfielddata field;
            field.type = d.type;
            field.key = QString::fromLatin1(d.key);
            field.title = field.key;
            field.values = {QStringLiteral("a"), QStringLiteral("b")};
            f->fields.append(field);
        }
        for (int i = 0; i < 4; ++i) {
            auto *item = new CDataFile::slinedata;
            f->initRecord(item);
            f->records.append(item);
        }
        return f;
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    CDataFile *file = fixture();
    file->statsVersion = QString::number(data[0] % 3);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    file->statsSettings = text.split(QLatin1Char('\n'));
    CStatsCalc calc(file);
    calc.loadSettings();
    // The values the computation and the painter index with are in range.
    if (calc.settings.isEmpty() || calc.selectedIndex < 0 || calc.selectedIndex >= calc.settings.size())
        abort();
    for (const StatSetting &s : calc.settings)
        for (const StatDataSet &d : s.dataSets)
            if (d.kind < 0 || d.kind > 14 || d.colorScheme < 0 || d.colorScheme > 17)
                abort();
    calc.recalc();
    // What was read writes back and reads again as the same settings.
    calc.saveSettings();
    const QStringList first = file->statsSettings;
    CStatsCalc again(file);
    again.loadSettings();
    again.saveSettings();
    if (file->statsSettings != first)
        abort();
    return 0;
}
