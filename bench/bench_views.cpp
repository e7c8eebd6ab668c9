// Times the collection views on large collections with 20 grid columns: refilling the grid
// (and the memory it takes), rebuilding the category tree over 300 values, a quick search from
// the last keystroke to the repainted grid, and a header sort with and without a sub-sort.
// Prints one line per figure.
//
//   bench_views                 10,000 and 50,000 items
//   bench_views --items N ...   other sizes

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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

namespace {

QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// 20 grid columns over every common field type; a category of 300 values.
QString writeCollection(const QString &folder, int items)
{
    CDataFile file(nullptr, nullptr);
    file.clear();
    file.name = QStringLiteral("Bench");
    file.idText = QStringLiteral("bench");
    auto addField = [&file](int type, const QString &key, const QStringList &values = {}) {
        CDataFile::sfielddata field;
        field.type = type;
        field.key = key;
        field.title = key;
        field.values = values.toVector();
        field.gridFlag = 1;
        field.gridPosition = file.fields.size() + 1;
        file.fields.append(field);
        if (file.defaultRecord)
            file.defaultRecord->values.append(file.newValue(type));
    };
    addField(CDataFile::FT_STRING, QStringLiteral("title"));
    addField(CDataFile::FT_ICON, QStringLiteral("thumb"));
    addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"));
    addField(CDataFile::FT_CATEGORY, QStringLiteral("publisher"));
    addField(CDataFile::FT_INTEGER, QStringLiteral("year"));
    addField(CDataFile::FT_TAGS, QStringLiteral("tags"), {"a", "b", "c", "d"});
    addField(CDataFile::FT_RATING, QStringLiteral("rating"));
    addField(CDataFile::FT_NUMBER, QStringLiteral("price"));
    addField(CDataFile::FT_DATE, QStringLiteral("bought"));
    for (int i = file.fields.size(); i < 20; ++i)
        addField(CDataFile::FT_STRING, QStringLiteral("text%1").arg(i));

    for (int n = 0; n < items; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        file.copyRecord(file.defaultRecord->values, item->values);
        QVector<void *> &v = item->values;
        *static_cast<QString *>(v[0]) = QStringLiteral("Title number %1 of the bench").arg(n);
        *static_cast<QStringList *>(v[2]) = QStringList {
                QStringLiteral("Author Person%1").arg(n % 997)};
        *static_cast<QString *>(v[3]) = QStringLiteral("Publisher %1").arg(n % 300);
        *static_cast<int *>(v[4]) = 1900 + n % 120;
        *static_cast<QList<int> *>(v[5]) = {n % 4};
        *static_cast<int *>(v[6]) = n % 6;
        *static_cast<double *>(v[7]) = n * 0.25;
        *static_cast<int *>(v[8]) = ((2000 + n % 20) << 16) | (1 + n % 12) << 8 | (1 + n % 28);
        for (int i = 9; i < 20; ++i)
            *static_cast<QString *>(v[i]) = QStringLiteral("value %1 %2").arg(i).arg(n % 50);
        file.records.append(item);
    }
    const QString path = folder + QStringLiteral("/bench.zfk");
    QFile target(path);
    if (target.open(QIODevice::WriteOnly)) {
        QDataStream stream(&target);
        file.save(stream, folder + QLatin1Char('/'), QStringLiteral("bench.zfk"), false, true);
    }
    return path;
}

void run(int items)
{
    QTemporaryDir dir;
    const QString path = writeCollection(dir.path(), items);
    FS window;
    window.resize(1400, 900);
    window.show();
    CShelfkeep *shelf = window.mainWidget;
    shelf->startupTimer->stop();
    shelf->dataFile->fileName = QStringLiteral("bench.zfk");
    shelf->dataFile->folder = dir.path();
    shelf->OnOpenDoc(true);
    CDataGrid *grid = shelf->listWidget->grid;
    const QString n = QString::number(items);

    // Refill from an empty grid, so the memory figure is what the rows take.
    shelf->dataFile->gridColumns.clear();
    shelf->refillGrid(true);
    shelf->dataFile->updateGridColumns();
    QCoreApplication::processEvents();
    malloc_trim(0); // what the loading refill freed goes back, so the figure is the rows'
    const qint64 before = residentKb();
    QElapsedTimer timer;
    timer.start();
    shelf->refillGrid(true);
    grid->viewport()->repaint();
    figure(QStringLiteral("grid refill, %1 items, 20 columns").arg(n), timer.elapsed(), "ms");
    figure(QStringLiteral("grid memory, %1 items").arg(n), (residentKb() - before) / 1024.0, "MB");

    // The tree over a category of 300 values.
    shelf->categoryList->sortActions.at(0)->trigger();
    timer.restart();
    shelf->categoryList->OnCatChange();
    figure(QStringLiteral("category tree rebuild, %1 items, 300 values").arg(n),
           timer.elapsed(),
           "ms");

    // Sorting by a header click, without and with a sub-sort.
    shelf->ribbon->subSortCombo->setCurrentIndex(0);
    timer.restart();
    shelf->OnGridMouseClicked(4, Qt::DescendingOrder);
    figure(QStringLiteral("header sort, %1 items").arg(n), timer.elapsed(), "ms");
    {
        const QSignalBlocker blocker(shelf->ribbon->subSortCombo);
        shelf->ribbon->subSortCombo->setCurrentIndex(2 * 2 + 1); // authors ascending
    }
    timer.restart();
    shelf->OnGridMouseClicked(4, Qt::AscendingOrder);
    figure(QStringLiteral("header sort with sub-sort, %1 items").arg(n), timer.elapsed(), "ms");

    // Quick search: the refresh after the pause, up to the repainted grid.
    bool refilled = false;
    QObject::connect(grid->model(), &QAbstractItemModel::columnsInserted, [&] { refilled = true; });
    timer.restart();
    shelf->slotOnSearch(QStringLiteral("number 12"));
    while (!refilled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const qint64 started = timer.elapsed();
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    figure(QStringLiteral("quick search to repaint after the pause, %1 items").arg(n),
           timer.elapsed() - 500,
           "ms");
    Q_UNUSED(started);
    figure(QStringLiteral("quick search rows, %1 items").arg(n), grid->rowCount(), "rows");
    shelf->dataFile->modified = false;
}

} // namespace

int main(int argc, char *argv[])
{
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
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--items"));
    if (at >= 0) {
        for (int i = at + 1; i < args.size(); ++i)
            sizes << args.at(i).toInt();
    } else {
        sizes << 10000 << 50000;
    }
    for (int items : qAsConst(sizes))
        run(items);
    return 0;
}
