/*
 * Turns stored field values into display text and typed text back into numbers, with helpers for
 * HTML, file names and timed waits. Display starts in getValueText, which lets the field's type
 * decide what an untyped value pointer refers to and reads the collection's currency, date and
 * option settings on the way. In the other direction, parseNumber rounds the result of
 * parseNumberExact to float precision. highlightText takes the search word from the active filter
 * and leaves the marking to highlightMatches. hasTextValue has to list the same types that
 * getValueText can print.
 */
#include "cdatafile.h"

#include <QDate>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

#include <cstdlib>

namespace {

// "Ronald Reuel Tolkien Junior" -> "Tolkien Ronald Reuel": last name first.
QString reversedAuthor(const QString &name)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 3)
        return words.at(2) + QLatin1Char(' ') + words.at(0) + QLatin1Char(' ') + words.at(1);
    if (words.size() == 2)
        return words.at(1) + QLatin1Char(' ') + words.at(0);
    // A single word or a blank name has nothing to swap and goes back exactly as it came.
    return name;
}

QString generalNumber(double number)
{
    // Keeps six significant digits and drops trailing zeros: 12.50 gives "12.5", while 1234567
    // gives "1.23457e+06".
    return QString::number(number, 'g', 6);
}

} // namespace

// The pointer at fieldIndex must refer to the C++ type that belongs to the field's type, because
// the casts below are unchecked. A new field type needs a case here and in hasTextValue.
QString CDataFile::getValueText(const QVector<void *> &values, int fieldIndex, bool currency) const
{
    if (fieldIndex < 0)
        return QString();
    // A record may hold fewer values than there are fields, or a null slot; both read as empty
    // text.
    if (fieldIndex >= fields.size() || fieldIndex >= values.size() || !values.at(fieldIndex))
        return QString();
    const sfielddata &field = fields.at(fieldIndex);
    const void *value = values.at(fieldIndex);
    // Both the caller and bit 0 of the field's flags must ask for currency, so an ordinary number
    // such as a length never gets a symbol.
    const bool asMoney = currency && (field.flags & 1);

    // Position 1 puts the symbol before the number, 2 after it, and other values leave it out.
    // With decimalsMode 1 the text is made afresh from the number, so 12.5 becomes "12.50";
    // otherwise the plain text is kept.
    auto money = [this](const QString &plain, double number) {
        QString text;
        if (currencyPosition == 1)
            text += currencySymbol;
        text += decimalsMode == 1 ? QString::number(number, 'f', 2) : plain;
        if (currencyPosition == 2)
            text += currencySymbol;
        return text;
    };

    switch (field.type) {
    case FT_STRING:
    case FT_TEXT:
    case FT_CATEGORY:
    case FT_FIXEDCATEGORY:
        return *static_cast<const QString *>(value);
    case FT_NUMBER: {
        const double number = *static_cast<const double *>(value);
        return asMoney ? money(generalNumber(number), number) : generalNumber(number);
    }
    case FT_FORMULA: {
        const double number = static_cast<const sformulavalue *>(value)->number;
        return asMoney ? money(generalNumber(number), number) : generalNumber(number);
    }
    case FT_INTEGER: {
        const int number = *static_cast<const int *>(value);
        return asMoney ? money(QString::number(number), number) : QString::number(number);
    }
    case FT_DATE: {
        const int packed = *static_cast<const int *>(value);
        // The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte:
        // 132645647 is 2024 * 65536 + 3 * 256 + 15, or 15 March 2024.
        const QDate date(packed >> 16, (packed >> 8) & 0xff, packed & 0xff);
        // A date with no month or no day shows as empty here; formatPartialDate is the routine
        // that can print such dates.
        if (!date.isValid() || ((packed >> 8) & 0xff) == 0 || (packed & 0xff) == 0)
            return QString();
        return date.toString(dateFormat);
    }
    case FT_TAGS: {
        QString text;
        // The value holds positions in the field's own list, so reordering that list changes what
        // a record shows. Positions outside it are skipped, and each tag printed is followed by ";
        // ", the last one included.
        for (const int index : *static_cast<const QList<int> *>(value)) {
            if (index >= 0 && index < field.values.size())
                text += field.values.at(index) + QStringLiteral("; ");
        }
        return text;
    }
    case FT_RATING: {
        const int stars = *static_cast<const int *>(value);
        // The cap keeps a damaged or huge rating from building an enormous string.
        return stars > 0 ? QString(qMin(stars, 1000), QChar(0x2605)) : QString();
    }
    case FT_AUTHORS: {
        const bool reversed = options.value(QStringLiteral("rew_author_name"))
                              == QLatin1String("true");
        // Works on a copy, so reversing the names for display leaves the stored list as it was.
        QStringList names = *static_cast<const QStringList *>(value);
        if (reversed) {
            for (QString &name : names)
                name = reversedAuthor(name);
        }
        return names.join(QStringLiteral("; ")).simplified();
    }
    case FT_LOCATION: {
        const auto *location = static_cast<const slocationvalue *>(value);
        return generalNumber(location->latitude) + QStringLiteral("; ")
               + generalNumber(location->longitude);
    }
    case FT_TIME: {
        const int packed = *static_cast<const int *>(value);
        // Packed like a date, with hour, minute and second: 925184 is 14 * 65536 + 30 * 256 and
        // shows as "14:30".
        const QTime time(packed >> 16, (packed >> 8) & 0xff, packed & 0xff);
        return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
    }
    default:
        return QString();
    }
}

// Year -44, month 3, day 15 is packed as -2882801. The low part is 783, and taking it off leaves
// exactly -44 * 65536; dividing straight away would give -43.
void CDataFile::unpackDate(int packed, int *year, int *month, int *day)
{
    // The low 16 bits are month and day; what is above them is the year with its sign.
    // Dividing the whole value would round a negative year toward zero.
    const int low = packed & 0xFFFF;
    *year = (packed - low) / 65536;
    *month = (low >> 8) & 0xFF;
    *day = low & 0xFF;
}

// Unlike a QDate, this can show a date whose parts are partly unknown: a zero part prints as "-".
// Year 1984, month 5 and day 0 with the mask "dd/mm/yyyy" give "-/05/1984".
QString CDataFile::formatPartialDate(int year, int month, int day, const QString &mask)
{
    QStringList parts = mask.toUpper().split(QLatin1Char('/'));
    // A mask that does not split into exactly three parts at the slashes is replaced by year,
    // month, day.
    if (parts.size() != 3)
        parts = QStringList {QStringLiteral("YYYY"), QStringLiteral("MM"), QStringLiteral("DD")};
    QString text;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.size() != 2 && part.size() != 4)
            continue;
        if (i > 0)
            text += QLatin1Char('/');
        if (part == QLatin1String("YYYY")) {
            if (year == 0)
                text += QLatin1Char('-');
            else
                text += (year < 0 ? QStringLiteral("-") : QString())
                        + QString::number(std::abs(year)).rightJustified(4, QLatin1Char('0'));
        } else if (part == QLatin1String("MM")) {
            text += month == 0 ? QStringLiteral("-")
                               : QString::number(month).rightJustified(2, QLatin1Char('0'));
        } else if (part == QLatin1String("DD")) {
            text += day == 0 ? QStringLiteral("-")
                             : QString::number(day).rightJustified(2, QLatin1Char('0'));
        }
    }
    return text;
}

// Going through float leaves about seven significant digits, so 0.1 comes back as
// 0.10000000149011612. Use parseNumberExact where the full double matters.
double CDataFile::parseNumber(const QString &text) const
{
    return double(float(parseNumberExact(text)));
}

// Tries the user's locale first, then looks for the first number inside the text and works out
// what its separators mean. Returns 0.0 when nothing fits, so a caller cannot tell a failure from
// a real zero.
double CDataFile::parseNumberExact(const QString &text)
{
    const QLocale locale;
    bool ok = false;
    double number = locale.toDouble(text, &ok);
    if (ok)
        return number;

    static const QRegularExpression groups(QStringLiteral("\\d+(?:[,|.`' ]\\d+)*"));
    const QRegularExpressionMatch found = groups.match(text);
    if (!found.hasMatch())
        return 0.0;
    QString digits = found.captured(0);

    const QChar group = locale.groupSeparator();
    const QChar point = locale.decimalPoint();
    const QRegularExpression localForm(QStringLiteral("^\\d+(?:%1\\d+)*(?:%2\\d+)?$")
                                               .arg(QRegularExpression::escape(QString(group)),
                                                    QRegularExpression::escape(QString(point))));
    // Catches numbers already in local form but surrounded by other text, such as "$1,234.50" in a
    // US locale, before any guessing starts.
    if (localForm.match(digits).hasMatch()) {
        number = locale.toDouble(digits, &ok);
        if (ok)
            return number;
    }

    QVector<int> at; // positions of the separators
    for (int i = 0; i < digits.size(); ++i) {
        if (!digits.at(i).isDigit())
            at.append(i);
    }
    // The steps below read the first and last separator, so at least one must exist.
    if (at.isEmpty()) {
        number = locale.toDouble(digits, &ok);
        return ok ? number : 0.0;
    }
    auto digitsAfter = [&digits](int position) { return digits.size() - position - 1; };
    const QChar first = digits.at(at.first());
    const QChar last = digits.at(at.last());
    bool sameBeforeLast = true;
    for (int i = 0; i + 1 < at.size(); ++i) {
        if (digits.at(at.at(i)) != first)
            sameBeforeLast = false;
    }
    // Mixed separators before the last one, as in "1,234.567,8", have no clear reading.
    if (!sameBeforeLast)
        return 0.0;

    // With a single separator, exactly three digits after it mean grouping and any other count
    // means a decimal point. In a US locale "1'234" becomes "1,234" and "12,5" becomes "12.5".
    // Several equal separators can only be grouping, so the last group must have three digits.
    if (last == first) {
        const bool grouped = digitsAfter(at.last()) == 3;
        if (at.size() == 1) {
            digits[at.first()] = grouped ? group : point;
        } else {
            if (!grouped)
                return 0.0;
            for (const int position : qAsConst(at))
                digits[position] = group;
        }
    } else if (at.last() - at.at(at.size() - 2) - 1 == 3) {
        // One kind of group separator, then a decimal point after exactly three digits.
        for (int i = 0; i + 1 < at.size(); ++i)
            digits[at.at(i)] = group;
        // "1.234,50" thus turns into "1,234.50" in a US locale, which the locale can then read as
        // 1234.5.
        digits[at.last()] = point;
    }
    number = locale.toDouble(digits, &ok);
    return ok ? number : 0.0;
}

// Replaces each backslash-u escape with one UTF-16 unit, so a character written as two surrogate
// escapes comes out whole. Every pass shortens the text by at least one character, which
// guarantees an end even if a decoded backslash forms a new escape.
QString CDataFile::decodeUnicodeEscapes(const QString &text)
{
    QString result = text;
    for (;;) {
        const int at = result.indexOf(QLatin1String("\\u"));
        if (at < 0)
            break;
        const QString escape = result.mid(at, 6);
        result.remove(at, 6);
        bool ok = false;
        const ushort code = escape.mid(2).right(4).toUShort(&ok, 16);
        // Digits that do not parse as hexadecimal leave a null character in place of the escape.
        result.insert(at, QChar(ok ? code : 0));
    }
    return result;
}

QString CDataFile::highlightText(const CDataFile *collection,
                                 const QString &html,
                                 const QColor &colour)
{
    // Without an active filter of kind 1 that has a condition, the text stays unmarked; otherwise
    // just the first condition's value is highlighted.
    if (!collection || collection->activeFilter != 1
        || collection->searchFilter.conditions.isEmpty())
        return html;
    return highlightMatches(html, collection->searchFilter.conditions.first().value, colour);
}

QString CDataFile::highlightMatches(const QString &html, const QString &search, const QColor &colour)
{
    if (search.isEmpty())
        return html;
    const QString open = QStringLiteral("<span style=\"background-color: %1\">").arg(colour.name());
    const QString close = QStringLiteral("</span>");
    QString result = html;
    bool insideTag = false;
    int i = 0;
    while (i < result.size()) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('<')) {
            // Eight characters are enough for the longest of the three prefixes. A span placed
            // inside a link or image tag would break its address.
            const QStringRef next = result.midRef(i, 8);
            if (next.startsWith(QLatin1String("<a href="))
                || next.startsWith(QLatin1String("<img ")) || next.startsWith(QLatin1String("</a")))
                insideTag = true;
        } else if (c == QLatin1Char('>') && insideTag) {
            insideTag = false;
        }
        if (!insideTag
            && result.midRef(i, search.size()).compare(search, Qt::CaseInsensitive) == 0) {
            const QString piece = open + result.mid(i, search.size()) + close;
            result.replace(i, search.size(), piece);
            // Jumps over the inserted markup, or a search for "span" would keep matching the tags
            // just added.
            i += piece.size();
            continue;
        }
        ++i;
    }
    return result;
}

QString CDataFile::makeHtmlText(const QString &text,
                                int alignment,
                                const QColor &colour,
                                const QFont &font)
{
    QString align;
    if (alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    else if (alignment & Qt::AlignLeft)
        align = QStringLiteral("left");
    else if (alignment & Qt::AlignRight)
        align = QStringLiteral("right");

    QString size;
    // QFont reports -1 for the unit that was not used to set its size, so one of the two tests
    // picks the right unit.
    if (font.pointSize() > 0)
        size = QStringLiteral("font-size: %1pt;").arg(font.pointSize());
    else if (font.pixelSize() > 0)
        size = QStringLiteral("font-size: %1px;").arg(font.pixelSize());

    QString html = QStringLiteral(
                           "<div align=\"%1\"><font color=\"%2\" style=\"%3 font-family='%4'\">")
                           .arg(align, colour.name(), size, font.family());
    if (font.bold())
        html += QStringLiteral("<b>");
    if (font.italic())
        html += QStringLiteral("<i>");
    if (font.underline())
        html += QStringLiteral("<u>");
    html += QString(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (font.bold())
        html += QStringLiteral("</b>");
    if (font.italic())
        html += QStringLiteral("</i>");
    if (font.underline())
        html += QStringLiteral("</u>");
    html += QStringLiteral("</font></div>");
    return html;
}

// The result has no extension, but both the bare name and the name with ".zfk" must be free. If
// "Books.zfk" exists, "Books1" is tried next.
QString CDataFile::uniqueFileName(const QString &basePath)
{
    const QString extension = QStringLiteral(".zfk");
    if (!QFileInfo::exists(basePath) && !QFileInfo::exists(basePath + extension))
        return basePath;
    for (int n = 1; n <= 999999; ++n) {
        const QString candidate = basePath + QString::number(n);
        if (!QFileInfo::exists(candidate + extension) && !QFileInfo::exists(candidate))
            return candidate;
    }
    return basePath + QStringLiteral("1000000");
}

// Events keep being handled during the wait, so timers, input and other slots can run, and even
// re-enter the caller, before this returns.
void CDataFile::waitMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// True means getValueText has a case for the type; the text itself may still be empty.
bool CDataFile::hasTextValue(int type)
{
    switch (type) {
    case FT_NUMBER:
    case FT_INTEGER:
    case FT_DATE:
    case FT_STRING:
    case FT_TEXT:
    case FT_CATEGORY:
    case FT_FIXEDCATEGORY:
    case FT_TAGS:
    case FT_RATING:
    case FT_AUTHORS:
    case FT_FORMULA:
    case FT_LOCATION:
    case FT_TIME:
        return true;
    default:
        return false;
    }
}
