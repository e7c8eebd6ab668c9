/*
 * Parses JSON text into a table of typed entries and writes it back. parseAt walks the text
 * character by character: nested objects become child objects, while other values, arrays
 * included, stay raw text with a one-letter type. The getters look up an entry, check its letter
 * unless forced, and convert the text only then; the setters build entries of the same form.
 * Copying and assigning go through toText and parse. The table owns what its entries point to, so
 * they enter through replace and are freed through release.
 */
#include "qdropboxjson.h"

#include <QDate>
#include <QTime>

namespace {

// parseAt files a top-level array under this key, and getArray() without a key reads it from
// there.
const QString anonArrayKey = QStringLiteral("_anonArray");

// The order matters: position plus one is the weekday or month number that QDate uses.
const char *const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const monthNames[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts from 1 so that 0 can mean not found: Aug gives 8.
int lookUp(const QString &name, const char *const *list, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(list[i]))
            return i + 1;
    return 0;
}

// True when the character at `index` follows an odd run of backslashes (it is escaped).
bool isEscaped(const QString &text, int index)
{
    // Backslashes in pairs stand for themselves. In \\" the run is 2 and the quote ends the
    // string; in \" it is 1 and the quote belongs to the text.
    int run = 0;
    while (index - run - 1 >= 0 && text.at(index - run - 1) == QLatin1Char('\\'))
        ++run;
    return run % 2 == 1;
}

// Stricter than toInt, which also takes a sign or surrounding spaces. Empty text is refused.
bool digitsOnly(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

QDropboxJson::QDropboxJson(QObject *parent)
    : QObject(parent)
{
}

QDropboxJson::QDropboxJson(const QString &text, QObject *parent)
    : QObject(parent)
{
    parse(text);
}

// Copies are values: they take no QObject parent, so that a copy kept on the stack or in a
// list is never deleted a second time by the source's parent.
QDropboxJson::QDropboxJson(const QDropboxJson &other)
    : QObject(nullptr)
{
    parse(other.toText());
}

QDropboxJson::~QDropboxJson()
{
    clear();
}

// The parent stays as it is. An empty source has empty text, which leaves this object empty and
// invalid.
void QDropboxJson::assignFrom(const QDropboxJson &other)
{
    if (&other != this)
        parse(other.toText());
}

// Works for both kinds of entry, since deleting a null pointer does nothing. Nulling the pointers
// keeps a second call from deleting twice.
void QDropboxJson::release(Entry &entry)
{
    delete entry.text;
    delete entry.object;
    entry.text = nullptr;
    entry.object = nullptr;
}

void QDropboxJson::clear()
{
    for (auto it = table.begin(); it != table.end(); ++it)
        release(it.value());
    table.clear();
}

void QDropboxJson::parse(const QString &text)
{
    parseAt(text, 0);
}

// The order of the tests decides the letter. Quotes come first, so "12" is a string. Then 12 is N,
// 3000000000 exceeds int and is U, and 5000000000 exceeds both and ends as F. Anything unmatched,
// such as null, gets the question mark.
QChar QDropboxJson::classify(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return QLatin1Char('S');
    bool ok = false;
    value.toInt(&ok, 10);
    if (ok)
        return QLatin1Char('N');
    value.toUInt(&ok, 10);
    if (ok)
        return QLatin1Char('U');
    if (value == QLatin1String("true") || value == QLatin1String("false"))
        return QLatin1Char('B');
    if (value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')))
        return QLatin1Char('A');
    value.toDouble(&ok);
    if (ok)
        return QLatin1Char('F');
    return QLatin1Char('?');
}

// Takes over the pointers held by the entry. An old entry under the same key is freed first, as
// overwriting it would leak its text or object.
void QDropboxJson::replace(const QString &key, const Entry &entry)
{
    auto it = table.find(key);
    if (it != table.end()) {
        release(it.value());
        it.value() = entry;
    } else {
        table.insert(key, entry);
    }
}

void QDropboxJson::store(const QString &key, const QString &value)
{
    // parseAt keeps the blank behind a colon, and it would hide the opening quote or bracket from
    // classify.
    const QString trimmed = value.trimmed();
    Entry entry;
    entry.type = classify(trimmed);
    entry.text = new QString(trimmed);
    replace(key, entry);
}

// Collects characters in current; a colon turns them into the key and a comma into the value, with
// valueMode telling which of the two is being read. For {"a": 1} the key becomes a, and the 1 is
// stored after the loop because no comma follows it.
void QDropboxJson::parseAt(const QString &source, int depth)
{
    clear();
    valid = true;
    anonymousArray = false;

    QString text = source;
    // The brackets must be the very first and last characters, so surrounding blanks have to be
    // trimmed beforehand, as handleWriteReply does.
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
        // an object
    } else if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        // Wrapping lets the loop below handle one form only: [1,2] becomes {"_anonArray":[1,2]}.
        anonymousArray = true;
        text = QStringLiteral("{\"") + anonArrayKey + QStringLiteral("\":") + text
               + QLatin1Char('}');
    } else {
        valid = false;
        return;
    }
    // Every nested object costs one recursive call, so the limit bounds the stack. A child refused
    // here makes all objects around it invalid too.
    if (depth > maxDepth) {
        valid = false;
        return;
    }

    QString current;
    QString key;
    QString value;
    bool valueMode = false;
    bool inString = false;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        bool storeRequest = false;
        bool objectRequest = false;
        bool arrayRequest = false;
        int next = i + 1;

        switch (u) {
        case ' ':
            // Blanks are kept only within values, where strings need them; elsewhere they are
            // dropped.
            if (valueMode)
                current += c;
            break;
        case '"':
            // An escaped quote belongs to the string; it neither ends nor starts one.
            if (valueMode) {
                current += c;
                if (!isEscaped(text, i))
                    inString = !inString;
            }
            break;
        case ',':
            // Inside a string the comma is text, otherwise it completes the pair.
            if (inString) {
                current += c;
            } else {
                value = current.trimmed();
                current.clear();
                valueMode = false;
                storeRequest = true;
            }
            break;
        case ':':
            // Only the first colon separates key and value. Later ones belong to the value, as in
            // the time 22:31:20.
            if (valueMode) {
                current += c;
            } else {
                key = current.trimmed();
                current.clear();
                valueMode = true;
            }
            break;
        case '[':
            if (valueMode && inString)
                current += c;
            else
                arrayRequest = true;
            break;
        case '{':
            if (valueMode) {
                if (inString)
                    current += c;
                else
                    objectRequest = true;
            } else if (i != 0) {
                objectRequest = true;
            }
            break;
        case '}':
            // Outside a string the brace is dropped, so it does not end up in the last value still
            // waiting in current.
            if (valueMode && inString)
                current += c;
            break;
        default:
            current += c;
            break;
        }

        if (objectRequest) {
            // Braces inside strings (a file named "a}b") do not count.
            int level = 1;
            // Finds the matching closing brace by counting levels. In {"a": {"b": 1}, "c": 2} the
            // scan starts behind index 6 and stops with j at 14, so the child gets the 8
            // characters {"b": 1} and reading resumes at 16.
            int j = i + 1;
            bool quoted = false;
            while (j < n && level > 0) {
                const QChar ch = text.at(j);
                if (ch == QLatin1Char('"') && !isEscaped(text, j))
                    quoted = !quoted;
                else if (!quoted && ch == QLatin1Char('{'))
                    ++level;
                else if (!quoted && ch == QLatin1Char('}'))
                    --level;
                ++j;
            }
            // j is one past the character that closed the object (or the end of the text).
            auto *child = new QDropboxJson;
            child->parseAt(text.mid(i, j - i), depth + 1);
            if (child->isValid()) {
                Entry entry;
                entry.type = QLatin1Char('J');
                entry.object = child;
                // The table owns the child from here on.
                replace(key, entry);
            } else {
                delete child;
                valid = false;
            }
            // An empty key tells the check after the loop that no value is pending. Skipping the
            // comma matters too, as it would store an entry under an empty key. In compact text
            // the second skipped character is the quote opening the next key, which has no effect
            // outside a value.
            key.clear();
            current.clear();
            storeRequest = false;
            valueMode = false;
            // The two characters behind the closing brace (normally ", ") are skipped.
            next = j + 2;
        }

        if (arrayRequest) {
            // The array is copied as raw text and split only when getArray is called.
            current = QStringLiteral("[");
            bool inArrayString = false;
            int k = i + 1;
            // If no closing bracket turns up, this value ends the outer loop as well.
            int close = n;
            while (k < n) {
                const QChar ch = text.at(k);
                // The backslash branch consumes the character behind it, so a quote seen here is
                // not escaped and really opens or closes a string.
                if (ch == QLatin1Char('"')) {
                    inArrayString = !inArrayString;
                    current += ch;
                } else if (ch == QLatin1Char('\\')) {
                    // An escape is kept as received, with the character it escapes.
                    current += ch;
                    if (k + 1 < n) {
                        current += text.at(k + 1);
                        ++k;
                    }
                } else if (ch == QLatin1Char(']')) {
                    current += ch;
                    // A bracket within quotes is part of the text and does not end the array.
                    if (!inArrayString) {
                        close = k;
                        break;
                    }
                } else {
                    current += ch;
                }
                ++k;
            }
            value = current;
            current.clear();
            valueMode = false;
            storeRequest = true;
            // The one character behind the closing bracket (normally ",") is skipped.
            next = close + 2;
        }

        if (storeRequest) {
            store(key, value);
            key.clear();
            value.clear();
        }
        i = next;
    }

    // Stores the last pair, which has no comma behind it. A key followed by nothing, as in {"a":},
    // makes the object invalid.
    if (!key.isEmpty()) {
        if (current.isEmpty())
            valid = false;
        else
            store(key, current);
    }
}

// The pointer leads into the table and holds only until the table is changed.
const QDropboxJson::Entry *QDropboxJson::find(const QString &key) const
{
    auto it = table.constFind(key);
    return it == table.constEnd() ? nullptr : &it.value();
}

bool QDropboxJson::hasKey(const QString &key) const
{
    return table.contains(key);
}

QDropboxJson::ValueType QDropboxJson::valueType(const QString &key) const
{
    const Entry *entry = find(key);
    // A missing key and a value of unrecognized form give the same answer; hasKey tells them
    // apart.
    if (!entry)
        return UnknownValue;
    switch (entry->type.unicode()) {
    case 'N':
        return IntValue;
    case 'S':
        return StringValue;
    case 'J':
        return ObjectValue;
    case 'A':
        return ArrayValue;
    case 'F':
        return DoubleValue;
    case 'B':
        return BoolValue;
    case 'U':
        return UIntValue;
    default:
        return UnknownValue;
    }
}

namespace {

// The raw text of an entry when its letter matches or force is set; null otherwise.
const QString *rawText(const QString *text, QChar type, char wanted, bool force)
{
    if (!text)
        return nullptr;
    return (force || type == QLatin1Char(wanted)) ? text : nullptr;
}

} // namespace

// A missing key, another type and unreadable text all give 0, so valueType is needed to recognize
// a real 0.
qint64 QDropboxJson::getInt(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'N', force) : nullptr;
    if (!text)
        return 0;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : 0;
}

// Unforced, a parsed number is accepted only if it was too large for int. With force, 12 and
// 5000000000 are read too, although classify marks them N and F.
quint64 QDropboxJson::getUInt(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'U', force) : nullptr;
    if (!text)
        return 0;
    bool ok = false;
    const quint64 value = text->toULongLong(&ok, 10);
    return ok ? value : 0;
}

// A parsed whole number carries N, so reading 3 as 3.0 needs force.
double QDropboxJson::getDouble(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'F', force) : nullptr;
    if (!text)
        return 0.0;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok ? value : 0.0;
}

bool QDropboxJson::getBool(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'B', force) : nullptr;
    if (!text)
        return false;
    // Unforced, the text can only be true or false. With force, everything except false counts as
    // true.
    return *text != QLatin1String("false");
}

QString QDropboxJson::getString(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'S', force) : nullptr;
    if (!text || text->size() < 2)
        return QString();
    // Removes the enclosing quotes; escapes inside are returned as received.
    return text->mid(1, text->size() - 2);
}

QDateTime QDropboxJson::getTimestamp(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'S', force) : nullptr;
    // The opening quote and the 25 characters up to the end of the clock must be there, or the
    // fixed positions below would run past the text.
    if (!text || text->size() < 26)
        return QDateTime();
    // "\"Sat, 21 Aug 2010 22:31:20 +0000\"": fixed positions behind the opening quote.
    const QString dayName = text->mid(1, 3);
    const QString day = text->mid(6, 2);
    const QString monthName = text->mid(9, 3);
    const QString year = text->mid(13, 4);
    const QString clock = text->mid(18, 8);
    // The weekday only has to be a known name; it is not compared with the date.
    if (!lookUp(dayName, dayNames, 7) || !digitsOnly(day) || !digitsOnly(year)
        || text->at(17) != QLatin1Char(' '))
        return QDateTime();
    const int month = lookUp(monthName, monthNames, 12);
    const QDate date(year.toInt(), month, day.toInt());
    const QTime time = QTime::fromString(clock, QStringLiteral("hh:mm:ss"));
    if (!month || !date.isValid() || !time.isValid())
        return QDateTime();
    QDateTime result(date, time, Qt::UTC);
    // The zone offset ("+0000", "-0130") behind the clock; none means UTC.
    const QString zone = text->mid(27, 5);
    if (zone.size() == 5 && (zone.at(0) == QLatin1Char('+') || zone.at(0) == QLatin1Char('-'))
        && digitsOnly(zone.mid(1))) {
        // The offset is taken off to reach UTC: 22:31:20 +0200 is 120 minutes ahead and becomes
        // 20:31:20, while -0130 adds 90 minutes.
        const int minutes = zone.mid(1, 2).toInt() * 60 + zone.mid(3, 2).toInt();
        result = result.addSecs((zone.at(0) == QLatin1Char('+') ? -60 : 60) * qint64(minutes));
    }
    return result;
}

// The object stays owned by the table, so the caller must not delete it or keep it beyond a change
// of that entry.
QDropboxJson *QDropboxJson::getJson(const QString &key) const
{
    const Entry *entry = find(key);
    return entry && entry->type == QLatin1Char('J') ? entry->object : nullptr;
}

// Splits at commas outside strings and braces. ["a,b", {"c": 1, "d": 2}] gives the two elements
// a,b and {"c": 1, "d": 2}. Strings lose their quotes, while objects stay complete so that they
// can be parsed again, as QDropboxFileInfo does with folder entries.
QStringList QDropboxJson::getArray(const QString &key, bool force) const
{
    const Entry *entry = find(key);
    const QString *text = entry ? rawText(entry->text, entry->type, 'A', force) : nullptr;
    QStringList list;
    if (!text || text->size() < 2)
        return list;
    const QString inner = text->mid(1, text->size() - 2);
    QString element;
    bool inString = false;
    int level = 0;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        const bool quote = c == QLatin1Char('"');
        // Commas and blanks are kept only inside a string or an object, and quotes only inside an
        // object.
        if (((c != QLatin1Char(',') && c != QLatin1Char(' ')) || inString || level != 0)
            && (!quote || level > 0))
            element += c;
        if (quote) {
            // An escaped quote is part of the element (once); any other opens or closes a string.
            if (!isEscaped(inner, i))
                inString = !inString;
            else if (level == 0)
                element += c;
        } else if (c == QLatin1Char(',') && level == 0 && !inString) {
            list << element;
            element.clear();
        } else if (c == QLatin1Char('{') && !inString) {
            // Raised after the brace was added, and lowered after the closing one, so both braces
            // stay in the element.
            ++level;
        } else if (c == QLatin1Char('}') && !inString) {
            --level;
        }
    }
    // The last element has no comma behind it. The test keeps [] from yielding one empty element.
    if (!element.isEmpty())
        list << element;
    return list;
}

QStringList QDropboxJson::getArray() const
{
    return anonymousArray ? getArray(anonArrayKey, false) : QStringList();
}

void QDropboxJson::setInt(const QString &key, qint64 value)
{
    Entry entry;
    entry.type = QLatin1Char('N');
    entry.text = new QString(QString::number(value));
    replace(key, entry);
}

// The letter is U whatever the size, so an unforced getUInt reads back small values set here.
void QDropboxJson::setUInt(const QString &key, quint64 value)
{
    Entry entry;
    entry.type = QLatin1Char('U');
    entry.text = new QString(QString::number(value));
    replace(key, entry);
}

void QDropboxJson::setDouble(const QString &key, double value)
{
    Entry entry;
    entry.type = QLatin1Char('F');
    // Keeps six significant digits: 3.14159265 is stored as 3.14159.
    entry.text = new QString(QString::number(value, 'g', 6));
    replace(key, entry);
}

void QDropboxJson::setBool(const QString &key, bool value)
{
    Entry entry;
    entry.type = QLatin1Char('B');
    entry.text = new QString(value ? QStringLiteral("true") : QStringLiteral("false"));
    replace(key, entry);
}

// Only the enclosing quotes are added, so the value must already be escaped as JSON requires.
// getString returns it in the same form.
void QDropboxJson::setString(const QString &key, const QString &value)
{
    Entry entry;
    entry.type = QLatin1Char('S');
    entry.text = new QString(QLatin1Char('"') + value + QLatin1Char('"'));
    replace(key, entry);
}

// Writes the layout getTimestamp reads by position, hence the conversion to UTC, the two-digit day
// and the English names from the tables. An invalid date has weekday and month 0; the range checks
// then avoid a bad index, and getTimestamp rejects the resulting text.
void QDropboxJson::setTimestamp(const QString &key, const QDateTime &value)
{
    const QDateTime utc = value.toUTC();
    const int dayOfWeek = utc.date().dayOfWeek();
    const int month = utc.date().month();
    const QString dayName = dayOfWeek >= 1 && dayOfWeek <= 7 ? QLatin1String(dayNames[dayOfWeek - 1])
                                                             : QStringLiteral("<unknown>");
    const QString monthName = month >= 1 && month <= 12 ? QLatin1String(monthNames[month - 1])
                                                        : QStringLiteral("<unknown>");
    setString(key,
              QStringLiteral("%1, %2 %3 %4 +0000")
                  .arg(dayName)
                  .arg(utc.date().day(), 2, 10, QLatin1Char('0'))
                  .arg(monthName)
                  .arg(utc.toString(QStringLiteral("yyyy hh:mm:ss"))));
}

void QDropboxJson::setJson(const QString &key, const QDropboxJson &value)
{
    Entry entry;
    entry.type = QLatin1Char('J');
    // The copy is made before replace frees the old entry, so the value may be the very object
    // stored under this key.
    entry.object = new QDropboxJson(value);
    replace(key, entry);
}

// Writes the values without their letters, so parsing the text classifies them afresh: a 5 set by
// setUInt as U comes back as N.
QString QDropboxJson::toText() const
{
    if (table.isEmpty())
        return QString();
    QStringList items;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const Entry &entry = it.value();
        const QString value = entry.type == QLatin1Char('J')
                                  ? (entry.object ? entry.object->toText() : QString())
                                  : (entry.text ? *entry.text : QString());
        // String values already carry their quotes. Key and value are filled in by one call, so a
        // percent sign in the key is not taken for a marker.
        items << QStringLiteral("\"%1\": %2").arg(it.key(), value);
    }
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Tells only equal (0) from different (1) and gives no order.
int QDropboxJson::compare(const QDropboxJson &other) const
{
    if (table.size() != other.table.size())
        return 1;
    // With equal sizes, finding each key on the other side is enough. Values are compared as text,
    // so 1.0 and 1.00 differ, and nested objects are compared recursively.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const Entry *theirs = other.find(it.key());
        if (!theirs || theirs->type != it.value().type)
            return 1;
        if (it.value().type == QLatin1Char('J')) {
            if (!it.value().object || !theirs->object
                || it.value().object->compare(*theirs->object) != 0)
                return 1;
        } else if (!it.value().text || !theirs->text || *it.value().text != *theirs->text) {
            return 1;
        }
    }
    return 0;
}
