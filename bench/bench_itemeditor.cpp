// Times the item editor and the item commands on a large collection: opening the editor on an
// item (three Category fields whose value lists come from every item, and an Authors field
// over all persons), OK with the rewrite of the item's grid row, a batch edit of many selected
// items, and handing out unique ids. Prints one line per figure.
//
//   bench_itemeditor                          50,000 items, 20,000 persons, 10,000 selected
//   bench_itemeditor --items N --persons P --selected S

#include "benchcollection.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "clistwidget.h"
#include "cratingwidget.h"
#include "cshelfkeep.h"
#include "fs.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Each figure ends with Qt::endl, which flushes, so a line is visible as soon as its step is done
// and not only when the program ends.
QTextStream out(stdout);

// The value is a double so that the whole milliseconds of a timer convert without a cast; 37 ms
// prints as "37.0 ms".
void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

// Indexes into the fields and into the values of each record. They follow the order of the
// addField() calls in writeCollection(), and run() also passes them to sortItems() and editorOf().
// A field added or moved there must be added or moved here too, or the untyped values are cast to
// the wrong type.
enum { Title, Thumb, Authors, Publisher, Series, Shelf, Year, Rating, Price, Notes, Bought };

// Builds the collection in memory and hands it to benchSaveCollection(), whose result is returned.
// run() does not use that string: it sets the file name and folder for opening itself.
QString writeCollection(const QString &folder, int items, int persons)
{
    CDataFile file(nullptr, nullptr);
    file.clear();
    file.name = QStringLiteral("Bench");
    file.idText = QStringLiteral("bench");
    CDataFile::spage page;
    page.name = QStringLiteral("Main");
    file.pages.append(page);
    // Appends a field and its default value together, so that a field and its value share one
    // index. The grid position is taken before the append and therefore starts at 1 for the first
    // field.
    auto addField = [&file](int type, const QString &key, int row, int height) {
        CDataFile::sfielddata field;
        field.type = type;
        field.key = key;
        field.title = key;
        field.gridFlag = 1;
        field.gridPosition = file.fields.size() + 1;
        field.page = type == CDataFile::FT_ICON ? 0 : 1;
        // The row goes above the low byte: row 5 gives 0x501 here, and the second cell, two rows
        // further down, gets 0x701. The sizes are packed the same way, with the height above the
        // low byte.
        field.cells[0] = (row << 8) | 1;
        field.cellSizes[0] = (2 << 8) | 30;
        field.cells[1] = ((row + 2) << 8) | 1;
        field.cellSizes[1] = (height << 8) | 40;
        file.fields.append(field);
        file.defaultRecord->values.append(file.newValue(type));
    };
    // The rows are chosen so that the fields do not overlap: a field's row plus 2 plus its height
    // is the row of the next one. Title gives 0 + 2 + 3 = 5 for Authors, and Authors gives 5 + 2 +
    // 10 = 17 for Publisher. Changing a height means moving all rows after it.
    addField(CDataFile::FT_STRING, QStringLiteral("title"), 0, 3);
    addField(CDataFile::FT_ICON, QStringLiteral("thumb"), 0, 0);
    addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"), 5, 10);
    addField(CDataFile::FT_CATEGORY, QStringLiteral("publisher"), 17, 3);
    addField(CDataFile::FT_CATEGORY, QStringLiteral("series"), 22, 3);
    addField(CDataFile::FT_CATEGORY, QStringLiteral("shelf"), 27, 3);
    addField(CDataFile::FT_INTEGER, QStringLiteral("year"), 32, 3);
    addField(CDataFile::FT_RATING, QStringLiteral("rating"), 37, 3);
    addField(CDataFile::FT_NUMBER, QStringLiteral("price"), 42, 3);
    addField(CDataFile::FT_TEXT, QStringLiteral("notes"), 47, 6);
    addField(CDataFile::FT_DATE, QStringLiteral("bought"), 55, 3);

    // The names match the author strings given to the items below, where item n gets person n
    // modulo the number of persons. With 20,000 persons, item 20,003 has the author "First3
    // Last3".
    for (int p = 0; p < persons; ++p) {
        CPersonData person;
        person.firstName = QStringLiteral("First%1").arg(p);
        person.lastName = QStringLiteral("Last%1").arg(p);
        file.persons.append(person);
    }
    // The modulo sets how long the value lists get: at 50,000 items there are 3,000 publishers,
    // 10,000 series and 50,000 shelves. The date is packed as year, month and day from the high
    // bits down; item 25 gets 2005, 2, 26. The day stops at 28 so that it exists in every month.
    for (int n = 0; n < items; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        // The values must be in place before the casts below, which write through the pointers at
        // fixed indexes.
        file.copyRecord(file.defaultRecord->values, item->values);
        QVector<void *> &v = item->values;
        *static_cast<QString *>(v[Title]) = QStringLiteral("Title number %1 of the bench").arg(n);
        *static_cast<QStringList *>(v[Authors]) = QStringList {
                QStringLiteral("First%1 Last%1").arg(n % qMax(1, persons))};
        *static_cast<QString *>(v[Publisher]) = QStringLiteral("Publisher %1").arg(n % 3000);
        *static_cast<QString *>(v[Series]) = QStringLiteral("Series %1").arg(n % 10000);
        *static_cast<QString *>(v[Shelf]) = QStringLiteral("Shelf %1").arg(n);
        *static_cast<int *>(v[Year]) = 1900 + n % 120;
        *static_cast<int *>(v[Rating]) = 1 + n % 5;
        *static_cast<double *>(v[Price]) = n * 0.25;
        *static_cast<QString *>(v[Notes]) = QStringLiteral("Notes of item %1").arg(n);
        *static_cast<int *>(v[Bought]) = ((2000 + n % 20) << 16) | (1 + n % 12) << 8 | (1 + n % 28);
        // Ids start at 1 because 0 marks an item without one, which the last step of run() relies
        // on.
        item->uniqueId = quint64(n) + 1;
        file.records.append(item);
    }
    return benchSaveCollection(file, folder);
}

void run(int items, int persons, int selected)
{
    // Declared before the window, so the folder is removed only after the window that has the
    // collection open is gone.
    QTemporaryDir dir;
    writeCollection(dir.path(), items, persons);
    FS window;
    window.resize(1400, 900);
    window.show();
    CShelfkeep *shelf = window.mainWidget;
    // Stopped before events are processed for the first time, so that its timeout cannot fall into
    // one of the timed steps.
    shelf->startupTimer->stop();
    shelf->dataFile->fileName = QStringLiteral("bench.zfk");
    shelf->dataFile->folder = dir.path();
    shelf->OnOpenDoc(true);
    CDataFile *data = shelf->dataFile;
    CDataGrid *grid = shelf->listWidget->grid;
    grid->sortItems(Title, Qt::AscendingOrder);
    const QString size = QStringLiteral("%1 items, %2 persons").arg(items).arg(persons);

    // Opening the editor on an item: the load into the editors and the window shown.
    CEntryDlg *editor = shelf->itemEditor();
    // The middle row is used, so the collection needs at least one item.
    const int row = grid->rowCount() / 2;
    grid->setCurrentCell(row, 0);
    // The grid is sorted, so a row number is not a record index and has to be translated.
    const int record = shelf->gridRowRecord(row);
    QElapsedTimer timer;
    qint64 first = 0;
    qint64 worst = 0;
    // The first pass is kept apart because it includes showing the window for the first time; the
    // other three give the worst value. Events are processed inside the timed part so that showing
    // the window is counted, while hiding it is not.
    for (int pass = 0; pass < 4; ++pass) {
        timer.start();
        editor->updateLayout(data, data->records.at(record), false, record, false, true);
        shelf->entryDlgWin->show();
        QCoreApplication::processEvents();
        if (pass == 0)
            first = timer.elapsed();
        else
            worst = qMax(worst, timer.elapsed());
        shelf->entryDlgWin->hide();
    }
    figure(QStringLiteral("open the editor on an item the first time (window shown for the first "
                          "time), %1, 3 category fields")
                   .arg(size),
           first,
           "ms");
    figure(QStringLiteral("open the editor on an item, %1, 3 category fields (worst of 3)").arg(size),
           worst,
           "ms");

    // OK with the rewrite of the item's grid row (a changed title moves the row in the sort).
    editor->updateLayout(data, data->records.at(record), false, record, false, true);
    // The cast is unchecked: it needs the title's line edit to be the second widget of its editor.
    // The text is set before the clock starts, so only the OK and the row rewrite count.
    static_cast<QLineEdit *>(editor->editorOf(Title)->widgets.at(1))->setText(QStringLiteral("A new title"));
    timer.start();
    editor->OnOk(true);
    shelf->OnUpdateCellData(data->records.at(record));
    figure(QStringLiteral("OK with the grid row rewritten, %1").arg(size), timer.elapsed(), "ms");

    // A batch edit of the selected items that changes the rating: from the command to the
    // refreshed grid, with the editor answered at once.
    grid->clearSelection();
    // The selection covers rows 0 to 9,999 for 10,000 items and stops at the last row if fewer
    // exist. The Rows flag extends it from column 0 to whole rows.
    grid->selectionModel()->select(
            QItemSelection(grid->model()->index(0, 0),
                           grid->model()->index(qMin(selected, grid->rowCount()) - 1, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    qint64 answered = 0;
    QElapsedTimer inEditor;
    // Queued before OnEditItems() because that call returns only after the editor is answered; the
    // timer fires in the event loop running meanwhile.
    QTimer::singleShot(0, [&] {
        inEditor.start();
        auto *stars = static_cast<CRatingWidget *>(editor->editorOf(Rating)->widgets.at(1));
        // A point 4 pixels from the right edge at half height. The move is sent ahead of the
        // press, as a real mouse would do.
        const QPoint at(stars->width() - 4, stars->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stars, &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stars, &press);
        // Read before the click, so that only the simulated mouse work is subtracted from the
        // total and everything the OK button sets off still counts.
        answered = inEditor.elapsed();
        editor->okButton->click();
    });
    timer.start();
    shelf->OnEditItems();
    figure(QStringLiteral("batch edit of %1 selected items, %2").arg(selected).arg(size),
           timer.elapsed() - answered,
           "ms");

    // Unique ids for every item.
    for (CDataFile::slinedata *item : qAsConst(data->records))
        item->uniqueId = 0;
    timer.start();
    shelf->OnChectDBToUStaticID();
    figure(QStringLiteral("unique ids for %1 items without one").arg(items), timer.elapsed(), "ms");
    // Clears the change mark left by the edits, so that the window does not close on a collection
    // with unsaved changes.
    data->modified = false;
}

} // namespace

// The environment is set before the QApplication exists, because Qt picks its platform plugin
// while that is constructed. The temporary home keeps the user's own settings and data out of the
// run.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SHELFKEEP_HANDOVER_PORT", "0");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the fallback if the option is missing or is the last argument with no value after it.
    // A value that is not a number becomes 0.
    auto option = [&args](const char *name, int fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    run(option("--items", 50000), option("--persons", 20000), option("--selected", 10000));
    return 0;
}
