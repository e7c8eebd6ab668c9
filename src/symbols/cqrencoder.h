#pragma once

#include <QByteArray>
#include <QString>

// Turns a byte string into the module matrix of a QR Code symbol: versions 1 to 40, error
// correction levels L, M, Q and H, numeric, alphanumeric, 8-bit and Kanji segments, the mask
// chosen by penalty score. All work areas live inside the object, sized for the largest
// symbol; create one per picture.
class CQrEncoder
{
public:
    enum { LEVEL_L = 0, LEVEL_M = 1, LEVEL_Q = 2, LEVEL_H = 3 };
    enum { MODE_NUMERIC = 0, MODE_ALPHANUMERIC = 1, MODE_8BIT = 2, MODE_KANJI = 3 };

    // How the 8-bit bytes of a text are meant. Shift JIS texts may use Kanji segments for
    // byte pairs in the Kanji ranges; in any other text (UTF-8) such pairs are ordinary
    // bytes, since reading them as Kanji would change the text.
    enum TextBytes { BYTES_UTF8, BYTES_SHIFT_JIS };

    // Longest text that can fit any symbol (numeric digits at version 40, level L).
    static constexpr int MAX_TEXT = 7089;

    // Encodes text (length bytes; a length of 0 or less means zero-terminated) at level 0 to
    // 3. version 0 asks for the smallest version that holds the text; 1 to 40 asks for that
    // version, and a text that needs a larger one fails unless autoExtend is set. mask -1
    // chooses the mask by penalty, 0 to 7 forces one. Returns 1 with size and modules filled,
    // 0 on failure (also for parameters out of range).
    int encodeData(int level,
                   int version,
                   bool autoExtend,
                   int mask,
                   const char *text,
                   int length,
                   TextBytes bytes = BYTES_UTF8);

    int level;
    int version;
    int mask;
    int size;
    // First index the column x, second the row y; after encoding 1 is dark, 0 light.
    quint8 modules[177][177];

    // The segments of the last encoding, for inspection.
    int segmentCount;
    quint8 segmentModes[MAX_TEXT];
    int segmentLengths[MAX_TEXT];

    // The bytes under which a text is stored: UTF-8, led by the UTF-8 byte-order mark when
    // the text is not plain ASCII. Readers that get no character set with a symbol guess one,
    // often Shift JIS before UTF-8, and the mark is what makes them choose UTF-8. Encoded as
    // BYTES_UTF8, a marked text is one 8-bit segment; plain ASCII keeps the compact modes.
    static QByteArray textBytes(const QString &text);

    // Data codewords of a version and level.
    static int dataCodewords(int version, int level);

private:
    int findVersion(const quint8 *text, int length, int requested, TextBytes bytes);
    bool encodeSegments(const quint8 *text, int length, int group, TextBytes bytes);
    void splitSegments(const quint8 *text, int length, int group, TextBytes bytes);
    void writeSegments(const quint8 *text, int group);
    int segmentBits(int mode, int length, int group) const;
    void removeSegment(int index);
    void appendBits(quint32 value, int count);
    void computeEcc(const quint8 *data, int dataCount, quint8 *ecc, int eccCount);
    void buildMatrix();
    void placeFunctionPatterns();
    void setFunction(int x, int y, bool dark);
    void placeCodewords();
    void applyMask(int m);
    void placeFormatInfo(int m);
    int penalty() const;
    bool isDark(int x, int y) const { return modules[x][y] & 0x11; }

    int bitCount;
    quint8 dataCodewordBuffer[2956];
    int totalCodewords;
    quint8 allCodewords[3706];
    quint8 eccWork[153];
};
