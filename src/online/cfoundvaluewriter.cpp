#include "cfoundvaluewriter.h"

#include "cstorage.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>

namespace {

// Reads digits with "," and "." in them. When both occur, the later one is the decimal
// mark and the other groups thousands. One kind alone: a mark that occurs more than once, or
// once with exactly three digits after it and a digit before ("1,234"), groups thousands;
// otherwise it is the decimal mark ("12,50", "4.9").
bool readDigits(QString text, double *value)
{
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(','))))
        text.chop(1);
    while (!text.isEmpty() && (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char(','))))
        text.remove(0, 1);
    if (text.isEmpty())
        return false;
    const int lastDot = text.lastIndexOf(QLatin1Char('.'));
    const int lastComma = text.lastIndexOf(QLatin1Char(','));
    QChar decimal;
    if (lastDot >= 0 && lastComma >= 0) {
        decimal = lastDot > lastComma ? QLatin1Char('.') : QLatin1Char(',');
    } else if (lastDot >= 0 || lastComma >= 0) {
        const QChar mark = lastDot >= 0 ? QLatin1Char('.') : QLatin1Char(',');
        const int at = text.lastIndexOf(mark);
        const bool grouping = text.count(mark) > 1 || (text.size() - at - 1 == 3 && at > 0 && mark == QLatin1Char(','));
        if (!grouping)
            decimal = mark;
    }
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit())
            plain += c;
        else if (c == decimal && i == text.lastIndexOf(decimal))
            plain += QLatin1Char('.');
    }
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

// An integer field takes only numbers that fit it.
bool fitsInt(double number)
{
    return number >= double(std::numeric_limits<int>::min())
           && number <= double(std::numeric_limits<int>::max());
}

} // namespace

bool CFoundValueWriter::readNumber(const QString &text, double *value)
{
    // Only the first run of digits and marks counts: "352 pages, 2nd ed." is 352.
    static const QRegularExpression run(QStringLiteral("[0-9][0-9,.]*"));
    const QString cleaned = QString(text).remove(QRegularExpression(QStringLiteral("[^0-9,. ]")));
    const QRegularExpressionMatch match = run.match(cleaned);
    if (!match.hasMatch())
        return false;
    return readDigits(match.captured(0), value);
}

bool CFoundValueWriter::readLeadingNumber(const QString &text, double *value)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?)"));
    const QRegularExpressionMatch match = lead.match(text);
    if (!match.hasMatch())
        return false;
    QString number = match.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok;
}

bool CFoundValueWriter::readDate(const QString &text, int *packed)
{
    const QString t = text.trimmed();
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    if (year.match(t).hasMatch()) {
        *packed = CDataFile::packDate(t.toInt(), 0, 0);
        return true;
    }
    const QRegularExpressionMatch ym = yearMonth.match(t);
    if (ym.hasMatch()) {
        const int month = ym.captured(2).toInt();
        if (month < 1 || month > 12)
            return false;
        *packed = CDataFile::packDate(ym.captured(1).toInt(), month, 0);
        return true;
    }
    const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return false;
    *packed = CDataFile::packDate(date.year(), date.month(), date.day());
    return true;
}

void CFoundValueWriter::writeValues(CDataFile *file,
                                    QVector<void *> &values,
                                    const FoundItem &found,
                                    const QList<ParserFieldMap> &mapping)
{
    for (int f = 0; f < file->fields.size() && f < values.size(); ++f) {
        const CDataFile::sfielddata &field = file->fields.at(f);
        for (const ParserFieldMap &row : mapping) {
            if (row.idName != field.key)
                continue;
            const QString t = found.values.value(row.name);
            void *value = values[f];
            switch (field.type) {
            case CDataFile::FT_NUMBER: {
                double number = 0;
                if (!t.isEmpty() && value && readNumber(t, &number))
                    *static_cast<double *>(value) = number;
                break;
            }
            case CDataFile::FT_INTEGER: {
                double number = 0;
                if (!t.isEmpty() && value && readNumber(t, &number) && fitsInt(number))
                    *static_cast<int *>(value) = int(number);
                break;
            }
            case CDataFile::FT_DATE: {
                int packed = 0;
                if (!t.isEmpty() && value && readDate(t, &packed))
                    *static_cast<int *>(value) = packed;
                break;
            }
            case CDataFile::FT_STRING:
            case CDataFile::FT_TEXT:
            case CDataFile::FT_CATEGORY:
                if (!t.isEmpty() && value)
                    *static_cast<QString *>(value) = t;
                break;
            case CDataFile::FT_RATING: {
                double number = 0;
                if (!t.isEmpty() && value && readLeadingNumber(t, &number) && fitsInt(number))
                    *static_cast<int *>(value) = int(number);
                break;
            }
            case CDataFile::FT_AUTHORS:
                if (!t.isEmpty() && value)
                    *static_cast<QStringList *>(value) = t.split(QStringLiteral(", "));
                break;
            case CDataFile::FT_IMAGELIST:
                if (value && file->storage) {
                    auto *list = static_cast<CDataFile::ImageList *>(value);
                    list->clear();
                    for (const QImage &picture : found.pictures)
                        list->append(file->storage->addImage(picture, QString()));
                }
                break;
            default:
                break;
            }
        }
    }
}

CDataFile::slinedata *CFoundValueWriter::makeItem(CDataFile *file,
                                                  FoundItem &found,
                                                  const QList<ParserFieldMap> &mapping)
{
    auto *item = new CDataFile::slinedata;
    file->initRecord(item);
    if (file->defaultRecord)
        file->copyRecord(file->defaultRecord->values, item->values);
    writeValues(file, item->values, found, mapping);
    found.clear();
    return item;
}

QString labelToFieldKey(const QList<ParserFieldMap> &mapping, const QString &label)
{
    for (const ParserFieldMap &row : mapping) {
        if (row.name == label)
            return row.idName;
    }
    return QString();
}
