// The catalogue-site import window against a loopback site: a member's list imported into the
// collection, a synchronisation that asks before removing and never touches the user's own
// items, and pictures of the window in the program's themes.
#include "cgetmycollectiondlg.h"
#include "cgetmycollectiondlgwin.h"
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "onlineuitest.h"
#include "script.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Runs the import window from the Start click to its end against an HTTP server inside the test
// process. A small script package written here builds the requests and parses the answers, so the
// paths served in initTestCase must match what those scripts put together. The settings and the
// server live through the whole run, while init gives each test and data row a new collection.
// Tests start the run, answer its questions with a modal script where one is expected, then
// compare the collection with the expected titles.
const QString site = QStringLiteral("https://catalogue.example/");
// Text that stands before the item number in an imported item's links field: the prefix followed
// by 103 belongs to item 103. The tests use it both to plant items the site knows and to check the
// links that an import writes.
const QString linkPrefix = QStringLiteral("Colnect(Coins)(English):https://catalogue.example/en/coins/coin/");

// The category, language and login put into the request scripts decide the paths: Coins maps to
// coins and English to en, which gives /fields/coins/en.
CParserData cataloguePackage()
{
    CParserData p;
    p.name = QStringLiteral("Catalogue fixture");
    p.version = QStringLiteral("1");
    // The scripts of an entry have no names and are told apart by their place in the list, so the
    // empty strings must stay to keep the others in position. The list script turns
    // [["101","a"],["102","b"]] into the ids 101 and 102. The item script takes the title from the
    // second element, the country from the third and the themes from the fourth.
    p.entries = {
            {QStringLiteral("Init"),
             {QStringLiteral("PTools.setParserListColnect({'Coins':'coins'});"
                             "PTools.setParserLangColnect({'English':'en'}, {'English':'en','German':'de'});"),
              QStringLiteral("PTools.setFieldsSetTmp(["
                             "{'name':'Title','idName':'title','type':'TYPE_STRING'},"
                             "{'name':'Links','idName':'links','type':'TYPE_STRING'},"
                             "{'name':'Country','idName':'','type':'TYPE_STRING'}]);")}},
            {QStringLiteral("Colnect"),
             {QString(),
              QString(),
              QStringLiteral("var a = JSON.parse(PTools.resImage); var ids = [];"
                             "for (var i = 0; i < a.length; ++i) ids.push(String(a[i][0]));"
                             "PTools.setSearchResult(ids, ids, ids);"),
              QStringLiteral("var r = PTools.rowsData;"
                             "PTools.setFields({'Title': r[1], 'Country': r[2], 'Themes': r[3]}, '', '');"),
              QStringLiteral("PTools.setFieldsRequest('https://catalogue.example/fields/' + PTools.catName"
                             " + '/' + PTools.langCodeColnect);"),
              QStringLiteral("PTools.setRequest('https://catalogue.example/list/'"
                             " + encodeURIComponent(PTools.login) + '/' + PTools.typeCollect + '/' + PTools.catName,"
                             " 'https://catalogue.example/' + PTools.langCodeColnect + '/coins/coin/',"
                             " 'https://catalogue.example/item/');"),
              QString(),
              QString()}},
    };
    return p;
}

} // namespace

class TestCatalogueImport : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Declared after settings, so it is destroyed first; the collection is built with a pointer to
    // those settings.
    std::unique_ptr<CDataFile> data;
    CLoopbackHttpServer server;

    // The link decides how the import sees the item: linkPrefix with a number marks it as an item
    // of the site, while other text leaves it the user's own.
    CDataFile::slinedata *addItem(const QString &title, const QString &link)
    {
        CDataFile::slinedata *item = SkCollectionBuilder(data.get()).addItem();
        SkCollectionBuilder(data.get()).set(item, "title", title);
        SkCollectionBuilder(data.get()).set(item, "links", link);
        return item;
    }
    // For a collection whose template has no links field, which addItem would try to set.
    void addItemWithoutLink()
    {
        CDataFile::slinedata *item = SkCollectionBuilder(data.get()).addItem();
        SkCollectionBuilder(data.get()).set(item, "title", QStringLiteral("Mine"));
    }
    // Titles come in record order, so a comparison checks the order and the number of items as
    // well as their names.
    QStringList titles() const
    {
        QStringList result;
        const int field = data->findFieldByKey("title");
        for (const CDataFile::slinedata *item : data->records)
            result << data->getValueText(item->values, field, false);
        return result;
    }

private slots:
    void initTestCase()
    {
        // Finished runs hide their window. With Qt's default, closing the last window would ask
        // the application to quit while a test is still waiting in its event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        // Must come first: the address mapping below needs the server's URL, which depends on the
        // port it got.
        QVERIFY(server.listen());
        CScriptRunner::setProcessEventsInterval(50);
        CSiteAddresses::setAddress(QStringLiteral("https://catalogue.example"), server.url().toString());
        Script::setCatalogueSite(site);
        // abortStopsTheRun depends on this value: its limit of 2500 ms proves something only while
        // it stays clearly below the 3000 ms set here.
        Script::setItemTimeout(3000);
        Script::setPictureTimeout(1000);
        settings = OnlineTest::makeSettings();
        OnlineTest::setUserPackage(settings.get(), cataloguePackage());
        server.setResponse(QStringLiteral("/fields/coins/en"), QByteArray("[\"Title\",\"Country\",\"Themes\"]"));
        // The path is made of the login, the kind of list and the category. The login part equals
        // the ColnectLogin option that init stores, so tests that leave the login field alone get
        // these three items.
        server.setResponse(QStringLiteral("/list/collector/collection/coins"),
                           QByteArray("[[\"101\",\"a\"],[\"102\",\"b\"],[\"103\",\"c\"]]"));
        // One arg call replaces both %1 markers, so 102 is served with the id 102 and the title
        // "Coin 102".
        for (const QString id : {"101", "102", "103"})
            server.setResponse(QStringLiteral("/item/") + id,
                               QStringLiteral("[\"%1\",\"Coin %1\",\"Peru\",\"Birds\"]").arg(id).toUtf8());
    }

    void init()
    {
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate();
        data->options.insert(QStringLiteral("ColnectLogin"), QStringLiteral("collector"));
        // Each entry holds a type, a row name and a field key, parted by [,] and joined by [#].
        // The Links row must have its key, or the run stops to ask for one, as
        // anUnsetLinksFieldIsOfferedItsDefault shows.
        data->options.insert(QStringLiteral("parserSetting"),
                             QStringLiteral("2[,]Title[,]title[#]2[,]Links[,]links"));
        // Clears what building the template may have set, so that a later true value comes from
        // what the test itself does.
        data->modified = false;
    }

    // Mode 0 is the import. One item is already linked to 101 and one has no site link, so of the
    // three listed items just two have to be added.
    void importAddsTheMissingItems()
    {
        addItem("Coin 101", linkPrefix + "101");
        addItem("My own note", "bought at the fair");
        CGetMyCollectionDlgWin window(data.get(), 0, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        QCOMPARE(window.windowTitle(), QStringLiteral("Import from Colnect"));
        QCOMPARE(dlg->loginEdit->text(), QStringLiteral("collector"));
        QCOMPARE(dlg->categoryCombo->currentText(), QStringLiteral("Coins"));
        QVERIFY(dlg->onlyNewCheck->isChecked());
        window.show();
        dlg->startButton->click();
        // The run goes on in the event loop, so the result is polled. The window merely hides at
        // the end and still exists on the stack, which is why dlg can be read afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultState, 1, 15000);
        QVERIFY(!window.isVisible());
        // 101 was there already; 102 and 103 came, each with its link; nothing was removed.
        QCOMPARE(titles(), QStringList({"Coin 101", "My own note", "Coin 102", "Coin 103"}));
        const int links = data->findFieldByKey("links");
        QCOMPARE(data->getValueText(data->records.at(3)->values, links, false), linkPrefix + "103");
        QVERIFY(data->modified);
        // Progress counts the listed items and not the added ones: 101 was skipped, yet the run
        // ends at 3/3 and 100.
        QCOMPARE(dlg->progressBar->value(), 100);
        QCOMPARE(dlg->statusLabel->text(), QStringLiteral("3/3"));
    }

    // The two rows differ by the answer alone. Item 999 is missing from the served list, so "Yes"
    // removes it and "No" keeps it; the note without a site link stays in both.
    void syncAsksBeforeRemoving_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("kept") << "No"
                              << QStringList({"My own note", "Coin 101", "Gone from the site", "Coin 102", "Coin 103"});
        QTest::newRow("removed") << "Yes" << QStringList({"My own note", "Coin 101", "Coin 102", "Coin 103"});
    }

    void syncAsksBeforeRemoving()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        addItem("My own note", "bought at the fair");
        addItem("Coin 101", linkPrefix + "101");
        addItem("Gone from the site", linkPrefix + "999");
        CGetMyCollectionDlgWin window(data.get(), 1, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        QCOMPARE(window.windowTitle(), QStringLiteral("Sync with Colnect"));
        // The window is not shown yet, so isVisible would be false for any child. isVisibleTo
        // tells whether the box would appear once the window does.
        QVERIFY(!dlg->onlyNewCheck->isVisibleTo(&window));
        window.show();
        SkTest::ModalScript answers;
        answers.then(SkTest::ModalScript::click(answer));
        // Started before the click, because the question may open its own event loop inside the
        // run and the test could not answer it from here.
        answers.start();
        dlg->startButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultState, 1, 15000);
        QVERIFY2(answers.problems.isEmpty(), qPrintable(answers.problems.join("; ")));
        QVERIFY(answers.finished());
        QCOMPARE(titles(), after);
    }

    void anUnsetLinksFieldIsOfferedItsDefault()
    {
        // The last part of the Links entry is empty, so the row exists but points to no field.
        data->options.insert(QStringLiteral("parserSetting"), QStringLiteral("2[,]Title[,]title[#]2[,]Links[,]"));
        CGetMyCollectionDlgWin window(data.get(), 0, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        window.show();
        SkTest::ModalScript answers;
        answers.then(SkTest::ModalScript::expectMessage("Question", "Links field is not set!", "Set Default"));
        answers.start();
        dlg->startButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg->resultState, 1, 15000);
        QVERIFY2(answers.problems.isEmpty(), qPrintable(answers.problems.join("; ")));
        // The accepted default is written back to the collection's options, and the same run then
        // goes on to import all three items.
        QVERIFY(data->options.value("parserSetting").contains("Links[,]links"));
        QCOMPARE(titles(), QStringList({"Coin 101", "Coin 102", "Coin 103"}));
    }

    // Mode 1 on a collection that has a title field alone. Without links no item can be matched
    // with the site's list, so going on could take the user's items for removed ones.
    void aSyncWithoutLinksFieldStops()
    {
        SkCollectionBuilder(data.get()).emptyTemplate();
        SkCollectionBuilder(data.get()).addField(CDataFile::FT_STRING, "title");
        addItemWithoutLink();
        CGetMyCollectionDlgWin window(data.get(), 1, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        window.show();
        SkTest::ModalScript answers;
        answers.then(SkTest::ModalScript::expectMessage("Error", "Links field is missing!", "Ok"));
        answers.start();
        // Drops the requests recorded by earlier tests, so the check below sees those of this run.
        // A request for the field names would still be accepted there; one for the list would not.
        server.clearRequests();
        dlg->startButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(answers.finished(), 10000);
        QVERIFY2(answers.problems.isEmpty(), qPrintable(answers.problems.join("; ")));
        // Nothing was asked of the site and nothing removed.
        QVERIFY(server.requests().isEmpty() || !server.requestedPaths().join(" ").contains("/list/"));
        QCOMPARE(data->records.size(), 1);
        QVERIFY(dlg->startButton->isEnabled());
    }

    void abortStopsTheRun()
    {
        // A login of its own keeps this list away from the other tests. The order matters: 101 is
        // answered, 105 hangs, and 102 must never be reached.
        server.setResponse(QStringLiteral("/list/slowpoke/collection/coins"),
                           QByteArray("[[\"101\",\"a\"],[\"105\",\"b\"],[\"102\",\"c\"]]"));
        CLoopbackHttpServer::Response stalled;
        stalled.stall = true;
        server.setResponse(QStringLiteral("/item/105"), stalled);
        CGetMyCollectionDlgWin window(data.get(), 0, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        window.show();
        dlg->loginEdit->setText("slowpoke");
        // Once the first item has come, Abort is pressed while the second one hangs. The
        // clock starts there, not at Start: the list and the first item take longer in slower
        // builds, while the hanging item's wait counts from its own request.
        QElapsedTimer clock;
        connect(dlg->engine, &Script::progress, dlg, [dlg, &clock](int, const QString &text) {
            if (text == QLatin1String("1/3")) {
                clock.start();
                // The short delay lets the slot return and the run move on to item 105 before
                // Abort is pressed.
                QTimer::singleShot(50, dlg->abortButton, &QPushButton::click);
            }
        });
        dlg->startButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        // The hanging item's wait (3 s) was cut short.
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dlg->statusLabel->text(), QStringLiteral("1/3"));
        QVERIFY(dlg->resultState != 1);
        // An abort keeps what has already come: 101 stays in the collection, though the result is
        // not 1.
        QCOMPARE(titles(), QStringList({"Coin 101"}));
    }

    void anUnknownMemberIsReported()
    {
        // The answer is plain text, so JSON.parse in the list script fails and no ids are set.
        server.setResponse(QStringLiteral("/list/nobody/collection/coins"), QByteArray("No such member"));
        CGetMyCollectionDlgWin window(data.get(), 0, nullptr);
        CGetMyCollectionDlg *dlg = window.content;
        window.show();
        dlg->loginEdit->setText("nobody");
        SkTest::ModalScript answers;
        answers.then(SkTest::ModalScript::expectMessage("Error", "Wrong login", "Ok"));
        answers.start();
        dlg->startButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(answers.finished(), 10000);
        QVERIFY2(answers.problems.isEmpty(), qPrintable(answers.problems.join("; ")));
        QVERIFY(dlg->startButton->isEnabled());
        QVERIFY(window.isVisible());
        QCOMPARE(data->records.size(), 0);
        // The typed login is stored in the collection even though the run failed.
        QCOMPARE(data->options.value("ColnectLogin"), QStringLiteral("nobody"));
    }

    void pictures()
    {
        // Silver and a tinted theme.
        for (int theme : {0, 3}) {
            settings->theme->setTheme(theme);
            for (int mode : {0, 1}) {
                CGetMyCollectionDlgWin window(data.get(), mode, nullptr);
                // No run takes place here; the texts are set by hand to show a half-finished
                // state. Two of three is 66.7 percent, cut to 66.
                window.content->statusLabel->setText("2/3");
                window.content->progressBar->setValue(66);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QTest::qWait(100);
                const QString path = SkTest::outputPath("maker")
                                     + QStringLiteral("/catalogue-import-mode%1-theme%2.png").arg(mode).arg(theme);
                QVERIFY(window.grab().save(path));
                const QStringList faults = SkLook::faults(&window);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            }
        }
        // The settings are shared by the tests of this class, so the first theme is put back.
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestCatalogueImport)
#include "tst_catalogueimport.moc"
