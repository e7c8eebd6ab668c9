#include "barglyphtables.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

QList<sBarGlyph7> eanUpcGlyphs;
QList<sBarGlyph12> msiGlyphs;
QList<sBarGlyph5> postnetGlyphs;
QList<sBarGlyph13> code128Glyphs;
QList<sBarGlyph10> code93Glyphs;
QList<sBarGlyphList> codabarGlyphs;
QList<sBarGlyphList> code39Glyphs;

namespace {

// EAN/UPC number set A (odd parity, left half); set C is its complement and set B the
// reverse of set C.
const char *const eanSetA[10] = {"0001101",
                                 "0011001",
                                 "0010011",
                                 "0111101",
                                 "0100011",
                                 "0110001",
                                 "0101111",
                                 "0111011",
                                 "0110111",
                                 "0001011"};

// Bar and space widths of the Code 128 symbol characters 0 to 106 (106 is Stop with its
// final bar).
const char *const code128Widths[107]
        = {"212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
           "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
           "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
           "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
           "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
           "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
           "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
           "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
           "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
           "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
           "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
           "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Code 93: the 47 characters in value order (the last four are the shift characters), each
// as 9 modules.
const char code93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const char *const code93Patterns[47] = {"100010100", "101001000", "101000100", "101000010",
                                        "100101000", "100100100", "100100010", "101010000",
                                        "100010010", "100001010", "110101000", "110100100",
                                        "110100010", "110010100", "110010010", "110001010",
                                        "101101000", "101100100", "101100010", "100110100",
                                        "100011010", "101011000", "101001100", "101000110",
                                        "100101100", "100010110", "110110100", "110110010",
                                        "110101100", "110100110", "110010110", "110011010",
                                        "101101100", "101100110", "100110110", "100111010",
                                        "100101110", "111010100", "111010010", "111001010",
                                        "101101110", "101110110", "110101110", "100100110",
                                        "111011010", "111010110", "100110010"};
const char *const code93StartStop = "101011110";

// Code 39: nine elements, bar first, 1 for a wide element.
struct Code39Entry
{
    char character;
    const char *wide;
};
const Code39Entry code39Table[] = {{'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"},
                                   {'3', "101100000"}, {'4', "000110001"}, {'5', "100110000"},
                                   {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"},
                                   {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
                                   {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
                                   {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"},
                                   {'I', "001001100"}, {'J', "000011100"}, {'K', "100000011"},
                                   {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
                                   {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"},
                                   {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
                                   {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"},
                                   {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
                                   {'-', "010000101"}, {'.', "110000100"}, {'$', "010101000"},
                                   {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
                                   {'=', "011000100"}, {'*', "010010100"}};

// Codabar: seven elements, bar first, 1 for a wide element.
const Code39Entry codabarTable[] = {{'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"},
                                    {'3', "1100000"}, {'4', "0010010"}, {'5', "1000010"},
                                    {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"},
                                    {'9', "1001000"}, {'-', "0001100"}, {'$', "0011000"},
                                    {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
                                    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"},
                                    {'C', "0001011"}, {'D', "0001110"}};

// POSTNET digits 0 to 9, 1 for a full bar.
const char *const postnetDigits[10]
        = {"11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};

template<typename Glyph>
void setModules(Glyph &glyph, const char *bits)
{
    const int n = int(std::strlen(bits));
    for (int i = 0; i < n; ++i)
        glyph.modules[i] = bits[i] == '1' ? 1 : 0;
    glyph.moduleCount = quint8(n);
}

QByteArray eanPattern(int digit, char set)
{
    QByteArray a(eanSetA[digit]);
    if (set == 'A')
        return a;
    QByteArray c = a;
    for (char &ch : c)
        ch = ch == '1' ? '0' : '1';
    if (set == 'C')
        return c;
    std::reverse(c.begin(), c.end());
    return c;
}

void addEan(quint8 character, const QByteArray &bits, quint8 textByte, int moduleCount = 0)
{
    sBarGlyph7 glyph;
    glyph.character = character;
    setModules(glyph, bits.constData());
    if (moduleCount)
        glyph.moduleCount = quint8(moduleCount);
    glyph.textByte = textByte;
    eanUpcGlyphs.append(glyph);
}

void buildEanUpc()
{
    static const quint8 addOnA[10] = {34, 35, 36, 37, 38, 44, 46, 47, 58, 59};
    static const quint8 addOnB[10] = {122, 61, 63, 64, 91, 92, 93, 95, 123, 125};
    for (int d = 0; d < 10; ++d) {
        addEan(quint8('0' + d), eanPattern(d, 'A'), quint8(d));
        addEan(quint8('A' + d), eanPattern(d, 'B'), quint8(d));
        addEan(quint8('K' + d), eanPattern(d, 'C'), quint8(d));
        addEan(quint8('a' + d), eanPattern(d, 'A'), BAR_TEXT_LONG_BARS);
        addEan(quint8('k' + d), eanPattern(d, 'C'), BAR_TEXT_LONG_BARS);
        addEan(quint8(d < 5 ? 'U' + d : 'u' + d - 5), QByteArray(), quint8(d), 13);
        addEan(addOnA[d], eanPattern(d, 'A'), quint8(d));
        addEan(addOnB[d], eanPattern(d, 'B'), quint8(d));
    }
    addEan('(', "101", BAR_TEXT_LONG_BARS);
    addEan('*', "01010", BAR_TEXT_LONG_BARS);
    addEan(')', "010101", BAR_TEXT_NONE);
    addEan('+', "1011", BAR_TEXT_NONE);
    addEan('!', "01", BAR_TEXT_NONE);
    addEan(' ', "0000000", BAR_TEXT_NONE);
}

void buildMsi()
{
    auto add = [](quint8 character, const QByteArray &bits, quint8 textByte) {
        sBarGlyph12 glyph;
        glyph.character = character;
        setModules(glyph, bits.constData());
        glyph.textByte = textByte;
        msiGlyphs.append(glyph);
    };
    add('(', "110", BAR_TEXT_NONE);
    add(')', "1001", BAR_TEXT_NONE);
    for (int d = 0; d < 10; ++d) {
        QByteArray bits;
        for (int bit = 3; bit >= 0; --bit)
            bits += (d >> bit) & 1 ? "110" : "100";
        add(quint8('0' + d), bits, quint8(d));
    }
}

void buildPostnet()
{
    auto add = [](quint8 character, const char *bits) {
        sBarGlyph5 glyph;
        glyph.character = character;
        setModules(glyph, bits);
        postnetGlyphs.append(glyph);
    };
    add('(', "1");
    add(')', "1");
    for (int d = 0; d < 10; ++d)
        add(quint8('0' + d), postnetDigits[d]);
}

QByteArray widthsToModules(const char *widths)
{
    QByteArray bits;
    for (int i = 0; widths[i]; ++i)
        bits += QByteArray(widths[i] - '0', i % 2 == 0 ? '1' : '0');
    return bits;
}

void buildCode128()
{
    auto add = [](quint8 character, int value, quint8 text) {
        sBarGlyph13 glyph;
        glyph.character = character;
        setModules(glyph, widthsToModules(code128Widths[value]).constData());
        glyph.textCharacter = text;
        code128Glyphs.append(glyph);
    };
    add(' ', 0, ' ');
    add(194, 0, ' ');
    for (int c = 33; c <= 126; ++c)
        add(quint8(c), c - 32, quint8(c));
    for (int c = 195; c <= 206; ++c)
        add(quint8(c), c - 100, 0);
}

void buildCode93()
{
    auto add = [](quint8 character, const char *bits, quint8 text) {
        sBarGlyph10 glyph;
        glyph.character = character;
        setModules(glyph, bits);
        glyph.textCharacter = text;
        code93Glyphs.append(glyph);
    };
    for (int v = 0; v < 43; ++v)
        add(quint8(code93Chars[v]), code93Patterns[v], quint8(code93Chars[v]));
    add('=', code93Patterns[38], ' ');
    add('!', code93Patterns[43], '$');
    add('#', code93Patterns[44], '%');
    add('&', code93Patterns[45], '/');
    add('@', code93Patterns[46], '+');
    add('(', code93StartStop, 0);
    add(')', (QByteArray(code93StartStop) + "1").constData(), 0);
}

// Builds a list glyph from wide/narrow flags with the given widths of narrow and wide bars and
// spaces.
sBarGlyphList listGlyph(char character,
                        const char *wide,
                        int narrowBar,
                        int wideBar,
                        int narrowSpace,
                        int wideSpace,
                        qint32 text)
{
    sBarGlyphList glyph;
    glyph.character = quint8(character);
    for (int i = 0; wide[i]; ++i) {
        const bool bar = i % 2 == 0;
        const int width = bar ? (wide[i] == '1' ? wideBar : narrowBar)
                              : (wide[i] == '1' ? wideSpace : narrowSpace);
        for (int k = 0; k < width; ++k)
            glyph.modules.append(bar ? 1 : 0);
    }
    glyph.moduleCount = quint8(glyph.modules.size());
    glyph.textCharacter = text;
    return glyph;
}

void buildCodabar()
{
    for (const Code39Entry &e : codabarTable)
        codabarGlyphs.append(listGlyph(e.character, e.wide, 1, 3, 2, 4, e.character));
}

void buildCode39()
{
    for (const Code39Entry &e : code39Table) {
        const qint32 text = e.character == '=' || e.character == '*' ? ' ' : e.character;
        code39Glyphs.append(listGlyph(e.character, e.wide, 1, 2, 1, 2, text));
    }
}

} // namespace

void buildBarGlyphTables()
{
    eanUpcGlyphs.clear();
    msiGlyphs.clear();
    postnetGlyphs.clear();
    code128Glyphs.clear();
    code93Glyphs.clear();
    codabarGlyphs.clear();
    code39Glyphs.clear();
    buildEanUpc();
    buildMsi();
    buildPostnet();
    buildCode128();
    buildCode93();
    buildCodabar();
    buildCode39();
}

void ensureBarGlyphTables()
{
    if (eanUpcGlyphs.isEmpty())
        buildBarGlyphTables();
}
