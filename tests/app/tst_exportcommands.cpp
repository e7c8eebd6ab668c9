#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cdatagrid.h"
#include "clistwidget.h"
#include "coutputdialogs.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "curlrecorder.h"
#include "fs.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "smallvolume.h"
#include "sklookcheck.h"
#include "sktestenv.h"
#include "cthemeresources.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QPushButton>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWebPage>

using SkTest::ModalScript;

// The central widget's outputs of the grid: the full PDF with its chain of item pages, the
// PDF list and the HTML site, as the Report manager starts them; what the user is asked,
// what is written, and autosave and the hand-over held back while they run.
class TestExportCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;

    static QString bookTitle(int i) { return QStringLiteral("Title %1").arg(i, 2, 10, QLatin1Char('0')); }

    void open(int items)
    {
        const QString path = dir->filePath("books.zfk");
        writeCollectionFile(path, "Books", items, {}, [](CDataFile &file) {
            const int title = file.findFieldByKey(QStringLiteral("title"));
            for (int i = 0; i < file.records.size(); ++i)
                *static_cast<QString *>(file.records.at(i)->values[title]) = bookTitle(i);
        });
        openCollectionDirectly(shelf, path);
        QCOMPARE(shelf->dataFile->records.size(), items);
        // Nothing selected: the outputs take every row without asking.
        shelf->listWidget->grid->clearSelection();
    }

    // The titles as the grid shows them, top to bottom.
    QStringList gridTitles() const
    {
        QTableWidget *grid = shelf->listWidget->grid;
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->horizontalHeaderItem(c)
                && grid->horizontalHeaderItem(c)->data(Qt::UserRole).toInt() == shelf->dataFile->findFieldByKey(QStringLiteral("title")))
                column = c;
        }
        QStringList titles;
        for (int v = 0; v < grid->rowCount(); ++v)
            titles << grid->item(grid->verticalHeader()->logicalIndex(v), column)->text();
        return titles;
    }

    static QString pdfText(const QString &path)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The exit code of the HTML validator on a page: 0 clean, 1 warnings, 2 errors.
    static int tidy(const QString &path)
    {
        QProcess process;
        process.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), path});
        return process.waitForFinished(20000) ? process.exitCode() : -1;
    }

    QStringList files() const
    {
        QStringList found;
        QDirIterator it(dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(dir->path()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    // Runs the full PDF to its end; `during` is called at every finished page load.
    void runChain(const std::function<void(int loads)> &during)
    {
        int loads = 0;
        int held = 0;
        auto watch = connect(shelf->pdfPage, &QWebPage::loadFinished, shelf, [&] {
            ++loads;
            // The central widget's own step ran first: after the last page the chain is over,
            // before it the collection must stay as it is.
            if (shelf->reportChainRunning) {
                ++held;
                QVERIFY(shelf->autoSaveSuspensions > 0);
                QVERIFY(!shelf->handOverWelcome());
            }
            if (during)
                during(loads);
        });
        shelf->OnGenFullPDFReport();
        QTRY_VERIFY_WITH_TIMEOUT(!shelf->reportChainRunning, 30000);
        disconnect(watch);
        QCOMPARE(held, loads - 1);
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

private slots:
    void initTestCase()
    {
        // Windows styled as the program styles them.
        CThemeResources::install();
        CProgressDialog::install();
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        COutputDialogs::pageSetupHook = [](QPrinter *) { return true; };
    }
    void cleanup()
    {
        COutputDialogs::pageSetupHook = nullptr;
        window.reset();
        dir.reset();
    }

    // Every item on pages of its own, in grid order; the name gets ".pdf" before it is
    // checked; the PDF is opened when done; autosave waited for the whole chain.
    void fullPdf()
    {
        open(20);
        CUrlRecorder opened({QStringLiteral("file")});
        ModalScript script;
        script.then(ModalScript::choosePath(dir->filePath("full")));
        script.start();
        runChain(nullptr);
        SkTest::verifyFinished(script);
        const QString path = dir->filePath("full.pdf");
        QVERIFY(QFile::exists(path));
        QCOMPARE(opened.urls, (QList<QUrl> {QUrl::fromLocalFile(path)}));
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const QStringList titles = gridTitles();
        QCOMPARE(pages.size(), titles.size());
        for (int i = 0; i < titles.size(); ++i)
            QVERIFY2(pages.at(i).contains(titles.at(i)), qPrintable(titles.at(i)));
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        QCOMPARE(files(), (QStringList {"books.zfk", "full.pdf"}));
        // The first page as it prints, for review.
        QProcess picture;
        picture.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                                   QStringLiteral("-l"), QStringLiteral("1"), path,
                                                   SkTest::outputPath(QStringLiteral("output")) + QStringLiteral("/full-pdf-preview-page1")});
        QVERIFY(picture.waitForFinished(30000) && picture.exitCode() == 0);
    }

    void progressWindow_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    // The progress window of the exports, with its Cancel button, in two themes.
    void progressWindow()
    {
        QFETCH(int, theme);
        shelf->settings->theme->setTheme(theme);
        std::unique_ptr<CProgressDialog> progress(shelf->makeExportProgress(100, true));
        progress->setValue(40);
        progress->show();
        QVERIFY(QTest::qWaitForWindowExposed(progress.get()));
        QCOMPARE(progress->size(), QSize(250, 80));
        const QString name = shelf->settings->theme->themeNames.at(shelf->settings->theme->currentTheme()).toLower().remove(QLatin1Char(' '));
        QVERIFY(progress->grab().save(SkTest::outputPath(QStringLiteral("output")) + QStringLiteral("/export-progress-") + name + QStringLiteral(".png")));
        const QStringList faults = SkLook::faults(progress.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        shelf->stopReport = false;
        for (QPushButton *button : progress->findChildren<QPushButton *>()) {
            if (button->geometry() == QRect(160, 55, 80, 20))
                button->click();
        }
        QVERIFY(shelf->stopReport);
        shelf->settings->theme->setTheme(0);
    }

    // Stop while the third item is shown: the item loading then is still finished, and
    // nothing is left of the PDF.
    void fullPdfStopped()
    {
        open(5);
        CUrlRecorder opened({QStringLiteral("file")});
        ModalScript script;
        script.then(ModalScript::choosePath(dir->filePath("full.pdf")));
        script.start();
        int rendered = 0;
        runChain([this, &rendered](int loads) {
            rendered = loads;
            if (loads == 3)
                shelf->reportProgress->cancel();
        });
        SkTest::verifyFinished(script);
        QCOMPARE(rendered, 4);
        QCOMPARE(files(), (QStringList {"books.zfk"}));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // An item that is gone when its turn comes ends the chain with a message, not a stall.
    void fullPdfItemGone()
    {
        open(4);
        ModalScript script;
        script.then(ModalScript::choosePath(dir->filePath("full.pdf")));
        script.then(ModalScript::expectMessage(QStringLiteral("Error"), QString(), QStringLiteral("Ok")));
        script.start();
        runChain([this](int loads) {
            if (loads == 1)
                shelf->reportRecords[2] = 999;
        });
        SkTest::verifyFinished(script);
        QCOMPARE(files(), (QStringList {"books.zfk"}));
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // With rows selected the user is asked; "Selected" gives those rows in grid order.
    void fullPdfSelected()
    {
        open(6);
        QTableWidget *grid = shelf->listWidget->grid;
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->selectRow(4);
        grid->selectRow(1);
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("Selected")));
        script.then(ModalScript::choosePath(dir->filePath("two.pdf")));
        script.start();
        runChain(nullptr);
        SkTest::verifyFinished(script);
        const QStringList pages = pdfText(dir->filePath("two.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        const QStringList titles = gridTitles();
        QVERIFY(pages.at(0).contains(titles.at(grid->visualRow(1) < grid->visualRow(4) ? grid->visualRow(1) : grid->visualRow(4))));
    }

    // A disk that runs full under an output: the error names the system's reason, an earlier
    // file keeps every byte, nothing of the output (working files included) is left and
    // nothing is opened.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("PDF list") << "list";
        QTest::newRow("full PDF") << "full";
        QTest::newRow("HTML site") << "site";
    }
    void fullDisk()
    {
        QFETCH(QString, output);
        open(40);
        SmallVolume volume;
        const bool site = output == QLatin1String("site");
        const QString target = volume.filePath(site ? QStringLiteral("site") : QStringLiteral("out.pdf"));
        const QByteArray earlier("%PDF-1.4 an earlier file");
        if (!site) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        } else {
            // The site's chooser takes an existing folder.
            QVERIFY(QDir().mkpath(target));
        }
        const QStringList before = volume.files();
        CUrlRecorder opened({QStringLiteral("file")});
        ModalScript script;
        script.then(ModalScript::choosePath(target));
        if (!site) {
            script.then(ModalScript::press(QMessageBox::Yes));
        }
        QString shown;
        script.then([&shown](QWidget *dialog) {
            shown = dialog->windowTitle();
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                shown += QLatin1Char('\n') + label->text();
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        script.start();
        volume.fill(16 * 1024);
        if (output == QLatin1String("list")) {
            shelf->exportPdfList();
        } else if (site) {
            shelf->exportHtmlSite(false);
        } else {
            shelf->OnGenFullPDFReport();
            QTRY_VERIFY_WITH_TIMEOUT(!shelf->reportChainRunning, 30000);
        }
        volume.release();
        SkTest::verifyFinished(script);
        QVERIFY2(shown.startsWith(QStringLiteral("Error\n")) && shown.contains(QStringLiteral("Can't create file!"))
                         && shown.contains(volume.reason()),
                 qPrintable(shown));
        QCOMPARE(volume.files(), before);
        if (!site)
            QCOMPARE(fileBytes(target), earlier);
        else
            QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // Writing a long list's pages takes a while after the page set-up: the progress window
    // shows again and keeps moving, and its Cancel stops the writing with the earlier file kept,
    // no message and nothing opened.
    void pdfListPrintingCancelled()
    {
        open(1200);
        const QString target = dir->filePath("list.pdf");
        const QByteArray earlier("%PDF-1.4 an earlier file");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        bool printing = false;
        COutputDialogs::pageSetupHook = [&printing](QPrinter *) { return printing = true; };
        QList<double> shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!printing)
                return;
            for (CProgressDialog *progress : shelf->findChildren<CProgressDialog *>()) {
                if (!progress->isVisible())
                    continue;
                shown << progress->findChild<QProgressBar *>()->value();
                if (shown.size() == 2) {
                    for (QPushButton *button : progress->findChildren<QPushButton *>()) {
                        if (button->geometry() == QRect(160, 55, 80, 20))
                            button->click();
                    }
                }
            }
        });
        watch.start(0);
        CUrlRecorder opened({QStringLiteral("file")});
        ModalScript script;
        script.then(ModalScript::choosePath(target));
        script.then(ModalScript::press(QMessageBox::Yes));
        script.start();
        shelf->exportPdfList();
        watch.stop();
        SkTest::verifyFinished(script);
        QVERIFY2(shown.size() >= 2, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.first() < 100);
        QCOMPARE(fileBytes(target), earlier);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), (QStringList {"books.zfk", "list.pdf"}));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // The PDF list of every row, and the HTML site of every row, from the grid.
    void listAndSite()
    {
        open(5);
        CUrlRecorder opened({QStringLiteral("file")});
        ModalScript script;
        script.then(ModalScript::choosePath(dir->filePath("list")));
        script.start();
        shelf->exportPdfList();
        SkTest::verifyFinished(script);
        const QString text = pdfText(dir->filePath("list.pdf"));
        int at = -1;
        for (const QString &title : gridTitles()) {
            const int found = text.indexOf(title, at + 1);
            QVERIFY2(found > at, qPrintable(title));
            at = found;
        }
        QCOMPARE(shelf->autoSaveSuspensions, 0);

        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("site")));
        ModalScript site;
        site.then(ModalScript::choosePath(dir->filePath("site")));
        site.start();
        shelf->exportHtmlSite(false);
        SkTest::verifyFinished(site);
        QVERIFY(QFile::exists(dir->filePath("site/index.html")));
        QCOMPARE(QDir(dir->filePath("site/items")).entryList({QStringLiteral("item*.html")}).size(), 5);
        // The validator finds nothing in the index and no error in an item page made from the
        // preview's own page (whose markup draws warnings of its own).
        QCOMPARE(tidy(dir->filePath("site/index.html")), 0);
        QVERIFY(tidy(dir->filePath("site/items/item1.html")) < 2);
        const QString page = QString::fromUtf8(fileBytes(dir->filePath("site/items/item1.html")));
        QVERIFY(page.contains(bookTitle(0)));
        QVERIFY(!page.contains(QStringLiteral("file:")));
        QCOMPARE(shelf->autoSaveSuspensions, 0);
    }

    // The site's folder chooser takes an existing empty folder as it is, refuses a typed file
    // name instead of making a folder of it, and nothing is written before the scope question
    // is answered: closing the question leaves the chosen folder empty.
    void siteFolderChooser()
    {
        open(3);
        const QString empty = dir->filePath("empty");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("empty")));
        auto listing = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };

        // A typed "index.html" is no folder: the chooser says so and stays open.
        ModalScript typed;
        typed.then(ModalScript::choosePath(empty + QStringLiteral("/index.html")))
            .then([](QWidget *dialog) {
                QVERIFY2(!qobject_cast<QFileDialog *>(dialog), "the chooser took the file name");
                dialog->close();
            })
            .then(ModalScript::choosePath(QString()));
        typed.start();
        shelf->exportHtmlSite(false);
        SkTest::verifyFinished(typed);
        QVERIFY(listing(empty).isEmpty());

        // With rows selected the scope is asked; until it is answered nothing is written.
        shelf->listWidget->grid->selectRow(0);
        QStringList seenDuringQuestion{QStringLiteral("not asked")};
        ModalScript closed;
        closed.then(ModalScript::choosePath(empty))
            .then([&](QWidget *dialog) {
                seenDuringQuestion = listing(empty);
                dialog->close();
            });
        closed.start();
        shelf->exportHtmlSite(false);
        SkTest::verifyFinished(closed);
        QCOMPARE(seenDuringQuestion, QStringList());
        QCOMPARE(listing(empty), QStringList());
        QCOMPARE(shelf->autoSaveSuspensions, 0);

        // Answered, the site goes straight into the chosen folder.
        ModalScript answered;
        answered.then(ModalScript::choosePath(empty)).then(ModalScript::click(QStringLiteral("Selected")));
        answered.start();
        shelf->exportHtmlSite(false);
        SkTest::verifyFinished(answered);
        QVERIFY(QFile::exists(empty + QStringLiteral("/index.html")));
        QCOMPARE(QDir(empty + QStringLiteral("/items")).entryList({QStringLiteral("item*.html")}).size(), 1);
    }
};

SK_TEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
