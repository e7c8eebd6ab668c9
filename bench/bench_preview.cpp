// Times the item preview: the page of an item with many fields and pictures, from the call
// to a painted picture of the page; and the resident memory while the arrow key steps through
// the rows of a collection with the page shown and with fast edit. Prints one line per figure.

#include "benchstart.h"
#include "cappsettings.h"
#include "cdatagrid.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cpreviewview.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "fs.h"
#include "skcollectionbuilder.h"

#include <QApplication>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>

#include <malloc.h>

namespace {

const char usage[] =
        "usage: bench_preview [--fields N] [--pictures N] [--rows N]\n"
        "\n"
        "Renders the preview page of one item with N fields (default 30) and N pictures\n"
        "(default 10) to a painted picture, best and median of 20 runs; then opens a\n"
        "collection of N rows (default 1000) in the main window and steps through it with\n"
        "the arrow key, once with the page shown and once in fast edit, printing the\n"
        "resident memory after the first 100 rows and after the last, and the growth.\n";

QTextStream out(stdout);

// Builds a collection with a single item and a layout that shows all its fields, then shows and
// paints that item 20 times in the same preview. Making the collection and storing the pictures
// stay outside the times.
void renderFigure(const QString &root, int fieldCount, int pictures)
{
    CAppSettings settings;
    settings.dataRoot = root;
    CStorage::settings s;
    s.imageFolder = root + QStringLiteral("/books/");
    s.cacheFolder = root + QStringLiteral("/cache/");
    s.tempFolder = root + QStringLiteral("/temp/");
    for (const QString &f : {s.imageFolder, s.cacheFolder, s.tempFolder})
        QDir().mkpath(f);
    CStorage storage(nullptr, s);
    CDataFile file(&storage, &settings);
    SkCollectionBuilder b(&file);
    b.emptyTemplate(QStringLiteral("Bench"));
    // The picture list is field 0 and the other fields take these nine types in turn by i % 9:
    // field 1 is a text, field 8 holds tags and field 9 is a string again.
    const int types[] = {CDataFile::FT_STRING, CDataFile::FT_TEXT, CDataFile::FT_INTEGER,
                         CDataFile::FT_NUMBER, CDataFile::FT_DATE, CDataFile::FT_CATEGORY,
                         CDataFile::FT_AUTHORS, CDataFile::FT_RATING, CDataFile::FT_TAGS};
    b.addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
    for (int i = 1; i < fieldCount; ++i)
        b.addField(types[i % 9], QStringLiteral("f%1").arg(i), {"Art", "Poetry", "Drama"});
    file.folder = root;
    file.fileName = QStringLiteral("books.zfk");
    CDataFile::slinedata *item = b.addItem();
    CDataFile::layoutType layout;
    layout.name = QStringLiteral("Bench");
    layout.templateName = QStringLiteral("default");
    for (int i = 0; i < fieldCount; ++i) {
        const CDataFile::sfielddata &field = file.fields.at(i);
        CDataFile::layoutItem entry;
        // The pictures go to area 1 and the other fields rotate through areas 0 to 3: field 4
        // lands in area 0, field 5 in area 1.
        entry.area = i == 0 ? 1 : i % 4;
        entry.key = field.key;
        entry.titleFont = QFont(QStringLiteral("DejaVu Sans"), 10);
        entry.valueFont = QFont(QStringLiteral("DejaVu Sans"), 11);
        entry.namePosition = QStringLiteral("none");
        entry.alignment = QStringLiteral("left");
        entry.imagePosition = QStringLiteral("bottom");
        layout.items << entry;
        // The value must have the form its field type expects. Pictures are added after the loop,
        // and the remaining types take a number, such as 6 for the integer field 2.
        switch (field.type) {
        case CDataFile::FT_STRING:
        case CDataFile::FT_CATEGORY:
            b.set(item, field.key, QStringLiteral("Value of field %1").arg(i));
            break;
        case CDataFile::FT_TEXT:
            b.set(item, field.key,
                  QStringLiteral("A longer text with a link https://example.org/%1 and\nlines.").arg(i));
            break;
        case CDataFile::FT_AUTHORS:
            b.set(item, field.key, QStringList {QStringLiteral("Jane Austen")});
            break;
        case CDataFile::FT_TAGS:
            b.set(item, field.key, QVariantList {0, 2});
            break;
        case CDataFile::FT_DATE:
            b.set(item, field.key, SkCollectionBuilder::packDate(2020, 5, 17));
            break;
        case CDataFile::FT_IMAGELIST:
            break;
        default:
            b.set(item, field.key, i * 3);
        }
    }
    file.layouts = {layout};
    // The cast is valid because the picture list was added first and so is field 0. Moving that
    // addField call would make this pointer refer to a value of another type.
    auto *images = static_cast<CDataFile::ImageList *>(item->values[0]);
    for (int p = 0; p < pictures; ++p) {
        QImage picture(600, 800, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(p * 30 % 360, 180, 160));
        *images << storage.addImage(picture, QStringLiteral("Picture %1").arg(p));
    }
    // Called once all pictures are in the list and before the first run, so this loading is not
    // part of any time.
    storage.loadPreviews(0, *images, true, false);

    CItemPreview preview(&file, nullptr);
    preview.resize(900, 700);
    preview.OnTemplateChange(nullptr);
    // One canvas serves all runs, so allocating it does not count.
    QImage canvas(900, 700, QImage::Format_ARGB32_Premultiplied);
    QList<double> times;
    bool loaded = false;
    QObject::connect(preview.view, &QWebView::loadFinished, [&loaded] { loaded = true; });
    int shown = 0;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Cleared before setItem, because the view could report the end of loading during that
        // call. Clearing it afterwards could lose the signal and leave the wait below without an
        // end.
        loaded = false;
        preview.setItem(&file, item);
        // The pictures load after the text: the page is done when the view says so.
        while (!loaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QPainter painter(&canvas);
        preview.view->render(&painter);
        // Painting is closed before the time is read, so each figure covers loading, layout and
        // painting.
        painter.end();
        times << timer.nsecsElapsed() / 1e6;
        // Counted after the time was taken and reset in each run, so the number printed belongs to
        // the last run. An image without a laid-out width does not count as shown.
        shown = 0;
        for (const QWebElement &image :
             preview.view->page()->mainFrame()->findAllElements(QStringLiteral("img[style]")))
            shown += image.geometry().width() > 0;
    }
    // After sorting, the first value is the best. With 20 runs the median is index 10, the upper
    // of the two middle values.
    std::sort(times.begin(), times.end());
    out << "preview page, " << fieldCount << " fields, " << pictures
        << " pictures, to a painted picture: best " << QString::number(times.first(), 'f', 1)
        << " ms, median " << QString::number(times.at(times.size() / 2), 'f', 1) << " ms ("
        << shown << " pictures shown)" << Qt::endl;
}

// Writes a collection to disk, opens it in the main window and walks down the grid twice, first
// with the page shown and then in fast edit. If the file cannot be written, it returns without
// printing a figure.
void steppingFigure(const QString &root, int rows)
{
    const QString path = root + QStringLiteral("/step.zfk");
    {
        // The collection used for writing lives in this block, so it is destroyed before the
        // window opens the file and is not held twice while memory is measured.
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate(QStringLiteral("Step"));
        for (int n = 0; n < rows; ++n) {
            CDataFile::slinedata *item = b.addItem();
            // The number is padded to five digits, as in "Book 00007", so titles sorted as text
            // keep their numeric order up to 99999.
            b.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(n, 5, 10, QLatin1Char('0')));
            b.set(item, QStringLiteral("authors"), QStringList {QStringLiteral("Author %1").arg(n % 50)});
            b.set(item, QStringLiteral("plot"), QStringLiteral("Plot of book %1, see https://example.org/%1").arg(n));
            b.set(item, QStringLiteral("pages"), 100 + n);
        }
        QFile outFile(path);
        if (!outFile.open(QIODevice::WriteOnly))
            return;
        outFile.write(SkCollectionBuilder::save(file));
    }
    FS window;
    CShelfkeep *shelf = window.mainWidget;
    // The timer is stopped before this method processes any events, so it cannot fire in the
    // middle of the measurement.
    shelf->startupTimer->stop();
    shelf->settings->firstRun = false;
    window.resize(1400, 800);
    window.show();
    // Name and folder together must match the path written above, and both are set before
    // OnOpenDoc is called.
    shelf->dataFile->fileName = QStringLiteral("step.zfk");
    shelf->dataFile->folder = root;
    shelf->OnOpenDoc(true);
    CDataGrid *grid = shelf->listWidget->grid;
    for (const bool fastEdit : {false, true}) {
        // Each pass starts again from the first row, so both modes walk over the same rows.
        grid->setCurrentCell(0, 0);
        grid->selectRow(0);
        if (fastEdit)
            shelf->OnFastEdit();
        else
            shelf->OnDetails();
        grid->setFocus();
        // The first reading is taken on reaching row index 100, which needs at least 101 rows.
        // With fewer it stays 0.
        qint64 after100 = 0;
        QElapsedTimer timer;
        timer.start();
        // Row 0 is already current, so a grid of 1000 rows takes 999 key presses.
        for (int row = 1; row < grid->rowCount(); ++row) {
            QTest::keyClick(grid, Qt::Key_Down);
            // Work that the row change leaves in the event queue runs before the next key press,
            // so it counts for this row and does not pile up.
            QCoreApplication::processEvents();
            if (row == 100) {
                // Returns freed heap memory to the system, so the reading reflects memory still in
                // use rather than what the allocator keeps for later. The last reading is trimmed
                // the same way, which makes the two comparable.
                malloc_trim(0);
                after100 = benchStatusKb("VmRSS:");
            }
        }
        malloc_trim(0);
        const qint64 last = benchStatusKb("VmRSS:");
        const QString mode = fastEdit ? QStringLiteral("fast edit") : QStringLiteral("page shown");
        // The time is divided by the number of steps, one less than the rows. The lower bound of 1
        // avoids a division by zero when the grid has one row.
        out << "stepping " << grid->rowCount() << " rows, " << mode << ": "
            << QString::number(timer.nsecsElapsed() / 1e6 / qMax(1, grid->rowCount() - 1), 'f', 2)
            << " ms per row; resident after 100 rows " << after100 / 1024 << " MB, after the last "
            << last / 1024 << " MB, growth " << QString::number((last - after100) / 1024.0, 'f', 1)
            << " MB" << Qt::endl;
    }
    // Leaves fast edit after the second pass and clears the modified mark before the window is
    // destroyed at the end of this method.
    shelf->OnDetails();
    shelf->dataFile->modified = false;
}

} // namespace

// Points the home, configuration, data and runtime folders into a temporary directory before the
// application object exists, so that Qt and the program find these places from the start. Then it
// runs the two measurements one after the other. An argument it does not accept prints the usage
// and returns 1.
int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    // The XDG rules require the runtime folder to be accessible to its owner alone, and Qt checks
    // its permissions.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    int fields = 30;
    int pictures = 10;
    int rows = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString arg = args.at(i);
        // A missing value or one that is not a number becomes 0. That is refused for --fields and
        // --rows, which need at least 2, but is a valid count for --pictures.
        const int value = i + 1 < args.size() ? args.at(i + 1).toInt() : 0;
        if (arg == QLatin1String("--fields") && value > 1)
            fields = value;
        else if (arg == QLatin1String("--pictures") && value >= 0)
            pictures = value;
        else if (arg == QLatin1String("--rows") && value > 1)
            rows = value;
        else {
            out << "unknown argument " << arg << "\n\n" << usage;
            return 1;
        }
        // Options come in pairs, so the value just used is skipped as well.
        ++i;
    }
    QDir().mkpath(home.path() + QStringLiteral("/render"));
    renderFigure(home.path() + QStringLiteral("/render"), fields, pictures);
    // Runs after renderFigure has returned, so the preview and its collection are already
    // destroyed when the stepping memory is read.
    steppingFigure(home.path(), rows);
    return 0;
}
