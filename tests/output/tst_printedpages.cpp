/*
 * Prints sample reports, wizard reports and a web page to PDF, then reads the finished files back
 * and compares words, ink and bar codes with where the design puts them. A test builds a report in
 * memory or lets a wizard write one, and prints it through the chooser window's PDF command or
 * straight onto a QPrinter. Expected places are held in page units and mapped to PDF points with
 * one shared paper size and margin. File choosers block until they are answered, so a ModalScript
 * has to be started before the command that opens one. Folder, storage and collection are built
 * anew for each test.
 */
#include "ccustomreport.h"
#include "ccustomreportwin.h"
#include "coutputdialogs.h"
#include "cpdfpagerenderer.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportpagerun.h"
#include "creportpe.h"
#include "cstorage.h"
#include "cstreamformat.h"
#include "cwizardcontentlist.h"
#include "cwizardcontentlistwin.h"
#include "printedpagecheck.h"
#include "reportfixtures.h"
#include "seditorpictures.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"
#include "uitestsettings.h"
#include "wizardfixtures.h"

#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <QWebFrame>
#include <QWebPage>

using SkTest::ModalScript;
using PrintedPage::Word;

namespace {

// Millimetres on each side. The printers set up here are given these margins, and the mapping from
// page units to points assumes them. PDFs made by the window's own command are measured with the
// same mapping, so that command has to arrive at the same margins for the checks to hold.
const QMarginsF defaultMargins(5, 5, 5, 5);
// A4 in points of 1/72 inch: 210 / 25.4 * 72 is 595.276 and 297 / 25.4 * 72 is 841.89.
const QSizeF a4Points(595.276, 841.89);

// A value that is read as HTML: an ampersand and a tag.
const char notesText[] = "Salt & Pepper <b>Sequel</b> Tales";

// Builds a valid 13-digit code: twelve digits and the check digit that EAN-13 asks for. For n = 0
// the digits are 978300000000, the weighted sum is 9 + 21 + 8 + 9 = 47, and the result is
// 9783000000003.
QString isbn(int n)
{
    // The nine-digit zero-padded part keeps the code at twelve digits, which the loop below relies
    // on. n = 1 gives 978300007919.
    QString code = QStringLiteral("978%1").arg(300000000 + n * 7919, 9, 10, QLatin1Char('0'));
    int sum = 0;
    // Weights run 1, 3, 1, 3 from the left, so odd indexes count three times.
    for (int i = 0; i < 12; ++i)
        sum += (code.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    // The outer remainder matters when the sum is a multiple of ten: 10 - 0 is 10, which has to
    // become the digit 0. Without it the character after '9' would be appended.
    return code + QChar('0' + (10 - sum % 10) % 10);
}

// Zero-padded to three digits, so that below n = 1000 no title is the beginning of another: 1
// gives Book001 and 10 gives Book010. It holds no blank, so the PDF shows it as a single word to
// look up.
QString bookTitle(int n)
{
    return QStringLiteral("Book%1").arg(n, 3, 10, QLatin1Char('0'));
}

// What one element of a page should show on paper: its words, its rectangle on the page and
// its font.
struct Expected
{
    // Text is looked up word by word, so a value with blanks is split before it is stored here.
    QStringList words;
    // In page units, as the designer places elements. checkWords() maps it to points, so points
    // must not be put in here.
    QRectF rect;
    // The font's own size gives the height a word should have on paper.
    QFont font;
};

} // namespace

// Printed report pages measured on paper: texts at their designed size inside their elements
// at every printer resolution and in the same places as on screen, the checklist and cards
// wizards' reports over many items, and item pages inside the printable area.
class TestPrintedPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // init() replaces these three and the collection before each test. The collection is built on
    // the storage and the storage on paths below this directory, so they have to be released in
    // the opposite order.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> books;
    // Ends with a slash, so file names are appended to it directly.
    QString folder;

    // Pictures meant to be looked at go here and not below dir, which QTemporaryDir deletes when
    // cleanup() releases it.
    QString pictures() const { return SkTest::outputPath(QStringLiteral("reports")); }

    // The sample report: fixed text, plain field values, a value holding "&" and "<" and a
    // caption, each in its own size and colour, on one A4 page.
    void buildSample(CReportPE &report, QList<Expected> *expected)
    {
        report.reportName = QStringLiteral("Sample");
        sReportPage *page = report.currentPage;
        // Caps the page at one print, so the sample stays on page 1, where the checks look for it.
        page->repeatCount = 1;
        struct Sample
        {
            int kind;
            const char *key;
            QRectF rect;
            int points;
            QColor colour;
            // What the paper should show, which may differ from the stored value: the notes are
            // stored with a bold tag around "Sequel", and the words expected on paper have no tag.
            QString shown;
        };
        // Red, green and blue are each used by one element, which lets screenMatchesPdf() find
        // that element by its colour. The two black elements are left to the word checks. The
        // rectangles do not overlap, so a word can be assigned to one element.
        const QList<Sample> samples = {
                {sReportItem::ITEM_TEXT, "#text", QRectF(60, 60, 500, 70), 10, QColor(210, 0, 0), QStringLiteral("Fixed words")},
                {sReportItem::ITEM_FIELD, "title", QRectF(60, 180, 720, 90), 16, QColor(0, 150, 0), bookTitle(0)},
                {sReportItem::ITEM_FIELD, "notes", QRectF(60, 330, 720, 120), 14, QColor(0, 0, 210),
                 QStringLiteral("Salt & Pepper Sequel Tales")},
                {sReportItem::ITEM_CAPTION, "#dbname", QRectF(60, 520, 720, 110), 24, QColor(0, 0, 0),
                 QStringLiteral("Shelf Books")},
                {sReportItem::ITEM_FIELD, "publ", QRectF(60, 700, 400, 50), 8, QColor(0, 0, 0),
                 QStringLiteral("Northwind Press")},
        };
        for (const Sample &sample : samples) {
            sReportItem *element = ReportFixture::place(page, sample.kind, QLatin1String(sample.key), sample.rect);
            element->font = QFont(QStringLiteral("DejaVu Sans"), sample.points);
            element->color = sample.colour;
            element->alignment = Qt::AlignLeft;
            // Fixed text carries its words itself. Fields and the caption are given a key alone,
            // and their words come from the collection when the page is drawn.
            if (sample.kind == sReportItem::ITEM_TEXT)
                element->setText(sample.shown);
            // The caller may pass null when it compares pictures and has no use for the word list.
            if (expected)
                *expected << Expected {sample.shown.split(QLatin1Char(' ')), sample.rect, element->font};
        }
    }

    // Saves the report into memory first and writes the bytes in one go under the test's folder,
    // replacing a file of that name. The returned path is what printPdfCommand() and the designer
    // load.
    QString writeReportFile(CReportPE &report, const QString &name)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Has to come before saveReport(), because stream settings act on what is written after
        // them. Bytes written earlier would not match what the reader expects.
        CStreamFormat::apply(out);
        report.saveReport(out);
        QFile file(folder + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return folder + name;
    }

    // The PDF command of the "Choose Report" window on the report file over the items.
    bool printPdfCommand(const QString &reportFile, const QList<int> &records, const QString &pdf)
    {
        CCustomReportWin window(books.get(), settings.get(), nullptr);
        // The window acts on its current report and on printRecords, so both are set before
        // OnPDF() is called. The records are indexes into the collection, not item ids.
        window.content->selectReport(reportFile);
        window.content->printRecords = records;
        // An earlier PDF would bring up the overwrite question, for which the script has no step.
        // It would also make the final exists() true even if this run had written nothing.
        QFile::remove(pdf);
        ModalScript script;
        script.then(ModalScript::choosePath(pdf));
        // OnPDF() blocks in the file chooser, so the script must already be running to answer it.
        script.start();
        window.content->OnPDF();
        SkTest::verifyFinished(script);
        return QFile::exists(pdf);
    }

    // The same painting onto a PDF printer of any resolution.
    static bool printAt(CReportPE *report, const QList<int> &records, int dpi, const QString &pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        CCustomReport::preparePdfPrinter(&printer, QStringLiteral("Books"), defaultMargins);
        // Set after preparePdfPrinter(), so that the requested resolution has the last word, and
        // before begin(), because a QPrinter cannot change its resolution while it is being
        // painted on.
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        CCustomReport::renderPages(report, records, &printer, &painter, nullptr);
        // The PDF is completed when the painter ends, so the file can be read back only after this
        // returns.
        return painter.end();
    }

    // Every expected word is on the page once, inside its element and as high as its font
    // makes it, within 12 %.
    static void checkWords(const QList<Word> &words, int page, const QList<Expected> &expected,
                           const QTransform &toPoints, const QString &where)
    {
        // A share of the expected height: a word expected 10 pt high may measure from 8.8 to 11.2
        // pt.
        const double tolerance = 0.12;
        for (const Expected &element : expected) {
            // Half a point of slack on every side absorbs rounding at the element's edges.
            const QRectF rect = toPoints.mapRect(element.rect).adjusted(-0.5, -0.5, 0.5, 0.5);
            // The horizontal scale is applied to a height here, so the mapping must scale both
            // directions alike.
            const double height = PrintedPage::wordHeightUnits(element.font) * toPoints.m11();
            for (const QString &text : element.words) {
                QList<Word> found;
                for (const Word &w : words) {
                    // Pages count from 1. Touching the element is enough to be found: a word that
                    // sticks out is still picked up here and then reported with its coordinates by
                    // the last check, instead of as missing.
                    if (w.page == page && w.text == text && rect.intersects(w.box))
                        found << w;
                }
                // None means the text is missing or was drawn differently, for example with its
                // markup. Two or more means it was painted more than once. A failed check returns
                // from this function but not from its caller.
                QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("%1: \"%2\" found %3 times in its element")
                                                               .arg(where, text)
                                                               .arg(found.size())));
                const Word &w = found.first();
                QVERIFY2(std::abs(w.box.height() / height - 1) <= tolerance,
                         qPrintable(QStringLiteral("%1: \"%2\" is %3 pt high, its font makes %4 pt")
                                            .arg(where, text)
                                            .arg(w.box.height())
                                            .arg(height)));
                QVERIFY2(rect.contains(w.box), qPrintable(QStringLiteral("%1: \"%2\" at (%3, %4, %5, %6) leaves its element (%7, %8, %9, %10)")
                                                                  .arg(where, text)
                                                                  .arg(w.box.x()).arg(w.box.y())
                                                                  .arg(w.box.right()).arg(w.box.bottom())
                                                                  .arg(rect.x()).arg(rect.y())
                                                                  .arg(rect.right()).arg(rect.bottom())));
            }
        }
    }

    // The report a wizard of that kind writes for the title and the year.
    QString wizardReport(int kind)
    {
        // Returns an empty path if a field cannot be chosen or the wizard ends with a result other
        // than 0, so callers test the path before they use it.
        CWizardContentListWin window(books.get(), settings.get(), kind, nullptr);
        CWizardContentList *wizard = window.content;
        if (!WizardFixture::choose(wizard, QStringLiteral("title")) || !WizardFixture::choose(wizard, QStringLiteral("date")))
            return QString();
        wizard->OnOk();
        return wizard->resultCode == 0 ? wizard->reportPath : QString();
    }

    // The block elements of the page in the order they take items.
    static QList<sReportItem *> blocksInOrder(const sReportPage *page)
    {
        // A page holds containers and each container may hold one element in content, so blocks
        // are found one level down and empty containers are passed over.
        QList<sReportItem *> list;
        for (sReportItem *container : page->items) {
            if (container->content && container->content->kind() == sReportItem::ITEM_BLOCK)
                list << container->content;
        }
        // Stable, so blocks with equal blockOrder keep the order they have on the page and the
        // result does not vary between runs.
        std::stable_sort(list.begin(), list.end(), [](const sReportItem *a, const sReportItem *b) {
            return a->blockOrder < b->blockOrder;
        });
        return list;
    }

    // Checks that each item's values lie inside its own block's field elements at their
    // size, pages filled block after block in order.
    void checkBlocks(const QString &pdf, const CReportPE &report, int items, const QString &where)
    {
        const sReportPage *page = report.pageGroups.first().first();
        const sReportPage *block = report.blocks.first();
        const QList<sReportItem *> lines = blocksInOrder(page);
        // The remainder and the division by lines.size() below need at least one block.
        QVERIFY(!lines.isEmpty());
        const QTransform toPoints = PrintedPage::unitsToPoints(page->size(), a4Points, defaultMargins);
        const QList<Word> words = PrintedPage::words(pdf);
        QVERIFY2(!words.isEmpty(), qPrintable(pdf));
        for (int n = 0; n < items; ++n) {
            // Items fill the blocks of a page in order and then start over on the next page. With
            // 48 blocks, item 50 is expected in the block at index 50 % 48 = 2 on page 50 / 48 + 1
            // = 2.
            const sReportItem *line = lines.at(n % lines.size());
            // The block's top left corner on the page. Just this offset is added to the fields'
            // rectangles, so blocks are taken to be neither scaled nor turned.
            const QPointF at = line->container->transform().map(QPointF(0, 0));
            QList<Expected> expected;
            for (const sReportItem *container : block->items) {
                const sReportItem *field = container->content;
                if (!field || field->kind() != sReportItem::ITEM_FIELD)
                    continue;
                // Here the rectangle is still relative to the block. It becomes a page rectangle
                // when the offset is added below.
                const QRectF rect = container->transform().mapRect(QRectF(QPointF(0, 0), container->size()));
                QString value;
                if (field->key == QLatin1String("title"))
                    value = bookTitle(n);
                else if (field->key == QLatin1String("date"))
                    value = QString::number(1900 + n);
                else
                    continue;
                expected << Expected {{value}, rect.translated(at), field->font};
            }
            // A block without a title or year field would give checkWords() nothing to look for,
            // and the item would pass unchecked.
            QVERIFY(!expected.isEmpty());
            checkWords(words, n / lines.size() + 1, expected, toPoints,
                       QStringLiteral("%1, item %2").arg(where).arg(n));
            // A failure inside checkWords() ends that function alone. Stopping here keeps one
            // misplaced column from being reported again for each later item.
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        // Answers the page setup with A4 in place of a dialog. The checks that map through
        // a4Points depend on this size.
        COutputDialogs::pageSetupHook = [](QPrinter *printer) {
            printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        // The store folder doubles as the image folder of the storage, and the report files of a
        // test are written there as well.
        folder = dir->path() + QStringLiteral("/store/");
        CStorage::settings s;
        s.imageFolder = folder;
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        QDir().mkpath(folder);
        storage.reset(new CStorage(nullptr, s));
        books.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder b(books.get());
        b.defaultTemplate(QStringLiteral("Shelf Books"));
        // The sample's #dbname caption is expected to print as these two words.
        books->name = QStringLiteral("Shelf Books");
        // More items than the 48 lines of a checklist page, so that report has to run on to a
        // second page.
        for (int n = 0; n < 60; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), bookTitle(n));
            // Years run from 1900 to 1959 without repeats, so a year found on paper points to a
            // single item.
            b.set(item, QStringLiteral("date"), QString::number(1900 + n));
            b.set(item, QStringLiteral("id"), isbn(n));
            b.set(item, QStringLiteral("notes"), QString::fromLatin1(notesText));
            b.set(item, QStringLiteral("publ"), QStringLiteral("Northwind Press"));
        }
    }

    void cleanup()
    {
        // Users go before what they were built on: the collection holds on to the storage, and the
        // storage to paths inside the directory that is deleted last.
        books.reset();
        storage.reset();
        dir.reset();
    }

    // Texts come out at their designed size and inside their elements whatever the
    // printer's resolution, plain values and values holding "&" and "<" alike.
    void textSizeAndPlace_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("command");
        // In this row dpi serves just to label messages, since the window's command picks its own
        // resolution. The other two rows pass it to printAt().
        QTest::newRow("PDF command (300 dpi)") << 300 << true;
        QTest::newRow("printer at 1200 dpi") << 1200 << false;
        QTest::newRow("printer at 96 dpi") << 96 << false;
    }
    void textSizeAndPlace()
    {
        QFETCH(int, dpi);
        QFETCH(bool, command);
        CReportPE report(books.get(), settings.get());
        QList<Expected> expected;
        buildSample(report, &expected);
        const QString pdf = dir->path() + QStringLiteral("/sample.pdf");
        if (command) {
            const QString file = writeReportFile(report, QStringLiteral("report1.fsr"));
            QVERIFY(printPdfCommand(file, {0}, pdf));
        } else {
            QVERIFY(printAt(&report, {0}, dpi, pdf));
        }
        // Taken from the report in memory. In the command row the printed report was read from the
        // file instead, so the page size must survive saving and loading.
        const QTransform toPoints = PrintedPage::unitsToPoints(report.currentPage->size(), a4Points, defaultMargins);
        checkWords(PrintedPage::words(pdf), 1, expected, toPoints, QString::number(dpi) + QStringLiteral(" dpi"));
    }

    // The screen path (a page drawn into a picture, as cards and previews are) puts every
    // element's ink where the printed PDF has it; the PDF next to the designer's view of the
    // same page is kept to look at.
    void screenMatchesPdf()
    {
        CReportPE report(books.get(), settings.get());
        buildSample(report, nullptr);
        const QString file = writeReportFile(report, QStringLiteral("report1.fsr"));
        const QString pdf = dir->path() + QStringLiteral("/sample.pdf");
        QVERIFY(printPdfCommand(file, {0}, pdf));
        const int dpi = 100;
        const QImage printed = PrintedPage::picture(pdf, 1, dpi, dir->path() + QStringLiteral("/sample"));
        QVERIFY(!printed.isNull());

        const QSizeF size = report.currentPage->size();
        // One pixel per page unit, so ink found in this picture can be compared with page
        // coordinates directly.
        QImage screen(size.toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and leftovers would count as ink.
        screen.fill(Qt::white);
        {
            // The inner block ends the painter before the picture is saved and measured.
            CReportPageRun run(&report, {0});
            sReportPage *page = run.next();
            QVERIFY(page);
            sReportRenderFlags flags(books.get());
            flags.dataMode = true;
            flags.showBoundaries = false;
            QPainter painter(&screen);
            page->render(&painter, QRectF(QPointF(0, 0), size), &flags, report.editorPictures, true);
        }
        QVERIFY(screen.save(pictures() + QStringLiteral("/sample-screen-path.png")));
        QVERIFY(printed.save(pictures() + QStringLiteral("/sample-pdf-100dpi.png")));
        // Printed pixels back to page units.
        const QTransform toPoints = PrintedPage::unitsToPoints(size, a4Points, defaultMargins);
        // Points to pixels is 100 / 72, about 1.39. Qt applies the left factor of a product first,
        // so this goes from units to points to pixels, and the inverse leads from a printed pixel
        // back to units.
        const QTransform toUnits = (toPoints * QTransform::fromScale(dpi / 72.0, dpi / 72.0)).inverted();
        for (int channel = 0; channel < 3; ++channel) {
            // Each channel picks out the one sample element drawn in that colour, so the three
            // boxes can be compared one by one.
            const QRect onScreen = PrintedPage::inkBox(screen, PrintedPage::primary(channel));
            const QRectF onPaper = toUnits.mapRect(QRectF(PrintedPage::inkBox(printed, PrintedPage::primary(channel))));
            QVERIFY2(!onScreen.isNull() && !onPaper.isNull(), qPrintable(QString::number(channel)));
            const QRectF a(onScreen);
            // A millimetre for the corner and the height; glyph widths at screen resolution
            // may make a line up to 3 % longer.
            const double slack = 4;
            const double along = std::max(slack, 0.03 * a.width());
            QVERIFY2(std::abs(a.left() - onPaper.left()) <= slack && std::abs(a.top() - onPaper.top()) <= slack
                             && std::abs(a.right() - onPaper.right()) <= along
                             && std::abs(a.bottom() - onPaper.bottom()) <= slack,
                     qPrintable(QStringLiteral("colour %1: screen (%2, %3)-(%4, %5), paper (%6, %7)-(%8, %9)")
                                        .arg(channel)
                                        .arg(a.left()).arg(a.top()).arg(a.right()).arg(a.bottom())
                                        .arg(onPaper.left()).arg(onPaper.top())
                                        .arg(onPaper.right()).arg(onPaper.bottom())));
        }

        // To look at: the designer's view of the page beside the printed page.
        CReportCreatorWin designer(books.get(), settings.get(), nullptr, CReportCreator::DESIGNER_REPORT);
        {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QDataStream stream(&in);
            // 0 is the answer for a report that was read completely.
            QCOMPARE(designer.content->canvas->loadReport(stream), 0);
        }
        designer.resize(1700, 1250);
        designer.content->refresh();
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.content->canvas->OnZoomNormal();
        // Lets queued layout and paint events run, so the grab shows the zoomed page.
        QApplication::processEvents();
        const QImage view = designer.content->canvas->viewport()->grab().toImage();
        // Wide enough for both pictures with a grey gap of 20 pixels, and as high as the taller
        // one.
        QImage both(view.width() + printed.width() + 20, std::max(view.height(), printed.height()),
                    QImage::Format_RGB32);
        both.fill(QColor(120, 120, 120));
        {
            QPainter painter(&both);
            painter.drawImage(0, 0, view);
            painter.drawImage(view.width() + 20, 0, printed);
        }
        QVERIFY(both.save(pictures() + QStringLiteral("/sample-designer-and-pdf.png")));
    }

    // The checklist wizard's report over more items than a column holds: each item's title
    // and year inside its own line at their size, column after column, page after page.
    void checklistWizardPdf()
    {
        const QString path = wizardReport(CWizardContentList::KIND_CHECKLIST);
        QVERIFY(!path.isEmpty());
        auto report = WizardFixture::readBack(books.get(), path);
        QVERIFY(report);
        const int perPage = blocksInOrder(report->pageGroups.first().first()).size();
        // Two columns of 24 lines. With 60 items that puts 48 on the first page and 12 on the
        // second.
        QCOMPARE(perPage, 2 * 24);
        QList<int> records;
        for (int n = 0; n < 60; ++n)
            records << n;
        const QString pdf = dir->path() + QStringLiteral("/checklist.pdf");
        QVERIFY(printPdfCommand(path, records, pdf));
        checkBlocks(pdf, *report, 60, QStringLiteral("checklist"));
        QVERIFY(!PrintedPage::picture(pdf, 1, 100, pictures() + QStringLiteral("/wizard-checklist-page1")).isNull());
    }

    // The cards wizard's report with a bar code of the ISBN added to the card: every card's
    // title inside its field, and the bar codes of the first page read back in card order.
    void cardsWizardPdf()
    {
        const QString path = wizardReport(CWizardContentList::KIND_CARDS);
        QVERIFY(!path.isEmpty());
        {
            auto report = WizardFixture::readBack(books.get(), path);
            QVERIFY(report);
            sReportPage *block = report->blocks.first();
            // The code placed next spans 190 to 390 across and 95 to 180 down, which just fits
            // this block. A change of the card's size means moving the code too.
            QCOMPARE(block->size(), QSizeF(397, 187));
            sReportItem *code = ReportFixture::place(block, sReportItem::ITEM_BARCODE, QStringLiteral("id"),
                                                     QRectF(190, 95, 200, 85));
            code->barcodeType = sReportItem::BARCODE_EAN13;
            code->alignment = Qt::AlignHCenter;
            // writeReportFile() writes below folder under the same file name, so the wizard's path
            // has to lie there. With the old file gone, a path elsewhere fails at the next reading
            // instead of quietly giving the report without a bar code.
            QFile::remove(path);
            writeReportFile(*report, QFileInfo(path).fileName());
        }
        // Read again from disk, so that the checks use the report as saved and not the objects
        // changed in memory.
        auto report = WizardFixture::readBack(books.get(), path);
        QVERIFY(report);
        const int perPage = blocksInOrder(report->pageGroups.first().first()).size();
        QCOMPARE(perPage, 10);
        QList<int> records;
        // 25 cards at ten a page fill two pages and half of a third.
        for (int n = 0; n < 25; ++n)
            records << n;
        const QString pdf = dir->path() + QStringLiteral("/cards.pdf");
        QVERIFY(printPdfCommand(path, records, pdf));
        checkBlocks(pdf, *report, 25, QStringLiteral("cards"));

        const QString png = dir->path() + QStringLiteral("/cards300");
        QVERIFY(!PrintedPage::picture(pdf, 1, 300, png).isNull());
        const QStringList decoded = PrintedPage::run(QStringLiteral("zbarimg"),
                                                     {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                      png + QStringLiteral(".png")})
                                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList wanted;
        for (int n = 0; n < perPage; ++n)
            wanted << isbn(n);
        // The scanner need not report codes in page order, so both lists are sorted. The
        // comparison then says that the codes of the first ten items were read once each, and
        // checkBlocks() covers the places.
        QStringList sorted = decoded;
        sorted.sort();
        wanted.sort();
        QCOMPARE(sorted, wanted);
        QVERIFY(!PrintedPage::picture(pdf, 1, 100, pictures() + QStringLiteral("/wizard-cards-page1")).isNull());
    }

    // An item page printed in slices stays wholly inside the printable area of every paper
    // of the page properties, upright and turned, for the full PDF (300 dpi) and for the
    // print preview's printer (its own resolution), and still fills the width.
    void itemPagesInsidePrintable_data()
    {
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("dpi"); // 0: the printer's own
        const QList<QPair<const char *, QPageSize>> papers = {
                {"Letter", QPageSize(QPageSize::Letter)},
                {"Legal", QPageSize(QPageSize::Legal)},
                {"Junior Legal", QPageSize(QSizeF(8, 5), QPageSize::Inch, QStringLiteral("Junior Legal"))},
                {"Ledger", QPageSize(QPageSize::Ledger)},
                {"Tabloid", QPageSize(QPageSize::Tabloid)},
                {"A3", QPageSize(QPageSize::A3)},
                {"A4", QPageSize(QPageSize::A4)},
                {"A5", QPageSize(QPageSize::A5)},
                {"A6", QPageSize(QPageSize::A6)},
        };
        for (const auto &paper : papers) {
            for (int orientation : {int(QPageLayout::Portrait), int(QPageLayout::Landscape)}) {
                // Nine papers, two orientations and two resolutions make 36 rows. 0 keeps the
                // resolution the printer starts with.
                for (int dpi : {300, 0}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                     .arg(QLatin1String(paper.first))
                                                     .arg(orientation == QPageLayout::Portrait ? "upright" : "turned")
                                                     .arg(dpi ? "full PDF" : "preview printer")))
                            << paper.second << orientation << dpi;
                }
            }
        }
    }
    void itemPagesInsidePrintable()
    {
        QFETCH(QPageSize, paper);
        QFETCH(int, orientation);
        QFETCH(int, dpi);
        QWebPage page;
        // The page is configured before its content is set, so the layout is made under the same
        // settings that render() works with.
        CPdfPageRenderer::configurePage(&page);
        // A page as wide as the layout, with a picture at the right edge and enough height for
        // several slices.
        QString html = QStringLiteral("<html><body style=\"margin:0\">"
                                      "<div style=\"background:#d02020;height:40px\"></div>"
                                      "<div style=\"float:right;width:200px;height:300px;background:#2020d0\"></div>");
        for (int i = 0; i < 60; ++i)
            html += QStringLiteral("<p style=\"font-size:20px\">Line %1 of the item page</p>").arg(i);
        html += QStringLiteral("<div style=\"background:#20a020;height:40px\"></div></body></html>");
        page.mainFrame()->setHtml(html, QUrl());

        const QString pdf = dir->path() + QStringLiteral("/item.pdf");
        QPrinter printer(QPrinter::HighResolution);
        if (dpi)
            printer.setResolution(dpi);
        printer.setPageSize(paper);
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
        printer.setPageMargins(defaultMargins, QPageLayout::Millimeter);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter;
        QVERIFY(painter.begin(&printer));
        const int pages = CPdfPageRenderer::render(&page, &printer, &painter);
        QVERIFY(painter.end());
        QVERIFY(pages >= 1);

        const int check = 50; // dpi of the pictures looked at
        // fullRect() takes the orientation into account: A4 turned is 297 x 210 mm.
        const QSizeF paperMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Pixels per millimetre, 50 / 25.4 or about 1.97, so a margin of 5 mm is nearly 10 pixels
        // wide.
        const double px = check / 25.4;
        const QRectF printable(defaultMargins.left() * px, defaultMargins.top() * px,
                               (paperMm.width() - defaultMargins.left() - defaultMargins.right()) * px,
                               (paperMm.height() - defaultMargins.top() - defaultMargins.bottom()) * px);
        for (int n = 1; n <= pages; ++n) {
            const QImage image = PrintedPage::picture(pdf, n, check, dir->path() + QStringLiteral("/item"));
            QVERIFY(!image.isNull());
            const QRect ink = PrintedPage::inkBox(image, PrintedPage::notWhite);
            // A blank slice has no ink that could lie outside.
            if (ink.isNull())
                continue;
            // One pixel of slack for edges that fall between two pixels of this coarse picture.
            QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
                     qPrintable(QStringLiteral("page %1: ink (%2, %3)-(%4, %5) outside the printable (%6, %7)-(%8, %9)")
                                        .arg(n)
                                        .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())
                                        .arg(printable.left()).arg(printable.top())
                                        .arg(printable.right()).arg(printable.bottom())));
            // The red band of the first page runs nearly across the printable width.
            if (n == 1) {
                // The band is as wide as the web page, so its right end shows how much of the
                // paper the page uses. It may stop up to 10 mm short, about 20 pixels here. This
                // guards against passing the check above by shrinking the page too far.
                const QRect red = PrintedPage::inkBox(image, PrintedPage::primary(0));
                QVERIFY(!red.isNull());
                QVERIFY2(red.right() >= printable.right() - 10 * px,
                         qPrintable(QStringLiteral("the page ends at %1, the printable area at %2")
                                            .arg(red.right())
                                            .arg(printable.right())));
            }
        }
    }
};

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// after it.
SK_TEST_MAIN(TestPrintedPages)
#include "tst_printedpages.moc"
