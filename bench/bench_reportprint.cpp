// Times report printing into a PDF: a checklist of many pages, each page a column of row
// blocks that take one item each, the way the checklist wizard lays them out. Prints one line
// per figure.

#include "benchstart.h"
#include "cappsettings.h"
#include "ccustomreport.h"
#include "cdatafile.h"
#include "creportpe.h"
#include "cstorage.h"
#include "reportfixtures.h"
#include "skcollectionbuilder.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char usage[] =
        "usage: bench_reportprint [--pages N] [--rows N]\n"
        "\n"
        "Builds a collection with pages x rows items (default 1000 x 30) and a checklist report\n"
        "of one A4 page holding that many row blocks (title and authors), prints the report into\n"
        "a PDF at 300 dpi and prints the time, the pages written, the file size and the peak\n"
        "resident memory.\n";

QTextStream out(stdout);

// Takes the value that follows the first occurrence of the name. The fallback serves when the name
// is missing or is the last argument; text that is no number gives 0, as toInt does.
int argument(const QStringList &args, const QString &name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = argument(args, QStringLiteral("--pages"), 1000);
    // At least 1, because the row height below is a division by this number.
    const int rows = qMax(1, argument(args, QStringLiteral("--rows"), 30));

    // Declared before the storage and the collection, so it is destroyed after them and removes
    // their folders and the PDF last.
    QTemporaryDir dir;
    CStorage::settings s;
    s.imageFolder = dir.path() + QStringLiteral("/store/");
    s.cacheFolder = dir.path() + QStringLiteral("/cache/");
    QDir().mkpath(s.imageFolder);
    CAppSettings settings;
    CStorage storage(nullptr, s);
    CDataFile data(&storage, &settings);
    SkCollectionBuilder b(&data);
    b.defaultTemplate(QStringLiteral("Bench"));
    const int items = pages * rows;
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = b.addItem();
        b.set(item, QStringLiteral("title"), QStringLiteral("Book number %1").arg(i));
        // 97 different authors take turns: items 0 and 97 both get "Author 0".
        b.set(item, QStringLiteral("authors"), QStringList {QStringLiteral("Author %1").arg(i % 97)});
    }

    CReportPE report(&data, &settings);
    report.reportName = QStringLiteral("Checklist");
    auto *row = new sReportPage(report.editorPictures, &data);
    row->name = QStringLiteral("Row");
    // The rows share a height of 1100 units whatever their number. With 30 rows each is about 36.7
    // high; the last block starts at 40 + 29 * 36.7, about 1103, and ends at 1140.
    const double rowHeight = 1100.0 / rows;
    row->setSize(QSizeF(800, rowHeight));
    ReportFixture::place(row, sReportItem::ITEM_FIELD, QStringLiteral("title"), QRectF(0, 0, 500, rowHeight));
    ReportFixture::place(row, sReportItem::ITEM_FIELD, QStringLiteral("authors"), QRectF(500, 0, 300, rowHeight));
    report.blocks << row;
    // All blocks point to the one row design built above and differ only in their place and order,
    // which counts from 0 at the top.
    for (int r = 0; r < rows; ++r) {
        sReportItem *block = ReportFixture::place(report.currentPage, sReportItem::ITEM_BLOCK, CReportPE::blockIdentity(row),
                                   QRectF(20, 40 + r * rowHeight, 800, rowHeight));
        block->block = row;
        block->blockOrder = r;
    }
    // The report gets positions in the collection, not the items themselves: here all of them, in
    // the order they were added.
    QList<int> records;
    records.reserve(items);
    for (int i = 0; i < items; ++i)
        records << i;

    const QString pdf = dir.path() + QStringLiteral("/checklist.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // Replaces the resolution that HighResolution chose. This and the other printer settings have
    // to be in place before the painter starts on the printer.
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    // The clock covers opening the painter, painting the pages and finishing the PDF, but not
    // building the collection and the report.
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&printer);
    const int printed = CCustomReport::renderPages(&report, records, &printer, &painter, nullptr);
    // Ending the painter finishes the PDF, so this must come before the time and the file size are
    // read.
    painter.end();
    // The sizes are whole numbers, rounded down by the integer division. VmHWM is the high-water
    // mark of the process, so unlike the time it also counts the memory used to build the
    // collection.
    out << "checklist report of " << printed << " pages (" << items << " items): " << timer.elapsed() / 1000.0
        << " s, " << QFileInfo(pdf).size() / 1024 << " KB, peak resident " << benchStatusKb("VmHWM:") / 1024 << " MB"
        << Qt::endl;
    return 0;
}
