// The add window against a loopback server: searches start once the typing settles and go
// out once, results come with covers or a placeholder, Auto-Add builds the item through the
// field mapping, failures come back to the user within the limit, and the page road reads
// result and item pages with its own scripts.
#include "caddlg.h"
#include "caddlgwin.h"
#include "cloopbackhttpserver.h"
#include "cparsersettings.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "cstorage.h"
#include "onlineuitest.h"
#include "parserhtml.h"
#include "script.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QByteArray json = "application/json";

// Compares the path without its query, so searches for different words count together; tests that
// care about the query look at request.target.
int countPath(const CLoopbackHttpServer &server, const QString &path)
{
    int n = 0;
    for (const auto &request : server.requests())
        n += request.path == path ? 1 : 0;
    return n;
}

// A package of a site read page by page: its result page lists links with covers, its item
// page holds the values.
CParserData pagePackage(const QUrl &base)
{
    // The order matters to the tests: entries[0] is Init, entries[1] the site, and the site's
    // scripts are the search address, the result script and the item script. The budget test
    // replaces entries[1].scripts[1].
    CParserData package;
    package.name = QStringLiteral("Fixture pages");
    package.version = QStringLiteral("1");
    package.entries << ParserEntry {QStringLiteral("Init"),
                                    {QStringLiteral("PTools.setParserList(['Goodreads']);"
                                                    "PTools.setParserLang({'.Com': 'com'});")}};
    // The script runs for each element of the page. One matching link adds to all four lists,
    // which keeps the address, text and cover of a result at the same index.
    const QString results = QStringLiteral(
            "if (PTools.getWebTagName() == 'a' && PTools.getAttribute('class') == 'result') {"
            "  PTools.appendToAhref(PTools.getAttribute('href', 0));"
            "  PTools.appendToAhreftext(PTools.getPlainText());"
            "  PTools.appendToAhrefi(PTools.getAttribute('data-cover', 0));"
            "  PTools.appendToAhrefpx();"
            "}");
    // Only an img of class cover calls getImg, so a page without one leaves no picture to wait
    // for. "/book/0" is such a page and "/book/1" is not.
    const QString item = QStringLiteral("var tag = PTools.getWebTagName();"
                                        "if (tag == 'h1') PTools.setTitle(PTools.getPlainText());"
                                        "if (tag == 'span' && PTools.getAttribute('class') == "
                                        "'author') PTools.setAddAuthor(PTools.getPlainText());"
                                        "if (tag == 'span' && PTools.getAttribute('class') == "
                                        "'pages') PTools.setPages(PTools.getPlainText());"
                                        "if (tag == 'img' && PTools.getAttribute('class') == "
                                        "'cover') PTools.getImg(PTools.getAttribute('src', 0));");
    package.entries << ParserEntry {QStringLiteral("Goodreads[#].COM"),
                                    {base.toString() + QStringLiteral("search?q="), results, item}};
    return package;
}

// Builds four result links. The addresses are made by appending to base, which therefore has to
// end in a slash. The second cover points to "/c/missing.png", for which servePages sets no
// response, so one cover fails in the middle of the list.
QByteArray resultPage(const QUrl &base)
{
    QString html = QStringLiteral("<html><body>");
    const char *titles[] = {"Dune", "Dune Messiah", "Children of Dune", "God Emperor of Dune"};
    const char *covers[] = {"/c/1.png", "/c/missing.png", "/c/3.png", "/c/4.png"};
    for (int i = 0; i < 4; ++i)
        html += QStringLiteral(
                        "<p><a class='result' href='%1book/%2?ref=list' data-cover='%3'>%4</a></p>")
                        .arg(base.toString())
                        .arg(i)
                        .arg(base.resolved(QUrl(QLatin1String(covers[i]))).toString(),
                             QLatin1String(titles[i]));
    html += QStringLiteral("</body></html>");
    return html.toUtf8();
}

} // namespace

// The settings, data file and server are shared by all tests; init() puts back what a test may
// have changed. Each test opens its own window, types into it and judges it by the rows, by
// resultCode and newItem, and by the requests that the server saw.
class TestAddDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    // Declared after settings and storage because it is given plain pointers to both: members are
    // destroyed in reverse order, so the data file goes first.
    std::unique_ptr<CDataFile> data;
    CLoopbackHttpServer server;
    QTemporaryDir folder;

    // Clearing the requests makes every count in a test start from zero. init() calls this before
    // each test, and a test may then replace single responses.
    void serveOpenLibrary()
    {
        server.clearRequests();
        server.setResponse(QStringLiteral("/search.json"),
                           OnlineTest::fixture("openlibrary-search.json"),
                           200,
                           json);
        server.setResponse(QStringLiteral("/api/books"),
                           OnlineTest::fixture("openlibrary-books-isbn.json"),
                           200,
                           json);
        OnlineTest::serveCovers(server);
    }

    // Sets up the page site on top of what init() served. The big picture is used by the item page
    // of row 1 only; its cover in the list stays unserved.
    void servePages()
    {
        server.clearRequests();
        server.setResponse(QStringLiteral("/search"), resultPage(server.url()));
        for (const char *path : {"/c/1.png", "/c/3.png", "/c/4.png"})
            server.setResponse(QLatin1String(path),
                               OnlineTest::picture(QColor(40, 90, 160)),
                               200,
                               "image/png");
        server.setResponse(QStringLiteral("/c/big.png"),
                           OnlineTest::picture(Qt::darkGreen),
                           200,
                           "image/png");
        server.setResponse(QStringLiteral("/book/0"),
                           "<html><body><h1>Dune</h1><span class='author'>Herbert, Frank</span>"
                           "<span class='pages'>412 pages</span></body></html>");
        server.setResponse(QStringLiteral("/book/1"),
                           "<html><body><h1>Dune Messiah</h1><img class='cover' src='"
                                   + server.url("/c/big.png").toString().toUtf8()
                                   + "'></body></html>");
    }

    // Waits until the first row is something other than the progress text. An error message
    // satisfies this too, which the failure tests use. The list may still be filling at that
    // point, so tests that need all rows also wait for the count to reach ahref.size(). A failed
    // wait returns from this helper only, and the calling test goes on.
    void typeAndWait(CAddDlg *dlg, const QString &title, const QString &code)
    {
        dlg->titleEdit->setText(title);
        dlg->codeEdit->setText(code);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->resultList->count() > 0
                                         && dlg->resultList->item(0)->text()
                                                    != QStringLiteral("Searching online ..."),
                                 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The server has to listen before its url() is used for the addresses below, since the url
        // carries the port it got.
        QVERIFY(server.listen());
        ParserHtml::install();
        CScriptRunner::setProcessEventsInterval(50);
        // All four hosts are led to the loopback server, so requests to them stay on this machine.
        for (const char *site : {"https://openlibrary.org",
                                 "https://covers.openlibrary.org",
                                 "https://www.loc.gov",
                                 "https://tile.loc.gov"})
            CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
        settings = OnlineTest::makeSettings();
        CStorage::settings s;
        s.imageFolder = folder.path() + QStringLiteral("/img/");
        s.cacheFolder = folder.path() + QStringLiteral("/cache/");
        s.tempFolder = folder.path() + QStringLiteral("/tmp/");
        // The loop variable hides the member of the same name; here it is one of the three paths
        // made from it.
        for (const QString &folder : {s.imageFolder, s.cacheFolder, s.tempFolder})
            QDir().mkpath(folder);
        storage.reset(new CStorage(nullptr, s));
        data.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate();
    }

    // Runs before each test and each data row, and undoes what the tests change in shared state:
    // the site address, the user's package, the stored options, the responses and the item limit.
    void init()
    {
        // A test that sent the site elsewhere and failed on the way must not take the others
        // with it.
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"), server.url().toString());
        // An empty package deletes the user's file, so the shipped package is the one found until
        // a test writes its own.
        OnlineTest::setUserPackage(settings.get(), CParserData());
        data->options.clear();
        serveOpenLibrary();
        // Some tests lower this limit to 1500 or 600 ms; the long value keeps the limit out of the
        // way of the others.
        CAddDlg::setItemTimeout(20000);
    }

    // Hyphens and blanks are dropped and a small x becomes X. What remains must be thirteen
    // digits, or ten characters with X allowed in the last place only; anything else gives an
    // empty code. Only the shape counts: 9781234567890 is accepted although its first twelve
    // digits give a weighted sum of 133, which calls for the check digit 7.
    void codes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("ISBN-13 with hyphens") << "978-1-2345-6789-0"
                                              << "9781234567890";
        QTest::newRow("ISBN-10 ending in X") << "080442957X"
                                             << "080442957X";
        QTest::newRow("ISBN-10 small x, blanks") << "0 8044 2957 x"
                                                 << "080442957X";
        QTest::newRow("twelve digits") << "978123456789"
                                       << "";
        QTest::newRow("X inside") << "08044X9571"
                                  << "";
        QTest::newRow("thirteen with X") << "978123456789X"
                                         << "";
    }
    void codes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(CAddDlg::normaliseCode(typed), code);
    }

    void isbnSearchGoesOutOnceAfterThePause_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::newRow("ISBN-13 with hyphens") << "978-1-2345-6789-0"
                                              << "ISBN:9781234567890";
        QTest::newRow("ISBN-10 ending in X") << "080442957X"
                                             << "ISBN:080442957X";
    }
    // Covers the typing pause from both sides: nothing may go out in the first 500 ms, and then
    // exactly one request must follow.
    void isbnSearchGoesOutOnceAfterThePause()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        // With no stored choice and the shipped package, the window starts on this source; the
        // paths checked below belong to it.
        QCOMPARE(dlg->sourceList->currentText(), QStringLiteral("Open Library"));
        dlg->codeEdit->setText(typed);
        QTest::qWait(500);
        QCOMPARE(countPath(server, "/api/books"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(countPath(server, "/api/books"), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->resultList->count() == 1
                                         && dlg->resultList->item(0)->text().startsWith(
                                                 "War & Peace"),
                                 10000);
        // One more second gives a repeated search the time to show itself before the count is
        // checked again.
        QTest::qWait(1000);
        QCOMPARE(countPath(server, "/api/books"), 1);
        // The target includes the query, where the code must appear without hyphens and behind the
        // "ISBN:" prefix.
        for (const auto &request : server.requests()) {
            if (request.path == "/api/books")
                QVERIFY2(request.target.contains(key), qPrintable(request.target));
        }
        // The cover came with the result.
        QVERIFY(!dlg->resultList->item(0)->icon().isNull());
    }

    // Twelve digits normalise to an empty code and the title has a single letter, so neither field
    // gives a search. The wait is three times the 500 ms that the ISBN test shows to be still
    // quiet.
    void shortInputsNeverSearch()
    {
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        window.content->codeEdit->setText(QStringLiteral("978123456789"));
        window.content->titleEdit->setText(QStringLiteral("W"));
        QTest::qWait(1500);
        QVERIFY(server.requests().isEmpty());
    }

    void textIsEncoded()
    {
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        typeAndWait(window.content, QStringLiteral("war & peace"), QString());
        QCOMPARE(countPath(server, "/search.json"), 1);
        const QString target = server.requests().first().target;
        // A bare "&" would end the q parameter and the site would search for "war" alone, so it
        // has to arrive as %26, with the blanks as %20.
        QVERIFY2(target.contains(QStringLiteral("q=war%20%26%20peace")), qPrintable(target));
        // Results without a cover are listed at once, each with the placeholder picture.
        CAddDlg *dlg = window.content;
        // Rows are added one by one, so the count is compared with the number of addresses found
        // before the icons are checked.
        QTRY_COMPARE(dlg->resultList->count(), dlg->ahref.size());
        QVERIFY(dlg->resultList->count() >= 2);
        for (int i = 0; i < dlg->resultList->count(); ++i)
            QVERIFY(!dlg->resultList->item(i)->icon().isNull());
        // Only one result of the fixture has a cover; the others must not cause picture requests.
        QCOMPARE(countPath(server, "/b/id/240001-S.jpg"), 1);
    }

    void autoAddBuildsTheItem()
    {
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        window.show();
        typeAndWait(dlg, QString(), QStringLiteral("978-1-2345-6789-0"));
        dlg->resultList->setCurrentRow(0);
        dlg->autoAddButton->click();
        // The code tells how the window ended: 1 for an item read from the site, 0 for one made
        // from the typed text, and -1 while nothing has been added.
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultCode, 1, 10000);
        QVERIFY(!window.isVisible());
        // The ISBN's answer is the edition itself: the site is asked once for search and item.
        QCOMPARE(countPath(server, "/api/books"), 1);
        // The test takes over the finished item. The unique_ptr deletes it at the end of the test,
        // so clearRecord has to work on its values before that.
        std::unique_ptr<CDataFile::slinedata> item(dlg->newItem);
        dlg->newItem = nullptr;
        QVERIFY(item);
        // Gives a field as display text. Authors, pages and images are read as typed values
        // instead, so that the number of names or pictures can be checked as well.
        auto text = [&](const char *key) {
            return data->getValueText(item->values, data->findFieldByKey(QLatin1String(key)), false);
        };
        QCOMPARE(text("title"), QStringLiteral("War & Peace: A new translation"));
        QCOMPARE(SkCollectionBuilder::value<QStringList>(item.get(),
                                                         data->findFieldByKey("authors")),
                 QStringList({"Leo Tolstoy", "Jane Smith"}));
        QCOMPARE(text("date"), QStringLiteral("2007"));
        QCOMPARE(SkCollectionBuilder::value<int>(item.get(), data->findFieldByKey("pages")), 1296);
        // The server offers the cover in three sizes, but the item must end up with one picture.
        QCOMPARE(SkCollectionBuilder::value<CDataFile::ImageList>(item.get(),
                                                                  data->findFieldByKey("images"))
                         .size(),
                 1);
        data->clearRecord(item->values);
    }

    // With the site down the window says so, not "Not found"; once the site answers again,
    // the same words typed again search again.
    void siteDownIsToldAndRetried()
    {
        // The test's server does not listen on port 1, so the search fails to connect. The address
        // is changed before the window exists, so its first search already meets the dead site.
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"),
                                   QStringLiteral("http://127.0.0.1:1"));
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        window.show();
        typeAndWait(dlg, QStringLiteral("war peace"), QString());
        QCOMPARE(dlg->resultList->count(), 1);
        QCOMPARE(dlg->resultList->item(0)->text(), QStringLiteral("Unable to connect and get data!"));
        CSiteAddresses::setAddress(QStringLiteral("https://openlibrary.org"), server.url().toString());
        // The site is back, but the unchanged text must not start a search by itself: the server
        // still has no request after 1200 ms.
        QTest::qWait(1200);
        QCOMPARE(countPath(server, "/search.json"), 0);
        // Setting the same text again would not count as a change in QLineEdit, so one letter is
        // removed first. The 300 ms are shorter than the typing pause, so "war peac" is never
        // searched and the count below is 1, not 2.
        dlg->titleEdit->setText(QStringLiteral("war peac"));
        QTest::qWait(300);
        dlg->titleEdit->setText(QStringLiteral("war peace"));
        QTRY_COMPARE_WITH_TIMEOUT(countPath(server, "/search.json"), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->resultList->count() >= 2, 10000);
    }

    // Checks that a double click during listing is remembered and carried out when the list is
    // complete. The first result has no cover and is listed at once; the second holds the list
    // open for 1200 ms.
    void doubleClickWhileListing()
    {
        // The second result's cover is slow: the first row is there while the list still
        // fills.
        server.setResponse(
                QStringLiteral("/search.json"),
                "{\"docs\": [{\"title\": \"First\", \"cover_edition_key\": \"OL1M\"},"
                " {\"title\": \"Second\", \"cover_edition_key\": \"OL2M\", \"cover_i\": 77}]}",
                200,
                json);
        CLoopbackHttpServer::Response slow;
        slow.body = OnlineTest::picture(Qt::blue);
        slow.contentType = "image/png";
        slow.delayMs = 1200;
        // The number in the path is the cover_i value 77 of the second result.
        server.setResponse(QStringLiteral("/b/id/77-S.jpg"), slow);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        // The click comes while the window waits for the cover, as a user's would.
        bool clickedWhileListing = false;
        // Tries every 50 ms, which gives about two dozen chances within the 1200 ms that the cover
        // takes.
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, dlg, [&] {
            if (!clickedWhileListing && dlg->listing && dlg->resultList->count() == 1) {
                dlg->resultList->setCurrentRow(0);
                dlg->OnItemDoubleClicked(dlg->resultList->item(0));
                // The flag is taken from addRequested, so a click that the window did not note is
                // tried again on the next tick.
                clickedWhileListing = dlg->addRequested;
            }
        });
        clicker.start(50);
        dlg->titleEdit->setText(QStringLiteral("first second"));
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultCode, 1, 10000);
        QVERIFY(clickedWhileListing);
        // Any "/api/books" request gets the same fixture, so the item's title would not show which
        // row was loaded. The edition key OL1M in the request does.
        bool asked = false;
        for (const auto &request : server.requests())
            asked = asked || (request.path == "/api/books" && request.target.contains("OL1M"));
        QVERIFY(asked);
        std::unique_ptr<CDataFile::slinedata> item(dlg->newItem);
        QVERIFY(item);
        data->clearRecord(item->values);
    }

    void failedItemLoadComesBack_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("stalled reply") << true;
        QTest::newRow("malformed reply") << false;
    }
    // Both rows must end with the same message and a usable window: the stalled reply through the
    // time limit, the malformed one through the failed parse.
    void failedItemLoadComesBack()
    {
        QFETCH(bool, stall);
        // The handler counts its calls here. The first call gets a good answer and later ones the
        // failure; setting the counter to 1 before the search makes the item request the first to
        // fail.
        int asked = 0;
        server.setHandler(QStringLiteral("/api/books"),
                          [&asked, stall](const CLoopbackHttpServer::Request &) {
                              CLoopbackHttpServer::Response response;
                              if (asked++ == 0) {
                                  response.body = OnlineTest::fixture(
                                          "openlibrary-books-isbn.json");
                                  response.contentType = "application/json";
                              } else if (stall) {
                                  // This reply never completes, so only the item limit of 1500 ms
                                  // can end the wait.
                                  response.stall = true;
                              } else {
                                  response.body = "{\"ISBN:9781234567890\": [1, 2";
                                  response.contentType = "application/json";
                              }
                              return response;
                          });
        CAddDlg::setItemTimeout(1500);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        window.show();
        // A title search: the item is read from an address of its own.
        asked = 1;
        typeAndWait(dlg, QStringLiteral("war peace"), QString());
        // The list has to be complete before the click, or the add would be put off until the
        // listing ends and the clock would measure both.
        QTRY_COMPARE(dlg->resultList->count(), dlg->ahref.size());
        dlg->resultList->setCurrentRow(0);
        SkTest::ModalScript script;
        script.then(SkTest::ModalScript::expectMessage(QStringLiteral("Error"),
                                                       QStringLiteral(
                                                               "Unable to connect and get data!"),
                                                       QStringLiteral("Ok")));
        // The error box is modal and blocks until it is closed, so the script that presses Ok must
        // be running before the click that leads to it.
        script.start();
        QElapsedTimer clock;
        clock.start();
        dlg->autoAddButton->click();
        SkTest::verifyFinished(script, 8000);
        QVERIFY(clock.elapsed() < 8000);
        QTRY_VERIFY(dlg->titleEdit->isEnabled());
        QVERIFY(dlg->autoAddButton->isEnabled());
        // Still -1: the failed add neither finished the window nor fell back to an item made from
        // the typed text.
        QCOMPARE(dlg->resultCode, -1);
        QVERIFY(!dlg->newItem);
        // The last search is forgotten, so it runs again at once.
        QTRY_COMPARE_WITH_TIMEOUT(countPath(server, "/search.json"), 2, 5000);
        // The counter went from 1 to 2, so the item was asked for once; the repeated search does
        // not load it again.
        QCOMPARE(asked, 2);
        // The handler holds a reference to the local counter, so it is taken off here while that
        // variable still exists.
        server.setHandler(QStringLiteral("/api/books"), {});
        server.setResponse(QStringLiteral("/api/books"),
                           OnlineTest::fixture("openlibrary-books-isbn.json"),
                           200,
                           json);
    }

    // Follows the page road from search to finished item: the result script fills the list, the
    // item script fills the fields, and no Open Library code is involved.
    void pageRoad()
    {
        servePages();
        // The package must be in place before the window is built, because the sources are read
        // then. It is found before the shipped one, so Goodreads is the source shown.
        OnlineTest::setUserPackage(settings.get(), pagePackage(server.url()));
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        QCOMPARE(dlg->sourceList->currentText(), QStringLiteral("Goodreads"));
        QCOMPARE(dlg->localisationList->currentText(), QStringLiteral(".Com"));
        // False means that no built-in script serves this source, so the package's own page
        // scripts are used.
        QVERIFY(!Script::servesSource(dlg->parserData, "Goodreads"));
        typeAndWait(dlg, QStringLiteral("dune & co"), QString());
        // Every word is percent-encoded, the first one too.
        QCOMPARE(countPath(server, "/search"), 1);
        // Blanks become plus signs here, and the "&" becomes %26 so that "co" stays part of the
        // search words.
        QCOMPARE(server.requests().first().target, QStringLiteral("/search?q=dune+%26+co"));
        // The failed cover keeps every result on its own row, with a placeholder picture.
        QCOMPARE(dlg->resultList->count(), 4);
        // Row 1 is the result whose cover fails. Its title and that of row 3 would be off by one
        // if the failed cover removed a row or its picture slot.
        QCOMPARE(dlg->resultList->item(1)->text(), QStringLiteral("Dune Messiah"));
        QCOMPARE(dlg->resultList->item(3)->text(), QStringLiteral("God Emperor of Dune"));
        const QImage placeholder = dlg->resultList->item(1)->icon().pixmap(64, 64).toImage();
        const QImage cover = dlg->resultList->item(0)->icon().pixmap(64, 64).toImage();
        QVERIFY(!placeholder.isNull());
        // Row 0 has a real cover, so equal pictures would mean that the placeholder had replaced
        // it or that a cover had slipped to the wrong row.
        QVERIFY(placeholder != cover);

        // An item page that asks for no picture completes once it is read.
        dlg->resultList->setCurrentRow(0);
        dlg->OnAdd();
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultCode, 1, 5000);
        std::unique_ptr<CDataFile::slinedata> item(dlg->newItem);
        QVERIFY(item);
        QCOMPARE(data->getValueText(item->values, data->findFieldByKey("title"), false),
                 QStringLiteral("Dune"));
        // The page says "412 pages"; only the number is kept.
        QCOMPARE(SkCollectionBuilder::value<int>(item.get(), data->findFieldByKey("pages")), 412);
        // The comma in "Herbert, Frank" does not split the name into two authors: one entry comes
        // back, without the comma.
        QCOMPARE(SkCollectionBuilder::value<QStringList>(item.get(),
                                                         data->findFieldByKey("authors")),
                 QStringList({"Herbert Frank"}));
        // The address was cut before its query.
        QCOMPARE(countPath(server, "/book/0"), 1);
        data->clearRecord(item->values);
    }

    // The element walk of a long result page shares the search's time budget: the window
    // stops it there and says why, and the user can search again.
    void pageRoadWalkStopsAtTheBudget()
    {
        servePages();
        QByteArray page = "<html><body>";
        // At 50 ms of script for each element, 300 paragraphs would take 15 seconds. The budget of
        // 1500 ms is used up after about thirty of them.
        for (int i = 0; i < 300; ++i)
            page += "<p>" + QByteArray::number(i) + "</p>";
        server.setResponse(QStringLiteral("/search"), page + "</body></html>");
        CParserData package = pagePackage(server.url());
        package.entries[1].scripts[1] = QStringLiteral(
                "var t = new Date().getTime(); while (new Date().getTime() - t < 50) {}");
        OnlineTest::setUserPackage(settings.get(), package);
        // The budget is shared by all lookups of the program, so the old value is kept and set
        // back as soon as the search has ended.
        const int before = CScriptRunner::lookupBudget();
        CScriptRunner::setLookupBudget(1500);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        QElapsedTimer clock;
        clock.start();
        typeAndWait(dlg, QStringLiteral("dune"), QString());
        CScriptRunner::setLookupBudget(before);
        // The limit lies between the 1.5 seconds of the budget and the 15 seconds of a full walk,
        // so a walk that ran to its end would fail here.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dlg->resultList->count(), 1);
        QCOMPARE(dlg->resultList->item(0)->text(),
                 QStringLiteral("The lookup was stopped: the parser scripts took too long."));
        window.resize(560, 520);
        QVERIFY(window.grab().save(SkTest::outputPath("adddlg") + QStringLiteral("/walk-stopped.png")));
    }

    void pageRoadItemWithPicture()
    {
        servePages();
        OnlineTest::setUserPackage(settings.get(), pagePackage(server.url()));
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        typeAndWait(dlg, QStringLiteral("dune"), QString());
        // Row 1 leads to "/book/1", the page with a picture. Its list cover is the missing one, so
        // the picture in the item can only come from the item page.
        dlg->resultList->setCurrentRow(1);
        dlg->OnAdd();
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultCode, 1, 5000);
        std::unique_ptr<CDataFile::slinedata> item(dlg->newItem);
        QCOMPARE(data->getValueText(item->values, data->findFieldByKey("title"), false),
                 QStringLiteral("Dune Messiah"));
        QCOMPARE(SkCollectionBuilder::value<CDataFile::ImageList>(item.get(),
                                                                  data->findFieldByKey("images"))
                         .size(),
                 1);
        data->clearRecord(item->values);
    }

    // The item limit covers the picture as well as the page. The page arrives in time, the limit
    // runs out at 600 ms, and the picture comes at 1500 ms, when the add has already been given
    // up.
    void lateItemPictureAfterTheLimitBuildsNothing()
    {
        servePages();
        CLoopbackHttpServer::Response late;
        late.body = OnlineTest::picture(Qt::darkGreen);
        late.contentType = "image/png";
        late.delayMs = 1500;
        server.setResponse(QStringLiteral("/c/big.png"), late);
        OnlineTest::setUserPackage(settings.get(), pagePackage(server.url()));
        CAddDlg::setItemTimeout(600);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        window.show();
        typeAndWait(dlg, QStringLiteral("dune"), QString());
        dlg->resultList->setCurrentRow(1);
        SkTest::ModalScript script;
        script.then(SkTest::ModalScript::expectMessage(QStringLiteral("Error"),
                                                       QStringLiteral(
                                                               "Unable to connect and get data!"),
                                                       QStringLiteral("Ok")));
        script.start();
        dlg->OnAdd();
        SkTest::verifyFinished(script, 5000);
        // The picture answers after the error: the window stays with the user.
        QTest::qWait(1500);
        QVERIFY(window.isVisible());
        QCOMPARE(dlg->resultCode, -1);
        QVERIFY(!dlg->newItem);
        QVERIFY(dlg->titleEdit->isEnabled());
    }

    void manual_data()
    {
        QTest::addColumn<bool>("rowChosen");
        QTest::newRow("Manual") << false;
        QTest::newRow("Auto-Add without a row") << true;
    }
    // Pressing Manual, and adding with no row selected, both build the item from the typed text.
    // No event loop runs after the typing, so no search starts and the list stays empty.
    void manual()
    {
        QFETCH(bool, rowChosen);
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        CAddDlg *dlg = window.content;
        dlg->titleEdit->setText(QStringLiteral("Dune"));
        dlg->codeEdit->setText(QStringLiteral("123"));
        // Despite its name, rowChosen picks the way in: true calls OnAdd() while no row is
        // selected, false presses the Manual button.
        if (rowChosen)
            dlg->OnAdd();
        else
            dlg->manualButton->click();
        QCOMPARE(dlg->resultCode, 0);
        std::unique_ptr<CDataFile::slinedata> item(dlg->newItem);
        QVERIFY(item);
        QCOMPARE(data->getValueText(item->values, data->findFieldByKey("title"), false),
                 QStringLiteral("Dune"));
        // "123" is no valid ISBN and would start no search, but a manual item takes the code as it
        // was typed.
        QCOMPARE(data->getValueText(item->values, data->findFieldByKey("id"), false),
                 QStringLiteral("123"));
        data->clearRecord(item->values);
    }

    void choiceIsRemembered()
    {
        // The stored choice is the source and its language, joined by "[#]".
        data->options.insert(QStringLiteral("parsersName"),
                             QStringLiteral("Library of Congress[#]English"));
        {
            // The inner block closes the first window before the stored choice is read back. Index
            // 0 is Open Library, as the option shows afterwards.
            CAddDlgWin window(data.get(), settings.get(), nullptr);
            QCOMPARE(window.content->sourceList->currentText(),
                     QStringLiteral("Library of Congress"));
            window.content->sourceList->setCurrentIndex(0);
        }
        QCOMPARE(data->options.value("parsersName"), QStringLiteral("Open Library[#]English"));
        data->options.insert(QStringLiteral("parsersName"), QStringLiteral("Gone[#]English"));
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        // A stored source that the package does not have leaves nothing selected, instead of
        // quietly using the first one.
        QCOMPARE(window.content->sourceList->currentIndex(), -1);
    }

    void settingsButtonEditsTheAddMapping()
    {
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        SkTest::ModalScript script;
        // The steps run while the click below is held up by the modal dialog: the first only looks
        // at it, the second closes it with Done, which stores the mapping.
        script.then([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Parser Settings"));
            // The rows are the ones the package declares, for the labels its source fills.
            auto *mapping = qobject_cast<CParserSettings *>(dialog);
            QVERIFY(mapping);
            QCOMPARE(mapping->rowWidgets.first().name, QStringLiteral("Title"));
            QVERIFY(!mapping->rowWidgets.first().combo->isHidden());
        });
        script.then(SkTest::ModalScript::click(QStringLiteral("Done")));
        script.start();
        window.content->settingsButton->click();
        SkTest::verifyFinished(script);
        const QString stored = data->options.value(QStringLiteral("parserSetting"));
        // Rows are separated by "[#]" and their parts by "[,]". The label comes before the key of
        // the field it fills, so Title goes to title and Authors to authors.
        QVERIFY2(stored.startsWith(QStringLiteral("2[,]Title[,]title[#]")), qPrintable(stored));
        QVERIFY(stored.contains(QStringLiteral("[,]Authors[,]authors")));
    }

    void withoutPackageOnlySettingsAndClosing()
    {
        // init() has removed the user's package, so a template folder that does not exist leaves
        // none to find. The folder is read while the window is built and is set back right after
        // that, before any check can end the test early.
        const QString shipped = settings->templatesFolder;
        settings->templatesFolder = folder.path() + QStringLiteral("/none/");
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        settings->templatesFolder = shipped;
        QVERIFY(!window.content->titleEdit->isEnabled());
        QVERIFY(!window.content->sourceList->isEnabled());
        QVERIFY(window.content->settingsButton->isEnabled());
        // A disabled edit still takes text set by code, so this tries the search path itself and
        // not just the disabled field.
        window.content->titleEdit->setText(QStringLiteral("anything"));
        QTest::qWait(1200);
        QVERIFY(server.requests().isEmpty());
    }

    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    // Takes one picture per theme; the theme is set before the window is built, and store() puts
    // its name into the file name.
    void pictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        servePages();
        OnlineTest::setUserPackage(settings.get(), pagePackage(server.url()));
        CAddDlgWin window(data.get(), settings.get(), nullptr);
        window.show();
        typeAndWait(window.content, QStringLiteral("dune"), QString());
        window.content->resultList->setCurrentRow(0);
        OnlineTest::store(&window, settings.get(), QStringLiteral("adddialog"));
        // A failed check inside store() returns from that helper only, so the first theme is set
        // back for later tests in that case too.
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestAddDlg)
#include "tst_adddlg.moc"
