#include "ctagfilterstate.h"

namespace {
const QString EnabledKey = QStringLiteral("tagFilterEna");
const QString ValuesKey = QStringLiteral("filterEnaAndVal");
const QString EscapedKey = QStringLiteral("filterEnaAndVal.escaped");
const QString FieldSeparator = QStringLiteral("#");
const QString PartSeparator = QStringLiteral("[|]");
const QString ValueSeparator = QStringLiteral("[,]");
} // namespace

namespace CTagFilterState {

QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('#'))
            out += QStringLiteral("%23");
        else if (c == QLatin1Char('['))
            out += QStringLiteral("%5B");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QStringRef code = value.midRef(i, 3);
        if (code == QLatin1String("%25"))
            out += QLatin1Char('%');
        else if (code == QLatin1String("%23"))
            out += QLatin1Char('#');
        else if (code == QLatin1String("%5B"))
            out += QLatin1Char('[');
        else {
            out += value.at(i);
            continue;
        }
        i += 2;
    }
    return out;
}

void store(const CDataFile *dataFile, QMap<QString, QString> &options)
{
    options.insert(EnabledKey,
                   dataFile->quickFilterOn ? QStringLiteral("true") : QStringLiteral("false"));
    QStringList entries;
    for (const CDataFile::sfielddata &field : dataFile->fields) {
        QStringList values;
        for (const QString &value : field.tagFilterValues)
            values << escape(value);
        entries << (field.tagFilterOn ? QStringLiteral("true") : QStringLiteral("false"))
                           + PartSeparator + values.join(ValueSeparator);
    }
    options.insert(ValuesKey, entries.join(FieldSeparator));
    options.insert(EscapedKey, QStringLiteral("true"));
}

void restore(CDataFile *dataFile, const QMap<QString, QString> &options)
{
    const QString enabled = options.value(EnabledKey);
    const QString stored = options.value(ValuesKey);
    if (enabled.isEmpty() || stored.isEmpty())
        return;
    dataFile->quickFilterOn = enabled == QLatin1String("true");
    if (!dataFile->quickFilterOn)
        return;
    const bool escaped = options.value(EscapedKey) == QLatin1String("true");
    const QStringList entries = stored.split(FieldSeparator);
    if (entries.size() != dataFile->fields.size())
        return;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(PartSeparator);
        if (parts.size() < 2)
            continue;
        CDataFile::sfielddata &field = dataFile->fields[i];
        field.tagFilterOn = parts.at(0) == QLatin1String("true");
        field.tagFilterValues.clear();
        const QString &values = parts.at(1);
        const QStringList list = values.contains(ValueSeparator)
                                         ? values.split(ValueSeparator, Qt::SkipEmptyParts)
                                         : (values.isEmpty() ? QStringList() : QStringList {values});
        for (const QString &value : list)
            field.tagFilterValues << (escaped ? unescape(value) : value);
    }
}

} // namespace CTagFilterState
