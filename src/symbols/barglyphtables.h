#pragma once

#include <QList>
#include <QtGlobal>

// Glyph records: one character of a glyph string mapped to a run of modules. A module byte of
// 1 is a bar, anything else a space (in the POSTNET table 1 is a full bar, 0 a half bar).

// Text byte values of the EAN/UPC and MSI glyphs.
enum : quint8 { BAR_TEXT_LONG_BARS = 254, BAR_TEXT_NONE = 255 };

struct sBarGlyph7
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    quint8 modules[7] = {};
    quint8 textByte = BAR_TEXT_NONE;
};

struct sBarGlyph12
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    quint8 modules[12] = {};
    quint8 textByte = BAR_TEXT_NONE;
};

struct sBarGlyph5
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    quint8 modules[5] = {};
    quint8 textByte = BAR_TEXT_NONE;
};

struct sBarGlyph13
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    quint8 modules[13] = {};
    quint8 textCharacter = 0;
};

struct sBarGlyph10
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    quint8 modules[10] = {};
    quint8 textCharacter = 0;
};

struct sBarGlyphList
{
    quint8 character = 0;
    quint8 moduleCount = 0;
    QList<quint8> modules;
    qint32 textCharacter = 0;
};

extern QList<sBarGlyph7> eanUpcGlyphs;
extern QList<sBarGlyph12> msiGlyphs;
extern QList<sBarGlyph5> postnetGlyphs;
extern QList<sBarGlyph13> code128Glyphs;
extern QList<sBarGlyph10> code93Glyphs;
extern QList<sBarGlyphList> codabarGlyphs;
extern QList<sBarGlyphList> code39Glyphs;

// Empties the seven tables and fills them again; calling it twice gives the same contents.
void buildBarGlyphTables();

// Fills the tables on first use.
void ensureBarGlyphTables();

// The first glyph of a table whose character is the given byte, or null.
template<typename Glyph>
const Glyph *findBarGlyph(const QList<Glyph> &table, quint8 character)
{
    for (const Glyph &glyph : table) {
        if (glyph.character == character)
            return &glyph;
    }
    return nullptr;
}
