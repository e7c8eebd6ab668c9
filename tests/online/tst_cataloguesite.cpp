// The lookup engine's flows for the collectables catalogue site: the list of a member's
// items, item rows, extra pages, field lists and synchronisation with its progress reports.
#include "cdatafile.h"
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "script.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Engine addresses and expected links use this public prefix. initTestCase sends requests for the
// host to the loopback server, so nothing here needs the real site.
const QString site = QStringLiteral("https://catalogue.example/");

// Builds the smallest package that can run an import. The scripts under Colnect have no names,
// only positions, so the empty strings hold places and must stay: the list reader is the third
// entry, the item reader the fourth, and the script that builds the list address the sixth.
CParserData cataloguePackage()
{
    CParserData p;
    p.name = QStringLiteral("Test");
    p.version = QStringLiteral("1");
    p.entries = {
            {QStringLiteral("Init"),
             {QStringLiteral("PTools.setParserListColnect({'Coins':'coins'});"
                             "PTools.setParserLangColnect({'English':'en'}, {'English':'en','German':'de'});")}},
            {QStringLiteral("Colnect"),
             {QString(),
              QString(),
              // The list: an array of [id, name] rows.
              QStringLiteral("var a = JSON.parse(PTools.resImage); var ids = [];"
                             "for (var i = 0; i < a.length; ++i) ids.push(String(a[i][0]));"
                             "PTools.setSearchResult(ids, ids, ids);"),
              // An item: rows id, name, country, themes.
              QStringLiteral("var r = PTools.rowsData;"
                             "var m = {'Title': r[1], 'Country': r[2], 'Themes': r[3]};"
                             "if (r.length > 4) m['Description'] = r[4];"
                             "PTools.setFields(m, '', '');"),
              QStringLiteral("PTools.setFieldsRequest('https://catalogue.example/fields/' + PTools.catName"
                             " + '/' + PTools.langCodeColnect);"),
              QStringLiteral("PTools.setRequest('https://catalogue.example/list/'"
                             " + encodeURIComponent(PTools.login) + '/' + PTools.typeCollect + '/' + PTools.catName,"
                             " 'https://catalogue.example/' + PTools.langCodeColnect + '/coins/coin/',"
                             " 'https://catalogue.example/item/');"),
              QStringLiteral("var p = PTools.getHtmlPage(); var m = /<c>(.*?)<\\/c>/.exec(p);"
                             "if (m) PTools.setCountry(m[1]);"),
              QString()}},
    };
    return p;
}

// Builds the JSON array that the item script reads by index: 101, Peru and Birds give ["101","Coin
// 101","Peru","Birds"]. The values are inserted unescaped, so they must not contain quotes or
// backslashes. With four columns the script sets no Description.
QByteArray itemRows(const QString &id, const QString &country, const QString &themes)
{
    return QStringLiteral("[\"%1\",\"Coin %1\",\"%2\",\"%3\"]").arg(id, country, themes).toUtf8();
}

} // namespace

// Each test makes its own data file and engine, but the loopback server and the static limits and
// addresses are shared. A test that changes an answer therefore affects later ones unless init
// sets that path again.
class TestCatalogueSite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void importAndSync();
    void itemsThatTimeOutAreNoSuccess();
    void emptyLists_data();
    void emptyLists();
    void progressWhenItemsAreSkipped();
    void fieldList_data();
    void fieldList();
    void extraPage_data();
    void extraPage();
    void itemIdsStayOneSegment();
    void itemLinks_data();
    void itemLinks();

private:
    // The engine has no parent, so the caller owns it. The tests declare the file before the
    // scoped pointer, so the engine is destroyed before the file it works on.
    Script *engineFor(CDataFile *file);
    CLoopbackHttpServer server;
};

void TestCatalogueSite::initTestCase()
{
    // The server must be listening before its address is taken for the redirection below.
    QVERIFY(server.listen());
    CScriptRunner::setProcessEventsInterval(20);
    CScriptRunner::setTimeLimit(2000);
    // Only the connection is redirected: links stored in items keep the public host, as
    // importAndSync checks.
    CSiteAddresses::setAddress(QStringLiteral("https://catalogue.example"), server.url().toString());
    Script::setCatalogueSite(site);
    Script::setItemTimeout(1500);
    Script::setPictureTimeout(1000);
}

// Qt runs this before each test and before each data row. Setting the item answers again undoes
// the stalled and failed items of itemsThatTimeOutAreNoSuccess and the redirect that extraPage
// puts on the page of 101.
void TestCatalogueSite::init()
{
    server.clearRequests();
    for (const QString id : {"101", "102", "103", "104"}) {
        server.setResponse(QStringLiteral("/item/") + id, itemRows(id, QStringLiteral("Peru"), QStringLiteral("Birds")));
        // The items set above already have a country, so their pages need not be fetched.
        server.setResponse(QStringLiteral("/en/coins/coin/") + id, QByteArray("no"), 404);
    }
}

Script *TestCatalogueSite::engineFor(CDataFile *file)
{
    auto *engine = new Script(file, nullptr);
    engine->setParser(cataloguePackage());
    engine->setTypeOperation(QStringLiteral("Colnect"));
    // The addresses an import's list script sets, for the runs that start without one.
    engine->itemUrl = site + QStringLiteral("item/");
    // The same address the package's list script would build for English, whose code is en.
    engine->detailUrl = site + QStringLiteral("en/coins/coin/");
    return engine;
}

// Follows the two steps of an import: importColnect fetches the list and hands over the ids
// through checkLinks, then the caller passes the chosen ids to syncColnect, which reports each
// item through fieldsClose.
void TestCatalogueSite::importAndSync()
{
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    // The list script encodes the member name, so "a b&c" becomes a%20b%26c. The last argument of
    // importColnect picks wish_list when true and collection when false, as emptyLists shows.
    server.setResponse(QStringLiteral("/list/a%20b%26c/wish_list/coins"), QByteArray("[[\"101\",\"x\"],[\"102\",\"y\"]]"));
    // The spies are attached before the import starts, because the first progress report, 0/2, is
    // checked too.
    QSignalSpy links(engine.data(), &Script::checkLinks);
    QSignalSpy progress(engine.data(), &Script::progress);
    QSignalSpy success(engine.data(), &Script::messageSuccessful);
    QSignalSpy errors(engine.data(), &Script::error);
    QList<FoundItem> items;
    // The found item is copied while the signal is being handled, since the engine moves on to the
    // next id afterwards.
    connect(engine.data(), &Script::fieldsClose, this, [&] { items.append(engine->foundItem()); });

    // The member's name is one word of the address; it never adds to its path or query.
    engine->importColnect(QStringLiteral("Colnect"), QStringLiteral("Coins"), QStringLiteral("English"),
                          QStringLiteral("a b&c"), true);
    // The list arrives through the event loop, so this waits for it. syncColnect below is
    // different: its results are checked right after it returns.
    QTRY_COMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).toStringList(), QStringList({"101", "102"}));
    QCOMPARE(progress.at(0).at(1).toString(), QStringLiteral("0/2"));

    engine->syncColnect({"101", "102"});
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).values.value("Title"), QStringLiteral("Coin 101"));
    QCOMPARE(items.at(1).values.value("Links"),
             QStringLiteral("Colnect(Coins)(English):https://catalogue.example/en/coins/coin/102"));
    // The stored link must lead back to its id, or an item already in the collection could not be
    // matched with the site's list.
    QCOMPARE(engine->parseColnectLink(items.at(1).values.value("Links")), QStringLiteral("102"));
    QCOMPARE(success.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(progress.last().at(0).toInt(), 100);
}

// Of four items, 102 gets no answer and 103 gets status 500. Items 101 and 104 must still arrive,
// and the two losses together give a single error at the end.
void TestCatalogueSite::itemsThatTimeOutAreNoSuccess()
{
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    CLoopbackHttpServer::Response stalled;
    stalled.stall = true;
    server.setResponse(QStringLiteral("/item/102"), stalled);
    server.setResponse(QStringLiteral("/item/103"), QByteArray(), 500);
    QSignalSpy success(engine.data(), &Script::messageSuccessful);
    QSignalSpy errors(engine.data(), &Script::error);
    int closed = 0;
    connect(engine.data(), &Script::fieldsClose, this, [&closed] { ++closed; });
    // No list import runs here, so the state it would leave is set by hand.
    engine->importMode = true;
    engine->totalItems = 4;
    engine->syncColnect({"101", "102", "103", "104"});
    // The stalled and the failed item are passed over, the others still arrive, and the run
    // is no success.
    QCOMPARE(closed, 2);
    QCOMPARE(success.count(), 0);
    QCOMPARE(errors.count(), 1);

    // A stop ends the run at once and claims nothing either.
    server.setResponse(QStringLiteral("/item/102"), itemRows("102", "Peru", "Birds"));
    // The stop is requested before syncColnect is called, so starting a run must not clear it.
    engine->abort();
    engine->syncColnect({"101", "102"});
    QCOMPARE(success.count(), 0);
}

// "[]" is a valid list without rows, while the other answers, the empty body included, are not
// JSON. The user gets a different message for each of the two cases.
void TestCatalogueSite::emptyLists_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty list") << QByteArray("[]") << "List is empty";
    QTest::newRow("unknown member") << QByteArray("No member called x") << "Wrong login";
    QTest::newRow("site's not-found answer") << QByteArray("Member not found: x") << "Wrong login";
    QTest::newRow("nothing") << QByteArray() << "Wrong login";
}

void TestCatalogueSite::emptyLists()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    server.setResponse(QStringLiteral("/list/m/collection/coins"), answer);
    QSignalSpy errors(engine.data(), &Script::error);
    QSignalSpy status(engine.data(), &Script::statusMes);
    QSignalSpy links(engine.data(), &Script::checkLinks);
    engine->importColnect(QStringLiteral("Colnect"), QStringLiteral("Coins"), QStringLiteral("English"),
                          QStringLiteral("m"), false);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), error);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Not found"));
    // Without checkLinks the caller has no ids to synchronise, so a failed list must not send it.
    QCOMPARE(links.count(), 0);
}

// Ids that are left out still count as done. With 10 items in the list and 4 to fetch, the run
// starts at 10 - 4 = 6, reported as 60 percent, and each item adds one until 100.
void TestCatalogueSite::progressWhenItemsAreSkipped()
{
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    QSignalSpy progress(engine.data(), &Script::progress);
    engine->importMode = true;
    engine->totalItems = 10;
    int closed = 0;
    connect(engine.data(), &Script::fieldsClose, this, [&closed] { ++closed; });
    engine->syncColnect({"101", "102", "103", "104"});
    QCOMPARE(closed, 4);
    QStringList reports;
    for (const auto &report : progress)
        reports.append(QString::number(report.at(0).toInt()) + QLatin1Char(' ') + report.at(1).toString());
    QCOMPARE(reports, QStringList({"60 6/10", "70 7/10", "80 8/10", "90 9/10", "100 10/10"}));
}

// The last part of the path is the language code from the package's second language table. The
// English name column is dropped for German but stays for English.
void TestCatalogueSite::fieldList_data()
{
    QTest::addColumn<QString>("localisation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("keepsEnglishName");
    QTest::newRow("German") << "German" << "/fields/coins/de" << false;
    QTest::newRow("English") << "English" << "/fields/coins/en" << true;
}

void TestCatalogueSite::fieldList()
{
    QFETCH(QString, localisation);
    QFETCH(QString, path);
    QFETCH(bool, keepsEnglishName);
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    server.setResponse(path, QByteArray("[\"Name\",\"Name En\",\"Year\"]"));
    engine->extraKeys = QStringList({"Year", "Links"});
    QSignalSpy done(engine.data(), &Script::finishParserFieldColnect);
    // The category and the extra keys are set before setLang, because setLang already triggers the
    // request, whose address contains the category.
    engine->searchIndex = QStringLiteral("Coins");
    engine->setLang(localisation);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(engine->listFields.contains(QStringLiteral("Name En")), keepsEnglishName);
    QVERIFY(engine->selection.endsWith(QStringLiteral(";Year;Links;")));

    // A list of three characters or fewer is passed over without a word.
    server.setResponse(path, QByteArray("[]"));
    engine->setFieldsColnect(QStringLiteral("Coins"));
    // The first request came from setLang, the second from the direct call above.
    QTRY_VERIFY(server.requestedPaths().count(path) == 2);
    // No signal marks the ignored answer, so a short wait gives a wrong one time to show up.
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
}

// The site's page is asked for only when the item rows lack a country. Redirects to the same host
// over https, absolute or relative, are followed; those to another host, to plain http or straight
// to the loopback address are not, and the country stays empty.
void TestCatalogueSite::extraPage_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("asked");
    const QByteArray noCountry = itemRows("101", QString(), "Birds");
    QTest::newRow("same host over https") << noCountry << "https://catalogue.example/page/101" << "Chile" << true;
    QTest::newRow("relative") << noCountry << "/page/101" << "Chile" << true;
    QTest::newRow("other host") << noCountry << "https://elsewhere.example/page/101" << "" << true;
    QTest::newRow("plain http") << noCountry << "http://catalogue.example/page/101" << "" << true;
    // The real port is known here because Qt runs the data functions after initTestCase.
    QTest::newRow("loopback") << noCountry << server.url(QStringLiteral("/page/101")).toString() << "" << true;
    QTest::newRow("nothing missing") << itemRows("101", "Peru", "Birds") << "/page/101" << "Peru" << false;
}

void TestCatalogueSite::extraPage()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, redirect);
    QFETCH(QString, country);
    QFETCH(bool, asked);
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    // A value from an earlier item must not fill the gap: the rows with a refused redirect expect
    // an empty country, not this text.
    engine->country = QStringLiteral("left over");
    engine->importColnect(QStringLiteral("Colnect"), QStringLiteral("Coins"), QStringLiteral("English"),
                          QStringLiteral("m"), false);
    server.setResponse(QStringLiteral("/item/101"), rows);
    CLoopbackHttpServer::Response moved;
    moved.status = 302;
    moved.headers.append({"Location", redirect.toUtf8()});
    server.setResponse(QStringLiteral("/en/coins/coin/101"), moved);
    server.setResponse(QStringLiteral("/page/101"), QByteArray("<html><c>Chile</c></html>"));
    // Clearing the requests keeps the answers set above, and the checks below depend on that.
    server.clearRequests();
    QSignalSpy closed(engine.data(), &Script::fieldsClose);
    engine->getDetail(QStringLiteral("101"));
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(engine->foundItem().values.value(QStringLiteral("Country")), country);
    // A refused redirect still counts as asked, since the page itself lies on the site; just the
    // step to the new address is missing.
    QCOMPARE(server.requestedPaths().contains(QStringLiteral("/en/coins/coin/101")), asked);
    if (asked)
        QCOMPARE(server.requests().last().headers.value("user-agent"), QByteArray("MyOwnBrowser 1.0"));
}

// An id comes from the site's answer and may hold anything. Its slashes, question mark, equals
// sign and hash must be percent-encoded, so that it can neither climb out of /item/ nor start a
// query or fragment.
void TestCatalogueSite::itemIdsStayOneSegment()
{
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    engine->importMode = true;
    engine->totalItems = 1;
    server.clearRequests();
    engine->syncColnect({QStringLiteral("7/../../admin?drop=1#x")});
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().at(0).target, QStringLiteral("/item/7%2F..%2F..%2Fadmin%3Fdrop%3D1%23x"));
}

// Only a link to the current site and category gives an id; other text gives an empty one.
void TestCatalogueSite::itemLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("id");
    QTest::newRow("item") << "Colnect(Coins)(English):https://catalogue.example/en/coins/coin/4711" << "4711";
    QTest::newRow("other category") << "https://catalogue.example/en/stamps/stamp/4711" << "";
    QTest::newRow("other site") << "https://catalogue.evil/en/coins/coin/4711" << "";
    // The X stands where the host has its dot, so this would match if the address went into a
    // pattern unescaped.
    QTest::newRow("dot is no wildcard") << "https://catalogueXexample/en/coins/coin/4711" << "";
    QTest::newRow("own item") << "my own note" << "";
}

void TestCatalogueSite::itemLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, id);
    CDataFile file(nullptr, nullptr);
    QScopedPointer<Script> engine(engineFor(&file));
    // No import has run to choose the category, so it is set here before the link is parsed.
    engine->searchIndex = QStringLiteral("Coins");
    QCOMPARE(engine->parseColnectLink(link), id);
}

// The network and the timers need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestCatalogueSite)
#include "tst_cataloguesite.moc"
