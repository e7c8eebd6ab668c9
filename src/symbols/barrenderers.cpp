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

// What the glyph records differ in: how many modules are drawn (the EAN/UPC text zones have
// more modules than they store, blank ones), which of them are bars, whether the bars are
// long, and the text printed under the glyph.
template<typename Glyph>
int drawnModules(const Glyph &g)
{
    return g.moduleCount;
}

int drawnModules(const sBarGlyphList &g)
{
    return g.modules.size();
}

template<typename Glyph>
quint8 moduleAt(const Glyph &g, int m)
{
    return m < int(sizeof(g.modules)) ? g.modules[m] : 0;
}

quint8 moduleAt(const sBarGlyphList &g, int m)
{
    return g.modules.at(m);
}

template<typename Glyph>
bool longBars(const Glyph &)
{
    return false;
}

bool longBars(const sBarGlyph7 &g)
{
    return g.textByte == BAR_TEXT_LONG_BARS;
}

bool longBars(const sBarGlyph12 &g)
{
    return g.textByte == BAR_TEXT_LONG_BARS;
}

QString numberText(quint8 textByte)
{
    return textByte < 128 ? QString::number(textByte) : QString();
}

template<typename Glyph>
QString glyphText(const Glyph &g)
{
    return g.textCharacter ? QString(QChar(ushort(g.textCharacter))) : QString();
}

QString glyphText(const sBarGlyph7 &g)
{
    return numberText(g.textByte);
}

QString glyphText(const sBarGlyph12 &g)
{
    return numberText(g.textByte);
}

// Where a symbology puts its text, relative to x after the glyph and n, its module count.
struct TextLayout
{
    int gap; // pixels left blank after each glyph
    int left; // the text rectangle starts at x - n - left
    int extraWidth; // and is n + extraWidth wide
    Qt::Alignment alignment;
    int unlabelledTail; // the last glyphs and the first one have no text; -1: all may have
};

template<typename Glyph>
QImage renderGlyphs(const QList<Glyph> &table, const QByteArray &glyphs, const TextLayout &layout)
{
    ensureBarGlyphTables();
    int width = 0;
    for (char c : glyphs) {
        if (const Glyph *g = findBarGlyph(table, quint8(c)))
            width += 2 * drawnModules(*g) + layout.gap;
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
        const int last = longBars(*g) ? LONG_BAR_HEIGHT : BAR_HEIGHT;
        for (int m = 0; m < drawnModules(*g); ++m) {
            drawModule(p, x, moduleAt(*g, m), last);
            x += 2;
        }
        x += layout.gap;
        const QString text = glyphText(*g);
        const bool labelled = layout.unlabelledTail < 0
                              || (i > 0 && i < glyphs.size() - layout.unlabelledTail);
        if (!text.isEmpty() && labelled) {
            const int n = g->moduleCount;
            p.drawText(QRect(x - n - layout.left, TEXT_TOP, n + layout.extraWidth, TEXT_HEIGHT),
                       layout.alignment | Qt::TextDontClip,
                       text);
        }
    }
    return image;
}

const TextLayout numberLayout {0, 4, 2, Qt::AlignLeft, -1};
const TextLayout listLayout {4, 10, 8, Qt::AlignHCenter, -1};

} // namespace

QImage renderEanUpc(const QByteArray &glyphs)
{
    return renderGlyphs(eanUpcGlyphs, glyphs, numberLayout);
}

QImage renderMsi(const QByteArray &glyphs)
{
    return renderGlyphs(msiGlyphs, glyphs, numberLayout);
}

QImage renderCode128(const QByteArray &glyphs)
{
    return renderGlyphs(code128Glyphs, glyphs, {0, 4, 8, Qt::AlignHCenter, 2});
}

QImage renderCode93(const QByteArray &glyphs)
{
    return renderGlyphs(code93Glyphs, glyphs, {0, 4, 8, Qt::AlignHCenter, 3});
}

QImage renderCodabar(const QByteArray &glyphs)
{
    return renderGlyphs(codabarGlyphs, glyphs, listLayout);
}

QImage renderCode39(const QByteArray &glyphs)
{
    return renderGlyphs(code39Glyphs, glyphs, listLayout);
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
