// Times the collection views on large collections: opening to a filled grid, refilling it,
// sorting by a header click, rebuilding the category tree (one grouping and all of them), a
// quick search from the end of its pause to the repainted grid, and the memory the process
// holds with the grid filled. Prints one line per figure and size as it is measured, then the
// best of every figure and how much it grew from the smallest size to the largest.

#include "benchcollection.h"
#include "benchstart.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "clistwidget.h"
#include "cshelfkeep.h"
#include "ctab.h"
#include "fs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimerEvent>

#include <malloc.h>

#include <vector>

namespace {

const char usage[] =
        "usage: bench_views [--items N [N ...]] [--columns N] [--rounds N] [--one] [--cold]\n"
        "\n"
        "Builds collections of N items (default 10000, 50000 and 100000) with N grid\n"
        "columns (default 20, at least 9) of which 6 are shown and 12 can group the\n"
        "category tree, opens each in the main window and prints one line per figure:\n"
        "open to a filled grid, grid refill, header sorts, category tree rebuilds, quick\n"
        "search after its pause, resident and peak memory; then the growth of every\n"
        "figure from the smallest size to the largest. Each size is measured in a\n"
        "process of its own, as a collection opened after the program starts; the sizes\n"
        "take turns --rounds times (default 5), so that a busy moment of the machine\n"
        "falls on all sizes alike. Every figure is the best of its rounds; refill, sorts\n"
        "and trees are also the best of five runs within a round, at every size.\n"
        "--one measures the sizes in this process, one after another, once.\n"
        "--cold fills the processor's caches with other data before every timed run, as\n"
        "they are when a user's action follows other work; without it, repeated runs\n"
        "find the data of the run before in the caches, which favours small sizes.\n";

QTextStream out(stdout);

// Figure name -> (items -> value), for the growth lines at the end.
QMap<QString, QMap<int, double>> figures;
QStringList figureOrder;

QMap<QString, QString> units;

void keep(const QString &name, int items, double value, const QString &unit)
{
    if (!figures.contains(name))
        figureOrder << name;
    units[name] = unit;
    QMap<int, double> &bySize = figures[name];
    if (!bySize.contains(items) || value < bySize.value(items))
        bySize[items] = value;
}

void figure(const QString &name, int items, double value, const QString &unit)
{
    out << name << ", " << items << " items: " << QString::number(value, 'f', 1) << ' ' << unit
        << Qt::endl;
}

// Measures one size in a process of its own and keeps the figures it prints. Each size then
// starts from a fresh heap, as a collection opened after the program starts does, instead of
// from the memory the sizes before it left behind.
bool measureApart(const QString &program, const QStringList &options, int items)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, QStringList(options) << QStringLiteral("--one")
                                              << QStringLiteral("--items")
                                              << QString::number(items));
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        out << "measuring " << items << " items failed" << Qt::endl;
        return false;
    }
    static const QRegularExpression line(QStringLiteral("^(.+), (\\d+) items: ([0-9.]+) (\\S+)$"));
    for (const QByteArray &bytes : child.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(bytes);
        out << text << Qt::endl;
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            keep(match.captured(1), match.captured(2).toInt(), match.captured(3).toDouble(),
                 match.captured(4));
    }
    return true;
}

// Starts its clock when the quick search's pause ends.
class PauseWatch : public QObject
{
public:
    explicit PauseWatch(CShelfkeep *shelf)
        : shelf(shelf)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && !search.isValid()
            && static_cast<QTimerEvent *>(event)->timerId() == shelf->fastSearchTimer)
            search.start();
        return false;
    }
    CShelfkeep *shelf;
    QElapsedTimer search;
};

// The machine is shared: the short operations are timed several times and the best run is
// the figure, which is what the operation costs when nothing else gets in its way. Every size
// gets the same number of runs, since the best of more runs comes out lower.
const int Repeats = 5;

// With --cold, the processor's caches are filled with other data before every timed run, as
// they are when a user's click follows other work; without it, repeated runs find the data of
// the run before still in the caches, which favours small collections.
bool coldCaches = false;

void evictCaches()
{
    static std::vector<char> other(size_t(128) << 20);
    static char sum = 0;
    for (size_t i = 0; i < other.size(); i += 64)
        sum = char(sum + ++other[i]);
}

template<typename Work>
double bestOf(Work work)
{
    double best = -1;
    for (int i = 0; i < Repeats; ++i) {
        if (coldCaches)
            evictCaches();
        QElapsedTimer timer;
        timer.start();
        work(i);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

void run(int items, int columns)
{
    QTemporaryDir dir;
    benchWriteCollection(dir.path(), items, columns);
    malloc_trim(0);
    benchResetPeak();

    FS window;
    window.resize(1400, 900);
    window.show();
    QCoreApplication::processEvents();
    CShelfkeep *shelf = window.mainWidget;
    shelf->startupTimer->stop();
    CDataGrid *grid = shelf->listWidget->grid;
    QHeaderView *header = grid->horizontalHeader();
    QElapsedTimer timer;

    // Open: load, category tree, grid, stored sort, painted.
    shelf->dataFile->fileName = QStringLiteral("bench.zfk");
    shelf->dataFile->folder = dir.path();
    timer.start();
    shelf->OnOpenDoc(true);
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    figure(QStringLiteral("open to a filled grid"), items, timer.elapsed(), "ms");
    figure(QStringLiteral("peak resident memory while opening"),
           items,
           benchStatusKb("VmHWM:") / 1024.0,
           "MB");
    malloc_trim(0);
    figure(QStringLiteral("resident memory with the grid"),
           items,
           benchStatusKb("VmRSS:") / 1024.0,
           "MB");

    // What the rows take: a refill into an empty grid.
    shelf->dataFile->gridColumns.clear();
    shelf->refillGrid(true);
    shelf->dataFile->updateGridColumns();
    malloc_trim(0);
    const qint64 empty = benchStatusKb("VmRSS:");
    timer.restart();
    shelf->refillGrid(true);
    grid->viewport()->repaint();
    const double refill = timer.nsecsElapsed() / 1e6;
    figure(QStringLiteral("grid rows' memory"), items, (benchStatusKb("VmRSS:") - empty) / 1024.0, "MB");
    figure(QStringLiteral("grid refill"), items, qMin(refill, bestOf([&](int) {
               shelf->refillGrid(true);
               grid->viewport()->repaint();
           })),
           "ms");

    // Header clicks, without and with a sub-sort; each click sorts: a click on another
    // column sorts by it, a click on the sorted column reverses the order.
    auto reversed = [header](int column) {
        return header->sortIndicatorSection() == column
                               && header->sortIndicatorOrder() == Qt::AscendingOrder
                       ? Qt::DescendingOrder
                       : Qt::AscendingOrder;
    };
    shelf->ribbon->subSortCombo->setCurrentIndex(0);
    figure(QStringLiteral("header sort by title"), items, bestOf([&](int) {
               header->setSortIndicator(0, reversed(0));
               grid->viewport()->repaint();
           }),
           "ms");
    figure(QStringLiteral("header sort by year"), items, bestOf([&](int) {
               header->setSortIndicator(4, reversed(4));
               grid->viewport()->repaint();
           }),
           "ms");
    {
        const QSignalBlocker blocker(shelf->ribbon->subSortCombo);
        shelf->ribbon->subSortCombo->setCurrentIndex(2 * 2 + 1); // authors ascending
    }
    figure(QStringLiteral("header sort by year with a sub-sort"), items, bestOf([&](int) {
               header->setSortIndicator(4, reversed(4));
               grid->viewport()->repaint();
           }),
           "ms");

    // The category tree: the 300 publishers, then every grouping field in turn.
    CCategoryList *panel = shelf->categoryList;
    panel->sortActions.at(0)->trigger();
    figure(QStringLiteral("category tree, 300 values"),
           items,
           bestOf([&](int) { panel->OnCatChange(); }),
           "ms");
    figure(QStringLiteral("all %1 category trees").arg(panel->sortActions.size()),
           items,
           bestOf([&](int) {
               for (QAction *action : qAsConst(panel->sortActions))
                   action->trigger();
           }),
           "ms");

    // Quick search: from the end of the pause (the timer's event reaching the window) to the
    // repainted grid.
    PauseWatch watch(shelf);
    shelf->installEventFilter(&watch);
    shelf->slotOnSearch(QStringLiteral("number 12"));
    while (!watch.search.isValid() || shelf->fastSearchTimer != -1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    figure(QStringLiteral("quick search to repaint after the pause"),
           items,
           watch.search.elapsed(),
           "ms");
    out << "  (quick search rows: " << grid->rowCount() << ")" << Qt::endl;
    shelf->dataFile->modified = false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    // A runtime folder of its own, so that the window made here never takes the hand-over
    // socket of a running instance.
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QList<int> sizes;
    int columns = 20;
    int rounds = 5;
    bool one = false;
    QStringList options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--columns") && i + 1 < args.size()) {
            columns = qMax(9, args.at(++i).toInt());
            options << QStringLiteral("--columns") << QString::number(columns);
        } else if (args.at(i) == QLatin1String("--one")) {
            one = true;
        } else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = qMax(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--cold")) {
            coldCaches = true;
            options << QStringLiteral("--cold");
        } else if (args.at(i) == QLatin1String("--items")) {
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                sizes << qMax(1, args.at(++i).toInt());
        } else {
            out << "unknown argument " << args.at(i) << "\n\n" << usage;
            return 1;
        }
    }
    if (sizes.isEmpty())
        sizes << 10000 << 50000 << 100000;
    std::sort(sizes.begin(), sizes.end());
    if (one) {
        for (int items : qAsConst(sizes))
            run(items, columns);
        return 0;
    }
    for (int round = 1; round <= rounds; ++round) {
        out << "round " << round << " of " << rounds << ":" << Qt::endl;
        for (int items : qAsConst(sizes)) {
            if (!measureApart(app.applicationFilePath(), options, items))
                return 1;
        }
    }

    out << "best of " << rounds << (rounds == 1 ? " round:" : " rounds:") << Qt::endl;
    for (const QString &name : qAsConst(figureOrder)) {
        for (int items : qAsConst(sizes)) {
            out << "  " << name << ", " << items << " items: "
                << QString::number(figures[name].value(items), 'f', 1) << ' ' << units[name]
                << Qt::endl;
        }
    }

    if (sizes.size() > 1) {
        const int small = sizes.first();
        const int large = sizes.last();
        out << "growth from " << small << " to " << large << " items (" << large / double(small)
            << "x the items):" << Qt::endl;
        for (const QString &name : qAsConst(figureOrder)) {
            const double from = figures[name].value(small);
            const double to = figures[name].value(large);
            out << "  " << name << ": "
                << (from > 0 ? QString::number(to / from, 'f', 1) + QLatin1Char('x')
                             : QStringLiteral("n/a"))
                << Qt::endl;
        }
    }
    return 0;
}
