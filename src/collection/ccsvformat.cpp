/*
 * Converts between item values and delimited text, in both directions. For writing, cellText()
 * picks the text form by field type and quoteCell() encloses it. For reading, decode() turns the
 * bytes into text, detectDelimiter() can guess the separator from the first line, and parse()
 * splits the text into rows that remember their line number. The functions keep no state between
 * calls, so the import has to call them in that order and pass the results on.
 */
#include "ccsvformat.h"

#include <QLocale>
#include <QTextCodec>

#include <cmath>
#include <memory>

QStringList CCsvFormat::encodingNames()
{
    QStringList names {QStringLiteral("UTF-8"),
                       QStringLiteral("UTF-16"),
                       QStringLiteral("UTF-16BE"),
                       QStringLiteral("UTF-16LE")};
    for (int page = 1251; page <= 1258; ++page)
        names << QStringLiteral("Windows-%1").arg(page);
    return names;
}

// The bare name leaves the byte order to the codec, so it is replaced by one that fixes it. Any
// other name passes through unchanged.
QByteArray CCsvFormat::writeCodecName(const QString &name)
{
    if (name.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("UTF-16LE");
    return name.toLatin1();
}

// For example a"b becomes "a""b". The reserved room covers the text and the two outer quotes, so
// the string grows further only for inner quotes.
QString CCsvFormat::quoteCell(const QString &text)
{
    QString cell;
    cell.reserve(text.size() + 2);
    cell += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            cell += QLatin1Char('"');
        cell += c;
    }
    cell += QLatin1Char('"');
    return cell;
}

QString CCsvFormat::formatNumber(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The comma is tried as a decimal point only after the plain reading failed, and only when it is
// the single comma and there is no point: "12,5" gives 12.5, while "1,2,3" is refused. On failure
// `number` keeps its old value.
bool CCsvFormat::readNumber(const QString &text, double *number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QLocale c = QLocale::c();
    bool ok = false;
    double value = c.toDouble(trimmed, &ok);
    if (!ok && trimmed.count(QLatin1Char(',')) == 1 && !trimmed.contains(QLatin1Char('.'))) {
        // Spreadsheets of many countries write the decimal comma.
        QString dotted = trimmed;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        value = c.toDouble(dotted, &ok);
    }
    if (ok && number)
        *number = value;
    return ok;
}

// The hour stands above bit 16, the minute in the next byte and the second in the lowest. 9 *
// 65536 + 5 * 256 + 7 = 591111 gives "09:05:07", and 591104 gives "09:05".
QString CCsvFormat::formatTime(int packed)
{
    const int hour = (packed >> 16) & 0xff;
    const int minute = (packed >> 8) & 0xff;
    const int second = packed & 0xff;
    QString text = QStringLiteral("%1:%2")
                           .arg(hour, 2, 10, QLatin1Char('0'))
                           .arg(minute, 2, 10, QLatin1Char('0'));
    if (second != 0)
        text += QStringLiteral(":%1").arg(second, 2, 10, QLatin1Char('0'));
    return text;
}

// The cast to unsigned keeps a minus sign out of the name. Id 255 gives "img000000ff.jpg".
QString CCsvFormat::imageFileName(int id)
{
    return QStringLiteral("img%1.jpg").arg(uint(id), 8, 16, QLatin1Char('0'));
}

// The values are untyped pointers, so the field type alone decides the cast and must match what
// the value was created as. A field or value that is missing gives an empty cell.
QString CCsvFormat::cellText(const CDataFile &file,
                             const CDataFile::slinedata &item,
                             int field,
                             bool stars)
{
    if (field < 0 || field >= file.fields.size() || field >= item.values.size())
        return QString();
    const void *value = item.values.at(field);
    if (!value)
        return QString();
    const CDataFile::sfielddata &definition = file.fields.at(field);
    switch (definition.type) {
    case CDataFile::FT_NUMBER:
        return formatNumber(*static_cast<const double *>(value));
    case CDataFile::FT_INTEGER:
        return QString::number(*static_cast<const int *>(value));
    // The year lies above bit 16 and is shifted as a signed number, so a negative year keeps its
    // sign. 132645647 splits into year 2024, month 3 and day 15.
    case CDataFile::FT_DATE: {
        const int packed = *static_cast<const int *>(value);
        return CDataFile::formatPartialDate(
                packed >> 16, (packed >> 8) & 0xff, packed & 0xff, file.dateFormat);
    }
    case CDataFile::FT_STRING:
    case CDataFile::FT_TEXT:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        return *static_cast<const QString *>(value);
    // The line end follows the last name too; the import skips the empty part this leaves.
    case CDataFile::FT_IMAGELIST: {
        QString text;
        for (const CDataFile::simageitem &image : *static_cast<const CDataFile::ImageList *>(value))
            text += imageFileName(image.id) + QStringLiteral("\r\n");
        return text;
    }
    // An item stores tags as indexes into the value list of the field, and an index outside that
    // list is left out. The trailing "; " does no harm on import, where empty names are dropped.
    case CDataFile::FT_TAGS: {
        QString text;
        for (const int index : *static_cast<const QList<int> *>(value)) {
            if (index >= 0 && index < definition.values.size())
                text += definition.values.at(index) + QStringLiteral("; ");
        }
        return text;
    }
    // A rating of 3 becomes three marks. Zero and below give an empty cell, which the import reads
    // as 0, and the cap of 1000 bounds the length of the cell.
    case CDataFile::FT_RATING: {
        const int rating = *static_cast<const int *>(value);
        return rating > 0 ? QString(qMin(rating, 1000),
                                    stars ? QChar(0x2605) : QChar(QLatin1Char('*')))
                          : QString();
    }
    case CDataFile::FT_AUTHORS:
        // Stored names, as the item keeps them: the import finds the same persons by them.
        return static_cast<const QStringList *>(value)->join(QStringLiteral("; "));
    case CDataFile::FT_FORMULA:
        return formatNumber(static_cast<const CDataFile::sformulavalue *>(value)->number);
    case CDataFile::FT_LOCATION: {
        const auto *location = static_cast<const CDataFile::slocationvalue *>(value);
        return formatNumber(location->latitude) + QStringLiteral("; ")
               + formatNumber(location->longitude);
    }
    case CDataFile::FT_TIME:
        return formatTime(*static_cast<const int *>(value));
    // Types without a case, such as icons, still get their cell, though an empty one, so that the
    // columns stay aligned.
    default:
        return QString();
    }
}

// An unknown encoding falls back to UTF-8 here instead of being reported.
QByteArray CCsvFormat::encode(const QString &text, const QString &codecName)
{
    QTextCodec *codec = QTextCodec::codecForName(writeCodecName(codecName));
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

namespace {

// The line (from 1) on which the character at `at` stands; CR LF, CR and LF end a line.
int lineAt(const QString &text, int at)
{
    int line = 1;
    for (int i = 0; i < at && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

// The first character that no text file holds: a control character other than tab and line
// ends, or half of a surrogate pair without its other half (the UTF-16 codec passes those
// through, and they could not be written back). -1 when there is none.
int firstNonText(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\r' && u != '\n')
            return i;
        if (c.isHighSurrogate()) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate())
                return i;
            // The low half was just checked, so it is stepped over; otherwise the next round would
            // report it as standing alone.
            ++i;
        } else if (c.isLowSurrogate()) {
            return i;
        }
    }
    return -1;
}

} // namespace

bool CCsvFormat::decode(const QByteArray &bytes,
                        const QString &codecName,
                        QString *text,
                        QString *error,
                        int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    QByteArray name = codecName.toLatin1();
    int skip = 0;
    // The marks are tested before the chosen name, so a mark overrides the caller's encoding.
    // `skip` then keeps the mark out of the decoded text.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        name = "UTF-8";
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        name = "UTF-16LE";
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        name = "UTF-16BE";
        skip = 2;
    } else if (name.compare("UTF-16", Qt::CaseInsensitive) == 0) {
        // The export writes "UTF-16" little-endian without a mark.
        name = "UTF-16LE";
    }
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec) {
        if (error)
            *error = QStringLiteral("Unknown encoding: %1").arg(QString::fromLatin1(name));
        return false;
    }
    // UTF-16 is made of two-byte units, so an odd count cannot be whole text. No line is known at
    // this point and `errorLine` stays 0.
    const bool wide = name.startsWith("UTF-16");
    if (wide && (bytes.size() - skip) % 2 != 0) {
        if (error)
            *error = QStringLiteral("The file is not a text file in the chosen encoding.");
        return false;
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(bytes.constData() + skip, bytes.size() - skip, &state);
    int bad = firstNonText(decoded);
    // The replacement character is searched for only when the codec counted invalid input, since a
    // file may hold that character as real text. The earlier of the two faults wins; if neither
    // has a position, the end of the text is reported.
    if (state.invalidChars > 0) {
        // The codec puts the replacement character where it could not read.
        const int replaced = decoded.indexOf(QChar(QChar::ReplacementCharacter));
        if (replaced >= 0 && (bad < 0 || replaced < bad))
            bad = replaced;
        else if (bad < 0)
            bad = decoded.size();
    } else if (bad < 0 && state.remainingChars != 0) {
        bad = decoded.size();
    }
    if (bad >= 0) {
        if (error)
            *error = QStringLiteral("The file is not a text file in the chosen encoding.");
        if (errorLine)
            *errorLine = lineAt(decoded, bad);
        return false;
    }
    if (text)
        *text = decoded;
    return true;
}

// A doubled quote flips `quoted` twice and so changes nothing. The quoted test comes before the
// line end test, so a title with a line break does not cut the count short. The line "a";"b,c";"d"
// has two semicolons and no counted comma, which gives the semicolon.
QChar CCsvFormat::detectDelimiter(const QString &text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    QChar delimiter = QLatin1Char(',');
    if (semicolons >= commas && semicolons >= tabs)
        delimiter = QLatin1Char(';');
    // This test comes after the one for the semicolon, so the tab wins a tie. A first line with no
    // separator at all is such a tie, 0 to 0 to 0, and gives the tab.
    if (tabs >= commas && tabs >= semicolons)
        delimiter = QLatin1Char('\t');
    return delimiter;
}

// Walks the text once as a small state machine: inside quotes just a quote is special, outside
// them the delimiter, the line ends and an opening quote are. The flags `rowStarted` and
// `cellStarted` tell an empty cell from no cell at all, so a line of just "" gives one empty cell
// and a blank line gives no row.
QList<CCsvFormat::Row> CCsvFormat::parse(const QString &text, QChar delimiter, int *unclosedQuoteLine)
{
    int quoteLine = 0;
    QList<Row> rows;
    Row row;
    QString cell;
    int line = 1;
    row.line = 1;
    bool quoted = false; // inside a quoted cell
    bool cellStarted = false; // the current cell has content or quotes
    bool rowStarted = false;
    const int size = text.size();
    const QChar *data = text.constData();

    // The cell is gathered in one buffer that keeps its room from cell to cell, and each row
    // starts with room for as many cells as the row before: a file of many rows is parsed with
    // one allocation per cell, not a growing string per cell and a growing list per row.
    auto endCell = [&] {
        row.cells.append(cell.isEmpty() ? QString() : QString(cell.constData(), cell.size()));
        cell.resize(0);
        cellStarted = false;
    };
    // The last cell of a line has no delimiter behind it, so it is closed here. The row is copied
    // into the list before its cells are cleared for the next one.
    auto endRow = [&] {
        const int cells = row.cells.size() + (rowStarted ? 1 : 0);
        if (rowStarted) {
            endCell();
            rows.append(row);
        }
        row.cells.clear();
        row.cells.reserve(cells);
        cell.resize(0);
        cellStarted = false;
        rowStarted = false;
    };

    for (int i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row stand for one, and the second is skipped so that it does not
                // close the cell.
                if (i + 1 < size && data[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside a cell still count, so that rows further down report the line
                // on which they really start.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endRow();
            if (c == QLatin1Char('\r') && i + 1 < size && data[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            row.line = line;
            continue;
        }
        // Any character other than a line end starts the row, even a delimiter: a line of one
        // comma gives two empty cells.
        if (!rowStarted) {
            rowStarted = true;
            row.line = line;
        }
        if (c == delimiter) {
            // A quote opens a cell only as its first character; later in an unquoted cell it is
            // plain text, so 5" stays 5". Text after a closing quote is added to the cell, so "a"b
            // gives ab.
            endCell();
        } else if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            quoteLine = line;
            cellStarted = true;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Ends a last line that has no line end. After a file that does end with one, no row is
    // started and nothing is added.
    endRow();
    if (unclosedQuoteLine)
        *unclosedQuoteLine = quoted ? quoteLine : 0;
    return rows;
}
