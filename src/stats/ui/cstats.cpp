#include "cstats.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinterfacescriptdb.h"
#include "ctranslate.h"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

unsigned int CStats::colorSeed = 0;

CStats::CStats(CDataFile *collection, QWidget *parent)
    : QGraphicsView(parent)
    , calc(collection)
    , itemSubset(calc.itemSubset)
    , collection(collection)
    , seededColors(colorSeed)
{
    calc.busy = true;
    scriptHost = new CInterfaceScriptDB(collection, this);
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
    for (const StatSetting &setting : calc.settings)
        names.append(calc.collection && calc.collection->settings
                         ? ::translate(calc.collection->settings->translations, setting.name)
                         : setting.name);
    return names;
}

void CStats::recalc()
{
    calc.busy = true;
    if (!isVisible() || !calc.currentSetting())
        return;
    calc.recalc();
    viewport()->update();
    update();
}

void CStats::clearScene()
{
    for (auto &list : sceneItems) {
        qDeleteAll(list);
        list.clear();
    }
    scene->clear();
}

QColor CStats::chartColor(int index)
{
    while (chartColors.size() <= index) {
        QRandomGenerator *g = colorSeed != 0 ? &seededColors : QRandomGenerator::global();
        const int r = g->bounded(255), gr = g->bounded(255), b = g->bounded(255);
        chartColors.append(qRgb(r, gr, b));
    }
    return QColor(chartColors.at(index));
}

void CStats::paintEvent(QPaintEvent *)
{
    if (calc.busy)
        return;
    QPainter painter(viewport());
    const double s = scale();
    painter.scale(s, s);
    paintValues(&painter, viewport()->height());
    painter.end();
    const int wanted = static_cast<int>(contentW * s);
    if (wanted != width())
        resize(wanted, height());
}

namespace {
int paintH = 0;
} // namespace

void CStats::paintValues(QPainter *painter, int panelHeight)
{
    const double s = scale();
    const int H = panelHeight;
    paintH = H;
    const int d = s == 1.5 ? 60 : s == 2.0 ? 120 : 0;
    const int y0 = H / 2 - 20 - d;
    const double U = slotUnit;

    int sumWidths = 0;
    for (int o = 0; o < calc.values.size(); ++o) {
        const StatValue &v = calc.values.at(o);
        const int X = static_cast<int>(o * U + 15 * (o + 1) + 2 * sumWidths + v.width);
        if (v.chartFlag == 0)
            paintValueLine(painter, v, X, y0, H);
        else if (v.chartFlag == 1 && v.kind == CStatsCalc::KIND_PIE)
            paintPie(painter, v, X, y0, H);
        else if (v.chartFlag == 1 && (v.kind == CStatsCalc::KIND_LINE || v.kind == CStatsCalc::KIND_BAR))
            paintChart(painter, v, X, y0, H);
        sumWidths += v.width;
    }
    painter->setClipping(false);

    const StatSetting *setting = calc.currentSetting();
    const int n = setting ? setting->dataSets.size() : 0;
    int all = 0, butLast = 0;
    for (int i = 0; i < calc.values.size(); ++i) {
        all += calc.values.at(i).width;
        if (i + 1 < calc.values.size())
            butLast += calc.values.at(i).width;
    }
    const int last = n > 0 ? setting->dataSets.last().width : 0;
    contentW = static_cast<int>(15 * (n + 1) + n * U + all + butLast + last);
}

void CStats::paintValueLine(QPainter *p, const StatValue &v, int X, int y0, int H)
{
    const int w = v.width;
    const double B = barLimit;
    const int U = static_cast<int>(slotUnit);
    const double b = v.barLength;
    QFont font = p->font();
    font.setPixelSize(13);
    p->setFont(font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(X - w, 0, U + 5 + 2 * w, H), Qt::ReplaceClip);
    const int barY = static_cast<int>(y0 + B / 2 - b);
    if (v.style == 0 || v.style == 2)
        drawFlatBar(p, X, barY, v.colorScheme, static_cast<int>(b), U);
    else if (v.style == 1 || v.style == 3)
        draw3DBar(p, X, barY, v.colorScheme, static_cast<int>(b), U);
    if (v.style == 2 || v.style == 3) {
        p->setPen(QColor(205, 205, 205));
        for (int i = 1; i <= 10 && i * 15 <= b; ++i)
            p->drawLine(X + 2, y0 + 75 - 15 * i, X + U - 2, y0 + 75 - 15 * i);
    }
    p->setFont(font);
    p->setPen(Qt::black);
    p->drawText(QRect(X - w - 15, y0 + 80, U + 30 + 2 * w, 30), Qt::AlignHCenter,
                v.name + QLatin1Char('\n') + v.text);
}

void CStats::drawFlatBar(QPainter *painter, int x, int y, int scheme, int height, int width)
{
    const double B = barLimit;
    const int s = qBound(0, scheme, calc.colorSchemes.size() - 1);
    painter->setPen(Qt::black);
    QLinearGradient g(0, paintH / 2 - B / 2 - 20, 0, paintH / 2 + B / 2 - 20);
    g.setColorAt(0, calc.colorSchemes.at(s).second);
    g.setColorAt(1, calc.colorSchemes.at(s).first);
    painter->setBrush(g);
    painter->drawRect(x, y, width, height);
}

void CStats::draw3DBar(QPainter *painter, int x, int y, int scheme, int height, int width)
{
    const int s = qBound(0, scheme, calc.colorSchemes.size() - 1);
    painter->setPen(Qt::black);
    const int k = qBound(2, width / 6, 10);
    for (int pass = 1; pass <= 2; ++pass) {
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

void CStats::drawVerticalText(QPainter *painter, int x, int y, int width, int height,
                              const QString &text, int flags)
{
    painter->rotate(270);
    painter->drawText(QRect(-y, x, width, height), flags, text);
    painter->rotate(-270);
}

void CStats::paintPie(QPainter *p, const StatValue &v, int X, int y0, int H)
{
    const int w = v.width;
    const int U = static_cast<int>(slotUnit);
    const double T = v.total;
    QFont font = p->font();
    font.setPixelSize(13);
    p->setFont(font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(X - w, 0, U + 5 + 2 * w, H), Qt::ReplaceClip);
    p->drawText(QRect(X - w - 15, y0 + 80, U + 30 + 2 * w, 30), Qt::AlignHCenter, v.name);

    double a = 0;
    int legend = 35;
    const int layers = v.style == 1 ? 7 : 1;
    for (int layer = 0; layer < layers; ++layer) {
        for (int j = 0; j < v.categories.size(); ++j) {
            const QColor colour = chartColor(j);
            p->setBrush(colour);
            const StatCategory &c = v.categories.at(j);
            if (c.value <= 0 || T <= 0)
                continue;
            if (layer == 0) {
                p->setPen(QColor(0, 0, 0, 255));
                p->drawRect(X - w, y0 - legend, 10, 10);
                p->drawText(QPoint(X - w + 15, y0 - legend + 10),
                            c.name + QStringLiteral(" (") + QString::number(c.value)
                                + QLatin1Char(')'));
                legend += 15;
            }
            p->setRenderHint(QPainter::Antialiasing, true);
            const int start = static_cast<int>(a * 3.6 * 16);
            const int span = static_cast<int>(c.value * (100 / T) * 3.6 * 16);
            if (v.style == 0 || v.style == 2) {
                QRadialGradient g(X - 5 + (U + 20) / 2, y0 + U / 2, U);
                QColor light = colour;
                light.setHsv(colour.hsvHue(), colour.hsvSaturation(), 255, 255);
                g.setColorAt(1, colour);
                g.setColorAt(0, light);
                p->setBrush(g);
                p->setPen(Qt::white);
                p->drawPie(QRect(X - 15, y0 - 17, U + 35, U + 35), start, span);
                if (v.style == 2) {
                    p->setBrush(Qt::white);
                    p->drawEllipse(QRect(X + 8, y0 + 6, U - 11, U - 11));
                }
            } else if (v.style == 1) {
                QRadialGradient g(X - 10 + (U + 20) / 2, y0 + (U + 10) / 2, 120);
                g.setColorAt(0, colour);
                g.setColorAt(1, QColor(255, 255, 255, 255));
                p->setBrush(g);
                p->setPen(colour);
                p->drawPie(QRect(X - 20, y0 - layer - 5, U + 40, U + 20), start, span);
            }
            p->setRenderHint(QPainter::Antialiasing, false);
            a += c.value * (100 / T);
        }
    }
}

void CStats::paintChart(QPainter *p, const StatValue &v, int X, int y0, int H)
{
    const int w = v.width;
    const double B = barLimit;
    const int U = static_cast<int>(slotUnit);
    const int M = v.maximum;
    const int n = v.categories.size();
    const int xa = X - w + 28;
    const int yb = static_cast<int>(y0 + B / 2);
    const int yt = static_cast<int>(y0 - B / 2);
    const int P = 2 * w + U - 28;
    const int nn = n > 0 ? n : 1;
    const int q = qMax(20, P / nn);
    const int k = v.style == 1 ? qBound(2, q / 2 / 6, 10) : 0;
    const int s = qBound(0, v.colorScheme, calc.colorSchemes.size() - 1);

    QFont font = p->font();
    font.setPixelSize(13);
    p->setFont(font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(xa - 35, 0, 2 * w + U + 7, H), Qt::ReplaceClip);
    p->drawText(QRect(xa - 20, yt - 35, 2 * w + U + 7, 30), Qt::AlignHCenter, v.name);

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

    double t = M / 7.5;
    if (t > 1) {
        const double D = QString::number(t, 'g', 6).left(1).toDouble();
        const int digits = QString::number(static_cast<qint64>(t)).size();
        const double pw = std::pow(10.0, digits - 1);
        if (t != D * pw)
            t = (D + 1) * pw;
    }
    const double r = t > 0 ? B / (t * 7.5) : 0;

    font.setPixelSize(10);
    p->setFont(font);
    for (int i = 0; i <= 7; ++i) {
        const int yi = yb - 20 * i;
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
            QString label = QString::number(i * t, 'g', 6);
            const int point = label.indexOf(QLatin1Char('.'));
            if (point >= 0)
                label = M <= 20 ? label.left(point + 2) : label.left(point);
            p->drawText(QRect(xa - 38, yi - 6, 31, 16), Qt::AlignRight, label);
        }
        p->setPen(QColor(76, 76, 76));
        for (int j = 0; j <= 3; ++j) {
            const int y = yb - 20 * i - 5 * j;
            if (y >= yt)
                p->drawLine(xa - 2, y, xa, y);
        }
    }
    p->setPen(QColor(76, 76, 76));
    p->drawLine(xa, yb, xa + nn * q, yb);

    QLinearGradient gp(0, y0 - B / 2, 0, y0 + B / 2);
    const QColor dark = calc.colorSchemes.at(s).first;
    const QColor light = calc.colorSchemes.at(s).second;
    int px = 0, py = 0;
    for (int j = 0; j < n && (j + 1) * q <= P; ++j) {
        const StatCategory &c = v.categories.at(j);
        const int xc = xa + j * q + q / 2;
        const int yv = static_cast<int>(yb - c.value * r);
        p->setPen(QColor(76, 76, 76));
        p->drawLine(xc, yb, xc, yb + 5);
        for (int m = 0; m <= 3; ++m) {
            const int x = xa + j * q + m * q / 4;
            p->drawLine(x, yb, x, yb + 2);
        }
        p->setPen(Qt::black);
        QString name = c.name;
        name.remove(QLatin1Char('\n'));
        drawVerticalText(p, xc - 5, yb + 207, 200, 18, name, Qt::AlignRight);
        if (v.kind == CStatsCalc::KIND_BAR) {
            const int barH = static_cast<int>(c.value * r);
            if (v.style == 0) {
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
