#include "barrenderers.h"

#include "barglyphtables.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>

QColor barColor = Qt::black;

QColor barModuleColor(quint8 module)
{
    return module == 1 ? barColor : QColor(Qt::white);
}

namespace {

constexpr int CANVAS_HEIGHT = 150;
constexpr int BAR_HEIGHT = 130;
constexpr int LONG_BAR_HEIGHT = 140;
constexpr int TEXT_TOP = 130;
constexpr int TEXT_HEIGHT = 20;

QFont barTextFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    return font;
}

QImage whiteCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// One module, two pixels wide, of height rows from the top (inclusive of the last row).
void drawModule(QPainter &p, int x, quint8 module, int lastRow)
{
    p.fillRect(x, 0, 2, lastRow + 1, barModuleColor(module));
}

// EAN/UPC and MSI glyphs: fixed module arrays, a text byte printed as a number, 254 for
// longer bars.
template<typename Glyph>
QImage renderNumberGlyphs(const QList<Glyph> &table, const QByteArray &glyphs)
{
    const int stored = int(sizeof(Glyph::modules));
    int width = 0;
    for (char c : glyphs) {
        if (const Glyph *g = findBarGlyph(table, quint8(c)))
            width += 2 * g->moduleCount;
    }
    if (table.isEmpty() || width + 5 > BAR_MAX_WIDTH)
        return QImage();

    QImage image = whiteCanvas(width + 5, CANVAS_HEIGHT);
    QPainter p(&image);
    p.setFont(barTextFont());
    p.setPen(barColor);
    int x = 0;
    for (char c : glyphs) {
        const Glyph *g = findBarGlyph(table, quint8(c));
        if (!g)
            continue;
        const int last = g->textByte == BAR_TEXT_LONG_BARS ? LONG_BAR_HEIGHT : BAR_HEIGHT;
        for (int m = 0; m < g->moduleCount; ++m) {
            if (m < stored)
                drawModule(p, x, g->modules[m], last);
            x += 2;
        }
        if (g->textByte < 128) {
            const int n = g->moduleCount;
            p.drawText(QRect(x - n - 4, TEXT_TOP, n + 2, TEXT_HEIGHT),
                       Qt::AlignLeft | Qt::TextDontClip,
                       QString::number(g->textByte));
        }
    }
    return image;
}

// Code 128 and Code 93: fixed module arrays, a text character printed for data glyphs only
// (the first glyph and the trailing check and stop glyphs have none).
template<typename Glyph>
QImage renderTextGlyphs(const QList<Glyph> &table, const QByteArray &glyphs, int trailing)
{
    int width = 0;
    for (char c : glyphs) {
        if (const Glyph *g = findBarGlyph(table, quint8(c)))
            width += 2 * g->moduleCount;
    }
    if (table.isEmpty() || width + 5 > BAR_MAX_WIDTH)
        return QImage();

    QImage image = whiteCanvas(width + 5, CANVAS_HEIGHT);
    QPainter p(&image);
    p.setFont(barTextFont());
    p.setPen(barColor);
    int x = 0;
    for (int i = 0; i < glyphs.size(); ++i) {
        const Glyph *g = findBarGlyph(table, quint8(glyphs.at(i)));
        if (!g)
            continue;
        for (int m = 0; m < g->moduleCount; ++m) {
            drawModule(p, x, g->modules[m], BAR_HEIGHT);
            x += 2;
        }
        if (g->textCharacter && i > 0 && i < glyphs.size() - trailing) {
            const int n = g->moduleCount;
            p.drawText(QRect(x - n - 4, TEXT_TOP, n + 8, TEXT_HEIGHT),
                       Qt::AlignHCenter | Qt::TextDontClip,
                       QString(QChar(ushort(g->textCharacter))));
        }
    }
    return image;
}

// Codabar and Code 39: module lists, a 4-pixel gap after each glyph.
QImage renderListGlyphs(const QList<sBarGlyphList> &table, const QByteArray &glyphs)
{
    int width = 0;
    for (char c : glyphs) {
        if (const sBarGlyphList *g = findBarGlyph(table, quint8(c)))
            width += 2 * g->modules.size() + 4;
    }
    if (table.isEmpty() || width + 5 > BAR_MAX_WIDTH)
        return QImage();

    QImage image = whiteCanvas(width + 5, CANVAS_HEIGHT);
    QPainter p(&image);
    p.setFont(barTextFont());
    p.setPen(barColor);
    int x = 0;
    for (char c : glyphs) {
        const sBarGlyphList *g = findBarGlyph(table, quint8(c));
        if (!g)
            continue;
        for (quint8 module : g->modules) {
            drawModule(p, x, module, BAR_HEIGHT);
            x += 2;
        }
        x += 4;
        if (g->textCharacter) {
            const int n = g->moduleCount;
            p.drawText(QRect(x - n - 10, TEXT_TOP, n + 8, TEXT_HEIGHT),
                       Qt::AlignHCenter | Qt::TextDontClip,
                       QString(QChar(ushort(g->textCharacter))));
        }
    }
    return image;
}

} // namespace

QImage renderEanUpc(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderNumberGlyphs(eanUpcGlyphs, glyphs);
}

QImage renderMsi(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderNumberGlyphs(msiGlyphs, glyphs);
}

QImage renderCode128(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderTextGlyphs(code128Glyphs, glyphs, 2);
}

QImage renderCode93(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderTextGlyphs(code93Glyphs, glyphs, 3);
}

QImage renderCodabar(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderListGlyphs(codabarGlyphs, glyphs);
}

QImage renderCode39(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    return renderListGlyphs(code39Glyphs, glyphs);
}

QImage renderPostnet(const QByteArray &glyphs)
{
    ensureBarGlyphTables();
    int width = 0;
    for (char c : glyphs) {
        if (const sBarGlyph5 *g = findBarGlyph(postnetGlyphs, quint8(c)))
            width += 6 * g->moduleCount;
    }
    if (postnetGlyphs.isEmpty() || width == 0 || width > BAR_MAX_WIDTH)
        return QImage();

    QImage image = whiteCanvas(width, 20);
    QPainter p(&image);
    int x = 0;
    for (char c : glyphs) {
        const sBarGlyph5 *g = findBarGlyph(postnetGlyphs, quint8(c));
        if (!g)
            continue;
        for (int m = 0; m < g->moduleCount; ++m) {
            const int top = g->modules[m] == 1 ? 0 : 10;
            p.fillRect(x + 2, top, 2, 20 - top, barColor);
            x += 6;
        }
    }
    return image;
}

QImage renderInterleaved2of5(const QByteArray &modules, const QString &text)
{
    const int width = 2 * modules.size() + 2;
    if (modules.isEmpty() || width > BAR_MAX_WIDTH)
        return QImage();
    QImage image = whiteCanvas(width, 80);
    QPainter p(&image);
    for (int k = 0; k < modules.size(); ++k)
        drawModule(p, 2 * k, quint8(modules.at(k)), 60);
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    p.setFont(barTextFont());
    p.setPen(barColor);
    p.drawText(QRect(0, 60, width, 20), Qt::AlignHCenter, digits);
    return image;
}
