// Times the outputs of a large collection: the PDF list of the grid without and with
// thumbnails, the HTML site with its pictures and how soon a Stop is answered, and the
// resident memory of the full PDF while it lays out one item page after another. Prints one
// line per figure.

#include "benchstart.h"
#include "cappsettings.h"
#include "cdatafile.h"
#include "chtmlsiteexport.h"
#include "cpdflistreport.h"
#include "cpdfpagerenderer.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <QWebFrame>
#include <QWebPage>

namespace {

const char usage[] =
        "usage: bench_outputs [--items N] [--pages N] [--no-list] [--list-only] [--part-rows N]\n"
        "                     [--keep FOLDER]\n"
        "\n"
        "Builds a book collection of N items (default 50000), each with a cover, shows it in a\n"
        "grid and prints: the PDF list without and with the thumbnail column (time and peak\n"
        "resident memory), the HTML site export (time, pictures written) and the time from a\n"
        "Stop halfway to the end of the export, and the resident memory of the full PDF's page\n"
        "layout after 100 and after N item pages (default 1000). --no-list leaves the PDF lists out;\n"
        "--list-only makes the items without covers and times only the PDF list without thumbnails;\n"
        "--part-rows sets how many rows the PDF list lays out together at first;\n"
        "--keep copies each PDF list into FOLDER, to compare the files of two builds.\n";

QTextStream out(stdout);

// Stepping the hue by 37 degrees gives neighbouring covers clearly different colours: cover 1 has
// hue 37, cover 10 has 370 % 360 = 10. The hues repeat after 360 covers.
QImage cover(int n)
{
    QImage image(90, 128, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 150, 150));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(240, 220, 150), 3));
    painter.drawRect(6, 6, 77, 115);
    return image;
}

// The fallback applies when the name is absent or is the last argument. A value that is not a
// number gives 0, not the fallback.
int argument(const QStringList &args, const QString &name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// Fills the grid with one row per record and one column per entry of columns, which holds indexes
// into the collection's fields. The field index goes into the header's user data and the item id
// into that of the first cell, so rows and columns can be traced back to the data.
void fillGrid(QTableWidget *grid, CDataFile *data, const QList<int> &columns)
{
    // The grid is filled again with other columns later, so the cells and headers of the earlier
    // filling are dropped first.
    grid->clear();
    grid->setColumnCount(columns.size());
    grid->setRowCount(data->records.size());
    for (int c = 0; c < columns.size(); ++c) {
        auto *header = new QTableWidgetItem(data->fields.at(columns.at(c)).title);
        header->setData(Qt::UserRole, columns.at(c));
        grid->setHorizontalHeaderItem(c, header);
    }
    for (int r = 0; r < data->records.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const int f = columns.at(c);
            // An icon field gets a cell without text, while the other types show the value as
            // text.
            auto *cell = new QTableWidgetItem(data->fields.at(f).type == CDataFile::FT_ICON
                                                      ? QString()
                                                      : data->getValueText(data->records.at(r)->values, f, false));
            if (c == 0)
                cell->setData(Qt::UserRole, data->records.at(r)->itemId);
            grid->setItem(r, c, cell);
        }
    }
}

// Set once by main from the command line and read by pdfList. Zero keeps the report's own number
// of rows per part, and an empty keepFolder means no copy is kept.
int partRows = 0;
QString keepFolder;

// Builds the table for all grid rows, prints it to list.pdf in the given folder and reports the
// time and the peak memory. A second call writes to the same file name.
void pdfList(CDataFile *data, QTableWidget *grid, const QString &folder, const QString &label)
{
    QList<int> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << r;
    QElapsedTimer timer;
    timer.start();
    {
        // The document, report and printer live in this inner block, so the time taken below also
        // includes destroying them.
        QTextDocument document;
        CPdfListReport report(data, grid);
        if (partRows > 0)
            report.rowsPerPart = partRows;
        report.build(&document, rows);
        // The timer keeps running, so this is an intermediate figure and the total printed later
        // contains it.
        out << "  table of " << rows.size() << " rows built in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        report.print(&document, &printer, folder + QStringLiteral("/list.pdf"));
    }
    const double seconds = timer.elapsed() / 1000.0;
    if (!keepFolder.isEmpty()) {
        const QString kept = keepFolder + QStringLiteral("/list ") + label + QStringLiteral(".pdf");
        // QFile::copy does not overwrite an existing file, so the copy of an earlier run is
        // removed first. The copying comes after the time was taken and does not count.
        QFile::remove(kept);
        QFile::copy(folder + QStringLiteral("/list.pdf"), kept);
    }
    // VmHWM is the highest resident size the process has reached so far. It therefore includes the
    // making of the collection, and the second list's figure also covers the first list.
    out << "PDF list " << label << ": " << seconds << " s, peak resident "
        << benchStatusKb("VmHWM:") / 1024 << " MB" << Qt::endl;
}

} // namespace

// Makes one collection and measures on it in turn: the lists, a complete site export, a stopped
// one and the full PDF. With --list-only it ends after the list without thumbnails, and with
// --no-list it starts at the site export.
int main(int argc, char **argv)
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int items = argument(args, QStringLiteral("--items"), 50000);
    const int pages = argument(args, QStringLiteral("--pages"), 1000);
    partRows = argument(args, QStringLiteral("--part-rows"), 0);
    if (args.indexOf(QStringLiteral("--keep")) >= 0 && args.indexOf(QStringLiteral("--keep")) + 1 < args.size())
        keepFolder = args.at(args.indexOf(QStringLiteral("--keep")) + 1);

    QTemporaryDir dir;
    CStorage::settings s;
    s.imageFolder = dir.path() + QStringLiteral("/store/");
    s.cacheFolder = dir.path() + QStringLiteral("/cache/");
    QDir().mkpath(s.imageFolder);
    QDir().mkpath(s.cacheFolder);
    CAppSettings settings;
    CStorage storage(nullptr, s);
    CDataFile data(&storage, &settings);
    SkCollectionBuilder b(&data);
    b.emptyTemplate(QStringLiteral("Bench"));
    // The field indexes are kept because fillGrid selects its columns by index, while the values
    // are set by key.
    const int title = b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
    const int notes = b.addField(CDataFile::FT_TEXT, QStringLiteral("notes"));
    const int rating = b.addField(CDataFile::FT_RATING, QStringLiteral("rating"));
    const int thumb = b.addField(CDataFile::FT_ICON, QStringLiteral("thumb"));
    const int images = b.addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
    data.noImage = cover(0);
    const bool listOnly = args.contains(QStringLiteral("--list-only"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = b.addItem();
        // Ids run from 1, one above the row index.
        item->itemId = i + 1;
        b.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
        // Both places marked %1 get the same number, so each note carries a link of its own for
        // the outputs to handle.
        b.set(item, QStringLiteral("notes"), QStringLiteral("Notes of book %1, see http://example.org/%1").arg(i));
        // The ratings cycle through 0 to 5.
        b.set(item, QStringLiteral("rating"), i % 6);
        if (listOnly)
            continue;
        const CImageItem image = storage.addImage(cover(i), QString());
        // Every item gets exactly one cover, stored through the storage, so the number of pictures
        // grows with the number of items.
        SkCollectionBuilder::value<CDataFile::ImageList>(item, images) = {image};
        storage.loadPreviews(i, {image}, true, true);
    }
    out << "collection of " << items << " items with covers made in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;

    QTableWidget grid;
    const bool lists = !args.contains(QStringLiteral("--no-list"));
    if (lists) {
        fillGrid(&grid, &data, {title, rating, notes});
        pdfList(&data, &grid, dir.path(), QStringLiteral("without thumbnails"));
    }
    if (listOnly)
        return 0;
    // This filling is needed even when the lists are left out, because the site exports and the
    // full PDF work on the same grid.
    fillGrid(&grid, &data, {title, rating, thumb, notes});
    if (lists)
        pdfList(&data, &grid, dir.path(), QStringLiteral("with thumbnails"));

    QList<int> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows << r;
    // The same item page, with title, notes and images, is used for both site exports and for the
    // full PDF.
    const QString page = QStringLiteral("<html><body><h1>%%%VARtitle,1%%%</h1><p>%%%VARnotes,1%%%</p>"
                                        "%%%VARimages,1,1,200,200,,top,<br />%%%</body></html>");
    {
        timer.restart();
        CHtmlSiteExport site(&data, &grid, dir.path() + QStringLiteral("/site"));
        site.pageTemplate = page;
        site.run(rows);
        out << "HTML site: " << timer.elapsed() / 1000.0 << " s, " << site.writtenFiles.size() << " files" << Qt::endl;
    }
    {
        // The stopped export has a folder of its own, so its clean-up does not touch the files of
        // the complete one.
        CHtmlSiteExport site(&data, &grid, dir.path() + QStringLiteral("/stopped"));
        site.pageTemplate = page;
        QElapsedTimer sinceStop;
        // Counts how often the export asks whether to stop. With 50000 items the stop comes at
        // check 75000: 50000 for the index rows and 25000 for the item pages.
        int asked = 0;
        // Halfway through the item pages: every index row and half the pages were written.
        const int stopAt = items + items / 2;
        // The equality starts the clock once, at the first check answered with true. The later
        // comparison keeps the answer true, so further checks do not withdraw the stop or restart
        // the clock.
        site.stopRequested = [&] {
            if (++asked == stopAt)
                sinceStop.start();
            return asked >= stopAt;
        };
        // The count is read after run has returned. If it equals stopAt, the export asked no
        // further after being told to stop.
        const int written = [&] {
            site.run(rows);
            return asked;
        }();
        out << "HTML site stopped halfway through the item pages (check " << written << "): answered and "
            << "cleaned up in " << sinceStop.elapsed() / 1000.0 << " s" << Qt::endl;
    }

    {
        QWebPage web;
        CPdfPageRenderer::configurePage(&web);
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.path() + QStringLiteral("/full.pdf"));
        // The painter starts the print job, so resolution, page size, format and file name must
        // all be set on the printer before it is made.
        QPainter painter(&printer);
        // Only its itemPage is used here, to fill the template for one row; run is not called on
        // it.
        CHtmlSiteExport marker(&data, &grid, dir.path() + QStringLiteral("/unused"));
        timer.restart();
        qint64 at100 = 0;
        // The collection limits the pages: 200 items with the default of 1000 pages give 200
        // pages.
        for (int i = 0; i < pages && i < items; ++i) {
            // Starting the painter already opened the first page, so a new one is needed from the
            // second item on. Otherwise the PDF would begin with a blank page.
            if (i > 0)
                printer.newPage();
            web.mainFrame()->setHtml(marker.itemPage(page, i), QUrl());
            CPdfPageRenderer::render(&web, &printer, &painter);
            QCoreApplication::processEvents();
            // Index 99 is the hundredth page. A shorter run leaves the figure at 0.
            if (i == 99)
                at100 = benchStatusKb("VmRSS:");
        }
        // Ending the painter finishes the PDF file, so that work is still inside the measured
        // time.
        painter.end();
        out << "full PDF of " << qMin(pages, items) << " item pages: " << timer.elapsed() / 1000.0
            << " s, resident " << at100 / 1024 << " MB after 100, " << benchStatusKb("VmRSS:") / 1024 << " MB at the end"
            << Qt::endl;
    }
    Q_UNUSED(notes);
    Q_UNUSED(rating);
    return 0;
}
