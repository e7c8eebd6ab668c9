// The HTML page reader: element searches of its scripts, the records it hands back, and the
// pages it refuses to run or fetch.
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "parserhtml.h"
#include "sktestenv.h"

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest/QtTest>

using Records = QList<QMap<QString, QString>>;
using Record = QMap<QString, QString>;

namespace {

// Links with class t and T serve the letter case check. The stylesheet of the page's own site may
// be fetched; the pictures, beacon, frame, far stylesheet and plug-in may not. Both %1 markers
// take the port of the same loopback server, so a fetch from the localhost addresses would be
// recorded there too.
const char *page =
        "<html><head><link rel=\"stylesheet\" href=\"/style.css\"></head><body>"
        "<div class=\"result\"><a href=\"/b/1\" class=\"t\">First</a><img src=\"/c1.png\"></div>"
        "<div class=\"result\"><a href=\"/b/2\" class=\"T\">Second</a><img src=\"/c2.png\"></div>"
        "<div class=\"result\"><a href=\"/b/3\" class=\"t\">Third</a><img src=\"/c3.png\"></div>"
        "<p id=\"js\">static</p>"
        "<script>document.getElementById('js').textContent = 'script ran';"
        "var i = new Image(); i.src = '/beacon';</script>"
        "<iframe src=\"http://localhost:%1/frame\"></iframe>"
        "<link rel=\"stylesheet\" href=\"http://localhost:%1/far.css\">"
        "<object data=\"/plugin.swf\" type=\"application/x-shockwave-flash\"></object>"
        "</body></html>";

// The script goes to index 3 of the only entry, which is what the arguments 0 and 3 of the load
// calls select. The three empty texts before it only fill the way to that index.
CParserData scripts(const QString &script)
{
    CParserData package;
    package.entries.append({QStringLiteral("Site"), {QString(), QString(), QString(), script}});
    return package;
}

} // namespace

// Each test makes its own reader, spies on its result signals and loads the page with a script
// that answers through setRequest. The server is shared and its record of requests grows, so a
// test that looks at requests clears the record first.
class TestPageReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resultPage();
    void elementCalls();
    void itemMode();
    void readsOnly();
    void offAndRefused();

private:
    // Loads the page with the script and returns once the script has run.
    void loadWith(ParserHtml &reader, const QString &script, int mode, const QString &path = "/page");
    CLoopbackHttpServer server;
};

void TestPageReader::initTestCase()
{
    // QSignalSpy can record these argument types only once they are registered, so this comes
    // before the first spy on a result signal.
    qRegisterMetaType<Records>();
    qRegisterMetaType<Record>();
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/page"), QString::fromLatin1(page).arg(server.port()).toUtf8());
    // The site the package would declare in its "Init" script.
    CSiteAddresses::setDeclaredSites({server.url().toString()});
    CScriptRunner::setProcessEventsInterval(20);
    CScriptRunner::setTimeLimit(2000);
}

// The mode has to be set before the load, since it decides whether the page is loaded at all. A
// QVERIFY here leaves only this helper: after a timeout the test counts as failed, yet the caller
// goes on to its own checks.
void TestPageReader::loadWith(ParserHtml &reader, const QString &script, int mode, const QString &path)
{
    reader.setMode(mode);
    // The spy is made before the load so that no signal is missed; wait then needs the signal to
    // come from the event loop, after load has returned.
    QSignalSpy finished(reader.webPage()->mainFrame(), &QWebFrame::loadFinished);
    reader.load(server.url(path).toString(), scripts(script), 0, 3);
    QVERIFY(finished.wait(5000));
}

void TestPageReader::resultPage()
{
    ParserHtml reader;
    QSignalSpy list(&reader, &CHtmlPageReader::finishParserCommon);
    // The count from findAllElements, 3 here, bounds the loop, and i picks one div of level 0.
    // Attributes come as written in the page: i = 2 gives the id /b/3, not a full address.
    loadWith(reader, QStringLiteral(
            "var n = PTools.findAllElements('div', 'class', 'result'); var out = [];"
            "for (var i = 0; i < n; ++i) {"
            "  out.push({name: PTools.getElements(0, i, 'a')[0],"
            "            id: PTools.getAtribute(0, i, 'a', 'href'),"
            "            image: PTools.getAtribute(0, i, 'img', 'src')});"
            "}"
            "PTools.setRequest(out);"), 0);
    QCOMPARE(list.size(), 1);
    const Records records = list.first().first().value<Records>();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).value("name"), QStringLiteral("Second"));
    QCOMPARE(records.at(2).value("id"), QStringLiteral("/b/3"));
    QCOMPARE(records.at(0).value("image"), QStringLiteral("/c1.png"));

    // An empty array still answers, with no records.
    loadWith(reader, QStringLiteral("PTools.setRequest([]);"), 0);
    QCOMPARE(list.size(), 2);
    QVERIFY(list.last().first().value<Records>().isEmpty());
}

void TestPageReader::elementCalls()
{
    ParserHtml reader;
    QSignalSpy item(&reader, &CHtmlPageReader::finishParserDetail);
    // The searches form a stack of levels. The body search fills level 0, and the search for div
    // under its element 0 adds a level with three divs. So -1, the last level, first means the
    // body and then the divs, whose element 2 gives Third. After arrRemoveLast it means the body
    // again, where the p is found.
    loadWith(reader, QStringLiteral(
            "var r = {};"
            "PTools.findAllElements('body');"
            "r.exact = PTools.getElements(0, 0, 'a', 'class', 't').join('|');"
            "r.last = PTools.getAtribute(-1, 0, 'a', 'href');"
            "r.pushed = String(PTools.findAllElements(0, 0, 'div'));"
            "r.level1 = PTools.getElements(-1, 2, 'a').join('|');"
            "PTools.arrRemoveLast();"
            "r.back = PTools.getElements(-1, 0, 'p').join('|');"
            "r.outside = PTools.getElements(5, 0, 'a').length + ',' + PTools.getElements(0, 9, 'a').length"
            "          + ',' + PTools.findAllElements(-2, 0, 'a');"
            "r.none = String(PTools.findAllElements('table'));"
            "r.empty = String(PTools.getElements(-1, 0, 'a').length);"
            "PTools.setRequest(r);"), 1);
    QCOMPARE(item.size(), 1);
    const Record r = item.first().first().value<Record>();
    QCOMPARE(r.value("exact"), QStringLiteral("First|Third")); // letter case counts
    // Three links lie under the body, and the attribute comes from the last of them.
    QCOMPARE(r.value("last"), QStringLiteral("/b/3"));
    QCOMPARE(r.value("pushed"), QStringLiteral("3"));
    QCOMPARE(r.value("level1"), QStringLiteral("Third"));
    QCOMPARE(r.value("back"), QStringLiteral("static"));
    // A level or element that does not exist gives an empty result or 0, and the script runs on to
    // setRequest.
    QCOMPARE(r.value("outside"), QStringLiteral("0,0,0"));
    QCOMPARE(r.value("none"), QStringLiteral("0"));
    // The search for table found nothing, so the last level has no element 0 and the links found
    // earlier do not show through.
    QCOMPARE(r.value("empty"), QStringLiteral("0"));
}

void TestPageReader::itemMode()
{
    ParserHtml reader;
    QSignalSpy item(&reader, &CHtmlPageReader::finishParserDetail);
    QSignalSpy list(&reader, &CHtmlPageReader::finishParserCommon);
    loadWith(reader, QStringLiteral("PTools.setRequest({Title: 'T', Pages: 352});"), 1);
    // Mode 1 answers with one object through the detail signal alone, and the number 352 arrives
    // as text.
    QCOMPARE(list.size(), 0);
    QCOMPARE(item.first().first().value<Record>(), Record({{"Title", "T"}, {"Pages", "352"}}));
}

void TestPageReader::readsOnly()
{
    // The page's own scripts do not run and nothing is fetched but the page and what its own
    // site serves for it: no pictures, beacons, plug-in data, or anything of another site.
    server.clearRequests();
    ParserHtml reader;
    QSignalSpy item(&reader, &CHtmlPageReader::finishParserDetail);
    loadWith(reader, QStringLiteral("PTools.findAllElements('p'); PTools.setRequest({p: PTools.getElements(-1, 0, '*').length + PTools.findAllElements('p')});"), 1);
    QTest::qWait(300);
    const Record r = item.first().first().value<Record>();
    QVERIFY(reader.webPage()->mainFrame()->toPlainText().contains(QLatin1String("static")));
    QVERIFY(!reader.webPage()->mainFrame()->toPlainText().contains(QLatin1String("script ran")));
    for (const QString &path : server.requestedPaths())
        QVERIFY2(path == QLatin1String("/page") || path == QLatin1String("/style.css"), qPrintable(path));
}

void TestPageReader::offAndRefused()
{
    ParserHtml reader;
    QSignalSpy item(&reader, &CHtmlPageReader::finishParserDetail);
    // Mode -1: nothing is loaded and nothing runs.
    server.clearRequests();
    reader.load(server.url(QStringLiteral("/page")).toString(), scripts(QStringLiteral("PTools.setRequest({a: 1});")), 0, 3);
    // No signal marks a load that never starts, so the test waits a fixed time instead.
    QTest::qWait(300);
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(item.size(), 0);

    // Addresses other than http and https are not loaded; the script runs on an empty page.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pageXXXXXX.html"));
    QVERIFY(file.open());
    file.write("<html><body><p>secret</p></body></html>");
    file.flush();
    reader.setMode(1);
    reader.load(QUrl::fromLocalFile(file.fileName()).toString(),
                scripts(QStringLiteral("PTools.findAllElements('p'); PTools.setRequest({p: PTools.getElements(-1, 0, '*').join('') + PTools.findAllElements('p')});")),
                0, 3);
    QTRY_COMPARE(item.size(), 1);
    // The empty joined text makes the sum a string: with no p on the page it is 0, while the
    // file's one paragraph would have given 1.
    QCOMPARE(item.first().first().value<Record>().value("p"), QStringLiteral("0"));
}

SK_TEST_MAIN(TestPageReader)
#include "tst_pagereader.moc"
