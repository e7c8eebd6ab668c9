#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// The colour of bars and text of the next barcode picture. The caller sets it before it
// encodes; it keeps its value until the next assignment.
extern QColor barColor;

// barColor for a module byte of 1, white for any other.
QColor barModuleColor(quint8 module);

// Widest picture a renderer draws; a longer symbol gives a null picture.
constexpr int BAR_MAX_WIDTH = 5000;

// Each renderer draws a glyph string of its symbology (modules two pixels wide, the
// human-readable text below the bars) and returns a null picture when the symbol does not fit
// BAR_MAX_WIDTH. A byte without a glyph draws nothing and takes no space.
QImage renderEanUpc(const QByteArray &glyphs);
QImage renderMsi(const QByteArray &glyphs);
QImage renderCode128(const QByteArray &glyphs);
QImage renderCode93(const QByteArray &glyphs);
QImage renderCodabar(const QByteArray &glyphs);
QImage renderCode39(const QByteArray &glyphs);
QImage renderPostnet(const QByteArray &glyphs);
// Draws modules (1 bar, 0 space) with the digits of text below them.
QImage renderInterleaved2of5(const QByteArray &modules, const QString &text);
