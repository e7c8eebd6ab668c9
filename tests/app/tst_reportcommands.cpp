/*
 * Runs the report, preview, PDF and HTML commands of the main window against small collections
 * written to a temporary folder, and judges them by what they leave behind: files, settings and
 * flags. The commands that open windows return only once those windows are closed, so a test first
 * starts a ModalScript holding one step per expected window, then calls the command, and last asks
 * whether the script ran to its end. PDF output is checked from outside the program, by reading
 * page counts and text with pdfinfo and pdftotext. The expected order of the books is read from
 * the grid itself, so the checks hold for whatever sorting the grid has.
 */
#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "ccustomreport.h"
#include "ccustomreportwin.h"
#include "creportcreatorwin.h"
#include "cwclcontainer.h"
#include "cwclcontainerwidget.h"
#include "cwclitem.h"
#include "cwizardcontentlist.h"
#include "cdatagrid.h"
#include "clistwidget.h"
#include "coutputdialogs.h"
#include "creportpe.h"
#include "cshelfkeep.h"
#include "cstreamformat.h"
#include "curlrecorder.h"
#include "fs.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QListWidget>
#include <QMimeData>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

using SkTest::ModalScript;

namespace {

// Waits at most 30 seconds for the program to end. A program that is not installed or fails to
// start gives an empty string instead of an error, so a missing tool shows up as a failed page
// count or a missing text in the test that asked.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The "-layout" option keeps words in the places they have on the page and "-" sends the text to
// standard output, where run() collects it. Because the text comes page by page, a title on page 1
// has a lower index than one on page 2.
QString pdfText(const QString &path)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Reads the line of pdfinfo that starts with "Pages:", drops those six characters and trims the
// padding, so "Pages:   2" gives 2. Without such a line, as for a missing file, the result is -1,
// which no expected count can equal.
int pdfPages(const QString &path)
{
    const QStringList lines = run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The positions of the texts in the text, -1 for a missing one.
QList<int> positions(const QString &text, const QStringList &parts)
{
    QList<int> at;
    for (const QString &part : parts)
        at << text.indexOf(part);
    return at;
}

// Demands strictly rising positions. {5, 40} passes, {40, 5} and {7, 7} fail, and {-1, 3} fails
// because -1 marks a text that was not found. An empty list passes, so callers need at least one
// expected text for the check to mean anything.
bool ascending(const QList<int> &at)
{
    for (int i = 0; i < at.size(); ++i) {
        if (at.at(i) < 0 || (i > 0 && at.at(i) <= at.at(i - 1)))
            return false;
    }
    return true;
}

// Clicks the tool button with the text in the window.
ModalScript::Step clickTool(const QString &text)
{
    // The text is captured by value because the step runs later, when clickTool has long returned.
    return [text](QWidget *dialog) {
        for (QToolButton *tool : dialog->findChildren<QToolButton *>()) {
            if (tool->text() == text && tool->isEnabled()) {
                tool->click();
                return;
            }
        }
        // A missing or disabled button only logs a warning and the window stays as it is. The
        // failure then shows in the checks after the command.
        QWARN(qPrintable(QStringLiteral("no button ") + text));
    };
}

} // namespace

// The output commands of the main window: the Report manager and what it starts, the report
// chooser on the grid's items, and the print preview, PDF and HTML output of the selected
// items.
class TestReportCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Made anew for each test by init(). The shelf and data pointers below are borrowed from it
    // and must not be used once cleanup() has reset it.
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    // A failed check in here returns from this helper alone; the calling test carries on, with the
    // failure recorded.
    void open(int items)
    {
        const QString path = dir->filePath("books.zfk");
        writeCollectionFile(path, "Books", items);
        openCollectionDirectly(shelf, path);
        QCOMPARE(data->records.size(), items);
    }

    CDataGrid *grid() const { return shelf->listWidget->grid; }

    // Selects the grid rows that show these books, in the order given.
    void selectBooks(const QList<int> &numbers)
    {
        grid()->clearSelection();
        const int title = data->findFieldByKey(QStringLiteral("title"));
        for (int n : numbers) {
            for (int row = 0; row < grid()->rowCount(); ++row) {
                // Rows and records are numbered apart once the grid is sorted, so the row is
                // translated to its record before the title is compared.
                const int record = shelf->gridRowRecord(row);
                if (data->getValueText(data->records.at(record)->values, title, false)
                    == QStringLiteral("Book %1").arg(n)) {
                    // Select without Clear adds the row to what is already selected; otherwise
                    // just the last book of the list would stay selected.
                    grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        }
    }

    // The books in the order the grid shows them.
    QStringList shownBooks() const
    {
        QStringList books;
        const int title = data->findFieldByKey(QStringLiteral("title"));
        for (int visual = 0; visual < grid()->rowCount(); ++visual) {
            // Turns a position on the screen into the row's logical number, so that rows moved
            // through the header are still read from top to bottom as shown.
            const int row = grid()->verticalHeader()->logicalIndex(visual);
            books << data->getValueText(data->records.at(shelf->gridRowRecord(row))->values, title, false);
        }
        return books;
    }

    // A report of one A4 page per item showing its title, in the collection's folder.
    void writeTitleReport()
    {
        // Builds the report in memory from two items: a container 700 by 200 placed at (40, 40),
        // and a field item inside it that draws the value of the "title" key. The saved file is
        // what the report chooser lists later.
        CReportPE report(data, shelf->settings);
        report.reportName = QStringLiteral("Titles");
        auto *container = new sReportItem(data);
        container->setKind(sReportItem::ITEM_CONTAINER);
        QPainterPath outline;
        outline.addRect(0, 0, 700, 200);
        container->setPath(outline);
        container->setSize(QSizeF(700, 200));
        container->setTransform(QTransform::fromTranslate(40, 40));
        container->fixedContent = true;
        auto *content = new sReportItem(data);
        content->setKind(sReportItem::ITEM_FIELD);
        content->key = QStringLiteral("title");
        content->setSize(QSizeF(700, 200));
        content->font = QFont(QStringLiteral("DejaVu Sans"), 24);
        // The two items are linked in both directions; just the container is put on the page, and
        // the field is reached through it.
        content->container = container;
        container->content = content;
        report.currentPage->addItem(container);
        // The folder may not exist in a freshly written collection, so it is created before the
        // file is opened; opening a file does not create its folder.
        const QString folder = data->storage->getImagePath(0, true);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("report1.fsr"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        // A result of 0 is what counts as saved here. As this is a helper, a failure does not stop
        // the test that called it.
        QCOMPARE(report.saveReport(out), 0);
    }

private slots:
    // The hook is static, so setting it once covers each test of the run. It answers true and
    // leaves the printer's settings alone.
    void initTestCase() { COutputDialogs::pageSetupHook = [](QPrinter *) { return true; }; }

    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
    }
    void cleanup()
    {
        // The window goes first, while the folder with its open collection still exists.
        window.reset();
        dir.reset();
    }

    void wired()
    {
        // The commands are looked up by their qualified names, so renaming one of these methods
        // needs the same change here. The name is passed as the failure message too.
        for (const char *command : {"CShelfkeep::OnReport", "CShelfkeep::OnPrintPreview", "CShelfkeep::OnPrintItem",
                                    "CShelfkeep::OnSavePDFItem", "CShelfkeep::OnSaveHTMLItem"})
            QVERIFY2(!CShelfkeep::commandsToCome().contains(QLatin1String(command)), command);
    }

    // Closing the Report manager runs nothing and leaves the collection unmodified; autosave
    // waits while it is open.
    void managerClosed()
    {
        open(3);
        // Cleared after opening, so that a set flag at the end can come from the command alone.
        data->modified = false;
        bool suspended = false;
        ModalScript script;
        // The count has to be read from inside the step: by the time OnReport returns, the
        // suspension is already lifted.
        script.then([&](QWidget *dialog) {
            suspended = shelf->autoSaveSuspensions > 0;
            ModalScript::closeWindow()(dialog);
        });
        script.start();
        shelf->OnReport();
        SkTest::verifyFinished(script);
        QVERIFY(suspended);
        // Back at zero, so the command released as many suspensions as it took.
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        QVERIFY(!data->modified);
        QCOMPARE(script.seen, QStringList {"Report manager"});
    }

    // "Advanced Report" opens the chooser on the grid: "Selected" writes the selected items
    // in the grid's order, and the collection counts as modified even so.
    void advancedReportOnTheGrid()
    {
        open(6);
        writeTitleReport();
        // Takes the column that is shown first, whatever its logical number, and turns its order
        // round, so the grid's order need not match the order of the records.
        grid()->sortItems(grid()->horizontalHeader()->logicalIndex(0), Qt::DescendingOrder);
        selectBooks({1, 4});
        QStringList expected;
        // Filters the shown books instead of fixing an order, which leaves the expected list right
        // for either sorting of "Book 1" and "Book 4".
        for (const QString &book : shownBooks()) {
            if (book == QLatin1String("Book 1") || book == QLatin1String("Book 4"))
                expected << book;
        }
        data->modified = false;
        const QString pdf = dir->filePath("advanced.pdf");
        CUrlRecorder opened;
        ModalScript script;
        // The steps follow the windows in the order they appear: the manager, the chooser, the
        // file dialog, the choice of items, then the chooser again to close it. A step added or
        // removed here shifts the ones after it.
        script.then(clickTool(QStringLiteral("Advanced Report")));
        script.then(clickTool(QStringLiteral("PDF")));
        script.then(ModalScript::choosePath(pdf));
        script.then(ModalScript::click(QStringLiteral("Selected")));
        script.then(ModalScript::click(QStringLiteral("Done")));
        script.start();
        shelf->OnReport();
        SkTest::verifyFinished(script);
        QVERIFY(data->modified);
        // The report has one page per item and two items are selected.
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY2(ascending(positions(pdfText(pdf), expected)), qPrintable(pdfText(pdf)));
    }

    // The print preview shows one page per selected short item and keeps the margins set
    // in it; nothing selected leaves it blank.
    void printPreview()
    {
        open(5);
        selectBooks({3, 0});
        // Stays -1 if the window is no print preview, so the early return in the step still ends
        // in a failed comparison.
        int pages = -1;
        ModalScript script;
        script.then([&](QWidget *dialog) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
            if (!preview)
                return;
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            // The preview lays out its pages after it is shown, so the event loop is kept running
            // until there is at least one. A missing widget fails the same check.
            QTRY_VERIFY(widget && widget->pageCount() > 0);
            pages = widget->pageCount();
            preview->resize(700, 800);
            QTest::qWait(100);
            preview->grab().save(SkTest::outputPath(QStringLiteral("output")) + QStringLiteral("/print-preview.png"));
            // Four different values in the order left, top, right, bottom, so a mix-up of sides
            // would show: the left margin must come back as 12 and the bottom one as 15.
            preview->printer()->setPageMargins(QMarginsF(12, 13, 14, 15), QPageLayout::Millimeter);
            preview->close();
        });
        script.start();
        shelf->OnPrintPreview();
        SkTest::verifyFinished(script);
        QCOMPARE(pages, 2);
        QCOMPARE(shelf->settings->marginLeft, 12.0);
        QCOMPARE(shelf->settings->marginBottom, 15.0);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // The preview's pages as a PDF: the selected items in grid order, each on its own page.
    void previewPagesInGridOrder()
    {
        open(5);
        selectBooks({4, 1});
        QStringList expected;
        for (const QString &book : shownBooks()) {
            if (book == QLatin1String("Book 1") || book == QLatin1String("Book 4"))
                expected << book;
        }
        const QString pdf = dir->filePath("preview.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Paints straight to a PDF printer without the dialog, so the pages can be read back as
        // text.
        shelf->printPreview(&printer);
        // The whole chain has run by the time the call returns, unlike the PDF command further
        // down, which needs waiting for.
        QVERIFY(!shelf->reportChainRunning);
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY2(ascending(positions(pdfText(pdf), expected)), qPrintable(pdfText(pdf)));

        // Nothing selected: nothing is painted.
        grid()->clearSelection();
        const QString empty = dir->filePath("empty.pdf");
        QPrinter blank(QPrinter::HighResolution);
        blank.setOutputFormat(QPrinter::PdfFormat);
        blank.setOutputFileName(empty);
        shelf->printPreview(&blank);
        // The absence of the file shows that printing was never begun on this printer; an empty
        // page would have left a file.
        QVERIFY(!QFile::exists(empty));
    }

    // "Save to PDF" writes the selected items in grid order; the file is opened at the end.
    void savePdfOfSelection()
    {
        open(5);
        selectBooks({2, 3});
        const QString pdf = dir->filePath("items.pdf");
        CUrlRecorder opened;
        ModalScript script;
        // The path is chosen without a suffix, while the file expected below is "items.pdf": the
        // command has to add the ending.
        script.then(ModalScript::choosePath(dir->filePath("items")));
        script.start();
        shelf->OnSavePDFItem();
        SkTest::verifyFinished(script);
        // The command may return while the items are still being written, so the file and the
        // opened addresses are looked at only after the chain has ended.
        QTRY_VERIFY(!shelf->reportChainRunning);
        QCOMPARE(opened.urls, (QList<QUrl> {QUrl::fromLocalFile(pdf)}));
        QCOMPARE(pdfPages(pdf), 2);
        QStringList expected;
        for (const QString &book : shownBooks()) {
            if (book == QLatin1String("Book 2") || book == QLatin1String("Book 3"))
                expected << book;
        }
        QVERIFY2(ascending(positions(pdfText(pdf), expected)), qPrintable(pdfText(pdf)));
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // "Save to HTML" exports the selected rows by row number, the lower one first.
    void saveHtmlOfSelection()
    {
        open(6);
        grid()->clearSelection();
        // Selected in falling order on purpose of the check below: the export has to put 2 before
        // 5 by itself.
        for (int row : {5, 2})
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString site = dir->filePath("site");
        QVERIFY(QDir().mkpath(site));
        ModalScript script;
        script.then(ModalScript::choosePath(site));
        script.start();
        shelf->OnSaveHTMLItem();
        SkTest::verifyFinished(script);
        // These are grid row numbers, not record indexes, which is why the titles below go through
        // gridRowRecord.
        QCOMPARE(shelf->reportRecords, (QList<int> {2, 5}));
        const QString index = QString::fromUtf8(fileBytes(site + QStringLiteral("/index.html")));
        const int title = data->findFieldByKey(QStringLiteral("title"));
        const QString first = data->getValueText(data->records.at(shelf->gridRowRecord(2))->values, title, false);
        const QString second = data->getValueText(data->records.at(shelf->gridRowRecord(5))->values, title, false);
        QVERIFY2(ascending(positions(index, {first, second})), qPrintable(index));
    }

    // The checklist wizard's report opens at once in the designer, then in the chooser with
    // the rows the grid shows (hidden ones left out), in grid order.
    void wizardReportOpensInChooser_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("three items, one hidden") << 3;
        QTest::newRow("empty grid") << 0;
    }
    void wizardReportOpensInChooser()
    {
        QFETCH(int, items);
        open(items);
        QList<int> expected;
        if (items > 0) {
            // Hiding row 1 of three leaves two records expected. The empty collection skips this
            // and expects an empty list.
            grid()->setRowHidden(1, true);
            for (int visual = 0; visual < grid()->rowCount(); ++visual) {
                const int row = grid()->verticalHeader()->logicalIndex(visual);
                if (!grid()->isRowHidden(row))
                    expected << shelf->gridRowRecord(row);
            }
        }
        // The collection's folder exists once it holds a picture or a report.
        QDir().mkpath(data->storage->getImagePath(0, true));
        data->modified = false;
        // These three are filled in by the steps while OnReport is still running, and compared
        // after it has returned.
        QString designed;
        QList<int> printed;
        QString chosen;
        ModalScript script;
        script.then(clickTool(QStringLiteral("Checklist Wizard")));
        script.then([](QWidget *dialog) {
            auto *wizard = dialog->findChild<CWizardContentList *>();
            if (!wizard)
                return;
            CWCLContainerWidget *available = wizard->lists.at(CWizardContentList::LIST_AVAILABLE)->content;
            CWCLContainerWidget *order = wizard->lists.at(CWizardContentList::LIST_ORDER)->content;
            const int field = wizard->collection->findFieldByKey(QStringLiteral("title"));
            // Looks for the chip by its field index, as the place of the title among the available
            // fields is not fixed. Null entries are skipped.
            for (const CWCLItem *chip : qAsConst(available->chips)) {
                if (chip && chip->fieldIndex == field) {
                    QMimeData payload;
                    payload.setData(QLatin1String(CWCLContainerWidget::MimeType), CWCLContainerWidget::encodeChip(chip));
                    // Hands the encoded chip directly to the receiving list, so no mouse drag has
                    // to be played. The drop point lies 2 px above the list's lower edge.
                    order->dropPayload(&payload, available, QPoint(10, order->height() - 2));
                    break;
                }
            }
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        script.then([&designed](QWidget *dialog) {
            designed = dialog->windowTitle();
            dialog->close();
        });
        // The designer may ask whether to keep its document.
        script.then([](QWidget *dialog) {
            if (dialog->windowTitle() == QLatin1String("Warning"))
                ModalScript::click(QStringLiteral("No"))(dialog);
        });
        script.then([&](QWidget *dialog) {
            auto *chooser = dialog->findChild<CCustomReport *>();
            if (!chooser)
                return;
            printed = chooser->printRecords;
            const int entry = chooser->currentEntry();
            // With no current entry the name stays empty and the comparison fails, instead of an
            // index of -1 being used on the list.
            chosen = entry >= 0 ? QFileInfo(chooser->entries.at(entry).file).fileName() : QString();
            ModalScript::click(QStringLiteral("Done"))(dialog);
        });
        script.start();
        shelf->OnReport();
        SkTest::verifyFinished(script);
        QCOMPARE(designed, QStringLiteral("Report Creator"));
        QCOMPARE(printed, expected);
        QCOMPARE(chosen, QStringLiteral("wizard_report1.fsr"));
        // Holds for the empty grid too: making the report counts as a change even when no item is
        // printed.
        QVERIFY(data->modified);
    }

    // A wizard closed without a report shows no chooser.
    void cancelledWizardShowsNoChooser()
    {
        open(2);
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("Cancel")));
        script.start();
        // Starts the wizard directly, without the Report manager in front, so the wizard is the
        // first window the script sees.
        shelf->slotOnContentList(0);
        SkTest::verifyFinished(script);
        // One window seen means the wizard alone; a chooser opening after it would make two.
        QCOMPARE(script.seen.size(), 1);
    }
};

// Supplies the program's main function. The moc file has to be included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
SK_TEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
