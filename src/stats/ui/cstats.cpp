/*
 * Paints the values of a statistic setting as bars, pies, and line or bar charts. recalc() lets
 * `calc` compute its values and asks for a repaint; paintEvent() hands a scaled painter to
 * paintValues(), which first measures the band shared by the values and then gives each value its
 * strip from left to right. The band, the largest number and the room for names are members set at
 * the start of that pass. The measuring helpers and painters read them, so they must not run
 * before it. The width found while painting is then given to the widget.
 */
#include "cstats.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinterfacescriptdb.h"
#include "ctranslate.h"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

// `itemSubset` is a reference into `calc`, so `calc` has to stay declared before it in the class.
CStats::CStats(CDataFile *collection, QWidget *parent)
    : QGraphicsView(parent)
    , calc(collection)
    , itemSubset(calc.itemSubset)
    , collection(collection)
{
    // While `busy` is set, paintEvent() draws nothing, so a panel that has not been computed yet
    // stays white.
    calc.busy = true;
    scriptHost = new CInterfaceScriptDB(collection, this);
    // The calculation reaches the script host only through this callback. It captures the panel
    // itself, which owns `calc`, so the callback must not be copied to something that outlives the
    // panel.
    calc.scriptRunner = [this](const QString &script, bool *error) {
        return scriptHost->runScript(script, error);
    };
    scene = new QGraphicsScene(this);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::white);
}

CStats::~CStats() = default;

double CStats::scale() const
{
    return calc.uiScale();
}

QStringList CStats::settingNames() const
{
    QStringList names;
    // The entries keep the order of `calc.settings`, so a menu position is also a setting index.
    // Without a collection or its settings the names stay untranslated.
    for (const StatSetting &setting : calc.settings)
        names.append(calc.collection && calc.collection->settings
                         ? ::translate(calc.collection->settings->translations, setting.name)
                         : setting.name);
    return names;
}

// Marks the values as busy before it checks whether there is work to do. A hidden panel, or one
// without a current setting, therefore stays busy and paints nothing until a later call gets past
// the check.
void CStats::recalc()
{
    calc.busy = true;
    if (!isVisible() || !calc.currentSetting())
        return;
    calc.recalc();
    viewport()->update();
    update();
}

// The listed items are deleted before the scene is cleared. Deleting an item takes it out of its
// scene, so clear() does not meet it again; in the opposite order the lists would hold pointers to
// items the scene had already deleted.
void CStats::clearScene()
{
    for (auto &list : sceneItems) {
        qDeleteAll(list);
        list.clear();
    }
    scene->clear();
}

namespace {

// Well-separated colours for the slices of a pie: neighbours never look alike, and a pie has
// at most 16 slices (15 categories and "Other").
const QRgb kSliceColours[] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x59a14f, 0xedc948, 0xb07aa1,
                              0x76b7b2, 0xff9da7, 0x9c755f, 0xbab0ac, 0x2f4b7c, 0xd45087,
                              0x8cd17d, 0xa0cbe8, 0xffbe7d, 0x6b6b6b};

const int kLegendRow = 16;
const int kCaptionRoom = 40; // two lines of 13-pixel text under the bars

// Text is measured and drawn with a size in pixels, so the widths found by the layout are in the
// same units as the coordinates, and the painter's scale applies to both.
QFont pixelFont(const QFont &base, int size)
{
    QFont font = base;
    font.setPixelSize(size);
    return font;
}

// Gives a name and its value, such as "Books (12)". pieLayout() measures this text and paintPie()
// draws it, so both must use this function or the legend columns no longer fit.
QString legendText(const StatCategory &c)
{
    return c.name + QStringLiteral(" (") + QString::number(c.value) + QLatin1Char(')');
}

// Line breaks are dropped because the name is written as one upward line. paintValues() measures
// the same form when it reserves `labelRoom`.
QString chartName(QString name)
{
    return name.remove(QLatin1Char('\n'));
}

} // namespace

// Extends the list up to the wanted position, taking the palette in turn, so position 16 gets the
// colour of position 0 again. The palette values have no alpha byte; the QColor constructor for
// QRgb ignores alpha and makes them opaque.
QColor CStats::chartColor(int index)
{
    const int count = int(sizeof(kSliceColours) / sizeof(kSliceColours[0]));
    while (chartColors.size() <= index)
        chartColors.append(kSliceColours[chartColors.size() % count]);
    return QColor(chartColors.at(index));
}

// Paints first and resizes afterwards, because the width is known only once the values are laid
// out. The resize leads to another paint, which finds the width already right and stops there,
// since the layout does not depend on the widget's width. The painter is ended before the resize
// so that none is active on the viewport.
void CStats::paintEvent(QPaintEvent *)
{
    if (calc.busy)
        return;
    QPainter painter(viewport());
    const double s = scale();
    painter.scale(s, s);
    paintValues(&painter, viewport()->height());
    painter.end();
    // `contentW` is in unscaled units: 300 at a scale of 1.5 gives a widget 450 wide.
    const int wanted = static_cast<int>(contentW * s);
    if (wanted != width())
        resize(wanted, height());
}

// Finds how far a value's strip reaches beyond its slot on each side. For a pie it calls
// pieLayout(), which reads the band, so paintValues() has to set the band first.
int CStats::slotWidth(const StatValue &v, const QFont &font) const
{
    const int U = static_cast<int>(slotUnit);
    const QFontMetrics m13(pixelFont(font, 13));
    // Room for the caption under the strip, which must not be cut at either end.
    int need = 0;
    if (v.chartFlag == 0) {
        need = qMax(m13.horizontalAdvance(v.name), m13.horizontalAdvance(v.text));
    } else {
        need = m13.horizontalAdvance(v.name);
    }
    if (v.chartFlag == 1 && v.kind == CStatsCalc::KIND_PIE)
        need = qMax(need, pieLayout(v, font).width);
    // The caption gets a margin of 12, the slot itself is taken off, and the rest is split over
    // both sides, rounded up. With a slot of 60, a caption 101 wide gives (101 + 12 - 60 + 1) / 2
    // = 27 and a strip of 114. A short caption gives a negative number, and the data set's own
    // width wins.
    const int w = qMax(v.width, (need + 12 - U + 1) / 2);
    return qMax(0, w);
}

// Measures a pie and its legend. slotWidth() calls it to reserve the strip and paintPie() to fill
// it, so both must pass the same font size and see the same band.
CStats::PieLayout CStats::pieLayout(const StatValue &v, const QFont &font) const
{
    PieLayout layout;
    const QFontMetrics m13(pixelFont(font, 13));
    const int room = qMax(kLegendRow, bandBottom - bandTop);
    // The pie fills the band less 10, but stays between 50 and 150: a band of 60 gives 50, one of
    // 200 gives 150.
    layout.diameter = qBound(50, room - 10, 150);
    int entries = 0;
    for (const StatCategory &c : v.categories) {
        // The same test decides in paintPie() whether a category is drawn. If the two differed,
        // the legend would have more or fewer entries than the columns counted here.
        if (c.value > 0 && v.total > 0) {
            ++entries;
            layout.legendWidth = qMax(layout.legendWidth, 15 + m13.horizontalAdvance(legendText(c)));
        }
    }
    // A legend column holds as many rows as fit the band, and the columns are rounded up. In a
    // band of 60 there are 3 rows, so 7 entries need (7 + 2) / 3 = 3 columns. With a text width of
    // 80 and a pie of 50, the whole is 50 + 12 + 3 * 90 = 332 wide.
    layout.rows = qMax(1, room / kLegendRow);
    const int columns = entries == 0 ? 0 : (entries + layout.rows - 1) / layout.rows;
    layout.width = layout.diameter + (columns > 0 ? 12 + columns * (layout.legendWidth + 10) : 0);
    return layout;
}

// Works in two passes over the values: the first finds the largest number and the longest category
// name, from which the band follows, and the second places and paints. `contentW` is set at the
// end, so contentWidth() is valid only after a call.
void CStats::paintValues(QPainter *painter, int panelHeight)
{
    const double s = scale();
    const int L = static_cast<int>(panelHeight / (s > 0 ? s : 1.0));
    const double U = slotUnit;
    const QFont base = painter->font();

    // One band for every value, so that bars of different data sets stand on one line: the
    // chart titles above it, the captions and the upward category names of charts below it.
    const QFontMetrics m13(pixelFont(base, 13));
    int nameRoom = 0;
    maxNumber = 0.0;
    for (const StatValue &v : qAsConst(calc.values)) {
        if (v.chartFlag == 0)
            maxNumber = qMax(maxNumber, v.number);
        if (v.chartFlag == 1 && (v.kind == CStatsCalc::KIND_LINE || v.kind == CStatsCalc::KIND_BAR)) {
            // A long name may claim at most 200, so that one name cannot use up the height of the
            // charts.
            for (const StatCategory &c : v.categories)
                nameRoom = qMax(nameRoom, qMin(200, m13.horizontalAdvance(chartName(c.name)) + 4));
        }
    }
    bandTop = 48;
    // The larger of the two needs sets the bottom line. With a height of 300 and names 80 long, it
    // is 300 - max(40, 92) = 208.
    bandBottom = L - qMax(kCaptionRoom, nameRoom > 0 ? nameRoom + 12 : 0);
    // A low panel still gets a band of 60. The captions then move down with it, but the painters
    // never work with an empty or negative band.
    if (bandBottom - bandTop < 60)
        bandBottom = bandTop + 60;
    labelRoom = nameRoom;

    int sumWidths = 0;
    for (int o = 0; o < calc.values.size(); ++o) {
        const StatValue &v = calc.values.at(o);
        const int w = slotWidth(v, base);
        // X is where the slot starts, not the strip: the strip runs from X - w to X + slot + w,
        // with a gap of 15 before it. With slots of 60, a first value with w = 10 gets X = 25 and
        // its strip ends at 95; a second with w = 0 gets X = 60 + 30 + 20 = 110.
        const int X = static_cast<int>(o * U + 15 * (o + 1) + 2 * sumWidths + w);
        if (v.chartFlag == 0)
            paintValueLine(painter, v, X, w, panelHeight);
        else if (v.chartFlag == 1 && v.kind == CStatsCalc::KIND_PIE)
            paintPie(painter, v, X, w, panelHeight);
        else if (v.chartFlag == 1 && (v.kind == CStatsCalc::KIND_LINE || v.kind == CStatsCalc::KIND_BAR))
            paintChart(painter, v, X, w, panelHeight);
        // Added even for a chart kind that no painter handles; its place then stays empty and the
        // later values do not shift.
        sumWidths += w;
    }
    // The painters below set a clip for their own strip. It is lifted here so that a caller can go
    // on drawing with the same painter.
    painter->setClipping(false);
    const int n = calc.values.size();
    // Counts one gap more than there are values. The two values of the example above give 45 + 120
    // + 20 = 185, which is the end of the second strip at 170 plus 15.
    contentW = static_cast<int>(15 * (n + 1) + n * U + 2 * sumWidths);
}

// Draws one number as a bar on the common line, with its name and text below. With a largest
// number of 200 and a band of 180, a value of 50 gets a height of 45. Zero and negative numbers
// get a height of 0, and the test on `maxNumber` avoids a division by zero when no number is
// positive.
void CStats::paintValueLine(QPainter *p, const StatValue &v, int X, int w, int H)
{
    const int U = static_cast<int>(slotUnit);
    const int room = bandBottom - bandTop;
    // The bar is in proportion to the number: the largest value line fills the band.
    const double b = maxNumber > 0 && v.number > 0 ? v.number / maxNumber * room : 0.0;
    const int barH = static_cast<int>(b + 0.5);
    const QFont font = pixelFont(p->font(), 13);
    p->setFont(font);
    p->setPen(Qt::black);
    // ReplaceClip drops the strip of the value painted before. Intersecting with it would leave
    // nothing to draw on.
    p->setClipRect(QRect(X - w, 0, U + 5 + 2 * w, H), Qt::ReplaceClip);
    const int barY = bandBottom - barH;
    if (v.style == 0 || v.style == 2)
        drawFlatBar(p, X, barY, v.colorScheme, barH, U);
    else if (v.style == 1 || v.style == 3)
        draw3DBar(p, X, barY, v.colorScheme, barH, U);
    if (v.style == 2 || v.style == 3) {
        // Tenths of the band, so the lines read as a scale of the largest value.
        p->setPen(QColor(205, 205, 205));
        // Stops at the top of the bar: in a band of 180, a bar of 45 gets lines at 18 and 36 but
        // not at 54.
        for (int i = 1; i <= 10 && i * room / 10 <= barH; ++i) {
            const int y = bandBottom - i * room / 10;
            p->drawLine(X + 2, y, X + U - 2, y);
        }
    }
    p->setFont(font);
    p->setPen(Qt::black);
    p->drawText(QRect(X - w - 15, bandBottom + 4, U + 30 + 2 * w, kCaptionRoom - 4),
                Qt::AlignHCenter, v.name + QLatin1Char('\n') + v.text);
}

// The gradient spans the band and not the bar, so equal heights have equal shades in all bars and
// a short bar shows mostly the first colour of its scheme. The scheme index is forced into the
// list, which must not be empty.
void CStats::drawFlatBar(QPainter *painter, int x, int y, int scheme, int height, int width)
{
    const int s = qBound(0, scheme, calc.colorSchemes.size() - 1);
    painter->setPen(Qt::black);
    QLinearGradient g(0, bandTop, 0, bandBottom);
    g.setColorAt(0, calc.colorSchemes.at(s).second);
    g.setColorAt(1, calc.colorSchemes.at(s).first);
    painter->setBrush(g);
    painter->drawRect(x, y, width, height);
}

// Draws front, top and side twice: the first pass lays down the scheme's colours, the second
// covers the same faces with translucent light and shade.
void CStats::draw3DBar(QPainter *painter, int x, int y, int scheme, int height, int width)
{
    const int s = qBound(0, scheme, calc.colorSchemes.size() - 1);
    painter->setPen(Qt::black);
    // The depth is a sixth of the width, kept from 2 to 10: a width of 60 gives 10, a width of 20
    // gives 3. paintChart() uses the same formula for its back wall, so a change here has to be
    // made there too.
    const int k = qBound(2, width / 6, 10);
    for (int pass = 1; pass <= 2; ++pass) {
        // The colour run has a fixed length of 150 up from the foot of the bar, whatever the bar's
        // height.
        QLinearGradient g(0, y + height - 150, 0, y + height);
        if (pass == 1) {
            g.setColorAt(1, calc.colorSchemes.at(s).first);
            g.setColorAt(0, calc.colorSchemes.at(s).second);
        } else {
            g = QLinearGradient(x, 0, x + width, 0);
            g.setColorAt(0, QColor(255, 255, 255, 20));
            g.setColorAt(1, QColor(0, 0, 0, 60));
        }
        painter->setBrush(g);
        painter->drawRect(x, y, width, height);
        // In the second pass each face needs its own direction of shade, so the ends of the
        // gradient are moved before the top and again before the side. The first pass keeps one
        // gradient for the three faces.
        if (pass == 2) {
            g.setStart(x, y);
            g.setFinalStop(x + width + k, y - k);
            painter->setBrush(g);
        }
        const QPoint top[4] = {{x, y}, {x + k, y - k}, {x + k + width, y - k}, {x + width, y}};
        painter->drawPolygon(top, 4, Qt::OddEvenFill);
        if (pass == 2) {
            g.setStart(0, y - height - 100);
            g.setFinalStop(0, y + height);
            painter->setBrush(g);
        }
        const QPoint side[4] = {{x + width, y + height},
                                {x + width, y},
                                {x + k + width, y - k},
                                {x + k + width, y + height - k}};
        painter->drawPolygon(side, 4, Qt::OddEvenFill);
    }
}

// Writes text that starts at y and runs upward for `width`, taking `height` to the right of x.
// After the turn by 270 degrees the painter's x axis points up the screen and its y axis to the
// right, which is why the rectangle starts at (-y, x). Turning back leaves the painter's scale as
// it was.
void CStats::drawVerticalText(QPainter *painter, int x, int y, int width, int height,
                              const QString &text, int flags)
{
    painter->rotate(270);
    painter->drawText(QRect(-y, x, width, height), flags, text);
    painter->rotate(-270);
}

void CStats::paintPie(QPainter *p, const StatValue &v, int X, int w, int H)
{
    const int U = static_cast<int>(slotUnit);
    const double T = v.total;
    const QFont font = pixelFont(p->font(), 13);
    p->setFont(font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(X - w, 0, U + 5 + 2 * w, H), Qt::ReplaceClip);
    p->drawText(QRect(X - w - 15, bandBottom + 4, U + 30 + 2 * w, kCaptionRoom - 4),
                Qt::AlignHCenter, v.name);

    // The pie at the left of the strip, its legend in columns beside it; the strip was made
    // wide enough for both (`slotWidth`).
    const PieLayout layout = pieLayout(v, font);
    const int D = layout.diameter;
    const int room = bandBottom - bandTop;
    // Centres pie and legend together in the strip, at least 2 from its left edge.
    const int left = X - w + qMax(2, (U + 2 * w - layout.width) / 2);
    // Style 1 is a flattened disc, 60 percent as high as wide, built from copies each one pixel
    // further up. The 7 added to `top` leaves room for them.
    const int thick = v.style == 1 ? 7 : 0;
    const int discH = v.style == 1 ? D * 6 / 10 : D;
    const int top = bandTop + qMax(0, (room - discH - thick) / 2) + thick;
    const QRect disc(left, top, D, discH);
    const QPointF centre = QRectF(disc).center();

    int entry = 0;
    const int legendX = left + D + 12;
    const int legendY = bandTop + qMax(0, (room - qMin(layout.rows, int(v.categories.size())) * kLegendRow) / 2);
    // The start angle is kept as a percentage and runs on through the layers. When the drawn
    // values add up to the total, each layer ends 100 higher, a full turn, so the next one begins
    // at the same angle.
    double a = 0;
    const int layers = v.style == 1 ? 7 : 1;
    for (int layer = 0; layer < layers; ++layer) {
        for (int j = 0; j < v.categories.size(); ++j) {
            // The colour follows the category's position, counting skipped ones, so an empty
            // category does not change the colours of those after it.
            const QColor colour = chartColor(j);
            p->setBrush(colour);
            const StatCategory &c = v.categories.at(j);
            if (c.value <= 0 || T <= 0)
                continue;
            // The legend is written once, during the first layer. Entries fill a column from top
            // to bottom: with 3 rows, entry 7 stands in column 2, row 1.
            if (layer == 0) {
                const int column = entry / layout.rows;
                const int row = entry % layout.rows;
                const int x = legendX + column * (layout.legendWidth + 10);
                const int y = legendY + row * kLegendRow;
                p->setPen(QColor(0, 0, 0, 255));
                p->drawRect(x, y + 2, 10, 10);
                p->drawText(QRect(x + 15, y, layout.legendWidth, kLegendRow),
                            Qt::AlignLeft | Qt::AlignVCenter, legendText(c));
                ++entry;
            }
            p->setRenderHint(QPainter::Antialiasing, true);
            // drawPie() takes sixteenths of a degree, and one percent is 3.6 degrees. A value of
            // 25 out of 200 is 12.5 percent, so it spans 45 degrees or 720 units.
            const int start = static_cast<int>(a * 3.6 * 16);
            const int span = static_cast<int>(c.value * (100 / T) * 3.6 * 16);
            if (v.style == 0 || v.style == 2) {
                QRadialGradient g(centre, D / 2.0 + 10);
                QColor light = colour;
                light.setHsv(colour.hsvHue(), colour.hsvSaturation(), 255, 255);
                g.setColorAt(1, colour);
                g.setColorAt(0, light);
                p->setBrush(g);
                p->setPen(Qt::white);
                p->drawPie(disc, start, span);
                if (v.style == 2) {
                    // The white hole is drawn over the slices, so it has to follow the slice it
                    // cuts; a disc of 150 gets a hole of 67.
                    p->setBrush(Qt::white);
                    const int hole = D * 45 / 100;
                    p->drawEllipse(QRectF(centre.x() - hole / 2.0, centre.y() - hole / 2.0, hole, hole));
                }
            } else if (v.style == 1) {
                QRadialGradient g(centre, D * 1.2);
                g.setColorAt(0, colour);
                g.setColorAt(1, QColor(255, 255, 255, 255));
                p->setBrush(g);
                p->setPen(colour);
                p->drawPie(disc.translated(0, -layer), start, span);
            }
            // Switched off again so that the legend box of the next category keeps sharp edges.
            p->setRenderHint(QPainter::Antialiasing, false);
            a += c.value * (100 / T);
        }
    }
}

// Draws a bar or line chart in its strip: title, frame, value axis, then one column per category.
// The axis starts 28 inside the strip to leave room for its numbers. Style 1 adds a depth `k`, by
// which the back wall is shifted right and up.
void CStats::paintChart(QPainter *p, const StatValue &v, int X, int w, int H)
{
    const double B = bandBottom - bandTop;
    // Distance between two labelled lines of the value axis: 7.5 of them fill the band.
    const double g = B / 7.5;
    const int U = static_cast<int>(slotUnit);
    const int M = v.maximum;
    const int n = v.categories.size();
    const int xa = X - w + 28;
    const int yb = bandBottom;
    const int yt = bandTop;
    const int P = 2 * w + U - 28;
    // Without categories the frame is still drawn, one column wide, and the division below has no
    // zero.
    const int nn = n > 0 ? n : 1;
    // Columns share the width but are at least 20 wide. With w = 70 and a slot of 60, P is 172: 5
    // categories get 34 each, while 12 would get 14 and are raised to 20, so the loop below stops
    // after 8.
    const int q = qMax(20, P / nn);
    const int k = v.style == 1 ? qBound(2, q / 2 / 6, 10) : 0;
    const int s = qBound(0, v.colorScheme, calc.colorSchemes.size() - 1);

    QFont font = p->font();
    font.setPixelSize(13);
    p->setFont(font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(xa - 35, 0, 2 * w + U + 7, H), Qt::ReplaceClip);
    p->drawText(QRect(xa - 35, 4, 2 * w + U + 7, 20), Qt::AlignHCenter, v.name);

    p->setBrush(QColor(242, 242, 242));
    p->setPen(QColor(205, 205, 205));
    if (v.style == 0 || v.style == 2) {
        p->drawRect(xa, yt, nn * q, static_cast<int>(B));
    } else if (v.style == 1) {
        p->drawRect(xa + k, yt - k, nn * q, static_cast<int>(B));
        p->drawLine(xa, yt, xa + k, yt - k);
    }
    p->setBrush(QColor(76, 76, 76));
    p->setPen(QColor(76, 76, 76));
    p->drawLine(xa, yt, xa, yb);

    // Rounds the axis step up to one leading digit followed by zeros. A maximum of 100 gives
    // 13.33, with first digit 1 and power 10, so the step becomes 20 and the axis ends at 150. A
    // maximum of 60 gives exactly 8 and stays. Steps of 1 or less are used as they are.
    double t = M / 7.5;
    if (t > 1) {
        const double D = QString::number(t, 'g', 6).left(1).toDouble();
        const int digits = QString::number(static_cast<qint64>(t)).size();
        const double pw = std::pow(10.0, digits - 1);
        if (t != D * pw)
            t = (D + 1) * pw;
    }
    // Pixels per unit of value. A maximum of 0 gives a step of 0, and then the scale is 0 too
    // instead of a division by zero.
    const double r = t > 0 ? B / (t * 7.5) : 0;

    font.setPixelSize(10);
    p->setFont(font);
    for (int i = 0; i <= 7; ++i) {
        const int yi = static_cast<int>(yb - g * i + 0.5);
        if (yi >= yt) {
            p->setPen(QColor(76, 76, 76));
            p->drawLine(xa - 5, yi, xa, yi);
            p->setPen(QColor(218, 218, 218));
            if (v.style == 0 || v.style == 2) {
                p->drawLine(xa, yi, xa + nn * q, yi);
            } else if (v.style == 1) {
                p->drawLine(xa, yi, xa + k, yi - k);
                p->drawLine(xa + k, yi - k, xa + nn * q + k, yi - k);
            }
            p->setPen(Qt::black);
            // Decimals are cut and not rounded: with a maximum of 5 the first label is 0.666667
            // and shows as 0.6. Above a maximum of 20 the fraction is dropped.
            QString label = QString::number(i * t, 'g', 6);
            const int point = label.indexOf(QLatin1Char('.'));
            if (point >= 0)
                label = M <= 20 ? label.left(point + 2) : label.left(point);
            p->drawText(QRect(xa - 38, yi - 6, 31, 16), Qt::AlignRight, label);
        }
        p->setPen(QColor(76, 76, 76));
        // Quarter ticks continue above the seventh line up to the top at 7.5 steps; the test on
        // `yt` drops the one at 7.75.
        for (int j = 0; j <= 3; ++j) {
            const int y = static_cast<int>(yb - g * i - g / 4 * j + 0.5);
            if (y >= yt)
                p->drawLine(xa - 2, y, xa, y);
        }
    }
    p->setPen(QColor(76, 76, 76));
    p->drawLine(xa, yb, xa + nn * q, yb);

    QLinearGradient gp(0, yt, 0, yb);
    const QColor dark = calc.colorSchemes.at(s).first;
    const QColor light = calc.colorSchemes.at(s).second;
    // Upper left corner of the previous point's dot. Both are 0 only before the first point, as
    // the axis lies to the right of 0.
    int px = 0, py = 0;
    for (int j = 0; j < n && (j + 1) * q <= P; ++j) {
        const StatCategory &c = v.categories.at(j);
        const int xc = xa + j * q + q / 2;
        const int barH = static_cast<int>(c.value * r + 0.5);
        const int yv = yb - barH;
        p->setPen(QColor(76, 76, 76));
        p->drawLine(xc, yb, xc, yb + 5);
        for (int m = 0; m <= 3; ++m) {
            const int x = xa + j * q + m * q / 4;
            p->drawLine(x, yb, x, yb + 2);
        }
        p->setPen(Qt::black);
        const QString name = chartName(c.name);
        // Starts below the reserved room and is aligned right, so each name ends 7 under the axis
        // whatever its length.
        drawVerticalText(p, xc - 8, yb + 7 + labelRoom, labelRoom, 18, name, Qt::AlignRight);
        if (v.kind == CStatsCalc::KIND_BAR) {
            if (v.style == 0) {
                // A bar takes the middle half of its column, which leaves a quarter free on either
                // side.
                drawFlatBar(p, xa + j * q + q / 4, yv, s, barH, q / 2);
                p->drawText(QRect(xc - 45, yv - 20, 90, 18), Qt::AlignCenter, QString::number(c.value));
            } else if (v.style == 1) {
                draw3DBar(p, xa + j * q + q / 4, yv, s, barH, q / 2);
                p->drawText(QRect(xc - 42, yv - 25, 90, 18), Qt::AlignCenter, QString::number(c.value));
            }
            p->setPen(Qt::black);
        } else {
            p->setPen(Qt::black);
            p->drawText(QRect(xc - 43 + k / 2, yv - 20 - k / 2, 90, 18), Qt::AlignCenter,
                        QString::number(c.value));
            gp.setColorAt(1, dark);
            gp.setColorAt(0, light);
            p->setBrush(gp);
            p->setPen(QColor(40, 96, 178));
            const bool present = px != 0 || py != 0;
            // Fills the area between the previous point and this one down to the axis, before the
            // line is drawn so that the line stays on top.
            if (present && v.style == 2) {
                QColor fill = dark;
                fill.setAlpha(50);
                p->setBrush(fill);
                QColor none(0, 0, 0, 0);
                p->setPen(QPen(none, 0));
                const QPoint area[4] = {{px + 2, yb}, {px + 2, py + 1}, {xc - 1, yv}, {xc - 1, yb}};
                p->drawPolygon(area, 4);
                p->setBrush(gp);
            }
            // The line ends in the centre of the previous dot and would cover it, so that dot is
            // drawn again over the line. Half the depth shifts line and dots to the middle of the
            // 3D frame.
            if (present) {
                p->setRenderHint(QPainter::Antialiasing, true);
                p->setPen(QPen(QBrush(gp), 2));
                p->drawLine(px + k / 2 + 2, py - k / 2 + 2, xc + k / 2, yv - k / 2);
                p->setPen(QPen(QBrush(gp), 1));
                p->setBrush(gp);
                p->drawEllipse(px + k / 2, py - k / 2, 5, 5);
            }
            p->setRenderHint(QPainter::Antialiasing, true);
            p->drawEllipse(xc - 3 + k / 2, yv - 2 - k / 2, 5, 5);
            px = xc - 3;
            py = yv - 2;
            p->setRenderHint(QPainter::Antialiasing, false);
        }
    }
}
