// Adding a book found online in the running program on a real display: the add window finds
// the book by its ISBN at the loopback Open Library, Auto-Add fills a new item, the item
// editor takes it into the collection and the saved collection holds its values.
#include "caddlg.h"
#include "caddlgwin.h"
#include "cappsettings.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cloopbackhttpserver.h"
#include "cprogressdialog.h"
#include "cscriptrunner.h"
#include "cshelfkeep.h"
#include "csiteaddresses.h"
#include "cthemeresources.h"
#include "fs.h"
#include "onlineuitest.h"
#include "skcollectionbuilder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// Takes one book through the whole program window: an empty collection file is opened, a book is
// looked up and added, and the result is checked in memory and again after saving and reopening.
// Adding runs in modal windows that hold up the test function, so a repeating timer plays the user
// and does at most one step per tick. Three flags record the steps done, and the test checks them
// once the windows have closed. The theme, the progress window and the redirected addresses must
// be set up before the main window is created.
class TestLookupX11 : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    CLoopbackHttpServer server;

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        QVERIFY(server.listen());
        CScriptRunner::setProcessEventsInterval(50);
        // Book data and cover pictures come from two sites in real use; here both lead to the one
        // local server, which tells them apart by path.
        for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
            CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
        const QByteArray json = "application/json";
        server.setResponse(QStringLiteral("/api/books"),
                           OnlineTest::fixture("openlibrary-books-isbn.json"),
                           200,
                           json);
        OnlineTest::serveCovers(server);
    }

    void findAddSaveReopen()
    {
        FS window;
        CShelfkeep *shelf = window.mainWidget;
        // Stopped before the event loop first runs, so that the start-up work behind this timer
        // cannot interfere with the test.
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Built and saved apart from the program, so that the program has to load the collection
        // from disk through its own open routine.
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder(&file).defaultTemplate(QStringLiteral("Books"));
        const QString path = dir.filePath("books.zfk");
        {
            // The inner block closes the file and flushes it to disk before open() reads it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(SkCollectionBuilder::save(file));
        }
        // Fetched once and used after both openings, so the test relies on the program refilling
        // this object and not replacing it.
        CDataFile *data = shelf->dataFile;
        auto open = [&] {
            data->fileName = QFileInfo(path).fileName();
            data->folder = QFileInfo(path).absolutePath();
            shelf->OnOpenDoc(true);
        };
        open();
        QVERIFY(!data->isNull());
        QCOMPARE(data->records.size(), 0);

        // The windows are driven as a user would, one small action per look, so that no
        // action waits inside another window's event loop.
        bool typed = false;
        bool clicked = false;
        bool accepted = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, &driver, [&] {
            // Null while no modal window is open; both casts then give null and the tick does
            // nothing.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *add = qobject_cast<CAddDlgWin *>(modal)) {
                CAddDlg *dlg = add->content;
                // Typing takes one tick and later ticks wait for the result. No search button is
                // pressed: the typed ISBN alone has to bring up exactly one match.
                if (!typed) {
                    add->activateWindow();
                    dlg->codeEdit->setFocus();
                    QTest::keyClicks(dlg->codeEdit, QStringLiteral("978-1-2345-6789-0"));
                    typed = true;
                } else if (!clicked && dlg->resultList->count() == 1
                           && dlg->resultList->item(0)->text().startsWith("War & Peace")) {
                    dlg->resultList->setCurrentRow(0);
                    dlg->autoAddButton->click();
                    clicked = true;
                }
            } else if (auto *editor = qobject_cast<CEntryDlgWin *>(modal)) {
                if (!accepted && editor->isVisible()) {
                    // Set before the click, so the step already counts as done while click() is
                    // running.
                    accepted = true;
                    editor->content->okButton->click();
                }
            }
        });
        driver.start(100);
        // A way out if a step never happens: after 30 seconds the open modal window is closed, so
        // OnAddItemWeb can return and the flag checks fail instead of the test hanging.
        QTimer::singleShot(30000, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        // Returns after the modal windows are done; everything the driver does happens inside this
        // call.
        shelf->OnAddItemWeb();
        driver.stop();
        QVERIFY(typed);
        QVERIFY(clicked);
        QVERIFY(accepted);

        // Used on the new item and again on the reloaded one, so both must hold the same values.
        // Authors, pages and images are read in their stored types, which catches a number or list
        // kept as plain text.
        auto check = [&] {
            QCOMPARE(data->records.size(), 1);
            CDataFile::slinedata *item = data->records.first();
            auto text = [&](const char *key) {
                return data->getValueText(item->values,
                                          data->findFieldByKey(QLatin1String(key)),
                                          false);
            };
            QCOMPARE(text("title"), QStringLiteral("War & Peace: A new translation"));
            QCOMPARE(SkCollectionBuilder::value<QStringList>(item, data->findFieldByKey("authors")),
                     QStringList({"Leo Tolstoy", "Jane Smith"}));
            QCOMPARE(text("date"), QStringLiteral("2007"));
            QCOMPARE(SkCollectionBuilder::value<int>(item, data->findFieldByKey("pages")), 1296);
            QCOMPARE(SkCollectionBuilder::value<CDataFile::ImageList>(item,
                                                                      data->findFieldByKey(
                                                                              "images"))
                             .size(),
                     1);
        };
        check();
        QVERIFY(data->modified);
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);
        // Loads the file again, so the second check reads what was saved and not what was left in
        // memory.
        open();
        check();
    }
};

SK_TEST_MAIN(TestLookupX11)
#include "tst_lookup_x11.moc"
