#include "cloopbackhttpserver.h"
#include "cpdflistreport.h"
#include "cpdfpagerenderer.h"
#include "cpdfoutput.h"
#include "outputfixtures.h"
#include "smallvolume.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

// The PDF list of the grid and the item pages cut into PDF pages, read back by the outside
// PDF tools: the text of every item in the order given, the page size and count, and a
// picture of the first page for review.
class TestPdfOutputs : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static QString pdfText(const QString &path) { return run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}); }

    static QString pdfInfo(const QString &path, const QString &key)
    {
        for (const QString &line : run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'))) {
            if (line.startsWith(key + QLatin1Char(':')))
                return line.mid(key.size() + 1).trimmed();
        }
        return QString();
    }

    // The first page as a PNG under test-output/output.
    static bool firstPage(const QString &pdf, const QString &name)
    {
        const QString base = SkTest::outputPath(QStringLiteral("output")) + QLatin1Char('/') + name;
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
        return process.waitForFinished(30000) && process.exitCode() == 0 && QFile::exists(base + QStringLiteral(".png"));
    }

    static void verifyOrder(const QString &text, const QStringList &expected)
    {
        int at = -1;
        for (const QString &title : expected) {
            const int found = text.indexOf(title, at + 1);
            QVERIFY2(found > at, qPrintable(title + QStringLiteral(" missing or out of order")));
            at = found;
        }
    }

    static QList<int> allRows(const QTableWidget &grid)
    {
        QList<int> rows;
        for (int r = 0; r < grid.rowCount(); ++r)
            rows << r;
        return rows;
    }

    static std::unique_ptr<QPrinter> pdfPrinter(const QString &path, QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        std::unique_ptr<QPrinter> printer(new QPrinter(QPrinter::HighResolution));
        printer->setResolution(300);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(orientation);
        printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    // Twenty books in grid order, a hidden column left out, a moved column moved, stars as
    // outlined stars, texts shown as written.
    void pdfList()
    {
        OutputFixture fixture(settings.get(), 20);
        SkCollectionBuilder(fixture.data.get()).set(fixture.data->records.at(4), QStringLiteral("notes"), QStringLiteral("<b>not bold</b> & more"));
        fixture.fillGrid();
        fixture.grid.setColumnHidden(3, true);
        fixture.grid.item(5, 3)->setText(QStringLiteral("Notes of book 5 hidden"));
        fixture.grid.horizontalHeader()->moveSection(1, 0); // rating before title
        fixture.grid.sortItems(0, Qt::DescendingOrder);
        QStringList titles;
        for (int r = 0; r < fixture.grid.rowCount(); ++r)
            titles << fixture.grid.item(r, 0)->text();
        QCOMPARE(titles.first(), OutputFixture::bookTitle(19));

        CPdfListReport report(fixture.data.get(), &fixture.grid);
        QTextDocument document;
        QVERIFY(report.build(&document, allRows(fixture.grid)));
        // Each thumbnail is a resource of the document under a name of its own.
        QVERIFY(!document.resource(QTextDocument::ImageResource, QUrl(CPdfListReport::thumbnailName(1, 0))).isNull());
        QVERIFY(CPdfListReport::thumbnailName(1, 12) != CPdfListReport::thumbnailName(11, 2));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.pdf"));
        auto printer = pdfPrinter(path);
        QVERIFY(report.print(&document, printer.get(), path));

        const QString text = pdfText(path);
        verifyOrder(text, titles);
        QVERIFY(!text.contains(QStringLiteral("hidden")));
        QVERIFY(text.indexOf(QStringLiteral("Rating")) < text.indexOf(QStringLiteral("Title")));
        QVERIFY(text.contains(QString(3, QChar(0x2606))));
        QVERIFY(pdfInfo(path, QStringLiteral("Page size")).contains(QStringLiteral("A4")));
        QVERIFY(pdfInfo(path, QStringLiteral("Pages")).toInt() >= 1);
        QVERIFY(firstPage(path, QStringLiteral("pdf-list-page1")));

        // A text with markup is printed as it was typed.
        fixture.grid.setColumnHidden(3, false);
        QTextDocument again;
        QVERIFY(report.build(&again, allRows(fixture.grid)));
        again.setHtml(report.html());
        QVERIFY(again.toPlainText().contains(QStringLiteral("<b>not bold</b> & more")));
    }

    // A PDF is taken as whole only when every object lies where its table says, up to the
    // end-of-file mark: a file cut short, or one that lost a piece in the middle while the
    // disk was full, is not.
    void pdfCheck_data()
    {
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<int>("holeAt");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << -1 << -1 << true;
        QTest::newRow("cut at two thirds") << 2 << -1 << false;
        QTest::newRow("last bytes missing") << 1 << -1 << false;
        QTest::newRow("a piece lost in the middle") << -1 << 2 << false;
        QTest::newRow("a piece lost near the start") << -1 << 8 << false;
    }
    void pdfCheck()
    {
        QFETCH(int, cutAt);
        QFETCH(int, holeAt);
        QFETCH(bool, whole);
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            for (int page = 0; page < 3; ++page) {
                if (page > 0)
                    writer.newPage();
                painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(page));
                painter.drawImage(QPointF(100, 300), CardFixture::cover(page, QStringLiteral("Cover"), 300, 400));
            }
        }
        if (cutAt == 2)
            pdf.truncate(pdf.size() * 2 / 3);
        else if (cutAt == 1)
            pdf.chop(4);
        if (holeAt > 0)
            pdf.remove(pdf.size() / holeAt, 4096);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("checked.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        const QString problem = CPdfOutput::problem(path);
        QVERIFY2(problem.isEmpty() == whole, qPrintable(problem));
    }

    // A disk that runs full under the PDF list: the earlier file keeps every byte, no working
    // file is left, and the system's reason comes back.
    void pdfListFullDisk()
    {
        OutputFixture fixture(settings.get(), 40);
        CPdfListReport report(fixture.data.get(), &fixture.grid);
        QTextDocument document;
        QVERIFY(report.build(&document, allRows(fixture.grid)));
        SmallVolume volume;
        const QString path = volume.filePath(QStringLiteral("list.pdf"));
        const QByteArray earlier("%PDF-1.4 an earlier list");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        auto printer = pdfPrinter(path);
        QString reason;
        volume.fill(16 * 1024);
        const bool printed = report.print(&document, printer.get(), path, &reason);
        volume.release();
        QVERIFY(!printed);
        QCOMPARE(reason, volume.reason());
        QCOMPARE(volume.files(), QStringList {QStringLiteral("list.pdf")});
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);
        kept.close();

        // With room again the list replaces it, whole.
        printer = pdfPrinter(path);
        QVERIFY2(report.print(&document, printer.get(), path, &reason), qPrintable(reason));
        QVERIFY(CPdfOutput::problem(path).isEmpty());
        QVERIFY(pdfText(path).contains(OutputFixture::bookTitle(39)));
    }

    // An empty grid gives the header row alone; Stop ends the build within one row.
    void pdfListEdges()
    {
        OutputFixture fixture(settings.get(), 5);
        CPdfListReport report(fixture.data.get(), &fixture.grid);
        QTextDocument document;
        QVERIFY(report.build(&document, {}));
        QTextDocument whole;
        whole.setHtml(report.html());
        QCOMPARE(whole.toPlainText().trimmed().split(QLatin1Char('\n')).size(), 4);
        int asked = 0;
        report.stopRequested = [&asked] { return ++asked >= 2; };
        QVERIFY(!report.build(&document, allRows(fixture.grid)));
        QCOMPARE(asked, 2);
        QVERIFY(document.isEmpty());
        whole.setHtml(report.html());
        QVERIFY(whole.toPlainText().trimmed().isEmpty());
    }

    // The threads of this process now.
    static int threadCount() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

    // The list's pages are those of Qt's document printing of the whole table, word for word
    // at the same places and pixel for pixel, whether it is laid out whole or in parts: the
    // header row repeated on every page, the column widths of the whole table (set here by
    // rows deep in the list), rows running over a page end, the table's borders, the covers,
    // the page numbers, the printer's page range. With rows of many heights the parts laid
    // out ahead begin at rows the pages do not keep to and are laid out again; the printing
    // leaves no thread behind, also when the page range ends it with parts still ahead.
    void pdfListAsDocumentPrinting_data()
    {
        QTest::addColumn<bool>("varied");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("partRows");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("toPage");
        QTest::newRow("A4 portrait 300 dpi") << false << 70 << 400 << int(QPageLayout::Portrait) << 300 << 0 << 0;
        QTest::newRow("A4 landscape 1200 dpi") << false << 70 << 400 << int(QPageLayout::Landscape) << 1200 << 0 << 0;
        QTest::newRow("pages 2 to 3") << false << 70 << 400 << int(QPageLayout::Portrait) << 300 << 2 << 3;
        QTest::newRow("parts of 23 rows") << false << 320 << 23 << int(QPageLayout::Portrait) << 300 << 0 << 0;
        QTest::newRow("parts of 40 rows, landscape 1200 dpi") << false << 320 << 40 << int(QPageLayout::Landscape) << 1200 << 0 << 0;
        QTest::newRow("parts of 9 rows, pages 4 to 6") << false << 320 << 9 << int(QPageLayout::Portrait) << 300 << 4 << 6;
        QTest::newRow("rows of many heights, parts of 23 rows") << true << 320 << 23 << int(QPageLayout::Portrait) << 300 << 0 << 0;
        QTest::newRow("rows of many heights, parts of 60 rows, pages 3 to 7") << true << 400 << 60 << int(QPageLayout::Landscape) << 1200 << 3 << 7;
    }
    void pdfListAsDocumentPrinting()
    {
        QFETCH(bool, varied);
        QFETCH(int, items);
        QFETCH(int, partRows);
        QFETCH(int, orientation);
        QFETCH(int, resolution);
        QFETCH(int, fromPage);
        QFETCH(int, toPage);
        OutputFixture fixture(settings.get(), items);
        SkCollectionBuilder builder(fixture.data.get());
        builder.set(fixture.data->records.at(7), QStringLiteral("notes"),
                    QStringLiteral("A note long enough to wrap over several lines of its cell, ").repeated(4));
        if (items > 300) {
            builder.set(fixture.data->records.at(150), QStringLiteral("notes"),
                        QStringLiteral("A longer note that wraps over several lines of its cell, ").repeated(9));
            builder.set(fixture.data->records.at(230), QStringLiteral("title"),
                        QStringLiteral("Acollectorseditionwithaverylongunbreakabletitle"));
            builder.set(fixture.data->records.at(290), QStringLiteral("notes"),
                        QStringLiteral("Shelved with the atlases"));
        }
        for (int i = 0; varied && i < items; ++i) {
            // From one line to five, in no order that repeats within a page.
            builder.set(fixture.data->records.at(i), QStringLiteral("notes"),
                        QStringLiteral("A note of some lines in its cell, ").repeated(1 + (i * 7 + i / 11) % 5 * 6));
        }
        fixture.fillGrid();
        CPdfListReport report(fixture.data.get(), &fixture.grid);
        report.rowsPerPart = partRows;
        QTemporaryDir out;
        QStringList texts;
        QList<QByteArray> pictures;
        for (const bool own : {true, false}) {
            QTextDocument document;
            QVERIFY(report.build(&document, allRows(fixture.grid)));
            const QString path = out.filePath(own ? QStringLiteral("own.pdf") : QStringLiteral("qt.pdf"));
            auto printer = pdfPrinter(path, QPageLayout::Orientation(orientation));
            printer->setResolution(resolution);
            printer->setFromTo(fromPage, toPage);
            if (own) {
                const int threads = threadCount();
                QVERIFY(report.print(&document, printer.get(), path));
                QCOMPARE(threadCount(), threads);
            } else {
                document.setHtml(report.html());
                document.print(printer.get());
                printer.reset();
            }
            QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
            text.remove(QRegularExpression(QStringLiteral("<meta name=\"CreationDate\"[^>]*>")));
            texts << text;
            QProcess render;
            // At coarser resolutions the reader shrinks the covers differently for matrices
            // that differ in their last bits.
            render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("100"), path});
            QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
            pictures << render.readAllStandardOutput();
        }
        QVERIFY(texts.first().count(QStringLiteral("<page ")) >= (fromPage ? 2 : 4));
        QVERIFY(texts.first().count(QStringLiteral(">Title</word>")) == texts.first().count(QStringLiteral("<page ")));
        QCOMPARE(texts.first(), texts.last());
        QVERIFY(!pictures.first().isEmpty());
        if (pictures.first() != pictures.last()) {
            const QString kept = SkTest::outputPath(QStringLiteral("output")) + QStringLiteral("/pdf-list-parts-");
            QFile::remove(kept + QStringLiteral("own.pdf"));
            QFile::remove(kept + QStringLiteral("qt.pdf"));
            QFile::copy(out.filePath(QStringLiteral("own.pdf")), kept + QStringLiteral("own.pdf"));
            QFile::copy(out.filePath(QStringLiteral("qt.pdf")), kept + QStringLiteral("qt.pdf"));
            QFAIL("the pages differ; both files are kept under test-output/output");
        }
    }

    // A list taller than one text layout can measure (about 300 A4 pages at 9600 dpi) is
    // printed whole: every row once and in order, the header row at the top of every page.
    void pdfListTallerThanOneLayout()
    {
        OutputFixture fixture(settings.get(), 1);
        const int count = 12000;
        fixture.grid.setRowCount(count);
        for (int r = 0; r < count; ++r) {
            fixture.grid.setItem(r, 0, new QTableWidgetItem(QStringLiteral("Row%1").arg(r, 5, 10, QLatin1Char('0'))));
            fixture.grid.setItem(r, 1, new QTableWidgetItem(QString(r % 4, QChar(0x2605))));
            fixture.grid.setItem(r, 3, new QTableWidgetItem(QStringLiteral("Notes of row %1").arg(r)));
        }
        CPdfListReport report(fixture.data.get(), &fixture.grid);
        QTextDocument document;
        QVERIFY(report.build(&document, allRows(fixture.grid)));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.pdf"));
        auto printer = pdfPrinter(path);
        printer->setResolution(9600);
        QString reason;
        QVERIFY2(report.print(&document, printer.get(), path, &reason), qPrintable(reason));
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 300, qPrintable(QString::number(pages.size())));
        const QRegularExpression rowName(QStringLiteral("Row(\\d{5})"));
        int next = 0;
        for (const QString &page : pages) {
            QVERIFY2(page.contains(QStringLiteral("Title")) && page.contains(QStringLiteral("Cover")), qPrintable(page.left(80)));
            auto names = rowName.globalMatch(page);
            while (names.hasNext())
                QCOMPARE(names.next().captured(1).toInt(), next++);
        }
        QCOMPARE(next, count);
    }

    // A row taller than one text layout can measure (a note of 30,000 lines on narrow pages
    // at 9600 dpi) would come out cut off: the list is refused with its reason, and the chosen
    // file is left as it was.
    void pdfListTooTallForOneFile()
    {
        OutputFixture fixture(settings.get(), 2);
        SkCollectionBuilder(fixture.data.get())
                .set(fixture.data->records.at(1), QStringLiteral("notes"), QStringLiteral("w ").repeated(30000));
        fixture.fillGrid();
        CPdfListReport report(fixture.data.get(), &fixture.grid);
        QTextDocument document;
        QVERIFY(report.build(&document, allRows(fixture.grid)));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("list.pdf"));
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("kept") == 4);
        before.close();
        auto printer = pdfPrinter(path);
        printer->setPageSize(QPageSize(QSizeF(60, 100), QPageSize::Millimeter));
        printer->setResolution(9600);
        QString reason;
        QVERIFY(!report.print(&document, printer.get(), path, &reason));
        QVERIFY(!reason.isEmpty());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("kept"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList {QStringLiteral("list.pdf")});
    }

    void scale_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("resolution");
        QTest::newRow("A4 portrait 300 dpi") << int(QPageLayout::Portrait) << 300;
        QTest::newRow("A4 landscape 300 dpi") << int(QPageLayout::Landscape) << 300;
        QTest::newRow("A4 portrait 96 dpi") << int(QPageLayout::Portrait) << 96;
        QTest::newRow("A4 portrait 40 dpi") << int(QPageLayout::Portrait) << 40;
    }
    // The page width of 860 pixels fills the slicing width exactly (the paper less 100 device
    // pixels a side, within the printable area), whatever the paper and resolution, and never
    // collapses to nothing.
    void scale()
    {
        QFETCH(int, orientation);
        QFETCH(int, resolution);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(resolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
        const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
        const double scale = CPdfPageRenderer::scaleFor(&printer);
        QVERIFY(scale > 0);
        const QRect slicing = paper.adjusted(100, 100, -100, -450)
                                      .intersected(printer.pageLayout().paintRectPixels(printer.resolution()));
        if (slicing.width() > 0)
            QVERIFY(qAbs(scale * 860 - slicing.width()) < 1e-6);
        QVERIFY(CPdfPageRenderer::sliceHeight(&printer) > 2 * CPdfPageRenderer::overlap);
    }

    // Twenty short item pages give twenty PDF pages in order; a long one runs over three.
    void itemPages()
    {
        QWebPage page;
        CPdfPageRenderer::configurePage(&page);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("full.pdf"));
        auto printer = pdfPrinter(path);
        QPainter painter;
        QVERIFY(painter.begin(printer.get()));
        QStringList titles;
        int pages = 0;
        for (int i = 0; i < 20; ++i) {
            titles << OutputFixture::bookTitle(i);
            if (i > 0)
                printer->newPage();
            page.mainFrame()->setHtml(QStringLiteral("<html><body><h1>%1</h1><p>Notes of book %2</p></body></html>")
                                              .arg(titles.last())
                                              .arg(i));
            pages += CPdfPageRenderer::render(&page, printer.get(), &painter);
        }
        // A page 2.5 slices high.
        const int slice = CPdfPageRenderer::sliceHeight(printer.get());
        printer->newPage();
        page.mainFrame()->setHtml(QStringLiteral("<html><body style=\"margin:0\"><div style=\"height:%1px\">Long item</div></body></html>")
                                          .arg(slice * 5 / 2));
        QCOMPARE(CPdfPageRenderer::render(&page, printer.get(), &painter), 3);
        QVERIFY(painter.end());
        QCOMPARE(pages, 20);
        verifyOrder(pdfText(path), titles);
        QCOMPARE(pdfInfo(path, QStringLiteral("Pages")).toInt(), 23);
        QVERIFY(pdfInfo(path, QStringLiteral("Page size")).contains(QStringLiteral("A4")));
        QVERIFY(firstPage(path, QStringLiteral("full-pdf-page1")));
    }

    // The hidden page reads local files and inline data only: nothing reaches a server, and no
    // script runs.
    void pageStaysLocal()
    {
        CLoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(QStringLiteral("/pic.png"), QByteArray("x"), 200, "image/png");
        QTemporaryDir dir;
        QImage local(10, 10, QImage::Format_RGB32);
        local.fill(Qt::red);
        QVERIFY(local.save(dir.filePath(QStringLiteral("local.png"))));
        QWebPage page;
        CPdfPageRenderer::configurePage(&page);
        QSignalSpy loaded(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"/></head><body>"
                                                 "<img id=\"far\" src=\"%2\"/><img id=\"near\" src=\"%3\"/>"
                                                 "<script>document.title='ran';</script></body></html>")
                                          .arg(server.url(QStringLiteral("/style.css")).toString(),
                                               server.url(QStringLiteral("/pic.png")).toString(),
                                               QUrl::fromLocalFile(dir.filePath(QStringLiteral("local.png"))).toString()),
                                  QUrl());
        QTRY_VERIFY(loaded.count() > 0);
        QTest::qWait(300);
        QVERIFY2(server.requests().isEmpty(), qPrintable(server.requestedPaths().join(QStringLiteral(", "))));
        QVERIFY(page.mainFrame()->title() != QStringLiteral("ran"));
        QCOMPARE(page.mainFrame()->findFirstElement(QStringLiteral("#near")).geometry().width(), 10);
    }
};

SK_TEST_MAIN(TestPdfOutputs)
#include "tst_pdfoutputs.moc"
