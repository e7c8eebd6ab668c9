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
