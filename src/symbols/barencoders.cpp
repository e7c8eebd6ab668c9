#include "barencoders.h"

#include <QVector>

namespace {

// BAR_EMPTY, BAR_TOO_LONG or BAR_OK.
int textLength(const QByteArray &text)
{
    if (text.isEmpty())
        return BAR_EMPTY;
    return text.size() > BAR_MAX_TEXT ? BAR_TOO_LONG : BAR_OK;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits of a number-only text. Spaces and hyphens only group the digits (as in a
// printed ISBN or ZIP code) and are dropped; any other character makes the text invalid.
int numberDigits(const QByteArray &text, QByteArray &digits)
{
    if (const int r = textLength(text))
        return r;
    digits.clear();
    for (char c : text) {
        if (isDigit(c))
            digits += c;
        else if (c != ' ' && c != '-')
            return BAR_INVALID;
    }
    return digits.isEmpty() ? BAR_INVALID : BAR_OK;
}

// Check digit with weights 3 and 1 from the rightmost digit.
int mod10Check(const QByteArray &digits)
{
    int sum = 0;
    int weight = 3;
    for (int i = digits.size() - 1; i >= 0; --i) {
        sum += (digits.at(i) - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

char textZone(int digit)
{
    return char(digit < 5 ? 'U' + digit : 'u' + digit - 5);
}

char leftGlyph(int digit, char set)
{
    return char((set == 'A' ? '0' : 'A') + digit);
}

char rightGlyph(int digit)
{
    return char('K' + digit);
}

char addOnGlyph(int digit, char set)
{
    static const char addOnA[10] = {34, 35, 36, 37, 38, 44, 46, 47, 58, 59};
    static const char addOnB[10] = {122, 61, 63, 64, 91, 92, 93, 95, 123, 125};
    return set == 'A' ? addOnA[digit] : addOnB[digit];
}

// Parities of a 2- or 5-digit add-on.
QByteArray addOnParity(const QByteArray &addOn)
{
    if (addOn.size() == 2) {
        static const char *const two[4] = {"AA", "AB", "BA", "BB"};
        return two[addOn.toInt() % 4];
    }
    static const char *const five[10] = {"BBAAA",
                                         "BABAA",
                                         "BAABA",
                                         "BAAAB",
                                         "ABBAA",
                                         "AABBA",
                                         "AAABB",
                                         "ABABA",
                                         "ABAAB",
                                         "AABAB"};
    const auto d = [&](int i) { return addOn.at(i) - '0'; };
    const int sum = 3 * (d(0) + d(2) + d(4)) + 9 * (d(1) + d(3));
    return five[sum % 10];
}

QByteArray addOnGlyphs(const QByteArray &addOn)
{
    QByteArray out("+");
    const QByteArray parity = addOnParity(addOn);
    for (int i = 0; i < addOn.size(); ++i) {
        if (i > 0)
            out += '!';
        out += addOnGlyph(addOn.at(i) - '0', parity.at(i));
    }
    return out;
}

// The digit counts an EAN/UPC text may have: the total, whether a check digit follows the
// number, and the length of the add-on.
struct EanForm
{
    int total;
    bool hasCheck;
    int addOn;
};

// Splits an EAN/UPC text into the number without check digit and the add-on.
int eanNumber(const QByteArray &text,
              int numberLength,
              const EanForm *forms,
              int formCount,
              QByteArray &number,
              QByteArray &addOn)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    for (int f = 0; f < formCount; ++f) {
        if (forms[f].total != digits.size())
            continue;
        number = digits.left(numberLength);
        addOn = digits.right(forms[f].addOn);
        if (forms[f].addOn == 0)
            addOn.clear();
        // A given check digit that does not match means the number was mistyped: drawing the
        // corrected number would print a different article than the one stored.
        if (forms[f].hasCheck && digits.at(numberLength) - '0' != mod10Check(number))
            return BAR_INVALID;
        return BAR_OK;
    }
    return BAR_INVALID;
}

} // namespace

int encodeEan13(const QByteArray &text, QByteArray &glyphs)
{
    static const EanForm forms[] = {{12, false, 0},
                                    {13, true, 0},
                                    {14, false, 2},
                                    {15, true, 2},
                                    {17, false, 5},
                                    {18, true, 5}};
    QByteArray number, addOn;
    if (const int r = eanNumber(text, 12, forms, 6, number, addOn))
        return r;

    static const char *const sets[10] = {"AAAAAA",
                                         "AABABB",
                                         "AABBAB",
                                         "AABBBA",
                                         "ABAABB",
                                         "ABBAAB",
                                         "ABBBAA",
                                         "ABABAB",
                                         "ABABBA",
                                         "ABBABA"};
    const int first = number.at(0) - '0';
    QByteArray out;
    out += textZone(first);
    out += '(';
    for (int i = 1; i < 7; ++i)
        out += leftGlyph(number.at(i) - '0', sets[first][i - 1]);
    out += '*';
    for (int i = 7; i < 12; ++i)
        out += rightGlyph(number.at(i) - '0');
    out += rightGlyph(mod10Check(number));
    out += '(';
    if (!addOn.isEmpty()) {
        out += ' ';
        out += addOnGlyphs(addOn);
    }
    glyphs = out;
    return BAR_OK;
}

int encodeUpcA(const QByteArray &text, QByteArray &glyphs)
{
    static const EanForm forms[] = {{11, false, 0},
                                    {12, true, 0},
                                    {13, false, 2},
                                    {14, true, 2},
                                    {16, false, 5},
                                    {17, true, 5}};
    QByteArray number, addOn;
    if (const int r = eanNumber(text, 11, forms, 6, number, addOn))
        return r;

    const int check = mod10Check(number);
    QByteArray out;
    out += textZone(number.at(0) - '0');
    out += '(';
    out += char('a' + number.at(0) - '0');
    for (int i = 1; i < 6; ++i)
        out += leftGlyph(number.at(i) - '0', 'A');
    out += '*';
    for (int i = 6; i < 11; ++i)
        out += rightGlyph(number.at(i) - '0');
    out += char('k' + check);
    out += '(';
    out += textZone(check);
    if (!addOn.isEmpty())
        out += addOnGlyphs(addOn);
    glyphs = out;
    return BAR_OK;
}

int encodeEan8(const QByteArray &text, QByteArray &glyphs)
{
    static const EanForm forms[] = {{7, false, 0}, {8, true, 0}};
    QByteArray number, addOn;
    if (const int r = eanNumber(text, 7, forms, 2, number, addOn))
        return r;

    QByteArray out("(");
    for (int i = 0; i < 4; ++i)
        out += leftGlyph(number.at(i) - '0', 'A');
    out += '*';
    for (int i = 4; i < 7; ++i)
        out += rightGlyph(number.at(i) - '0');
    out += rightGlyph(mod10Check(number));
    out += '(';
    glyphs = out;
    return BAR_OK;
}

namespace {

constexpr int CODE128_START_A = 103;
constexpr int CODE128_START_B = 104;
constexpr int CODE128_START_C = 105;
constexpr int CODE128_CODE_C = 99;
constexpr int CODE128_CODE_B = 100;
constexpr int CODE128_CODE_A = 101;
constexpr int CODE128_FNC1 = 102;

// The glyph-string byte of a symbol value. Value 0 has its own byte so that a space never
// ends up in the glyph string; 95 and up skip the bytes 127 to 194.
char code128Glyph(int value)
{
    return char(value == 0 ? 194 : value <= 94 ? value + 32 : value + 100);
}

// Glyph string of symbol values that begin with the start value: the values, the check
// character (start value plus the sum of position times value, modulo 103) and Stop.
QByteArray code128Glyphs(const QVector<int> &values)
{
    QByteArray out;
    out.reserve(values.size() + 2);
    int sum = 0;
    for (int i = 0; i < values.size(); ++i) {
        sum += qMax(i, 1) * values.at(i);
        out += code128Glyph(values.at(i));
    }
    out += code128Glyph(sum % 103);
    out += char(206);
    return out;
}

// Glyph string of a text that code set A or B writes as it stands (value = byte - 32); a
// byte below the space or above last is refused.
int code128Direct(const QByteArray &text, int start, char last, QByteArray &glyphs)
{
    if (const int r = textLength(text))
        return r;
    QVector<int> values {start};
    for (char c : text) {
        if (c < 32 || c > last)
            return BAR_INVALID;
        values += c - 32;
    }
    glyphs = code128Glyphs(values);
    return BAR_OK;
}

} // namespace

int encodeCode128(const QByteArray &text, QByteArray &glyphs)
{
    // Code set B holds the printable ASCII characters only; other bytes would land on the
    // glyphs of the control and stop characters.
    return code128Direct(text, CODE128_START_B, 126, glyphs);
}

int encodeCode128SetA(const QByteArray &text, QByteArray &glyphs)
{
    // The lower-case letters and the signs after them are control characters in code set A:
    // written as they stand they would be read as a different text.
    return code128Direct(text, CODE128_START_A, 95, glyphs);
}

int encodeCode128SetC(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    if (digits.size() % 2)
        digits.prepend('0');
    QVector<int> values {CODE128_START_C};
    for (int i = 0; i < digits.size(); i += 2)
        values += digits.mid(i, 2).toInt();
    glyphs = code128Glyphs(values);
    return BAR_OK;
}

namespace {

bool isFnc1(quint8 b)
{
    return b == BAR_FNC1 || (b >= BAR_AI_MARKER_FIRST && b <= BAR_AI_MARKER_LAST);
}

// Replaces the escapes of a Code 128 text by the bytes they stand for.
int code128Unescape(const QByteArray &text, QByteArray &data)
{
    data.clear();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != '~') {
            data += text.at(i);
            continue;
        }
        const QByteArray code = text.mid(i + 1, 3);
        if (code.startsWith('~')) {
            data += '~';
            i += 1;
            continue;
        }
        if (code.size() < 3 || !isDigit(code.at(1)) || !isDigit(code.at(2)))
            return BAR_INVALID;
        if (code.at(0) == 'm') {
            const int count = code.mid(1).toInt();
            QByteArray digits;
            for (int j = data.size() - 1; j >= 0 && digits.size() < count; --j) {
                if (isDigit(data.at(j)))
                    digits.prepend(data.at(j));
            }
            if (count == 0 || digits.size() < count)
                return BAR_INVALID;
            data += mod10CheckChar(digits);
        } else {
            if (!isDigit(code.at(0)))
                return BAR_INVALID;
            const int byte = code.toInt();
            if (!((byte >= 1 && byte <= 31) || byte == BAR_FNC2 || isFnc1(quint8(byte))))
                return BAR_INVALID;
            data += char(byte);
        }
        i += 3;
    }
    return BAR_OK;
}

// The bytes a Code 128 text stands for, refused when one of them has no symbol character.
int code128Data(const QByteArray &text, bool escapes, QByteArray &data)
{
    if (const int r = textLength(text))
        return r;
    if (!escapes)
        data = text;
    else if (const int r = code128Unescape(text, data))
        return r;
    if (data.isEmpty())
        return BAR_INVALID;
    for (char c : data) {
        const quint8 b = quint8(c);
        if (b == 0 || (b > 126 && b != BAR_FNC2 && !isFnc1(b)))
            return BAR_INVALID;
    }
    return BAR_OK;
}

int digitRun(const QByteArray &data, int from)
{
    int end = from;
    while (end < data.size() && isDigit(data.at(end)))
        ++end;
    return end - from;
}

enum Code128Set { SetA, SetB, SetC };

int encodeCode128Data(const QByteArray &data, QByteArray &glyphs)
{
    const quint8 first = quint8(data.at(0));
    Code128Set set = first < 32 ? SetA : digitRun(data, 0) >= 4 || isFnc1(first) ? SetC : SetB;
    QVector<int> values {set == SetA   ? CODE128_START_A
                         : set == SetB ? CODE128_START_B
                                       : CODE128_START_C};
    const auto switchTo = [&](Code128Set to) {
        if (set != to)
            values += to == SetA ? CODE128_CODE_A : to == SetB ? CODE128_CODE_B : CODE128_CODE_C;
        set = to;
    };
    for (int i = 0; i < data.size();) {
        const quint8 b = quint8(data.at(i));
        if (isFnc1(b)) {
            values += CODE128_FNC1;
            ++i;
            continue;
        }
        int run = digitRun(data, i);
        if (run >= 4 || (set == SetC && run >= 2)) {
            if (set != SetC && run % 2) {
                values += b - 32;
                ++i;
                --run;
            }
            switchTo(SetC);
            for (; run >= 2; run -= 2, i += 2)
                values += data.mid(i, 2).toInt();
            continue; // an odd digit left over in set C goes to set A or B below
        }
        if (b == BAR_FNC2) {
            if (set == SetC)
                switchTo(SetB);
            values += b - 100;
        } else if (b < 32) {
            switchTo(SetA);
            values += b + 64;
        } else {
            if (set != SetA || b > 95)
                switchTo(SetB);
            values += b - 32;
        }
        ++i;
    }
    glyphs = code128Glyphs(values);
    return BAR_OK;
}

// Characters an application identifier takes, by its first two digits.
int applicationIdentifierLength(int lead)
{
    if (lead == 80 || lead == 81 || (lead >= 31 && lead <= 34))
        return 4;
    if ((lead >= 40 && lead <= 49) || (lead >= 23 && lead <= 25))
        return 3;
    if (lead <= 30 || lead >= 90)
        return 2;
    return 4;
}

} // namespace

int encodeCode128Auto(const QByteArray &text, QByteArray &glyphs, bool escapes)
{
    QByteArray data;
    if (const int r = code128Data(text, escapes, data))
        return r;
    return encodeCode128Data(data, glyphs);
}

int encodeUccEan128(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray data;
    if (const int r = code128Data(text, true, data))
        return r;
    // Looked at after the escapes: a text that begins with an escaped FNC1 already has one.
    if (!isFnc1(quint8(data.at(0))))
        data.prepend(char(BAR_FNC1));
    return encodeCode128Data(data, glyphs);
}

int code128HumanText(const QByteArray &text, QByteArray &human, bool escapes)
{
    QByteArray data;
    if (const int r = code128Data(text, escapes, data))
        return r;
    QByteArray out;
    const auto plain = [&](quint8 b) {
        if (b < 32)
            out += ' ';
        else if (b <= 126)
            out += char(b);
    };
    for (int i = 0; i < data.size(); ++i) {
        const quint8 b = quint8(data.at(i));
        int span = 0;
        if (b >= BAR_AI_MARKER_FIRST && b <= BAR_AI_MARKER_LAST)
            span = b - BAR_AI_MARKER_FIRST + 2;
        else if (b == BAR_FNC1 && digitRun(data, i + 1) >= 2)
            span = applicationIdentifierLength(data.mid(i + 1, 2).toInt());
        if (span == 0) {
            plain(b);
            continue;
        }
        out += " (";
        for (; span > 0 && i + 1 < data.size(); --span)
            plain(quint8(data.at(++i)));
        out += ") ";
    }
    human = out;
    return BAR_OK;
}

namespace {

// Value of a Code 39 / Code 93 character (already upper-cased), or -1.
int code93Value(char c)
{
    static const char chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    for (int v = 0; v < 43; ++v) {
        if (chars[v] == c)
            return v;
    }
    return -1;
}

char toUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The upper-cased text when every character is in the shared Code 39 / Code 93 alphabet.
int code39Text(const QByteArray &text, QByteArray &kept)
{
    if (const int r = textLength(text))
        return r;
    kept.clear();
    for (char c : text) {
        c = toUpperAscii(c);
        if (code93Value(c) < 0)
            return BAR_INVALID;
        kept += c;
    }
    return BAR_OK;
}

char code93CheckGlyph(int value)
{
    static const char glyph[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%!#&@";
    return value == 38 ? '=' : glyph[value];
}

} // namespace

int encodeCode39(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray kept;
    if (const int r = code39Text(text, kept))
        return r;
    kept.replace(' ', '=');
    glyphs = '*' + kept + '*';
    return BAR_OK;
}

int encodeCode93(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray kept;
    if (const int r = code39Text(text, kept))
        return r;
    int c = 0;
    int k = 0;
    for (int i = kept.size() - 1, pos = 0; i >= 0; --i, ++pos) {
        const int value = code93Value(kept.at(i));
        c += value * (pos % 20 + 1);
        k += value * ((pos + 1) % 15 + 1);
    }
    c %= 47;
    k = (k + c) % 47;
    kept.replace(' ', '=');
    glyphs = '(' + kept + code93CheckGlyph(c) + code93CheckGlyph(k) + ')';
    return BAR_OK;
}

int encodeCodabar(const QByteArray &text, QByteArray &glyphs)
{
    if (const int r = textLength(text))
        return r;
    for (char c : text) {
        if (!isDigit(c) && !QByteArray("$+-/.:").contains(c))
            return BAR_INVALID;
    }
    glyphs = 'A' + text + 'B';
    return BAR_OK;
}

int encodePostnet(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    int sum = 0;
    for (char c : digits)
        sum += c - '0';
    glyphs = '(' + digits + char('0' + (10 - sum % 10) % 10) + ')';
    return BAR_OK;
}

int msiCheckDigit(const QByteArray &digits)
{
    // Doubling the number formed by the odd-position digits has the same digit sum as
    // doubling each digit and adding the digits of each product, which works at any length.
    int total = 0;
    for (int i = digits.size() - 1, pos = 1; i >= 0; --i, ++pos) {
        const int d = digits.at(i) - '0';
        total += pos % 2 ? (d < 5 ? 2 * d : 2 * d - 9) : d;
    }
    return (10 - total % 10) % 10;
}

int encodeMsi(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    glyphs = '(' + digits + char('0' + msiCheckDigit(digits)) + ')';
    return BAR_OK;
}

int encodeInterleaved2of5(const QByteArray &text, QByteArray &modules)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    if (digits.size() % 2)
        digits.prepend('0');
    static const char *const patterns[10] = {"NNWWN",
                                             "WNNNW",
                                             "NWNNW",
                                             "WWNNN",
                                             "NNWNW",
                                             "WNWNN",
                                             "NWWNN",
                                             "NNNWW",
                                             "WNNWN",
                                             "NWNWN"};
    QByteArray out;
    out.reserve(8 + digits.size() / 2 * 14);
    out += QByteArray("\1\0\1\0", 4);
    for (int i = 0; i < digits.size(); i += 2) {
        const char *bars = patterns[digits.at(i) - '0'];
        const char *spaces = patterns[digits.at(i + 1) - '0'];
        for (int e = 0; e < 5; ++e) {
            out += QByteArray(bars[e] == 'W' ? 2 : 1, '\1');
            out += QByteArray(spaces[e] == 'W' ? 2 : 1, '\0');
        }
    }
    out += QByteArray("\1\1\0\1", 4);
    modules = out;
    return BAR_OK;
}

int encodeInterleaved2of5Check(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray digits;
    if (const int r = numberDigits(text, digits))
        return r;
    digits += mod10CheckChar(digits);
    if (digits.size() % 2)
        digits.prepend('0');
    QByteArray out;
    out += char(203);
    for (int i = 0; i < digits.size(); i += 2) {
        const int value = digits.mid(i, 2).toInt();
        out += char(value <= 93 ? value + 33 : value + 103);
    }
    out += char(204);
    glyphs = out;
    return BAR_OK;
}

int encodeCode39Mod43(const QByteArray &text, QByteArray &glyphs)
{
    QByteArray kept;
    if (const int r = code39Text(text, kept))
        return r;
    int sum = 0;
    for (char c : kept)
        sum += code93Value(c);
    kept.replace(' ', '=');
    glyphs = '*' + kept + code93CheckGlyph(sum % 43) + '*';
    return BAR_OK;
}

int expandUpcE(QByteArray &number)
{
    if (number.isEmpty())
        return BAR_EMPTY;
    const QByteArray e = number.size() == 6 ? '0' + number : number;
    if (e.size() != 7 || digitRun(e, 0) != 7)
        return BAR_INVALID;
    const char last = e.at(6);
    const QByteArray c = e.mid(1, 5);
    QByteArray out(1, e.at(0));
    if (last <= '2')
        out += c.left(2) + last + "0000" + c.mid(2);
    else if (last == '3')
        out += c.left(3) + "00000" + c.mid(3);
    else if (last == '4')
        out += c.left(4) + "00000" + c.mid(4);
    else
        out += c + "0000" + last;
    number = out;
    return BAR_OK;
}

char mod10CheckChar(const QByteArray &digits)
{
    return char('0' + mod10Check(digits));
}
