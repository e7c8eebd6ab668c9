/*
 * Merges an edited set of template fields and pages into a collection while keeping the items'
 * data. Each item holds its values as untyped pointers, where position i belongs to field i, and
 * the field's type decides how the pointer is cast. The merge first adds or updates fields by key,
 * then drops the ones no longer present, and finally replaces the pages. A change of type passes
 * through a common form: the old value is turned into a text and, where it has one, a number, and
 * the new value is read from these. The small readers and writers for dates, times and numbers are
 * paired so that text written by one can be read by the other.
 */
#include "ctemplateapply.h"

#include "ctranslate.h"
#include "cappsettings.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// These four types all store a QString, which is what allows convertValue to write the text
// through one shared cast.
bool isTextType(int type)
{
    return type == CDataFile::FT_STRING || type == CDataFile::FT_TEXT
           || type == CDataFile::FT_CATEGORY || type == CDataFile::FT_FIXEDCATEGORY;
}

// Reads a whole text as a number in the program's own notation (a point as decimal separator).
bool readNumber(const QString &text, double *number)
{
    // Surrounding blanks are ignored, but any other leftover text makes the reading fail. On
    // failure, as for empty text, *number is left untouched, so callers keep the value they set
    // beforehand.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && number)
        *number = value;
    return ok;
}

// The nearest whole number, halves upward, cut to the range of int.
int wholeNumber(double number, bool *clamped)
{
    // NaN would pass both range checks below, and casting it to int is undefined. It becomes 0 and
    // is not reported as clamped.
    if (std::isnan(number))
        return 0;
    // 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor(number + 0.5);
    // Compared as doubles, which hold both int limits exactly: 2147483647 passes, 2147483648 is
    // cut. Infinities are cut here too, so the final cast is always in range.
    if (rounded > double(std::numeric_limits<int>::max())) {
        if (clamped)
            *clamped = true;
        return std::numeric_limits<int>::max();
    }
    if (rounded < double(std::numeric_limits<int>::min())) {
        if (clamped)
            *clamped = true;
        return std::numeric_limits<int>::min();
    }
    return int(rounded);
}

} // namespace

// Uses the fewest digits that still read back as the same double, so 0.1 gives "0.1" and not a
// long tail of digits.
QString CTemplateApply::exactNumber(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Unpacks the date: 3 May 2021 is stored as 2021 << 16 | 5 << 8 | 3.
QString CTemplateApply::dateText(int packed, const QString &dateFormat)
{
    const int year = packed >> 16;
    const int month = (packed >> 8) & 0xff;
    const int day = packed & 0xff;
    // Only a date with all parts missing counts as empty; a year alone is still formatted.
    if (year == 0 && month == 0 && day == 0)
        return QString();
    return CDataFile::formatPartialDate(year, month, day, dateFormat);
}

// Tries the collection's slash form first, then the dotted form, then a bare year. The result is
// packed as dateText expects it, and 0 means both "no date" and "not readable".
int CTemplateApply::readDate(const QString &text, const QString &dateFormat)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // The collection's own form, as dateText writes it.
    const QStringList order = dateFormat.toUpper().split(QLatin1Char('/'));
    const QStringList parts = trimmed.split(QLatin1Char('/'));
    // The format's parts give the order of the numbers. With "DD/MM/YYYY", the text "-/05/2021"
    // reads as day 0, month 5 and year 2021.
    if (order.size() == 3 && parts.size() == 3) {
        int year = 0, month = 0, day = 0;
        bool good = true;
        for (int i = 0; i < 3 && good; ++i) {
            const QString part = parts.at(i).trimmed();
            int value = 0;
            // "-" is how a missing part is written, and it stays 0.
            if (part != QLatin1String("-")) {
                bool ok = false;
                value = part.toInt(&ok);
                good = ok && value >= 0;
            }
            // Only the first letter of each format part counts, and anything that is neither Y nor
            // M is taken as the day.
            if (order.at(i).startsWith(QLatin1Char('Y')))
                year = value;
            else if (order.at(i).startsWith(QLatin1Char('M')))
                month = value;
            else
                day = value;
        }
        // Limits that also hold for partial dates, where the calendar cannot be asked.
        good = good && year <= 9999 && month <= 12 && day <= 31;
        // A complete date must exist, so 31/02/2021 is refused. With a part missing, QDate would
        // always be invalid, hence the condition.
        if (good && year && month && day)
            good = QDate(year, month, day).isValid();
        if (good)
            return CDataFile::packDate(year, month, day);
    }
    const QDate dotted = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (dotted.isValid())
        return CDataFile::packDate(dotted.year(), dotted.month(), dotted.day());
    // Compiled once and reused. "2021" gives a date with month and day missing.
    static const QRegularExpression yearOnly(QStringLiteral("^\\d{4}$"));
    if (yearOnly.match(trimmed).hasMatch())
        return CDataFile::packDate(trimmed.toInt(), 0, 0);
    return 0;
}

// Packed like a date: hour << 16 | minute << 8 | second. A stored 0 is midnight and gives "00:00",
// not an empty text.
QString CTemplateApply::timeText(int packed)
{
    const QTime time(packed >> 16, (packed >> 8) & 0xff, packed & 0xff);
    if (!time.isValid())
        return QString();
    return time.toString(time.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

int CTemplateApply::readTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The form with seconds is tried first, then the short one, so both forms timeText writes can
    // be read.
    QTime time = QTime::fromString(trimmed, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(trimmed, QStringLiteral("HH:mm"));
    // Unreadable text and "00:00" both end up as 0, so callers cannot tell them apart.
    if (!time.isValid())
        return 0;
    return (time.hour() << 16) | (time.minute() << 8) | time.second();
}

// The field must describe the value as it is stored now, because its type selects the cast, its
// flags the formula's form and its values the tag names. A null value gives an empty text, the
// number 0 and hasNumber false. Both output pointers may be null.
QString CTemplateApply::textOf(const CDataFile &file,
                               const void *value,
                               const CDataFile::sfielddata &field,
                               double *number,
                               bool *hasNumber)
{
    double n = 0.0;
    bool numeric = false;
    QString text;
    if (value) {
        switch (field.type) {
        case CDataFile::FT_NUMBER:
            n = *static_cast<const double *>(value);
            numeric = true;
            text = exactNumber(n);
            break;
        case CDataFile::FT_INTEGER:
        case CDataFile::FT_RATING:
            n = *static_cast<const int *>(value);
            numeric = true;
            text = QString::number(*static_cast<const int *>(value));
            break;
        case CDataFile::FT_DATE:
            text = dateText(*static_cast<const int *>(value), file.dateFormat);
            break;
        // Text counts as a number only if all of it reads as one: "12" gives 12, while "12 pages"
        // leaves n at 0 and hasNumber false.
        case CDataFile::FT_STRING:
        case CDataFile::FT_TEXT:
        case CDataFile::FT_CATEGORY:
        case CDataFile::FT_FIXEDCATEGORY:
            text = *static_cast<const QString *>(value);
            numeric = readNumber(text, &n);
            break;
        case CDataFile::FT_FORMULA: {
            const auto *formula = static_cast<const CDataFile::sformulavalue *>(value);
            // Bit 1 of the flags says that the formula's result is a text; otherwise its number is
            // the result.
            if (field.flags & 2) {
                text = formula->text;
                numeric = readNumber(text, &n);
            } else {
                n = formula->number;
                numeric = true;
                text = exactNumber(n);
            }
            break;
        }
        // A space separates the coordinates, as in "48.5 11.25", which convertValue splits again
        // when reading a location.
        case CDataFile::FT_LOCATION: {
            const auto *location = static_cast<const CDataFile::slocationvalue *>(value);
            text = exactNumber(location->latitude) + QLatin1Char(' ')
                   + exactNumber(location->longitude);
            break;
        }
        case CDataFile::FT_TIME:
            text = timeText(*static_cast<const int *>(value));
            break;
        case CDataFile::FT_TAGS: {
            QStringList names;
            // Tags are stored as indexes into the field's value list. An index outside the list
            // has no name and is skipped.
            for (const int index : *static_cast<const QList<int> *>(value)) {
                if (index >= 0 && index < field.values.size())
                    names << field.values.at(index);
            }
            text = names.join(QStringLiteral("; "));
            break;
        }
        case CDataFile::FT_AUTHORS:
            text = static_cast<const QStringList *>(value)->join(QStringLiteral("; "));
            break;
        // Types without a text form, such as image lists, give an empty text and no number.
        default:
            break;
        }
    }
    if (number)
        *number = n;
    if (hasNumber)
        *hasNumber = numeric;
    return text;
}

// Returns a newly made value that the caller owns; oldValue is only read and still has to be
// deleted by the caller. What cannot be carried over leaves the new value as newValue made it, or
// sets it to 0 for numbers, dates and times.
void *CTemplateApply::convertValue(const CDataFile &file,
                                   const void *oldValue,
                                   const CDataFile::sfielddata &oldField,
                                   int newType,
                                   bool *clamped)
{
    double number = 0.0;
    bool hasNumber = false;
    const QString text = textOf(file, oldValue, oldField, &number, &hasNumber);
    void *value = file.newValue(newType);
    if (!value)
        return value;
    switch (newType) {
    // Values without a numeric form, such as dates or ordinary words, arrive here as 0.
    case CDataFile::FT_NUMBER:
        *static_cast<double *>(value) = number;
        break;
    case CDataFile::FT_INTEGER:
        *static_cast<int *>(value) = wholeNumber(number, clamped);
        break;
    // Goes by the text, so an integer 2021 becomes the year 2021 with month and day missing.
    case CDataFile::FT_DATE:
        *static_cast<int *>(value) = readDate(text, file.dateFormat);
        break;
    case CDataFile::FT_TIME:
        *static_cast<int *>(value) = readTime(text);
        break;
    // A number from 0 to 5 is rounded, so 4.6 gives 5. Others leave the new rating untouched and
    // are not reported as clamped.
    case CDataFile::FT_RATING:
        // Stars are kept where the number is a whole count the rating can show.
        if (hasNumber && number >= 0.0 && number <= 5.0)
            *static_cast<int *>(value) = wholeNumber(number, nullptr);
        break;
    case CDataFile::FT_LOCATION: {
        // Accepts blanks and semicolons as separators, so "48.5;11.25" works as well as the form
        // textOf writes.
        const QStringList pieces = text.split(QRegularExpression(QStringLiteral("[\\s;]+")),
                                              Qt::SkipEmptyParts);
        if (pieces.size() >= 2) {
            auto *location = static_cast<CDataFile::slocationvalue *>(value);
            // A piece that is not a number leaves its coordinate as newValue set it.
            readNumber(pieces.at(0), &location->latitude);
            readNumber(pieces.at(1), &location->longitude);
        }
        break;
    }
    // Text types take the text. Remaining types, such as tags, authors and formulas, keep the
    // fresh value and nothing of the old content.
    default:
        if (isTextType(newType))
            *static_cast<QString *>(value) = text;
        break;
    }
    return value;
}

// Keeps one rule throughout: position i in every record's values belongs to file->fields[i]. Each
// step that adds or removes a field therefore changes the records at the same index.
CTemplateApply::Outcome CTemplateApply::apply(CDataFile *file,
                                              const QVector<CDataFile::sfielddata> &working,
                                              const QVector<CDataFile::spage> &pages)
{
    Outcome outcome;
    if (!file)
        return outcome;
    const CTranslationTable *table = file->settings ? file->settings->translations : nullptr;

    // Visits every item and then the default record, telling the visitor which it is. Null entries
    // are skipped.
    auto forEachRecord = [file](auto &&visit) {
        for (CDataFile::slinedata *record : qAsConst(file->records)) {
            if (record)
                visit(record, false);
        }
        if (file->defaultRecord)
            visit(file->defaultRecord, true);
    };

    for (const CDataFile::sfielddata &source : working) {
        const int index = CDataFile::findKeyInFields(file->fields, source.key);
        if (index < 0) {
            // Taken before the append, so it is the new field's index. New fields go to the end,
            // whatever their place in working. With at = 5, a record holding 3 values gets two
            // null places before its new value.
            const int at = file->fields.size();
            file->fields.append(source);
            forEachRecord([file, at, &source](CDataFile::slinedata *record, bool) {
                // An item short of values gets empty places first, so the new value lands
                // under its own field.
                while (record->values.size() < at)
                    record->values.append(nullptr);
                record->values.insert(at, file->newValue(source.type));
            });
            ++outcome.addedFields;
            continue;
        }

        CDataFile::sfielddata &target = file->fields[index];
        // A copy of the field as the records still hold it. The lines below overwrite flags and
        // values, which the conversion needs in their old form.
        const CDataFile::sfielddata before = target;
        target.title = source.title;
        for (int i = 0; i < 4; ++i) {
            target.cells[i] = source.cells[i];
            target.cellSizes[i] = source.cellSizes[i];
        }
        target.page = source.page;
        target.flags = source.flags;
        target.style = source.style;
        target.options = source.options;
        // Items hold tags as indexes into the collection's own list. Taking over another list
        // could make the same index mean a different tag, so the list stays when both types are
        // tags.
        if (!(before.type == CDataFile::FT_TAGS && source.type == CDataFile::FT_TAGS))
            target.values = source.values;

        if (source.type == before.type)
            continue;
        int clampedCount = 0;
        // Runs while target.type is still the old type; the type is switched only after all
        // records have been converted.
        forEachRecord([&](CDataFile::slinedata *record, bool isDefault) {
            // A short record has no value for this field, so there is nothing to convert.
            if (index >= record->values.size())
                return;
            void *old = record->values[index];
            void *made = nullptr;
            if (isDefault) {
                // The default record gets a fresh default of the new type instead of a converted
                // one.
                made = file->newValue(source.type);
            } else {
                bool clamped = false;
                made = convertValue(*file, old, before, source.type, &clamped);
                if (clamped)
                    ++clampedCount;
            }
            // Only now may the old value go, because convertValue reads from it.
            CDataFile::deleteValue(old);
            record->values[index] = made;
        });
        target.type = source.type;
        ++outcome.convertedFields;
        // One note per field with the number of items affected; the title in it is already the new
        // one.
        if (clampedCount > 0) {
            outcome.notes << translate(table, QStringLiteral("%1: %2 values were too large for %3"
                                                             " and were set to the nearest value it"
                                                             " can hold"))
                                     .arg(target.title)
                                     .arg(clampedCount)
                                     .arg(CDataFile::getTypeName(target.type));
        }
    }

    // Fields whose key no working field has any more are dropped, last first, so the indexes
    // of the others stay valid while values are removed.
    QSet<QString> keys;
    // Fields added above are also in working, so their keys are in the set and they survive the
    // removal.
    for (const CDataFile::sfielddata &field : working)
        keys.insert(field.key);
    for (int index = file->fields.size() - 1; index >= 0; --index) {
        if (keys.contains(file->fields.at(index).key))
            continue;
        forEachRecord([index](CDataFile::slinedata *record, bool) {
            if (index >= record->values.size())
                return;
            // The vector holds raw pointers and frees nothing itself, so the value is deleted
            // before its place is removed.
            CDataFile::deleteValue(record->values[index]);
            record->values.remove(index);
        });
        // The field goes after its values, and both at the same index, so the remaining positions
        // still match.
        file->fields.remove(index);
        ++outcome.removedFields;
    }

    // Pages are replaced as a whole, without the matching that fields go through.
    file->pages = pages;
    return outcome;
}
