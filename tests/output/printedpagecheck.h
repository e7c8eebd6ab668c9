#pragma once

#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <functional>

// Measuring printed pages from outside: the words of a PDF with their boxes as pdftotext
// reports them, the pages as pdftoppm draws them, and where a report page lands on paper.
namespace PrintedPage {

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word
{
    int page = 0; // from 1
    QRectF box;   // in points, from the paper's top left corner
    QString text;
};

// Every word of the PDF with its box (pdftotext -bbox).
inline QList<Word> words(const QString &pdf)
{
    const QString xhtml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
            "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> list;
    int page = 0;
    auto it = tag.globalMatch(xhtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        Word w;
        w.page = page;
        w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        w.text = m.captured(5)
                         .replace(QLatin1String("&lt;"), QLatin1String("<"))
                         .replace(QLatin1String("&gt;"), QLatin1String(">"))
                         .replace(QLatin1String("&quot;"), QLatin1String("\""))
                         .replace(QLatin1String("&apos;"), QLatin1String("'"))
                         .replace(QLatin1String("&amp;"), QLatin1String("&"));
        list << w;
    }
    return list;
}

// Page n (from 1) of the PDF drawn at dpi; a null picture when pdftoppm fails.
inline QImage picture(const QString &pdf, int n, int dpi, const QString &pngBase)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(n),
                                     QStringLiteral("-l"), QString::number(n), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, pngBase});
    return QImage(pngBase + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Where page units land on paper, in points: the report page fitted into the printable area
// (the paper less the margins) and centred in it.
inline QTransform unitsToPoints(const QSizeF &pageUnits, const QSizeF &paperPoints, const QMarginsF &marginsMm)
{
    const double mm = 72 / 25.4;
    const QRectF printable(marginsMm.left() * mm,
                           marginsMm.top() * mm,
                           paperPoints.width() - (marginsMm.left() + marginsMm.right()) * mm,
                           paperPoints.height() - (marginsMm.top() + marginsMm.bottom()) * mm);
    const double s = std::min(printable.width() / pageUnits.width(), printable.height() / pageUnits.height());
    const double dx = (printable.width() - pageUnits.width() * s) / 2;
    const double dy = (printable.height() - pageUnits.height() * s) / 2;
    return QTransform(s, 0, 0, s, printable.x() + dx, printable.y() + dy);
}

// The height pdftotext gives a word of this font, in the font's design units (page units):
// a point is 96 / 72 page units, and the box spans the font's ascent and descent.
inline double wordHeightUnits(const QFont &font)
{
    QFont pixels(font);
    const double em = font.pointSizeF() * 96 / 72;
    pixels.setPixelSize(100);
    const QFontMetricsF metrics(pixels);
    return em * (metrics.ascent() + metrics.descent()) / 100;
}

// The bounding box of the pixels that pass the test; null when none does.
inline QRect inkBox(const QImage &image, const std::function<bool(QRgb)> &isInk)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!isInk(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline bool notWhite(QRgb c)
{
    return qRed(c) < 235 || qGreen(c) < 235 || qBlue(c) < 235;
}

// Pixels clearly of one primary colour: 0 red, 1 green, 2 blue.
inline std::function<bool(QRgb)> primary(int channel)
{
    return [channel](QRgb c) {
        const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
        return v[channel] - std::max(v[(channel + 1) % 3], v[(channel + 2) % 3]) > 80;
    };
}

} // namespace PrintedPage
