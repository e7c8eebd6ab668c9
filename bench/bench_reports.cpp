// Times the report engine on data it makes itself: loading and rendering a three-page report of
// 40 elements a page for 1,000 items to page pictures at 150 dpi, and saving and loading a
// report of 500 elements. Prints one line per figure. It also works on real files:
//
//   bench_reports                                         the figures
//   bench_reports --render REPORT.fsr COLLECTION.zfk OUT.pdf
//                        every item of the collection through the report into an A4 PDF,
//                        by the code of the program's PDF command
//   bench_reports --roundtrip IN.fsr OUT.fsr              load a report and save it again
//
// Exit code 0 on success, 1 for wrong arguments, 2 for a report file that is refused, 3 for a
// collection that is refused, 4 when the output cannot be written.

#include "ccustomreport.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "cpdfoutput.h"
#include "creportpagerun.h"
#include "creportpe.h"
#include "cstorage.h"
#include "reportfixtures.h"
#include "seditorpictures.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << Qt::endl;
}

int usage(int code)
{
    (code == 0 ? out : err)
            << "Usage:\n"
               "  bench_reports                          print the timing figures\n"
               "  bench_reports --render REPORT.fsr COLLECTION.zfk OUT.pdf\n"
               "                                         render every item through the report\n"
               "  bench_reports --roundtrip IN.fsr OUT.fsr\n"
               "                                         load a report and save it again\n"
               "  bench_reports --help\n"
            << Qt::endl;
    return code;
}

void setText(CDataFile &file, CDataFile::slinedata *item, const char *key, const QString &text)
{
    const int i = file.findFieldByKey(QLatin1String(key));
    if (i >= 0 && file.valueKind(file.fields.at(i).type) == CDataFile::VK_TEXT)
        *static_cast<QString *>(item->values[i]) = text;
}

void setNumber(CDataFile &file, CDataFile::slinedata *item, const char *key, double value)
{
    const int i = file.findFieldByKey(QLatin1String(key));
    if (i >= 0 && file.valueKind(file.fields.at(i).type) == CDataFile::VK_DOUBLE)
        *static_cast<double *>(item->values[i]) = value;
}

// A book collection of `count` items with titles, ISBNs, publishers, notes and prices.
void makeCollection(CDataFile &file, int count)
{
    CDefaultTemplate::build(&file, QStringLiteral("Bench"), QImage(), QString());
    static const char *const words[] = {"shadow", "river", "winter", "glass", "kingdom", "silent",
                                        "garden", "stone", "night", "fire", "letters", "house"};
    for (int n = 0; n < count; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        file.copyRecord(file.defaultRecord->values, item->values);
        QString title;
        for (int w = 0; w < 3; ++w)
            title += QString::fromLatin1(words[(n * 7 + w * 5) % 12]) + QLatin1Char(' ');
        setText(file, item, "title", title.trimmed() + QLatin1Char(' ') + QString::number(n));
        // EAN-13 with a correct check digit.
        QString isbn = QStringLiteral("978%1").arg(100000000 + n, 9, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (isbn.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
        isbn += QChar('0' + (10 - sum % 10) % 10);
        setText(file, item, "id", isbn);
        setText(file, item, "publ", QStringLiteral("Publisher %1").arg(n % 40));
        setText(file, item, "notes",
                QStringLiteral("Notes on item %1: a longer text that wraps over several lines "
                               "of the element, as notes often do.")
                        .arg(n));
        setNumber(file, item, "price", 5 + (n % 300) / 10.0);
        file.records.append(item);
    }
}

// Three pages of 40 elements each: field values, captions, fixed texts, a barcode and a QR
// Code. The first two pages take 334 items each, the last the rest.
void makeReport(CReportPE &report, CDataFile *file)
{
    for (int p = 0; p < 3; ++p) {
        sReportPage *page = p == 0 ? report.currentPage : new sReportPage(report.editorPictures, file);
        if (p > 0)
            report.pageGroups.first().append(page);
        page->name = QStringLiteral("Page %1").arg(p + 1);
        page->repeatCount = p < 2 ? 334 : 0;
        for (int e = 0; e < 40; ++e) {
            const QRectF rect(40 + (e % 2) * 390, 40 + (e / 2) * 55, 370, 50);
            sReportItem *c;
            switch (e % 8) {
            case 0:
                c = ReportFixture::place(page, sReportItem::ITEM_BARCODE, QStringLiteral("id"), rect);
                c->barcodeType = e % 16 == 0 ? sReportItem::BARCODE_EAN13 : sReportItem::BARCODE_QR;
                break;
            case 1:
                c = ReportFixture::place(page, sReportItem::ITEM_CAPTION, QStringLiteral("title"), rect);
                break;
            case 2:
                c = ReportFixture::place(page, sReportItem::ITEM_CAPTION, QStringLiteral("#pagenumber"), rect);
                break;
            case 3:
                c = ReportFixture::place(page, sReportItem::ITEM_TEXT, QString(), rect);
                c->setText(QStringLiteral("Fixed text %1").arg(e));
                break;
            case 4:
                c = ReportFixture::place(page, sReportItem::ITEM_FIELD, QStringLiteral("notes"), rect);
                break;
            case 5:
                c = ReportFixture::place(page, sReportItem::ITEM_FIELD, QStringLiteral("price"), rect);
                break;
            case 6:
                c = ReportFixture::place(page, sReportItem::ITEM_FIELD, QStringLiteral("publ"), rect);
                break;
            default:
                c = ReportFixture::place(page, sReportItem::ITEM_FIELD, QStringLiteral("title"), rect);
                c->frame = 1;
                break;
            }
            c->font = QFont(QStringLiteral("DejaVu Sans"), 10);
        }
    }
}

bool saveTo(CReportPE &report, QByteArray *bytes)
{
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    return report.saveReport(stream) == 0;
}

int loadFrom(CReportPE &report, const QByteArray &bytes)
{
    QDataStream stream(bytes);
    return report.loadReport(stream);
}

// Loads a report file; false (and a message) when it cannot be read or is refused.
bool loadReportFile(CReportPE &report, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot open " << path << Qt::endl;
        return false;
    }
    QDataStream stream(&file);
    if (report.loadReport(stream) != 0 || !report.currentPage) {
        err << "not a report file this program can read: " << path << Qt::endl;
        return false;
    }
    return true;
}

// Writes a report file the way the program does: under a working name that takes the file's
// name once the whole report was written.
bool saveReportFile(CReportPE &report, const QString &path, QString *reason)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    if (report.saveReport(stream) != 0 || stream.status() != QDataStream::Ok) {
        *reason = QStringLiteral("the report could not be saved");
        return false;
    }
    return COutputFile::writeFile(path, bytes, reason);
}

int roundTrip(const QString &in, const QString &outPath)
{
    CReportPE report(nullptr, nullptr);
    if (!loadReportFile(report, in))
        return 2;
    QString reason;
    if (!saveReportFile(report, outPath, &reason)) {
        err << "cannot write " << outPath << ": " << reason << Qt::endl;
        return 4;
    }
    return 0;
}

int render(const QString &reportPath, const QString &collectionPath, const QString &pdfPath)
{
    QTemporaryDir cache;
    CStorage::settings storageSettings;
    storageSettings.cacheFolder = cache.path() + QLatin1Char('/');
    CStorage storage(nullptr, storageSettings);
    CDataFile collection(&storage, nullptr);
    {
        QFile file(collectionPath);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot open " << collectionPath << Qt::endl;
            return 3;
        }
        QDataStream stream(&file);
        const QFileInfo info(collectionPath);
        if (collection.load(stream, info.absolutePath() + QLatin1Char('/'), info.absoluteFilePath(), nullptr)
            != 0) {
            err << "not a collection this program can read: " << collectionPath << Qt::endl;
            return 3;
        }
    }
    CReportPE report(&collection, nullptr);
    if (!loadReportFile(report, reportPath))
        return 2;

    // What the PDF command does once its questions are answered: A4 (turned for a page that
    // is wider than high) at the default margins, the pages painted by the command's own code,
    // into a working file that takes the chosen name only when all of it was written.
    QPrinter printer(QPrinter::HighResolution);
    CCustomReport::preparePdfPrinter(&printer, collection.name, QMarginsF(5, 5, 5, 5));
    const QSizeF first = report.currentPage->size();
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      first.width() > first.height() ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait,
                                      QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    CPdfOutput output(pdfPath);
    output.attach(&printer);
    QList<int> records;
    for (int i = 0; i < collection.records.size(); ++i)
        records << i;
    QElapsedTimer clock;
    clock.start();
    QPainter painter;
    if (!painter.begin(&printer)) {
        err << "cannot write " << pdfPath << ": " << output.createError() << Qt::endl;
        return 4;
    }
    const int pages = CCustomReport::renderPages(&report, records, &printer, &painter, nullptr);
    if (!output.commit(painter.end())) {
        err << "cannot write " << pdfPath << ": " << output.errorString() << Qt::endl;
        return 4;
    }
    figure(QStringLiteral("pages"), pages, QStringLiteral("pages"));
    figure(QStringLiteral("render"), clock.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    return 0;
}

int figures()
{
    CDataFile collection(nullptr, nullptr);
    makeCollection(collection, 1000);

    QByteArray bytes;
    {
        CReportPE report(&collection, nullptr);
        makeReport(report, &collection);
        if (!saveTo(report, &bytes))
            return 1;
    }
    CReportPE report(&collection, nullptr);
    QElapsedTimer clock;
    clock.start();
    if (loadFrom(report, bytes) != 0)
        return 2;
    figure(QStringLiteral("3-page report of 40 elements a page: load"), clock.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));

    // Printing's page picture, at 150 dpi for an A4 page.
    QImage image(1240, 1754, QImage::Format_ARGB32);
    QList<int> records;
    for (int i = 0; i < collection.records.size(); ++i)
        records << i;
    CReportPageRun run(&report, records);
    sReportRenderFlags flags(&collection);
    flags.dataMode = true;
    int pages = 0;
    clock.restart();
    while (sReportPage *page = run.next()) {
        image.fill(Qt::white);
        QPainter painter(&image);
        page->render(&painter, QRectF(image.rect()), &flags, report.editorPictures, true);
        painter.end();
        ++pages;
    }
    const double total = clock.nsecsElapsed() / 1e6;
    figure(QStringLiteral("1,000 items rendered at 150 dpi: pages"), pages, QStringLiteral("pages"));
    figure(QStringLiteral("1,000 items rendered at 150 dpi: per page"), pages ? total / pages : 0,
           QStringLiteral("ms"));

    // One page of 500 elements.
    CReportPE big(&collection, nullptr);
    for (int e = 0; e < 500; ++e) {
        const QRectF rect(10 + (e % 10) * 82, 10 + (e / 10) * 23, 80, 21);
        sReportItem *c = ReportFixture::place(big.currentPage,
                               e % 3 == 0 ? sReportItem::ITEM_CAPTION : sReportItem::ITEM_FIELD,
                               QStringLiteral("title"),
                               rect);
        c->setText(QStringLiteral("Element %1").arg(e));
    }
    const int rounds = 20;
    clock.restart();
    for (int i = 0; i < rounds; ++i)
        big.currentPage->updatePreview(false);
    figure(QStringLiteral("500 elements: preview"), clock.nsecsElapsed() / 1e6 / rounds, QStringLiteral("ms"));
    QByteArray bigBytes;
    clock.restart();
    for (int i = 0; i < rounds; ++i) {
        bigBytes.clear();
        if (!saveTo(big, &bigBytes))
            return 1;
    }
    figure(QStringLiteral("500 elements: save"), clock.nsecsElapsed() / 1e6 / rounds, QStringLiteral("ms"));
    clock.restart();
    for (int i = 0; i < rounds; ++i) {
        CReportPE loaded(&collection, nullptr);
        if (loadFrom(loaded, bigBytes) != 0)
            return 2;
    }
    figure(QStringLiteral("500 elements: load"), clock.nsecsElapsed() / 1e6 / rounds, QStringLiteral("ms"));
    figure(QStringLiteral("500 elements: file size"), bigBytes.size() / 1024.0, QStringLiteral("KiB"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed: pages are painted off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")))
        return usage(0);
    if (args.size() == 5 && args.at(1) == QLatin1String("--render"))
        return render(args.at(2), args.at(3), args.at(4));
    if (args.size() == 4 && args.at(1) == QLatin1String("--roundtrip"))
        return roundTrip(args.at(2), args.at(3));
    if (args.size() != 1)
        return usage(1);
    return figures();
}
