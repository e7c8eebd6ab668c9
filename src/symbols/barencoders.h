#pragma once

#include <QByteArray>

// Encoders turn a text into the glyph string of one symbology: start and stop patterns, data
// and check characters, guards and text zones, one byte per element in the character
// assignment of the glyph tables. Interleaved 2 of 5 gives its modules directly (1 bar, 0
// space).
//
// Every encoder returns one of these; the glyph string is set only on BAR_OK. A text is
// refused rather than drawn as a different symbol: a character outside the symbology's
// alphabet, a digit count the symbology has no form for or a check digit that does not match
// all give BAR_INVALID.
enum BarEncodeResult {
    BAR_OK = 0,
    BAR_EMPTY = 1,
    BAR_INVALID = 2,
    BAR_TOO_LONG = 3,
};

// Longest text an encoder accepts.
constexpr int BAR_MAX_TEXT = 500;

int encodeEan13(const QByteArray &text, QByteArray &glyphs);
int encodeEan8(const QByteArray &text, QByteArray &glyphs);
int encodeUpcA(const QByteArray &text, QByteArray &glyphs);
int encodeCode128(const QByteArray &text, QByteArray &glyphs);
int encodeCode39(const QByteArray &text, QByteArray &glyphs);
int encodeCode93(const QByteArray &text, QByteArray &glyphs);
int encodeCodabar(const QByteArray &text, QByteArray &glyphs);
int encodePostnet(const QByteArray &text, QByteArray &glyphs);
int encodeMsi(const QByteArray &text, QByteArray &glyphs);
int encodeInterleaved2of5(const QByteArray &text, QByteArray &modules);

// The MSI check digit (0 to 9) of a string of digits.
int msiCheckDigit(const QByteArray &digits);

// Bytes of a Code 128 text that stand for function characters rather than data: FNC1, and
// the markers that also put the next 2 to 7 characters (212 to 217) in brackets in the
// human-readable line. All of them are written as FNC1.
constexpr quint8 BAR_FNC1 = 202;
constexpr quint8 BAR_FNC2 = 197;
constexpr quint8 BAR_AI_MARKER_FIRST = 212;
constexpr quint8 BAR_AI_MARKER_LAST = 217;

// Code 128 in code set A: the characters space to underscore.
int encodeCode128SetA(const QByteArray &text, QByteArray &glyphs);
// Code 128 in code set C: a number, two digits per symbol character, a leading 0 for an odd
// count.
int encodeCode128SetC(const QByteArray &text, QByteArray &glyphs);
// Code 128 that chooses code sets A, B and C itself. The text may hold control characters
// (1 to 31), printable ASCII, FNC2 and FNC1 or its markers. With escapes, "~" followed by
// three digits stands for one of those bytes (001 to 031, 197, 202, 212 to 217), "~~" for a
// tilde and "~m" with two digits NN for the check digit of the last NN digits before it; any
// other tilde is refused.
int encodeCode128Auto(const QByteArray &text, QByteArray &glyphs, bool escapes = false);
// GS1 data: Code 128 with FNC1 in first position and escapes on.
int encodeUccEan128(const QByteArray &text, QByteArray &glyphs);
// The human-readable line of a text for encodeCode128Auto: application identifiers in
// " (" and ") ", control characters as spaces, function characters left out. Refuses the
// texts that encodeCode128Auto refuses.
int code128HumanText(const QByteArray &text, QByteArray &human, bool escapes = false);

// Interleaved 2 of 5 with a check digit, as the characters of a barcode font: 203 start, one
// character per digit pair (value + 33 up to 93, value + 103 above), 204 stop.
int encodeInterleaved2of5Check(const QByteArray &text, QByteArray &glyphs);
// Code 39 with its modulo 43 check character.
int encodeCode39Mod43(const QByteArray &text, QByteArray &glyphs);

// Expands a UPC-E number (6 digits, or 7 with the number system first) to the 11 digits of
// its UPC-A number without check digit. Anything else is left as it is and gives BAR_EMPTY or
// BAR_INVALID.
int expandUpcE(QByteArray &number);

// The check digit ('0' to '9') of a string of digits, weights 3 and 1 from the rightmost.
char mod10CheckChar(const QByteArray &digits);
