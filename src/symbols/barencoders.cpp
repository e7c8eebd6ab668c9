#include "barencoders.h"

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

int encodeCode128(const QByteArray &text, QByteArray &glyphs)
{
    if (const int r = textLength(text))
        return r;
    // Code set B holds the printable ASCII characters only; other bytes would land on the
    // glyphs of the control and stop characters.
    for (char c : text) {
        if (c < 32 || c > 126)
            return BAR_INVALID;
    }
    QByteArray out;
    out += char(204);
    int sum = 104;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        sum += (i + 1) * (c - 32);
        out += c == ' ' ? char(194) : c;
    }
    const int check = sum % 103;
    out += char(check == 0 ? 194 : check <= 94 ? check + 32 : check + 100);
    out += char(206);
    glyphs = out;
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
