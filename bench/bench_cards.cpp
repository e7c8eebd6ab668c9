// Times the card view on large collections with covers: switching from the grid to the wall
// of cards (cards made from the grid rows, laid out and the first screen drawn), a select-all
// mirrored each way between the cards and the grid, scrolling one screen at 100 % on cards
// drawn before (cached) and on new ones, and the resident memory while the whole wall is
// scrolled through. Prints one line per figure.

#include "benchstart.h"
#include "cappsettings.h"
#include "cdatagrid.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cthemeresources.h"
#include "skcollectionbuilder.h"
#include "viewitemdelegate.h"
#include "viewlistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>

namespace {

// Fills a grid and a card view from one generated collection and times them in an order that
// matters. The switch lays out the cards and draws the top screen, the two select-alls run on that
// wall, and the scroll passes then draw the screens below it, first as new cards and then again.
// The walk down the whole wall comes last, because it draws the cards that the new-card figure
// needs to be new. Events are processed by hand, so layout falls inside the timed switch.
const char usage[] =
        "usage: bench_cards [--items N] [--screens N]\n"
        "\n"
        "Builds a book collection of N items (default 50000) with a cover for each, fills\n"
        "the grid, and prints: the switch to the card view, a select-all of the cards\n"
        "mirrored to the grid and of the grid mirrored to the cards, one screen of scrolling\n"
        "at 100 % over cached and over new cards (mean and worst of N screens, default 40),\n"
        "the time to scroll through the whole wall, and the resident and peak memory while\n"
        "doing so, with the card cache's size.\n";

QTextStream out(stdout);

// The hue steps by 37 degrees and wraps at 360, so cover 10 gets 370 % 360 = 10. As 37 and 360
// share no factor, the 64 covers made in main all differ in hue.
QImage cover(int n)
{
    QImage image(90, 128, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 150, 150));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(240, 220, 150), 3));
    painter.drawRect(6, 6, 77, 115);
    return image;
}

// Draws the card view's visible part as a repaint would.
void drawScreen(CListView *view, QImage *target)
{
    QPainter painter(target);
    // render() paints at once, without waiting for the event loop, so a timer around this call
    // holds the full cost of drawing.
    view->viewport()->render(&painter);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv, usage))
        return 0;
    int items = 50000;
    int screens = 40;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--items") == 0)
            items = QByteArray(argv[++i]).toInt();
        else if (qstrcmp(argv[i], "--screens") == 0)
            screens = QByteArray(argv[++i]).toInt();
    }
    QApplication app(argc, argv);
    CThemeResources::install();
    CAppSettings settings;

    CDataFile file(nullptr, &settings);
    SkCollectionBuilder build(&file);
    build.defaultTemplate(QStringLiteral("Bench"));
    const int thumb = file.findFieldByType(CDataFile::FT_ICON);
    QVector<QImage> covers;
    for (int i = 0; i < 64; ++i)
        covers << cover(i);
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = build.addItem();
        build.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(i, 6, 10, QChar('0')));
        // QImage copies share their pixels, so 50,000 items need the memory of 64 covers, about 64
        // x 46 kB = 3 MB; item 64 shows cover 0 again.
        SkCollectionBuilder::value<CDataFile::siconvalue>(item, thumb).previews = {covers.at(i % 64)};
    }

    CDataFile::sfiltercond search;
    CListWidget views(nullptr, &settings, &file, &search, nullptr);
    views.resize(1000, 708);
    CDataGrid *grid = views.grid;
    grid->setColumnCount(2);
    grid->setRowCount(items);
    for (int r = 0; r < items; ++r) {
        auto *cell = new QTableWidgetItem(QStringLiteral("Book %1").arg(r));
        // Row r stands for record r, and the record's id kept under UserRole is the link between
        // the two.
        cell->setData(Qt::UserRole, file.records.at(r)->itemId);
        grid->setItem(r, 0, cell);
    }
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    views.show();
    // The grid is shown and its events are handled before the timer starts, so its own first
    // layout is not counted as part of the switch.
    QApplication::processEvents();
    out << "items: " << items << Qt::endl;

    QElapsedTimer timer;
    timer.start();
    views.setDataFile(&file);
    grid->hide();
    views.cardView->show();
    QApplication::processEvents();
    QImage screen(views.cardView->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    drawScreen(views.cardView, &screen);
    out << "switch to the card view (cards made, laid out, first screen drawn): " << timer.elapsed()
        << " ms" << Qt::endl;

    timer.restart();
    views.cardView->selectAll();
    const QItemSelection rows = views.gridRowsOfCards(views.cardView->selectionModel()->selectedIndexes());
    grid->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    out << "select-all of the cards mirrored to the grid: " << timer.elapsed() << " ms" << Qt::endl;
    views.cardView->clearSelection();
    grid->selectAll();
    // Restarted after selectAll(), so that just the mirroring is timed.
    timer.restart();
    views.mirrorGridToCards();
    out << "select-all of the grid mirrored to the cards: " << timer.elapsed() << " ms" << Qt::endl;
    views.cardView->clearSelection();

    QScrollBar *bar = views.cardView->verticalScrollBar();
    const int step = views.cardView->viewport()->height();
    // New cards: every screen drawn for the first time.
    double worstNew = 0;
    double sumNew = 0;
    for (int s = 1; s <= screens; ++s) {
        // Starts at s = 1 because the top screen was drawn during the switch. The scroll bar is
        // moved before the frame timer starts, so the figure holds the drawing alone.
        bar->setValue(s * step);
        QElapsedTimer frame;
        frame.start();
        drawScreen(views.cardView, &screen);
        const double ms = frame.nsecsElapsed() / 1e6;
        sumNew += ms;
        worstNew = qMax(worstNew, ms);
    }
    // Cached cards: the same screens again.
    double worstCached = 0;
    double sumCached = 0;
    for (int s = 1; s <= screens; ++s) {
        bar->setValue(s * step);
        QElapsedTimer frame;
        frame.start();
        drawScreen(views.cardView, &screen);
        const double ms = frame.nsecsElapsed() / 1e6;
        sumCached += ms;
        worstCached = qMax(worstCached, ms);
    }
    if (qEnvironmentVariableIsSet("BENCH_CARDS_SAVE"))
        screen.save(qEnvironmentVariable("BENCH_CARDS_SAVE"));
    out << "one screen at 100 %, cached cards: mean " << QString::number(sumCached / screens, 'f', 2)
        << " ms, worst " << QString::number(worstCached, 'f', 2) << " ms" << Qt::endl;
    out << "one screen at 100 %, new cards: mean " << QString::number(sumNew / screens, 'f', 2)
        << " ms, worst " << QString::number(worstNew, 'f', 2) << " ms" << Qt::endl;

    // The whole wall, top to bottom.
    qint64 peakRss = 0;
    timer.restart();
    // With a maximum of 10000 and a step of 700 this draws at 0, 700 and so on up to 9800, which
    // is 15 screens, the same as the 10000 / 700 + 1 printed below.
    for (int v = 0; v <= bar->maximum(); v += step) {
        bar->setValue(v);
        drawScreen(views.cardView, &screen);
        peakRss = qMax(peakRss, benchStatusKb("VmRSS:"));
    }
    out << "whole wall scrolled (" << bar->maximum() / qMax(1, step) + 1 << " screens): "
        << timer.elapsed() << " ms" << Qt::endl;
    // The first figure is the highest VmRSS sampled in the loop above; VmHWM is the kernel's peak
    // since the process started, so it also covers building the collection.
    out << "resident memory while scrolling: highest " << peakRss / 1024 << " MB, peak of the run "
        << benchStatusKb("VmHWM:") / 1024 << " MB; card cache " << views.cardDelegate->cachedKb() / 1024
        << " MB in " << views.cardDelegate->cachedCards() << " cards" << Qt::endl;
    return 0;
}
