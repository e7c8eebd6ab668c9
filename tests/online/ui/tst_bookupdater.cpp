// The book updater against a loopback server: rows coloured by outcome, Stop in the middle of
// a run, answers that come too late kept away from the next item, and the collection marked
// modified when values changed.
#include "cbookupdatedlg.h"
#include "cbookupdatedlgwin.h"
#include "cdatagrid.h"
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "cstorage.h"
#include "onlineuitest.h"
#include "parserhtml.h"
#include "skcollectionbuilder.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrlQuery>

namespace {

// Drives the updater dialog through whole runs and then checks its rows, its controls and the
// collection. init() gives every test a new collection; the test adds records, sets answer delays
// and the wait limit, and calls selectAll() to copy the records into the grid that the window is
// built from. A run started by OnOk() or by a click on Start is over when the call returns, so
// whatever has to happen in its middle is put on a timer beforehand. Server, settings and image
// storage live as long as the test object, so a test that changes them has to put them back.
const QByteArray json = "application/json";

// A site read page by page: its search page links to the item page of the key, whose page
// names the book and asks for its cover.
CParserData pagePackage(const QUrl &base)
{
    CParserData package;
    package.name = QStringLiteral("Fixture pages");
    package.version = QStringLiteral("1");
    package.entries << ParserEntry {QStringLiteral("Init"),
                                    {QStringLiteral("PTools.setParserList(['Goodreads']);")}};
    // Runs on the search page: for an anchor it passes the href on as the next page to read, which
    // is how the run gets from the search to the item page.
    const QString results = QStringLiteral("if (PTools.getWebTagName() == 'a') "
                                           "PTools.appendToAhref(PTools.getAttribute('href', 0));");
    // Runs on the item page: the h1 text becomes the title, and the span's data-cover attribute
    // gives the cover address, so one page leads to a second, separately delayed request.
    const QString item = QStringLiteral(
            "var tag = PTools.getWebTagName();"
            "if (tag == 'h1') PTools.setTitle(PTools.getPlainText());"
            "if (tag == 'span') PTools.getImg(PTools.getAttribute('data-cover', 0));");
    package.entries << ParserEntry {QStringLiteral("Goodreads[#].COM"),
                                    {base.toString() + QStringLiteral("search?q="), results, item}};
    return package;
}

// Samples one pixel in the middle column, three rows from the top, so the image must be at least
// three pixels high. Pure red passes (255 > 0 + 40), green fails (0 > 255 + 40), and so does white
// (255 > 255 + 40).
bool reddish(const QImage &image)
{
    const QColor c = image.pixelColor(image.width() / 2, 2);
    return c.red() > c.green() + 40;
}

} // namespace

// Holds the fixtures that the tests share. Members are destroyed in reverse order of declaration,
// so the collection goes before the storage and the settings whose plain pointers it was given;
// keep that order when adding members.
class TestBookUpdater : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> data;
    CLoopbackHttpServer server;
    QTemporaryDir folder;
    QTableWidget collectionGrid;
    // Milliseconds before the answer for an ISBN; absent: at once.
    QMap<QString, int> delays;

    // Adds a record with the lookup key in the field "id"; an empty isbn makes an item with
    // nothing to look up. The title is a marker that shows later whether the run overwrote the
    // record. Don't keep the returned pointer beyond the test, since init() replaces the
    // collection.
    CDataFile::slinedata *addItem(const QString &isbn, const QString &title)
    {
        CDataFile::slinedata *item = SkCollectionBuilder(data.get()).addItem();
        SkCollectionBuilder(data.get()).set(item, "id", isbn);
        SkCollectionBuilder(data.get()).set(item, "title", title);
        return item;
    }

    // The collection grid with every item selected, in collection order.
    void selectAll()
    {
        // clear() removes the cells but keeps the table's dimensions, so both counts are set again
        // for the present collection.
        collectionGrid.clear();
        collectionGrid.setColumnCount(2);
        collectionGrid.setRowCount(data->records.size());
        for (int i = 0; i < data->records.size(); ++i) {
            auto *cell = new QTableWidgetItem(QString::number(i));
            // The item id under Qt::UserRole ties the grid row to its record; the visible text is
            // just the row number.
            cell->setData(Qt::UserRole, data->records.at(i)->itemId);
            collectionGrid.setItem(i, 0, cell);
            collectionGrid.setItem(i, 1, new QTableWidgetItem);
        }
        // The grid is a snapshot: call this after the last addItem() and before the window is
        // built, or the new records have no row.
        collectionGrid.selectAll();
    }

    // Reads the collection itself and not the dialog's grid, so it shows what was really stored.
    // The argument is an index into data->records.
    QString title(int record)
    {
        return data->getValueText(data->records.at(record)->values,
                                  data->findFieldByKey("title"),
                                  false);
    }

    // Gives an invalid colour for a row without a cell or without a background. The brush style
    // has to be tested, because a default QBrush still reports black, which would look like a real
    // outcome.
    QColor rowColour(CBookUpdateDlg *dlg, int row)
    {
        QTableWidgetItem *cell = dlg->grid->item(row, 0);
        return cell && cell->background().style() != Qt::NoBrush ? cell->background().color()
                                                                 : QColor();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The port is known once the server listens, so this comes before the first use of
        // server.url().
        QVERIFY(server.listen());
        ParserHtml::install();
        CScriptRunner::setProcessEventsInterval(50);
        // Both the API host and the cover host are mapped to the loopback server, so that book
        // lookups and cover downloads are answered here.
        for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
            CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
        // The Books API answers by the ISBN asked for: the fixture's book, nothing, or late.
        server.setHandler(QStringLiteral("/api/books"),
                          [this](const CLoopbackHttpServer::Request &request) {
                              const QString keys = QUrlQuery(QUrl(request.target).query())
                                                           .queryItemValue("bibkeys");
                              CLoopbackHttpServer::Response response;
                              response.contentType = "application/json";
                              // One ISBN gets the recorded book. Any other key gets an empty JSON
                              // object, a valid answer without a book, which the dialog has to
                              // report as "Not found" and not as an error.
                              response.body = keys.contains("9781234567890") ? OnlineTest::fixture(
                                                      "openlibrary-books-isbn.json")
                                                                             : QByteArray("{}");
                              // The map is read at the time of the request, so a test can fill it
                              // long after this handler was installed. If several keys matched,
                              // the last in key order would set the delay.
                              for (auto it = delays.constBegin(); it != delays.constEnd(); ++it) {
                                  if (keys.contains(it.key()))
                                      response.delayMs = it.value();
                              }
                              return response;
                          });
        OnlineTest::serveCovers(server);
        settings = OnlineTest::makeSettings();
        CStorage::settings s;
        s.imageFolder = folder.path() + QStringLiteral("/img/");
        s.cacheFolder = folder.path() + QStringLiteral("/cache/");
        s.tempFolder = folder.path() + QStringLiteral("/tmp/");
        // The folders are created before the storage is built on them; they vanish with the
        // temporary directory.
        for (const QString &path : {s.imageFolder, s.cacheFolder, s.tempFolder})
            QDir().mkpath(path);
        storage.reset(new CStorage(nullptr, s));
    }

    // Qt Test calls this before each test function and each data row. It undoes what an earlier
    // test may have left behind: the site address, the delays, the request log and the wait limit.
    void init()
    {
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"), server.url().toString());
        delays.clear();
        server.clearRequests();
        CBookUpdateDlg::setWaitTimeout(30000);
        data.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate();
        data->updateGridColumns();
        // The source preselected in the dialog; the combo box shows the part before the marker,
        // "Open Library".
        data->options.insert(QStringLiteral("parsersName"),
                             QStringLiteral("Open Library[#]English"));
        // Cleared as the last step, after template and options are in place, so that the setup
        // itself doesn't count as a change when a test looks at the flag.
        data->modified = false;
    }

    // Takes one item through each of four outcomes in a single run: updated, no key, not found and
    // timed out. Row order equals the order of the addItem() calls, and the checks below rely on
    // that.
    void rowsAreColouredByOutcome()
    {
        addItem("9781234567890", "old title");
        addItem("", "no key");
        addItem("1111111111", "not there");
        addItem("2222222222", "slow");
        // The wait leaves room for a loaded machine; the slow answer stays well beyond it.
        delays.insert("2222222222", 5000);
        // This limit also appears in the expected tooltip: 2000 ms gives "No answer within 2
        // seconds." Change both together, and keep the limit below the 5000 ms delay.
        CBookUpdateDlg::setWaitTimeout(2000);
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        CBookUpdateDlg *dlg = window.content;
        QCOMPARE(dlg->grid->rowCount(), 4);
        QCOMPARE(dlg->sourceCombo->currentText(), QStringLiteral("Open Library"));
        // The click returns after the run has ended, which is why the state can be checked
        // straight away without waiting for a signal.
        dlg->startButton->click();
        QCOMPARE(dlg->updateRan, 1);
        QVERIFY(!dlg->running);
        QCOMPARE(dlg->progressBar->value(), 100);
        // Green stands for updated, orange for an empty key, red for not found and pink for no
        // answer in time. The other tests compare against the same four values.
        QCOMPARE(rowColour(dlg, 0), QColor(183, 255, 183));
        QCOMPARE(rowColour(dlg, 1), QColor(255, 184, 149));
        QCOMPARE(rowColour(dlg, 2), QColor(255, 183, 183));
        QCOMPARE(rowColour(dlg, 3), QColor(255, 149, 232));
        // Each row says why it has its colour.
        const QString idTitle = data->fields.at(data->findFieldByKey("id")).title;
        // Listed in row order. The second text contains the title of the key field, so it is read
        // from the collection and not written out here.
        const QStringList reasons = {"Updated",
                                     QString("Nothing to look up: the field \"%1\" is empty.").arg(idTitle),
                                     "Not found",
                                     "No answer within 2 seconds."};
        for (int row = 0; row < 4; ++row) {
            for (int c = 0; c < dlg->grid->columnCount(); ++c)
                QCOMPARE(dlg->grid->item(row, c)->toolTip(), reasons.at(row));
        }
        QCOMPARE(title(0), QStringLiteral("War & Peace: A new translation"));
        QCOMPARE(SkCollectionBuilder::value<int>(data->records.at(0), data->findFieldByKey("pages")),
                 1296);
        // The grid row shows the new values.
        QVERIFY(dlg->grid->item(0, 0)->text().contains("War")
                || dlg->grid->item(0, 1)->text().contains("War") || [&] {
                       // Which column shows the title depends on the collection's grid columns, so
                       // a hit in any cell of the row is enough.
                       for (int c = 0; c < dlg->grid->columnCount(); ++c)
                           if (dlg->grid->item(0, c)->text().contains("War"))
                               return true;
                       return false;
                   }());
        // An item without a key asked nothing.
        for (const auto &request : server.requests())
            QVERIFY(!request.target.contains("bibkeys=ISBN%3A&")
                    && !request.target.endsWith("ISBN:"));
        // Rows without a result must keep their old values, whether nothing was asked or the
        // answer was too slow.
        QCOMPARE(title(1), QStringLiteral("no key"));
        QCOMPARE(title(3), QStringLiteral("slow"));
        // Changed values reach the file at the next save.
        QVERIFY(data->modified);
        QVERIFY(dlg->startButton->isEnabled());
        QCOMPARE(dlg->startButton->text(), QStringLiteral("Start"));
    }

    // A source that cannot be reached is not a book that was not found: the row says so.
    void unreachableSourceIsNamed()
    {
        addItem("9781234567890", "old title");
        selectAll();
        // Nothing is expected to listen on port 1, so the connection is refused at once and the
        // row doesn't run into the wait limit.
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"),
                                   QStringLiteral("http://127.0.0.1:1"));
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        CBookUpdateDlg *dlg = window.content;
        dlg->startButton->click();
        // Put back before the checks, because a failing QCOMPARE leaves the function at once.
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"), server.url().toString());
        QCOMPARE(dlg->updateRan, 1);
        // The colour is the same red as for a book that was not found; the tooltip is what tells
        // the two apart.
        QCOMPARE(rowColour(dlg, 0), QColor(255, 183, 183));
        QCOMPARE(dlg->grid->item(0, 0)->toolTip(), QStringLiteral("Unable to connect and get data!"));
        QCOMPARE(title(0), QStringLiteral("old title"));
    }

    // Neither item brings new values: the first has no key and the second gets the empty answer.
    // The rows are still coloured, but the modified flag must stay false, or the user would be
    // asked to save nothing new.
    void nothingChangedLeavesTheCollectionUnmodified()
    {
        addItem("", "no key");
        addItem("1111111111", "not there");
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        window.content->OnOk();
        QCOMPARE(rowColour(window.content, 0), QColor(255, 184, 149));
        QCOMPARE(rowColour(window.content, 1), QColor(255, 183, 183));
        QVERIFY(!data->modified);
    }

    void lateAnswerNeverReachesTheNextItem()
    {
        addItem("3333333333", "first");
        addItem("1111111111", "second");
        // The first answer comes after its wait has ended, and would bring a book.
        delays.insert("3333333333", 1200);
        server.setHandler(QStringLiteral("/late"), {});
        // With 500 ms the first item is given up well before its answer at 1200 ms. The second is
        // answered at once, so the run is normally over while the first answer is still on its
        // way.
        CBookUpdateDlg::setWaitTimeout(500);
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        CBookUpdateDlg *dlg = window.content;
        dlg->OnOk();
        // Keeps the event loop going past the 1200 ms with the window still alive, so the checks
        // are made after the late answer has had its chance to do damage.
        QTest::qWait(2000);
        QCOMPARE(rowColour(dlg, 0), QColor(255, 149, 232));
        QCOMPARE(rowColour(dlg, 1), QColor(255, 183, 183));
        QCOMPARE(title(0), QStringLiteral("first"));
        QCOMPARE(title(1), QStringLiteral("second"));
        QVERIFY(!data->modified);
    }

    // Six items of 300 ms each need about 1800 ms. The click at 700 ms falls into the third item,
    // between 600 and 900 ms, which leaves rows that were never started.
    void stopInTheMiddle()
    {
        for (int i = 0; i < 6; ++i)
            addItem(QStringLiteral("444444444%1").arg(i), QStringLiteral("item %1").arg(i));
        for (int i = 0; i < 6; ++i)
            delays.insert(QStringLiteral("444444444%1").arg(i), 300);
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        CBookUpdateDlg *dlg = window.content;
        // Start acts as Stop while a run is going. The timer is set before OnOk(), which doesn't
        // return until the run ends; it fires from the event processing inside the run.
        QTimer::singleShot(700, dlg->startButton, &QPushButton::click);
        dlg->OnOk();
        QVERIFY(!dlg->running);
        QCOMPARE(dlg->startButton->text(), QStringLiteral("Start"));
        QVERIFY(dlg->closeButton->isEnabled());
        QVERIFY(dlg->progressBar->value() < 100);
        // No colour on the last row proves that the loop ended early and didn't just skip the
        // waiting.
        QVERIFY(!rowColour(dlg, 5).isValid());
    }

    // With an empty collection selectAll() yields a grid without rows. The run must still count as
    // done, reach 100 percent and release the source list, without dividing by the number of rows
    // or waiting for an answer.
    void noRowsEndsAtOnce()
    {
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        window.content->OnOk();
        QCOMPARE(window.content->progressBar->value(), 100);
        QVERIFY(window.content->sourceCombo->isEnabled());
        QCOMPARE(window.content->updateRan, 1);
    }

    void pageRoad()
    {
        // Each key's search page links to the item page named after it; the cover of "late"
        // answers after its item's wait has ended, while the next item waits for its own.
        server.setHandler(
                QStringLiteral("/search"), [this](const CLoopbackHttpServer::Request &request) {
                    const QString key = QUrlQuery(QUrl(request.target).query()).queryItemValue("q");
                    CLoopbackHttpServer::Response response;
                    if (!key.startsWith(QLatin1String("none")))
                        response.body = QStringLiteral(
                                                "<html><body><a href='%1'>x</a></body></html>")
                                                .arg(server.url("/book/" + key).toString()
                                                     + "?from=search")
                                                .toUtf8();
                    else
                        response.body = "<html><body><p>No results</p></body></html>";
                    return response;
                });
        server.setResponse("/book/late",
                           "<html><body><h1>Late Book</h1><span data-cover='"
                                   + server.url("/c/late.png").toString().toUtf8()
                                   + "'></span></body></html>");
        server.setResponse("/book/next",
                           "<html><body><h1>Next Book</h1><span data-cover='"
                                   + server.url("/c/next.png").toString().toUtf8()
                                   + "'></span></body></html>");
        CLoopbackHttpServer::Response late;
        late.body = OnlineTest::picture(Qt::red);
        late.contentType = "image/png";
        late.delayMs = 1500;
        server.setResponse("/c/late.png", late);
        // Copied from the late answer for its content type; picture and delay are then replaced.
        CLoopbackHttpServer::Response next = late;
        next.body = OnlineTest::picture(Qt::green);
        next.delayMs = 700;
        server.setResponse("/c/next.png", next);
        // The package has to be in the settings before the window is built, since the window's
        // source list is checked right after construction.
        OnlineTest::setUserPackage(settings.get(), pagePackage(server.url()));
        data->options.insert(QStringLiteral("parsersName"), QStringLiteral("Goodreads[#].Com"));
        // Timeline with 1000 ms per item: the first is given up at about 1000, its red cover
        // arrives at about 1500, and the second item's green cover at about 1700, before its own
        // limit at about 2000. So the red one arrives just while the second item is waiting. The
        // three times have to be changed together.
        CBookUpdateDlg::setWaitTimeout(1000);

        addItem("late", "one");
        CDataFile::slinedata *second = addItem("next", "two");
        // An old link from the same source, so that the check below can tell whether the new
        // address took its place at the front.
        SkCollectionBuilder(data.get())
                .set(second, "links", QStringLiteral("Goodreads(.Com): http://old"));
        // A key with spaces and an ampersand: sent raw, the ampersand would end the value of q.
        addItem("none & more", "three");
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        CBookUpdateDlg *dlg = window.content;
        QCOMPARE(dlg->sourceCombo->currentText(), QStringLiteral("Goodreads"));
        dlg->autoSource->setChecked(true);
        dlg->OnOk();
        // The settings are shared, so the package is removed before a failing check can leave the
        // function.
        OnlineTest::setUserPackage(settings.get(), CParserData());
        QCOMPARE(rowColour(dlg, 0), QColor(255, 149, 232));
        QCOMPARE(rowColour(dlg, 1), QColor(183, 255, 183));
        QCOMPARE(rowColour(dlg, 2), QColor(255, 183, 183));
        // The page of the first item had already named "Late Book", but the item timed out on its
        // cover, so its title must not be stored either.
        QCOMPARE(title(0), QStringLiteral("one"));
        QCOMPARE(title(1), QStringLiteral("Next Book"));
        // The next item got its own cover, not the late one.
        const auto &images = SkCollectionBuilder::value<CDataFile::ImageList>(data->records.at(1),
                                                                              data->findFieldByKey(
                                                                                      "images"));
        QCOMPARE(images.size(), 1);
        const QImage *cover = storage->getImage(images.first().id);
        QVERIFY(cover && !cover->isNull());
        QVERIFY(!reddish(*cover));
        // The key went out encoded, and the new link names the source it came from.
        const QString links = data->getValueText(data->records.at(1)->values,
                                                 data->findFieldByKey("links"),
                                                 false);
        QVERIFY2(links.startsWith(QStringLiteral("Goodreads(.Com): ")
                                  + server.url("/book/next").toString()),
                 qPrintable(links));
        QVERIFY(data->modified);
        // Compares the raw request target: the spaces must arrive as %20 and the ampersand as %26.
        bool encoded = false;
        for (const auto &request : server.requests())
            encoded = encoded || request.target == QLatin1String("/search?q=none%20%26%20more");
        QVERIFY(encoded);
        server.setHandler(QStringLiteral("/search"), {});
    }

    // Return does not act on the window; Escape closes it as its close button does.
    void windowKeys()
    {
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        window.show();
        // Key events are sent once the window is on screen, so that visibility and size are those
        // of a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(window.isVisible());
        QCOMPARE(window.size(), QSize(580, 400));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void pictureDuringARun_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    // Takes the picture at 900 ms, when the first three rows have their outcome, the fourth still
    // waits for its 1500 ms answer and the fifth hasn't begun. The 30-second limit from init()
    // applies, so the slow row isn't given up.
    void pictureDuringARun()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        addItem("9781234567890", "old title");
        addItem("", "no key");
        addItem("1111111111", "not there");
        addItem("5555555555", "slow");
        addItem("6666666666", "waiting");
        delays.insert("5555555555", 1500);
        selectAll();
        CBookUpdateDlgWin window(data.get(), settings.get(), &collectionGrid, storage.get(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool taken = false;
        // Set before OnOk() for the same reason as in stopInTheMiddle(). The flag proves that the
        // picture was taken during the run and not skipped.
        QTimer::singleShot(900, &window, [&] {
            OnlineTest::store(&window, settings.get(), QStringLiteral("bookupdater"));
            taken = true;
        });
        window.content->OnOk();
        QVERIFY(taken);
        // The theme belongs to the shared settings; 0 is restored for whatever runs next.
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestBookUpdater)
#include "tst_bookupdater.moc"
