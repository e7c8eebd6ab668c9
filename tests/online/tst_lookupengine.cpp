// The lookup engine and its script interface: declarations, searches and item lookups of the
// three kinds of source, the values it hands on, and what package scripts can and cannot reach.
#include "chtmlpagereader.h"
#include "cdatafile.h"
#include "cloopbackhttpserver.h"
#include "clookupscripthost.h"
#include "cscriptrunner.h"
#include "cscriptsandbox.h"
#include "csiteaddresses.h"
#include "script.h"
#include "sktestenv.h"
#include "xmlsaxhandler.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest/QtTest>

namespace {

// A page reader that records what it was asked to load; the test answers for it.
class FakePageReader : public CHtmlPageReader
{
public:
    using CHtmlPageReader::CHtmlPageReader;
    // The engine sets the mode on the reader. The value is kept so that a test can read back
    // whether a result list (0) or an item page (1) was asked for.
    void setMode(int value) override { currentMode = value; }
    int mode() const override { return currentMode; }
    // Nothing is fetched and no signal is sent from here. A test that wants an answer emits
    // finishParserCommon or finishParserDetail on the reader itself, so it decides when and with
    // what records the engine goes on.
    void load(const QString &url, const CParserData &, int entry, int script) override
    {
        loads.append({url, entry, script});
    }
    // One request as the engine made it: entry is the position in the package's entries and script
    // the position in that entry's script list, both counted from 0.
    struct Load
    {
        QString url;
        int entry;
        int script;
    };
    QList<Load> loads;
    // Neither of the modes the tests expect, so a comparison with 0 or 1 cannot pass unless
    // setMode was called.
    int currentMode = -1;
};

// The factory in initTestCase overwrites this for each reader it makes. The reader belongs to the
// parent given there, so a test has to use the pointer while its own engine lives, and pick it up
// before another engine is built.
FakePageReader *lastReader = nullptr;

// Tests differ in their entries alone. An entry is a name with a list of scripts, and the engine
// picks a script by its position in that list, which is why many packages below pad the list with
// empty QString() places.
CParserData package(const QList<ParserEntry> &entries)
{
    CParserData result;
    result.name = QStringLiteral("Test");
    result.version = QStringLiteral("1");
    result.entries = entries;
    return result;
}

// PNG keeps colours exactly, so a test can tell which picture arrived by comparing a single pixel
// with the colour passed in.
QByteArray png(const QColor &colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs a script in a reduced engine's "PTools" world and returns the engine.
QString evalText(Script &engine, const QString &script)
{
    // The script stands at position 1 of "Init", behind an empty one, because position 0 would
    // already run inside setParser.
    CParserData p = package({{QStringLiteral("Init"), {QString(), script}}});
    engine.setParser(p);
    // This call is made for its side effect: it runs script 1 of "Init". The returned rows are
    // dropped, and the text is what the script left through PTools.setParserSel.
    engine.declaredFields();
    return engine.selection;
}

} // namespace

// Qt Test calls the private slots in the order declared here, initTestCase first, and runs a test
// once for each row of the _data slot named after it. The order matters: the tests share one
// server and process-wide settings, and some rely on replies or request counts left by an earlier
// slot.
class TestLookupEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void declarations();
    void scriptInterface();
    void fieldMappingDeclaration_data();
    void fieldMappingDeclaration();
    void sandbox();
    void runawayScriptStops_data();
    void runawayScriptStops();
    void memoryBoundEndsTheLookup();
    void workerMemoryBound_data();
    void workerMemoryBound();
    void replyNodesShareTheBudget();
    void pageSourceSearch();
    void amazonSearchAndItem();
    void amazonResultList();
    void amazonRecordRules();
    void pageItemRecord();
    void downloadPixmapTimesOut();
    void refusesOtherSchemes();
    void siteAddresses_data();
    void siteAddresses();
    void roadTest_data();
    void roadTest();

private:
    // Replies registered for a path stay for the tests that follow, and the requests received add
    // up until clearRequests is called.
    CLoopbackHttpServer server;
};

void TestLookupEngine::initTestCase()
{
    QVERIFY(server.listen());
    // This must come before the first Script is built, since tests read lastReader straight after
    // constructing their engine.
    Script::setHtmlReaderFactory([](QObject *parent) {
        lastReader = new FakePageReader(parent);
        return lastReader;
    });
    // These settings hold for the whole program. The short time limit lets runawayScriptStops
    // finish inside its 3000 ms; a test that needs another limit sets it and puts the old one
    // back.
    CScriptRunner::setProcessEventsInterval(20);
    CScriptRunner::setTimeLimit(400);
    CSiteAddresses::setAddress(QStringLiteral("https://books.example"), server.url().toString());
}

// Follows a package from hand-over to selection: setParser runs script 0 of "Init",
// setTypeOperation runs script 0 of the chosen entry, and the name lists show which scripts took
// effect.
void TestLookupEngine::declarations()
{
    Script engine(nullptr, nullptr);
    engine.setParser(package({{QStringLiteral("Init"),
                               {QStringLiteral("PTools.setParserList(['A', 'Worldcat']);"
                                               "PTools.setParserLang({'English':'en','German':'de'},"
                                               "                     {'English':'en'});"
                                               "PTools.setParserIndex({'Books':'b','All':'a'});")}}}));
    // "Init" script 0 runs whenever a package is handed over.
    QCOMPARE(engine.parserNames(), QStringList({"A", "Worldcat"}));
    // "English" stands in both maps given to setParserLang and is listed once for each of them;
    // the names are not merged.
    QCOMPARE(engine.localisationNames(), QStringList({"English", "English", "German"}));
    // The categories come back as All, Books although the script writes Books first, so the order
    // written in a script does not carry over.
    QCOMPARE(engine.categoryNames(), QStringList({"All", "Books"}));

    // A name that is no entry selects "ERROR", and a search of it runs and loads nothing.
    engine.setTypeOperation(QStringLiteral("Nowhere"));
    QCOMPARE(engine.source(), QStringLiteral("ERROR"));
    engine.search(QStringLiteral("x"), QString(), QStringLiteral("Nowhere"), QStringLiteral("Books"),
                  QStringLiteral("English"));
    // lastReader is still this engine's reader here, because no other Script has been built since.
    QVERIFY(lastReader->loads.isEmpty());

    // Of two entries with one name the later one serves; an entry without scripts runs
    // nothing.
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Twice"), {QStringLiteral("PTools.setParserList(['first']);")}},
                              {QStringLiteral("Twice"), {QStringLiteral("PTools.setParserList(['later']);")}},
                              {QStringLiteral("Bare"), {}}}));
    // Both entries declare a different name list in script 0, so the list that remains shows which
    // of the two was run.
    engine.setTypeOperation(QStringLiteral("Twice"));
    QCOMPARE(engine.parserNames(), QStringList({"later"}));
    // The entry exists, so it is selected under its own name instead of "ERROR", even though there
    // is no script 0 to run.
    engine.setTypeOperation(QStringLiteral("Bare"));
    QCOMPARE(engine.source(), QStringLiteral("Bare"));
    QCOMPARE(engine.fieldSelection(QStringLiteral("Bare")), QString());

    // Without "Init" nothing runs at all.
    Script bare(nullptr, nullptr);
    // The script sits at position 2, where pageSourceSearch shows a search address being built. It
    // would cause a load if it ran, so an empty load list below means that it did not.
    bare.setParser(package({{QStringLiteral("A"), {QString(), QString(), QStringLiteral("PTools.setRequest('https://books.example/x');")}}}));
    bare.search(QStringLiteral("x"), QString(), QStringLiteral("A"), QString(), QString());
    // Building the second engine has replaced lastReader, so this looks at the reader of "bare".
    QVERIFY(lastReader->loads.isEmpty());
    QCOMPARE(bare.fieldSelection(QStringLiteral("A")), QString());
}

// Runs short scripts one after another in a single engine and checks the members they set. Values
// survive from one run to the next, and several checks depend on that.
void TestLookupEngine::scriptInterface()
{
    Script engine;
    // The selection text that evalText returns is dropped; the checks read the engine's members
    // directly.
    const auto run = [&engine](const QString &script) { evalText(engine, script); };

    run(QStringLiteral("PTools.setParserLangAmazon({'A':'1'}); PTools.setParserLangAmazon({'B':'2'});"));
    QCOMPARE(engine.localisationNames(), QStringList({"B"}));
    // Two calls leave one code, so in the Amazon form a later call replaces the codes together
    // with the names. The plain setParserLang below replaces the names but adds to the codes.
    QCOMPARE(engine.localisationCodes.size(), 1);
    run(QStringLiteral("PTools.setParserLang({'A':'1'}); PTools.setParserLang({'B':'2'});"));
    QCOMPARE(engine.localisationNames(), QStringList({"B"}));
    // The codes of every call stay.
    QCOMPARE(engine.localisationCodes.keys(), QStringList({"A", "B"}));

    // The second call gives just one address. The detail and item addresses of the first call must
    // be emptied by it, otherwise "b" and "c" would be left over beside the new "z".
    run(QStringLiteral("PTools.setRequest('a','b','c'); PTools.setRequest('z');"));
    QCOMPARE(engine.requestUrl, QStringLiteral("z"));
    QVERIFY(engine.detailUrl.isEmpty() && engine.itemUrl.isEmpty());

    // The text is read as hex digits, not as two letters: fb is the byte 11111011, whose six-bit
    // groups 111110 and 110000 give "+" and "w", padded to "+w==". "+" and "=" have a meaning in a
    // query string, so they become %2B and %3D.
    QCOMPARE(CLookupScriptHost::base64ForQuery(QStringLiteral("fb")), QStringLiteral("%2Bw%3D%3D"));
    run(QStringLiteral("PTools.setParserSel([PTools.toBase64('fb')]);"));
    // The selection text starts with NEW_SCRIPT and puts a semicolon after that and after each
    // element, so an empty element shows up as two semicolons in a row.
    QCOMPARE(engine.selection, QStringLiteral("NEW_SCRIPT;%2Bw%3D%3D;"));

    // A line break tag turns into a newline and the other tags are removed. The empty list in the
    // next run leaves the earlier description standing instead of clearing it.
    run(QStringLiteral("PTools.setDescription(['<dd>a<br />b</dd>']);"));
    QCOMPARE(engine.description, QStringLiteral("a\nb"));
    run(QStringLiteral("PTools.setDescription([]);"));
    QCOMPARE(engine.description, QStringLiteral("a\nb"));

    // Reading catName with no category selected gives an empty text; the timestamp is
    // escaped for a query string.
    run(QStringLiteral("PTools.setParserSel([PTools.catName, PTools.utf16ToString('\\\\u0041'),"
                       " PTools.timestamp.indexOf(':') < 0 && PTools.timestamp.indexOf('%3A') > 0]);"));
    QCOMPARE(engine.selection, QStringLiteral("NEW_SCRIPT;;A;true;"));

    // detailData: writing null changes nothing; writing a map replaces it.
    engine.detailData.insert(QStringLiteral("k"), QStringLiteral("v"));
    run(QStringLiteral("PTools.detailData = null;"));
    QCOMPARE(engine.detailData.value(QStringLiteral("k")), QStringLiteral("v"));
    // The script takes the map, adds a key and assigns the map back as a whole. The number 7
    // arrives as the text "7", since the values are read as strings.
    run(QStringLiteral("var d = PTools.detailData; d.n = 7; PTools.detailData = d;"));
    QCOMPARE(engine.detailData.value(QStringLiteral("n")), QStringLiteral("7"));
}

// Expected number for each type word in a field declaration. TYPE_YEAR and TYPE_NUMBER share 0,
// while an empty or unknown word gives -1, which keeps it apart from the valid 0.
void TestLookupEngine::fieldMappingDeclaration_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("year") << "TYPE_YEAR" << 0;
    QTest::newRow("number") << "TYPE_NUMBER" << 0;
    QTest::newRow("rating") << "TYPE_RATING" << 1;
    QTest::newRow("image") << "TYPE_IMAGE" << 3;
    QTest::newRow("date") << "TYPE_DATE" << 7;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown") << "TYPE_THING" << -1;
}

void TestLookupEngine::fieldMappingDeclaration()
{
    QFETCH(QString, type);
    QFETCH(int, code);
    Script engine;
    engine.setParser(package({{QStringLiteral("Init"),
                               {QString(), QStringLiteral("PTools.setFieldsSetTmp([{name:'Year', idName:'date', type:'%1', isHide:true}]);").arg(type)}}}));
    // declaredFields runs script 1 of "Init" and returns what it declared. One row is expected for
    // every type tested, so an unknown type is marked with -1 and the field is not dropped.
    const QList<ParserFieldMap> rows = engine.declaredFields();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().type, code);
    QCOMPARE(rows.first().name, QStringLiteral("Year"));
    QCOMPARE(rows.first().idName, QStringLiteral("date"));
    QVERIFY(rows.first().isHide);
}

void TestLookupEngine::sandbox()
{
    // Package scripts reach the host's own calls only: nothing of QObject, the engine, its
    // slots beyond the listed three, or its network managers and readers.
    Script engine(nullptr, nullptr);
    // Names that a script can see are collected in "seen" and put in front of two calls that must
    // exist. If "search" were reachable the text would read NEW_SCRIPT;search;function;function;
    // and the two function entries show that an empty list does not come from a host without any
    // calls.
    const QString probe = QStringLiteral(
            "var seen = [];"
            "for (var name in {deleteLater:1, destroyed:1, objectName:1, parent:1, setParser:1,"
            "                  search:1, getDetail:1, mainManager:1, htmlReader:1,"
            "                  downloadPixmap:1, evaluateFile:1, setDataFile:1, dumpObjectInfo:1})"
            "    if (typeof PTools[name] !== 'undefined') seen.push(name);"
            "PTools.setParserSel(seen.concat([typeof PTools.setParserList, typeof PTools.setLang]));");
    QCOMPARE(evalText(engine, probe), QStringLiteral("NEW_SCRIPT;function;function;"));
}

// The two rows need different ways of stopping. In the second, each further "a" doubles the ways
// to split the run between the nested repeats, and as no "b" follows, a backtracking matcher goes
// through them all within one call.
void TestLookupEngine::runawayScriptStops_data()
{
    QTest::addColumn<QString>("runaway");
    QTest::newRow("endless loop") << "while (true) {}";
    // One call into the engine that never comes back to a point where it could be asked to
    // stop: a regular expression that backtracks for ever.
    QTest::newRow("one long engine call") << "/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa');";
}

void TestLookupEngine::runawayScriptStops()
{
    // A script that never ends is stopped at the time limit and the flow goes on.
    QFETCH(QString, runaway);
    Script engine;
    QElapsedTimer clock;
    clock.start();
    // Script 0 runs inside setParser, so this call returns only once the runaway has been stopped.
    // The name list is set before the runaway part starts.
    engine.setParser(package({{QStringLiteral("Init"),
                               {QStringLiteral("PTools.setParserList(['before']); ") + runaway,
                                QStringLiteral("PTools.setParserSel(['after']);")}}}));
    QVERIFY(clock.elapsed() < 3000);
    // What a script did before it was stopped stays in force; it is not rolled back.
    QCOMPARE(engine.parserNames(), QStringList({"before"}));
    // Runs script 1 of the same entry, which shows that the engine still executes scripts after
    // one was cut off.
    engine.declaredFields();
    QCOMPARE(engine.selection, QStringLiteral("NEW_SCRIPT;after;"));
}

void TestLookupEngine::memoryBoundEndsTheLookup()
{
    // A script that builds without end stops at the memory bound: the search ends with the
    // reason, and the next lookup runs again.
    const int before = CScriptSandbox::memoryLimitMb();
    const int limitBefore = CScriptRunner::timeLimit();
    CScriptSandbox::setMemoryLimitMb(64);
    // The limit of 400 from initTestCase could stop the script first and give a different reason,
    // so it is raised to make sure that memory is what ends it.
    CScriptRunner::setTimeLimit(10000);
    Script engine(nullptr, nullptr);
    // Joining 1,000,001 empty places puts 1,000,000 x characters between them. Adding the running
    // count and changing the case makes each round build a new long text, and the array keeps them
    // all in use.
    engine.setParser(package({{QStringLiteral("Init"), {QStringLiteral("PTools.setParserList(['Site']);")}},
                              {QStringLiteral("Site"),
                               {QString(), QString(),
                                QStringLiteral("var big = new Array(1000001).join('x'); var all = [];"
                                               "for (;;) all.push((big + all.length).toUpperCase());")}}}));
    QSignalSpy results(&engine, &Script::searchResult);
    QSignalSpy status(&engine, &Script::statusMes);
    QElapsedTimer clock;
    clock.start();
    engine.search(QStringLiteral("x"), QString(), QStringLiteral("Site"), QString(), QString());
    QVERIFY(clock.elapsed() < 3000);
    // The result is there as soon as search returns, without waiting for events, because the
    // address script fails before any request is sent. A failed search still reports once, with an
    // empty name list, so a caller waiting for searchResult is not left hanging.
    QCOMPARE(results.size(), 1);
    QVERIFY(results.first().at(1).toStringList().isEmpty());
    QVERIFY(status.last().at(0).toString().contains(QLatin1String("too much memory")));
    // Both bounds apply to the whole process and have to go back before the package is run again
    // and before other tests start.
    CScriptSandbox::setMemoryLimitMb(before);
    CScriptRunner::setTimeLimit(limitBefore);
    // Handing over the same package again runs "Init" script 0 anew, this time under the restored
    // bounds.
    engine.setParser(engine.parser());
    QCOMPARE(engine.parserNames(), QStringList({"Site"}));
}

void TestLookupEngine::workerMemoryBound_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("1,000,000-character strings")
        << "var big = new Array(1000001).join('x'); var all = [];"
           "for (;;) all.push((big + all.length).toUpperCase());";
    // Joining 100,000 empty places with "1," and splitting at the commas gives 100,000 short
    // pieces, the last one empty. Memory goes into many small values here, where the other row
    // uses few long ones.
    QTest::newRow("arrays of numbers") << "var all = []; for (;;) all.push(new Array(100000).join('1,').split(','));";
}

// Uses the sandbox directly, without a Script around it, so the outcome, the error text and the
// size of the worker can be checked.
void TestLookupEngine::workerMemoryBound()
{
    // A script that takes memory without end is stopped at the bound, long before its
    // deadline, with the reason; the worker stays near the bound, and the next script runs.
    QFETCH(QString, script);
    const int before = CScriptSandbox::memoryLimitMb();
    CScriptSandbox::setMemoryLimitMb(64);
    // A plain QObject is enough as host, since these scripts call nothing on it. It is declared
    // before the sandbox and therefore destroyed after it.
    QObject host;
    CScriptSandbox sandbox;
    sandbox.setHost(&host);
    QElapsedTimer clock;
    clock.start();
    // The second argument is a point in time on the sandbox's own clock, not a duration, hence
    // now() plus 30000.
    const CScriptSandbox::Result result = sandbox.evaluate(script, CScriptSandbox::now() + 30000);
    const qint64 elapsed = clock.elapsed();
    // Put back before the checks: a failed QVERIFY2 returns from the function at once and would
    // otherwise leave the small limit on for the tests that follow.
    CScriptSandbox::setMemoryLimitMb(before);
    // The engine may report its failed allocation as the script's error, or the worker ends.
    QVERIFY2(result.outcome == CScriptSandbox::WorkerFailed || result.outcome == CScriptSandbox::ScriptError,
             qPrintable(QString::number(result.outcome)));
    QVERIFY2(result.error.contains(QLatin1String("memory"), Qt::CaseInsensitive), qPrintable(result.error));
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    // The limit of 64 MB plus 64 MB of room for the worker itself, compared in KB: 128 * 1024 =
    // 131072.
    QVERIFY2(CScriptSandbox::peakWorkerKb() < (64 + 64) * 1024, qPrintable(QString::number(CScriptSandbox::peakWorkerKb())));
    // The same sandbox is used again without another setHost, so it must recover by itself even if
    // the worker ended.
    const CScriptSandbox::Result next = sandbox.evaluate(QStringLiteral("6 * 7"), CScriptSandbox::now() + 30000);
    QCOMPARE(int(next.outcome), int(CScriptSandbox::Finished));
    QCOMPARE(next.value.toInt(), 42);
}

void TestLookupEngine::replyNodesShareTheBudget()
{
    // Every text node of an XML reply runs a script; however short each is, together they
    // stop at the lookup's budget and the search says why.
    QByteArray xml = "<R>";
    // Each number is a text node that runs a script of 100 ms. Sixty of them would need 6000 ms,
    // while a single one stays within the limit for one script, so just the shared budget can end
    // this search early.
    for (int i = 0; i < 60; ++i)
        xml += "<Item><T>" + QByteArray::number(i) + "</T></Item>";
    xml += "</R>";
    server.setResponse(QStringLiteral("/many"), xml, 200, "text/xml");
    const int before = CScriptRunner::lookupBudget();
    CScriptRunner::setLookupBudget(800);
    // Declared before the engine that receives its address, so it is destroyed after it.
    CDataFile file(nullptr, nullptr);
    Script engine(&file, nullptr);
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Amazon"),
                               {QString(),
                                QStringLiteral("PTools.setRequestAmazonCommon('%1');").arg(server.url(QStringLiteral("/many")).toString())}},
                              {QStringLiteral("ParserXml"),
                               {QStringLiteral("var t = new Date().getTime(); while (new Date().getTime() - t < 100) {}"
                                               "PTools.addData('name', PTools.currentData);")}}}));
    QSignalSpy results(&engine, &Script::searchResult);
    QSignalSpy status(&engine, &Script::statusMes);
    QElapsedTimer clock;
    clock.start();
    engine.search(QStringLiteral("t"), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QString());
    // The reply arrives through the event loop, so the result has to be waited for. The wait
    // allows 5000 ms, and the check on the clock after it is the stricter one.
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 5000);
    QVERIFY(clock.elapsed() < 2500);
    QVERIFY(results.first().at(1).toStringList().isEmpty());
    QVERIFY(status.last().at(0).toString().contains(QLatin1String("took too long")));
    CScriptRunner::setLookupBudget(before);
    // amazonSearchAndItem counts the requests on this shared server from zero.
    server.clearRequests();
}

void TestLookupEngine::pageSourceSearch()
{
    Script engine(nullptr, nullptr);
    // Taken right after the engine is built, while lastReader is certain to be this engine's
    // reader.
    FakePageReader *reader = lastReader;
    // For a page source, script 2 builds the search address, 3 reads the result page, 4 builds the
    // item address and 5 reads the item page. Script 3 is empty and 5 is absent here, because the
    // fake reader runs neither.
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Site"),
                               {QString(), QString(),
                                QStringLiteral("PTools.setRequest('https://books.example/s?q=' + encodeURIComponent(PTools.searchName));"),
                                QString(),
                                QStringLiteral("PTools.requestDetail = 'https://books.example/i/' + PTools.itemId;")}}}));
    QSignalSpy results(&engine, &Script::searchResult);
    QSignalSpy status(&engine, &Script::statusMes);

    // Only a code: the code is what is searched.
    engine.search(QString(), QStringLiteral("080442957X"), QStringLiteral("Site"), QStringLiteral("Books"), QStringLiteral("English"));
    QCOMPARE(reader->loads.size(), 1);
    QCOMPARE(reader->loads.last().url, QStringLiteral("https://books.example/s?q=080442957X"));
    // Entry 1 is "Site", which comes after "Init" in the package.
    QCOMPARE(reader->loads.last().entry, 1);
    QCOMPARE(reader->loads.last().script, 3);
    QCOMPARE(reader->mode(), 0);

    engine.search(QStringLiteral("war & peace"), QString(), QStringLiteral("Site"), QString(), QString());
    // encodeURIComponent turns the blanks into %20 and "&" into %26. A bare "&" would end the q
    // parameter, and the site would be asked for "war" alone.
    QCOMPARE(reader->loads.last().url, QStringLiteral("https://books.example/s?q=war%20%26%20peace"));

    // The reader's records become the three lists; none at all reads "Not found".
    QMap<QString, QString> one{{"name", "N"}, {"id", "7"}, {"image", "https://books.example/c.png"}};
    // The second record has a name but neither id nor image. Its places are filled with empty
    // texts, so position 1 in all three lists still belongs to the same record.
    emit reader->finishParserCommon({one, {{"name", "M"}}});
    // The two searches above have sent no result by themselves; the first searchResult comes with
    // the reader's records.
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.last().at(0).toStringList(), QStringList({"https://books.example/c.png", ""}));
    QCOMPARE(results.last().at(1).toStringList(), QStringList({"N", "M"}));
    QCOMPARE(results.last().at(2).toStringList(), QStringList({"7", ""}));
    QCOMPARE(status.last().at(0).toString(), QString());
    emit reader->finishParserCommon({});
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Not found"));

    // The item page: script 4 builds the address, the reader reads it with script 5.
    engine.getDetail(QStringLiteral("7"));
    QCOMPARE(reader->loads.last().url, QStringLiteral("https://books.example/i/7"));
    QCOMPARE(reader->loads.last().script, 5);
    QCOMPARE(reader->mode(), 1);
}

void TestLookupEngine::amazonSearchAndItem()
{
    // Both searches and the item lookup get this same reply; what differs is the ParserXml script
    // that reads it, 0 for a search and 1 for an item.
    server.setResponse(QStringLiteral("/xml"),
                       "<R><Items><Item><ASIN>A1</ASIN><T>One</T></Item>"
                       "<Item><ASIN>A2</ASIN><T>Two</T></Item></Items></R>",
                       200, "text/xml");
    Script engine(nullptr, nullptr);
    const QString base = server.url(QStringLiteral("/xml")).toString();
    // In "Amazon", script 1 builds the text search and script 2 builds both the ISBN search and
    // the item request. Script 2 takes the parameter name from PTools.idType, so the engine has to
    // set idType before running it.
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Amazon"),
                               {QString(),
                                QStringLiteral("PTools.setRequestAmazonCommon('%1?text=' + PTools.searchName);").arg(base),
                                QStringLiteral("PTools.setRequestAmazonDetail('%1?' + PTools.idType + '=' + PTools.itemId);").arg(base)}},
                              {QStringLiteral("ParserXml"),
                               {QStringLiteral("if (PTools.nameXml(0) == 'ASIN') PTools.addData('id', PTools.currentData);"
                                               "if (PTools.nameXml(0) == 'T') PTools.addData('name', PTools.currentData);"),
                                QStringLiteral("if (PTools.nameXml(0) == 'T') PTools.addData('Title', PTools.currentData);")}}}));

    // A code searches by ISBN (script 2), no code by text (script 1).
    engine.search(QStringLiteral("t"), QStringLiteral("123"), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    // The code wins over the search text: "t" is passed as well, but the request carries ISBN=123.
    QCOMPARE(engine.idType, QStringLiteral("ISBN"));
    QVERIFY(engine.requestUrl.endsWith(QLatin1String("?ISBN=123")));
    engine.search(QStringLiteral("t"), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    QVERIFY(engine.requestUrl.endsWith(QLatin1String("?text=t")));
    // Both searches reach the server, the first one too, although the second follows before its
    // reply can be read. Waiting here also keeps them clear of the item lookup below.
    QTRY_COMPARE(server.requests().size(), 2);

    // The item lookup by ISBN: blockInterface around it, fieldsClose at its end.
    QSignalSpy block(&engine, &Script::blockInterface);
    QSignalSpy closed(&engine, &Script::fieldsClose);
    engine.getDetailByIsbn(QStringLiteral("9780000000001"));
    QTRY_COMPARE(closed.size(), 1);
    // blockInterface comes as a pair, true when the lookup starts and false when it ends, so a
    // window that locks on the first is released by the second.
    QCOMPARE(block.size(), 2);
    QCOMPARE(block.at(0).at(0).toBool(), true);
    QCOMPARE(block.at(1).at(0).toBool(), false);
    // The reply has two T elements and the script stores both under Title. The later one replaces
    // the earlier, which leaves "Two".
    QCOMPARE(engine.foundItem().values.value(QStringLiteral("Title")), QStringLiteral("Two"));

    // A slow answer to an earlier item request never fills the item looked up after it.
    server.setHandler(QStringLiteral("/slow"), [](const CLoopbackHttpServer::Request &) {
        CLoopbackHttpServer::Response r;
        r.body = "<R><Item><T>Late</T></Item></R>";
        r.contentType = "text/xml";
        r.delayMs = 300;
        return r;
    });
    // Changes script 2 of the "Amazon" entry inside the engine's own package, without setParser,
    // so nothing else is reset. The item id then chooses between the slow and the quick address.
    engine.package.entries[1].scripts[2] = QStringLiteral(
            "PTools.setRequestAmazonDetail((PTools.itemId == 'slow' ? '%1' : '%2') + '?' + PTools.itemId);")
            .arg(server.url(QStringLiteral("/slow")).toString(), base);
    engine.getDetailByIsbn(QStringLiteral("slow"));
    engine.getDetailByIsbn(QStringLiteral("fast"));
    // One close from the lookup before and one from "fast". The replaced "slow" lookup adds none.
    QTRY_COMPARE(closed.size(), 2);
    // Twice the 300 ms delay of the slow reply, so by the end it has had time to arrive and do
    // harm if it were accepted.
    QTest::qWait(600);
    QCOMPARE(closed.size(), 2);
    QCOMPARE(engine.foundItem().values.value(QStringLiteral("Title")), QStringLiteral("Two"));

    // getDetailByIsbn of another source does nothing.
    engine.setTypeOperation(QStringLiteral("Init"));
    engine.getDetailByIsbn(QStringLiteral("1"));
    // Time for a request to go out and be answered, had the call started one; the count of closes
    // must not move.
    QTest::qWait(100);
    QCOMPARE(closed.size(), 2);
}

void TestLookupEngine::amazonResultList()
{
    // With a collection open, a search reply is read by the XML reader into the result list;
    // a reply to a search that a later one replaced, or that was aborted, is dropped.
    server.setResponse(QStringLiteral("/list"),
                       "<R><Items><Item><ASIN>A1</ASIN><T>One</T></Item>"
                       "<Item><ASIN>A2</ASIN><T>Two</T></Item></Items></R>",
                       200, "text/xml");
    // Held back for 300 ms so that this reply arrives after the quick one, with an id and a name
    // that would be recognised in the lists.
    server.setHandler(QStringLiteral("/slowlist"), [](const CLoopbackHttpServer::Request &) {
        CLoopbackHttpServer::Response r;
        r.body = "<R><Items><Item><ASIN>OLD</ASIN><T>Old</T></Item></Items></R>";
        r.contentType = "text/xml";
        r.delayMs = 300;
        return r;
    });
    CDataFile file(nullptr, nullptr);
    Script engine(&file, nullptr);
    // The search text picks the address: "slow" goes to the delayed path and anything else to the
    // quick one, so one package serves both cases.
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Amazon"),
                               {QString(),
                                QStringLiteral("PTools.setRequestAmazonCommon((PTools.searchName == 'slow' ? '%1' : '%2') + '?q=' + encodeURIComponent(PTools.searchName));")
                                        .arg(server.url(QStringLiteral("/slowlist")).toString(), server.url(QStringLiteral("/list")).toString())}},
                              {QStringLiteral("ParserXml"),
                               {QStringLiteral("if (PTools.nameXml(0) == 'ASIN') PTools.addData('id', PTools.currentData);"
                                               "if (PTools.nameXml(0) == 'T') PTools.addData('name', PTools.currentData);")}}}));
    QSignalSpy results(&engine, &Script::searchResult);
    engine.search(QStringLiteral("slow"), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    engine.search(QStringLiteral("fast"), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    QTRY_COMPARE(results.size(), 1);
    // Outlasts the 300 ms delay, so the count after it covers the late reply to the first search
    // as well.
    QTest::qWait(600);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().at(1).toStringList(), QStringList({"One", "Two"}));
    QCOMPARE(results.first().at(2).toStringList(), QStringList({"A1", "A2"}));
    // The flag has to be down once the reply has been read, even though an older request was
    // replaced on the way.
    QVERIFY(!engine.requestPending);

    engine.search(QStringLiteral("slow"), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    QVERIFY(engine.requestPending);
    // An aborted search sends no searchResult, not even an empty one. This differs from a search
    // stopped by a bound, which reports an empty list.
    engine.abortRequest();
    QTest::qWait(600);
    QCOMPARE(results.size(), 1);
}

// Feeds finished records to the engine as the XML reader would, and checks how it turns them into
// an item: pictures, link, description, extra values and rating.
void TestLookupEngine::amazonRecordRules()
{
    server.setResponse(QStringLiteral("/one.png"), png(Qt::red), 200, "image/png");
    server.setResponse(QStringLiteral("/two.png"), png(Qt::blue), 200, "image/png");
    // Answers with the rating given as v in the address, or with a text that holds no rating when
    // v is missing.
    server.setHandler(QStringLiteral("/reviews"), [](const CLoopbackHttpServer::Request &request) {
        CLoopbackHttpServer::Response r;
        const QString value = QUrlQuery(QUrl(request.target)).queryItemValue(QStringLiteral("v"));
        r.body = value.isEmpty() ? QByteArray("no stars here")
                                 : QByteArray("<span>rated ") + value.toLatin1() + " of 5</span>";
        return r;
    });
    Script engine(nullptr, nullptr);
    // The first pattern given to setReg finds a piece such as "rated 4.5" in the review page and
    // the second takes 4.5 out of it. Script 4 of "Amazon" adds a value of its own to the finished
    // record.
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Other"), {QStringLiteral("PTools.setReg('rated [0-9.]+', '[0-9.]+');")}},
                              {QStringLiteral("Amazon"), {QString(), QString(), QString(), QString(),
                                                          QStringLiteral("PTools.detailData = {'Extra':'x'};")}},
                              {QStringLiteral("ParserXml"), {QString(), QString()}}}));
    const QString one = server.url(QStringLiteral("/one.png")).toString();
    const QString two = server.url(QStringLiteral("/two.png")).toString();
    const QString reviews = server.url(QStringLiteral("/reviews")).toString();
    QSignalSpy closed(&engine, &Script::fieldsClose);

    // The scripts this could run are empty, so no request goes out. It serves to set the source,
    // category and site from which the prefix of the Links value is made.
    engine.search(QString(), QString(), QStringLiteral("Amazon"), QStringLiteral("Books"), QStringLiteral(".com"));
    // The emit returns after the engine has dealt with the record, picture and review downloads
    // included, so foundItem can be read on the next line. A null rating, not just an empty one,
    // asks for the page without stars.
    const auto item = [&](const QString &rating) {
        XmlSaxHandler *reader = engine.xmlReader;
        QMap<QString, QString> record{{"imgUrl2", one}, {"imgUrl1", two},
                                      {"Links", "https://shop.example/dp/1%3Fref=x"},
                                      {"Description", "<b>Bold</b> &amp; plain"},
                                      {"HasReviews", "true"},
                                      {"IFrameURL", rating.isNull() ? reviews : reviews + "?v=" + rating}};
        emit reader->finishParserDetail(record);
        return engine.foundItem();
    };

    FoundItem found = item(QStringLiteral("4.5"));
    QCOMPARE(closed.size(), 1);
    // Picture keys are fetched in ascending key order: imgUrl1 (blue) first.
    QCOMPARE(found.pictures.size(), 2);
    // The record names imgUrl2 (red) first and imgUrl1 (blue) second; blue in front shows that the
    // key decides and not the order of writing.
    QCOMPARE(found.pictures.at(0).pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(!found.values.contains(QStringLiteral("imgUrl1")));
    // %3F is an encoded question mark. The address is decoded and cut there, so "ref=x" is
    // dropped, and the source, category and site are put in front.
    QCOMPARE(found.values.value(QStringLiteral("Links")), QStringLiteral("Amazon(Books)(.com):https://shop.example/dp/1"));
    QCOMPARE(found.values.value(QStringLiteral("Description")), QStringLiteral("Bold & plain"));
    QCOMPARE(found.values.value(QStringLiteral("Extra")), QStringLiteral("x"));
    // Ratings are rounded to whole stars with the half going up: 4.5 gives 5, while 4.49 in the
    // next check gives 4.
    QCOMPARE(found.values.value(QStringLiteral("Rating")), QStringLiteral("5"));
    QCOMPARE(item(QStringLiteral("4.49")).values.value(QStringLiteral("Rating")), QStringLiteral("4"));
    // A review page in which no rating is found counts as 1, not as 0 and not as a missing value.
    QCOMPARE(item(QString()).values.value(QStringLiteral("Rating")), QStringLiteral("1"));

    // "All" is no real category, so the link prefix leaves it out and keeps just the site.
    engine.searchIndex = QStringLiteral("All");
    QCOMPARE(item(QStringLiteral("3")).values.value(QStringLiteral("Links")), QStringLiteral("Amazon(.com):https://shop.example/dp/1"));

    // An empty record gives an empty result, and the signals still follow.
    emit engine.xmlReader->finishParserDetail({});
    // Four records through the helper above and the empty one make five; an empty record still
    // ends the lookup.
    QCOMPARE(closed.size(), 5);
    QVERIFY(engine.foundItem().isEmpty());
}

// The same step for a page source, where the rules differ: the picture comes from the key imgUrl
// alone, and script 6 of the entry may add to the record once the page has been read.
void TestLookupEngine::pageItemRecord()
{
    server.setResponse(QStringLiteral("/cover.png"), png(Qt::green), 200, "image/png");
    Script engine(nullptr, nullptr);
    FakePageReader *reader = lastReader;
    engine.setParser(package({{QStringLiteral("Init"), {QString()}},
                              {QStringLiteral("Site"), {QString(), QString(), QString(), QString(), QString(), QString(),
                                                        QStringLiteral("var d = PTools.detailData; d.Pages = '352'; PTools.detailData = d;")}}}));
    // Selects the source without a search, so that the record below is finished with the scripts
    // of "Site".
    engine.setTypeOperation(QStringLiteral("Site"));
    QSignalSpy closed(&engine, &Script::fieldsClose);
    emit reader->finishParserDetail({{"Title", "T"},
                                     {"imgUrl", server.url(QStringLiteral("/cover.png")).toString()},
                                     {"imgUrl2", "kept as a value"}});
    QCOMPARE(closed.size(), 1);
    const FoundItem found = engine.foundItem();
    QCOMPARE(found.pictures.size(), 1);
    // For this kind of source imgUrl2 is an ordinary value, whereas the Amazon rules above treat
    // numbered keys as pictures and take them out of the values.
    QCOMPARE(found.values.value(QStringLiteral("imgUrl2")), QStringLiteral("kept as a value"));
    QCOMPARE(found.values.value(QStringLiteral("Pages")), QStringLiteral("352"));
    QVERIFY(!found.values.contains(QStringLiteral("imgUrl")));
}

void TestLookupEngine::downloadPixmapTimesOut()
{
    CLoopbackHttpServer::Response stall;
    stall.stall = true;
    server.setResponse(QStringLiteral("/stall.png"), stall);
    // refusesOtherSchemes, which runs later, fetches this picture too.
    server.setResponse(QStringLiteral("/ok.png"), png(Qt::red), 200, "image/png");
    // Shortened so that the stalled reply does not hold up the run. The setting is shared by all
    // engines and is raised again below, before other tests fetch pictures.
    Script::setPixmapTimeout(300);
    Script engine(nullptr, nullptr);
    QElapsedTimer clock;
    clock.start();
    // downloadPixmap does not return until it has a picture or gives up, and a null picture is its
    // sign of failure. The next download uses the same engine, so a timeout must not leave it
    // stuck.
    QVERIFY(engine.downloadPixmap(server.url(QStringLiteral("/stall.png")).toString()).isNull());
    QVERIFY(clock.elapsed() < 3000);
    QVERIFY(!engine.downloadPixmap(server.url(QStringLiteral("/ok.png")).toString()).isNull());
    Script::setPixmapTimeout(5000);
    // A result without a picture address is answered at once.
    clock.restart();
    QVERIFY(engine.downloadPixmap(QString()).isNull());
    QVERIFY(clock.elapsed() < 100);
}

void TestLookupEngine::refusesOtherSchemes()
{
    // Addresses come from downloaded scripts: only http and https are ever asked for.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(png(Qt::red));
    // The picture must really be on disk; with an empty file a null result would say nothing about
    // the scheme.
    file.flush();
    Script engine(nullptr, nullptr);
    QVERIFY(engine.downloadPixmap(QUrl::fromLocalFile(file.fileName()).toString()).isNull());
    // The data address holds a complete, valid picture as well, so it is the scheme that makes the
    // result null and not the content.
    QVERIFY(engine.downloadPixmap(QStringLiteral("data:image/png;base64,") + png(Qt::red).toBase64()).isNull());
    // A site address setting sends a site to the loopback server.
    QVERIFY(!engine.downloadPixmap(QStringLiteral("https://books.example/ok.png")).isNull());

    // A site that neither the package nor the settings name is never asked, not even by a
    // redirection from a permitted one; a declared one is.
    CLoopbackHttpServer other;
    // The second server has the same host but another port, and that is enough to make it a
    // different site.
    QVERIFY(other.listen());
    other.setResponse(QStringLiteral("/ok.png"), png(Qt::blue), 200, "image/png");
    CLoopbackHttpServer::Response jump;
    jump.redirectTo = other.url(QStringLiteral("/ok.png")).toString();
    // The jump starts at a permitted site, so checking just the first address would let it
    // through; the target of a redirection has to be checked too.
    server.setResponse(QStringLiteral("/jump.png"), jump);
    QVERIFY(engine.downloadPixmap(other.url(QStringLiteral("/ok.png")).toString()).isNull());
    QVERIFY(engine.downloadPixmap(QStringLiteral("https://books.example/jump.png")).isNull());
    // Stronger than the null pictures above: the other server must not have been contacted at all,
    // not merely have had its answer thrown away.
    QVERIFY(other.requests().isEmpty());
    CSiteAddresses::setDeclaredSites({other.url().toString()});
    // The same redirection now succeeds, because its target has been declared in the line before.
    QVERIFY(!engine.downloadPixmap(QStringLiteral("https://books.example/jump.png")).isNull());
    QCOMPARE(other.requests().size(), 1);
    // Emptied again because the list is shared by the whole process.
    CSiteAddresses::setDeclaredSites({});
}

void TestLookupEngine::siteAddresses_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("sent");
    // The path and query are carried over with their escapes, so %20 must not turn into a blank or
    // be escaped a second time.
    QTest::newRow("site moved") << "https://moved.example/search.json?q=a%20b" << "http://127.0.0.1:8080/search.json?q=a%20b";
    // The set address has a path of its own, which goes in front: /mirror/ and /api/books join to
    // /mirror/api/books with a single slash between them.
    QTest::newRow("below a path") << "https://below.example/api/books?x=1" << "http://127.0.0.1:8081/mirror/api/books?x=1";
    QTest::newRow("host letter case") << "https://MOVED.example/x" << "http://127.0.0.1:8080/x";
    QTest::newRow("other scheme stays") << "http://moved.example/x" << "http://moved.example/x";
    // Scheme, host and port must all agree for a setting to apply. An https address without a port
    // means 443, so 8443 is another site.
    QTest::newRow("other port stays") << "https://moved.example:8443/x" << "https://moved.example:8443/x";
    QTest::newRow("other site stays") << "https://else.example/x" << "https://else.example/x";
}

void TestLookupEngine::siteAddresses()
{
    QFETCH(QString, asked);
    QFETCH(QString, sent);
    // Both settings are made again for every row, as the first is removed at the end of the
    // function.
    CSiteAddresses::setAddress(QStringLiteral("https://moved.example"), QStringLiteral("http://127.0.0.1:8080"));
    CSiteAddresses::setAddress(QStringLiteral("https://below.example"), QStringLiteral("http://127.0.0.1:8081/mirror/"));
    // fromEncoded and FullyEncoded keep the escapes visible on both sides; a prettier form of the
    // address could hide a change in them.
    QCOMPARE(CSiteAddresses::resolve(QUrl::fromEncoded(asked.toUtf8())).toString(QUrl::FullyEncoded), sent);
    // An empty target removes the setting, after which the address resolves to itself.
    CSiteAddresses::setAddress(QStringLiteral("https://moved.example"), QString());
    QCOMPARE(CSiteAddresses::resolve(QUrl(QStringLiteral("https://moved.example/x"))).host(), QStringLiteral("moved.example"));
}

// Tells which source names the engine serves itself and which it leaves to another reader.
// "Amazon", a name that starts with it, and "Worldcat" are served although the test package has no
// entry for them.
void TestLookupEngine::roadTest_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("engine");
    QTest::newRow("amazon") << "Amazon" << true;
    QTest::newRow("amazon named") << "Amazon.de" << true;
    QTest::newRow("worldcat") << "Worldcat" << true;
    QTest::newRow("engine entry") << "Open Library" << true;
    // The short name and the full entry name with its [#].COM part must give the same answer, so a
    // caller may ask with either.
    QTest::newRow("page entry") << "Goodreads" << false;
    QTest::newRow("dialog entry name") << "Goodreads[#].COM" << false;
    QTest::newRow("unknown") << "Elsewhere" << false;
}

void TestLookupEngine::roadTest()
{
    QFETCH(QString, source);
    QFETCH(bool, engine);
    // The entries have no scripts at all, so the answer can depend on the names alone.
    // servesSource is static and needs no engine to be built.
    const CParserData p = package({{QStringLiteral("Goodreads[#].COM"), {}},
                                   {QStringLiteral("Init"), {}},
                                   {QStringLiteral("Open Library"), {}}});
    QCOMPARE(Script::servesSource(p, source), engine);
}

// The test class is defined in a source file and uses Q_OBJECT, so the code that moc generates for
// it has to be included after the class, as the next line does.
SK_TEST_MAIN(TestLookupEngine)
#include "tst_lookupengine.moc"
