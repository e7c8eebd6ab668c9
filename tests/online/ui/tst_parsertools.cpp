// The parser window base: the operations its page scripts call, reached only through its own
// host object, and its picture downloads.
#include "clookupnetwork.h"
#include "cloopbackhttpserver.h"
#include "cparsertools.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Deriving from CParserTools lets the tests call registerScriptHost() and use the window's own
// engine. The constructor registers the host first, because every script below reaches its
// operations through the PTools object.
class Tools : public CParserTools
{
public:
    Tools() { registerScriptHost(); }
    // Runs one script in the window's engine, so what a script changes can afterwards be read from
    // the fields of the same object. Callers that leave failed out judge a script by its returned
    // value or by those fields.
    QVariant eval(const QString &script, bool *failed = nullptr)
    {
        return CScriptRunner::run(engine, script, failed);
    }
};

// Encodes a small red picture in memory, so the picture tests need no file on disk. The fill
// matters because a new QImage holds uninitialised pixels, and the buffer has to be open before
// save() can write into it.
QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// QtTest runs initTestCase() once before the other slots and pairs a slot with the _data slot of
// the same name, calling it once per row. Each test builds its own Tools, so found values, scratch
// slots and the current element do not carry over. The server and the static settings of
// CScriptRunner and CParserTools are shared, so a test that changes a limit puts the old value
// back.
class TestParserTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textHelpers_data();
    void textHelpers();
    void hostIsNarrow_data();
    void hostIsNarrow();
    void elementHelpers();
    void setters();
    void scratchAndGuard();
    void everyScriptRunHasATimeLimit();
    void elementWalkSharesTheBudget();
    void failedItemPicturesStillComplete();
    void resultPicturesStayPaired();
    void readingPagesOnlyRead_data();
    void readingPagesOnlyRead();

private:
    // One server for all tests. Responses set by one test stay in place for the next, so each test
    // uses paths of its own.
    CLoopbackHttpServer server;
};

void TestParserTools::initTestCase()
{
    QVERIFY(server.listen());
    CScriptRunner::setProcessEventsInterval(20);
    // The address comes from server.url(), so listen() has to succeed before this line.
    CSiteAddresses::setAddress(QStringLiteral("https://covers.example.org"),
                               server.url().toString());
}

// Each row holds a script expression and its result as text. Numbers and booleans are compared as
// strings too, which is why startsWith expects "1" while strContains expects "true" or "false".
void TestParserTools::textHelpers_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::newRow("strAt past the end") << "PTools.strAt('abc', 3)"
                                        << "";
    QTest::newRow("strAt before the start") << "PTools.strAt('abc', -1)"
                                            << "";
    QTest::newRow("strAt of empty") << "PTools.strAt('', 0)"
                                    << "";
    QTest::newRow("strAt") << "PTools.strAt('abc', 1)"
                           << "b";
    // The optional third argument picks how empty parts count. 'a,,b' gives a and b by default, so
    // 2, and with 0 the empty middle part is kept, so 3. The value 2 is neither mode and gives 0
    // even for 'a,b'.
    QTest::newRow("splitSize drops empty") << "PTools.splitSize(',', 'a,,b')"
                                           << "2";
    QTest::newRow("splitSize keeps empty") << "PTools.splitSize(',', 'a,,b', 0)"
                                           << "3";
    QTest::newRow("splitSize other mode") << "PTools.splitSize(',', 'a,b', 2)"
                                          << "0";
    // Empty parts are dropped before the index applies: 'a,,b' becomes a, b, and index 1 is b. If
    // they were kept, index 1 would be the empty part.
    QTest::newRow("splitAt") << "PTools.splitAt('a,,b', ',', 1)"
                             << "b";
    QTest::newRow("splitAt beyond") << "PTools.splitAt('a,b', ',', 5)"
                                    << "";
    QTest::newRow("indexOf") << "PTools.indexOf('abcabc', 'a')"
                             << "0";
    // The search starts at index 1, so the 'a' at index 0 is passed over and the next one, at 3,
    // is found.
    QTest::newRow("indexOf from 1") << "PTools.indexOf('abcabc', 'a', 1)"
                                    << "3";
    QTest::newRow("indexOf is case-sensitive") << "PTools.indexOf('ABC', 'a')"
                                               << "-1";
    QTest::newRow("replace ignores case")
            << "PTools.replace('Hardcover HARDCOVER', 'hardcover', 'HC')"
            << "HC HC";
    QTest::newRow("startsWith ignores case") << "PTools.startsWith('Paperback', 'paper')"
                                             << "1";
    QTest::newRow("strContains case-sensitive") << "PTools.strContains('Paperback', 'paper')"
                                                << "false";
    QTest::newRow("strContains ignoring case") << "PTools.strContains('Paperback', 'paper', 1)"
                                               << "true";
    // Digits, commas and dots survive; the currency sign, the blanks and the letters go. The
    // thousands comma is not removed, so the result is still text and not a plain number.
    QTest::newRow("strNumOnly") << "PTools.strNumOnly('$ 1,234.50 USD')"
                                << "1,234.50";
    // A negative length returns the whole string, as QString::left() does, and not an empty one.
    QTest::newRow("strLeft negative") << "PTools.strLeft('abc', -1)"
                                      << "abc";
    QTest::newRow("strChop all") << "PTools.strChop('abc', 5)"
                                 << "";
    QTest::newRow("strMid") << "PTools.strMid('abcdef', 2, 2)"
                            << "cd";
    QTest::newRow("strMid to end") << "PTools.strMid('abcdef', 4)"
                                   << "ef";
    // The doubled backslash reaches the script as \n, so the script string holds a real line
    // break, which is folded into one blank together with the spaces around it.
    QTest::newRow("simplified") << "PTools.simplified('  a \\n  b ')"
                                << "a b";
    QTest::newRow("chrIsDigit") << "PTools.chrIsDigit('7a')"
                                << "1";
    QTest::newRow("chrIsDigit empty") << "PTools.chrIsDigit('')"
                                      << "0";
    QTest::newRow("truncate") << "PTools.truncate('abcdef', 3)"
                              << "abc";
    QTest::newRow("strSize") << "PTools.strSize('abc')"
                             << "3";
}

void TestParserTools::textHelpers()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    Tools tools;
    // Starts as true so that the run has to clear it. The flag is checked before the value because
    // a failed script could otherwise pass the rows that expect an empty string.
    bool failed = true;
    const QVariant value = tools.eval(expression, &failed);
    QVERIFY(!failed);
    QCOMPARE(value.toString(), result);
}

void TestParserTools::hostIsNarrow_data()
{
    QTest::addColumn<QString>("name");
    // Nothing of the window: no deletion, no window or widget slots, no collection, no
    // network managers, no item building.
    for (const char *name : {"deleteLater",
                             "close",
                             "hide",
                             "setWindowTitle",
                             "applyFields",
                             "dataFile",
                             "pictureManager",
                             "parent",
                             "children",
                             "objectName",
                             "destroyed",
                             "loadParserFile",
                             "runScript",
                             "setValue"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestParserTools::hostIsNarrow()
{
    QFETCH(QString, name);
    Tools tools;
    // typeof on a property that does not exist gives "undefined" without raising an error, so a
    // hidden name shows up as a plain value.
    QCOMPARE(tools.eval(QStringLiteral("typeof PTools.") + name).toString(),
             QStringLiteral("undefined"));
    // The listed operations are there.
    QCOMPARE(tools.eval(QStringLiteral("typeof PTools.setTitle")).toString(),
             QStringLiteral("function"));
    // These positive checks give the row its meaning: an empty PTools object would pass the check
    // for every hidden name.
    QCOMPARE(tools.eval(QStringLiteral("typeof PTools.getImg")).toString(),
             QStringLiteral("function"));
}

void TestParserTools::elementHelpers()
{
    Tools tools;
    QWebPage page;
    page.mainFrame()->setHtml(QStringLiteral("<html><body><div class='Big Box'><p "
                                             "title='Lead'>Hello World</p></div></body></html>"));
    // Outside a walk nothing is current.
    QCOMPARE(tools.eval("PTools.elementIsNull(0)").toInt(), 1);
    // QCOMPARE treats a null and an empty QString as equal, so this accepts either.
    QCOMPARE(tools.eval("PTools.getAttribute('class')").toString(), QString());

    // Setting currentElement by hand stands in for a walk, so each getter can be checked on a
    // known element.
    tools.currentElement = page.mainFrame()->findFirstElement(QStringLiteral("p"));
    QCOMPARE(tools.eval("PTools.getWebTagName()").toString(), QStringLiteral("p"));
    // Attributes come back in lower case unless 0 is passed: 'Lead' gives lead, then Lead.
    // getPlainText() works the other way round, keeping the case by default and lowering it with
    // 0.
    QCOMPARE(tools.eval("PTools.getAttribute('title')").toString(), QStringLiteral("lead"));
    QCOMPARE(tools.eval("PTools.getAttribute('title', 0)").toString(), QStringLiteral("Lead"));
    QCOMPARE(tools.eval("PTools.getPlainText()").toString(), QStringLiteral("Hello World"));
    QCOMPARE(tools.eval("PTools.getPlainText(0)").toString(), QStringLiteral("hello world"));
    // The number is how many levels to climb from the current element: 1 leads from the p to its
    // div. Climbing 40 levels leaves the document, and elementIsNull() reports that as 1.
    QCOMPARE(tools.eval("PTools.getPWebTagName(1)").toString(), QStringLiteral("div"));
    QCOMPARE(tools.eval("PTools.getPAttribute('class', 1)").toString(), QStringLiteral("big box"));
    QCOMPARE(tools.eval("PTools.elementIsNull(40)").toInt(), 1);

    // The walk visits every element below the document element, depth first.
    tools.runScriptOnElements(page.mainFrame()->documentElement(),
                              QStringLiteral("PTools.appendToAhreftext(PTools.getWebTagName());"));
    // The html element itself is not visited, as it is the root handed in. head is listed although
    // the markup has none, because the HTML parser adds it.
    QCOMPARE(tools.ahreftext, QStringList({"head", "body", "div", "p"}));
    // The walk leaves no current element behind, not even the p that was set by hand before it.
    QVERIFY(tools.currentElement.isNull());
}

void TestParserTools::setters()
{
    Tools tools;
    // Ratings are cut at the top only: 7 becomes 5, 4.5 stays, and -3 passes through unchanged.
    // Each call replaces the previous value.
    tools.eval("PTools.setRating('7')");
    QCOMPARE(tools.found.values.value("Rating"), QStringLiteral("5"));
    tools.eval("PTools.setRating('4.5')");
    QCOMPARE(tools.found.values.value("Rating"), QStringLiteral("4.5"));
    tools.eval("PTools.setRating('-3')");
    QCOMPARE(tools.found.values.value("Rating"), QStringLiteral("-3"));

    // The list is joined with ", ", so the comma inside 'Smith, John' is dropped to keep that name
    // one entry. 'doe' is skipped because it matches 'Doe' without regard to case.
    tools.eval("PTools.setAddAuthor('Smith, John'); PTools.setAddAuthor('Doe'); "
               "PTools.setAddAuthor('doe');");
    QCOMPARE(tools.found.values.value("Authors"), QStringLiteral("Smith John, Doe"));
    // Without this the authors added above would still be in the list. Passing false below
    // switches the duplicate check off, so the same name is stored twice.
    tools.found.clear();
    tools.eval("PTools.setAddAuthor('Doe', false); PTools.setAddAuthor('Doe', false);");
    QCOMPARE(tools.found.values.value("Authors"), QStringLiteral("Doe, Doe"));

    // The keys of found.values are field captions such as "ISBN / ID" and differ from the setter
    // names. The print run keeps its surrounding blanks, and a second title replaces the first.
    tools.eval("PTools.setPrintRun(' 5000 '); PTools.setIsbn('978'); PTools.setDescr('x'); "
               "PTools.setCompositions('Zinc'); PTools.setTitle('T1'); PTools.setTitle('T2');");
    QCOMPARE(tools.found.values.value("Print run"), QStringLiteral(" 5000 "));
    QCOMPARE(tools.found.values.value("ISBN / ID"), QStringLiteral("978"));
    QCOMPARE(tools.found.values.value("Description"), QStringLiteral("x"));
    QCOMPARE(tools.found.values.value("Composition"), QStringLiteral("Zinc"));
    QCOMPARE(tools.found.values.value("Title"), QStringLiteral("T2"));
}

void TestParserTools::scratchAndGuard()
{
    Tools tools;
    QCOMPARE(tools.eval("PTools.strGet(7)").toString(), QString());
    // Reading an unset slot must not create an entry for it.
    QVERIFY(tools.scratch.isEmpty());
    tools.eval("PTools.strSave(3, 'a'); PTools.strSave(3, 'b');");
    // Saving to a used slot overwrites it, and reading empties it: the first strGet gives b, the
    // second nothing. A script that wants to keep a value has to save it again.
    QCOMPARE(tools.eval("PTools.strGet(3)").toString(), QStringLiteral("b"));
    QCOMPARE(tools.eval("PTools.strGet(3)").toString(), QString());
    tools.eval("PTools.addCheckVal('k', 'Value')");
    // The lookup ignores case by default, so 'value' matches the stored 'Value'; with 1 as third
    // argument the case has to match as well.
    QVERIFY(tools.eval("PTools.isAddVal('k', 'value')").toBool());
    QVERIFY(!tools.eval("PTools.isAddVal('k', 'value', 1)").toBool());
    tools.eval("PTools.setUrlScr('http://x/')");
    QCOMPARE(tools.urlScr, QStringLiteral("http://x/"));
}

void TestParserTools::everyScriptRunHasATimeLimit()
{
    Tools tools;
    const int before = CScriptRunner::timeLimit();
    CScriptRunner::setTimeLimit(300);
    QElapsedTimer clock;
    clock.start();
    // This loop has no end of its own, so the call returns only when the limit interrupts the
    // script.
    tools.runScript(QStringLiteral("while (true) {}"));
    // The limit is static, and a failing QVERIFY leaves the function at once, so the old value is
    // restored before the checks.
    CScriptRunner::setTimeLimit(before);
    QVERIFY(clock.elapsed() < 5000);
    // The engine is usable afterwards.
    QCOMPARE(tools.eval("PTools.strSize('ab')").toInt(), 2);
}

void TestParserTools::elementWalkSharesTheBudget()
{
    // The walk runs its script once per element; a page of many elements stops at the
    // lookup's budget, not after the sum of every script's own limit.
    Tools tools;
    QWebPage page;
    // 200 paragraphs that each wait 50 ms would take about 10 seconds, far beyond both the budget
    // and the bound of 2000 ms checked below.
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<p>%1</p>").arg(i);
    page.mainFrame()->setHtml(html + QStringLiteral("</body></html>"));
    const int before = CScriptRunner::lookupBudget();
    CScriptRunner::setLookupBudget(600);
    CScriptRunner::beginLookup();
    QElapsedTimer clock;
    clock.start();
    // Each run waits first and then puts slot 1 back with one more x, since strGet empties it. The
    // length of the slot is therefore the number of elements whose script got to its end.
    tools.runScriptOnElements(page.mainFrame()->documentElement(),
                              QStringLiteral("var t = new Date().getTime(); while (new Date().getTime() - t < 50) {}"
                                             "PTools.strSave(1, PTools.strGet(1) + 'x');"));
    const qint64 took = clock.elapsed();
    CScriptRunner::setLookupBudget(before);
    QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    // The reason is read here, before beginLookup() is called again for the count.
    QVERIFY(CScriptRunner::stopReason().contains(QLatin1String("took too long")));
    // Some elements were read before the budget ran out, not all of them.
    CScriptRunner::beginLookup();
    const int visited = tools.eval(QStringLiteral("PTools.strSize(PTools.strGet(1))")).toInt();
    // A slow start of the script worker may leave no time for any element; the bound is what counts.
    QVERIFY2(visited < 200, qPrintable(QString::number(visited)));
}

void TestParserTools::failedItemPicturesStillComplete()
{
    Tools tools;
    tools.pictureManager = new CLookupNetworkManager(&tools);
    connect(tools.pictureManager,
            &QNetworkAccessManager::finished,
            &tools,
            &CParserTools::imreplyFinished);
    // The spy is in place before the script starts the downloads, so no early signal is missed.
    QSignalSpy done(&tools, &CParserTools::loadedImage);
    server.setResponse("/ok.png", png(), 200, "image/png");
    // Only /ok.png has a response. It is requested through getImg2, so found.pictures would not
    // stay empty if that call did download something.
    tools.eval(QStringLiteral("PTools.getImg('%1'); PTools.getImg('%2'); PTools.getImg2('%3');")
                       .arg(server.url("/missing1.png").toString(),
                            server.url("/missing2.png").toString(),
                            server.url("/ok.png").toString()));
    // No second manager: getImg2 asks for nothing.
    QCOMPARE(tools.pendingPictures, 2);
    QVERIFY(done.wait(5000));
    // Waits a little longer after the first signal, so that a second loadedImage, one per failed
    // picture, would show up in the count.
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
    QVERIFY(tools.found.pictures.isEmpty());
}

void TestParserTools::resultPicturesStayPaired()
{
    Tools tools;
    server.setResponse("/a.png", png(), 200, "image/png");
    server.setResponse("/c.png", png(), 200, "image/png");
    CLoopbackHttpServer::Response slow;
    // The server holds this reply back, so only the picture timeout ends the wait for /b.png.
    slow.stall = true;
    server.setResponse("/b.png", slow);
    const int before = CParserTools::resultPictureTimeout();
    CParserTools::setResultPictureTimeout(300);
    // Each pass adds a result's text, its picture address and then its picture. The sizes are
    // checked below without waiting for a signal, so each append has to finish its download within
    // the call.
    for (const char *path : {"/a.png", "/b.png", "/c.png"}) {
        tools.eval(QStringLiteral("PTools.appendToAhreftext('x'); PTools.appendToAhrefi('%1'); "
                                  "PTools.appendToAhrefpx();")
                           .arg(server.url(QLatin1String(path)).toString()));
    }
    // A result without a picture link keeps its place too.
    tools.eval("PTools.appendToAhreftext('y'); PTools.appendToAhrefpx();");
    CParserTools::setResultPictureTimeout(before);
    // Four results give four places: a loaded, b timed out, c loaded, and one without a link. If
    // the empty ones were skipped, c's picture would move to index 1 and appear beside b's text.
    QCOMPARE(tools.ahrefpx.size(), 4);
    QVERIFY(!tools.ahrefpx.at(0).isNull());
    QVERIFY(tools.ahrefpx.at(1).isNull());
    QVERIFY(!tools.ahrefpx.at(2).isNull());
    QVERIFY(tools.ahrefpx.at(3).isNull());
    // The addresses are used up as the pictures are appended. One left over could be taken for the
    // next result, which may have no picture link.
    QVERIFY(tools.ahrefi.isEmpty());
}

// The scheme decides: http and https may be loaded, while local files, inline data, ftp and
// javascript addresses may not.
void TestParserTools::readingPagesOnlyRead_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loadable");
    QTest::newRow("http") << "http://127.0.0.1/x" << true;
    QTest::newRow("https") << "https://example.org/x" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("data") << "data:text/html,<p>x</p>" << false;
    QTest::newRow("ftp") << "ftp://example.org/x" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
}

void TestParserTools::readingPagesOnlyRead()
{
    QFETCH(QString, address);
    QFETCH(bool, loadable);
    QCOMPARE(CParserTools::isLoadable(QUrl(address)), loadable);
    // The caller owns the new page, so the unique_ptr deletes it when a check below returns early.
    std::unique_ptr<QWebPage> page(CParserTools::newReadingPage(false));
    QWebSettings *settings = page->settings();
    // QtWebKit falls back to the global settings for an attribute a page does not set, so each one
    // is checked on the page itself.
    QVERIFY(!settings->testAttribute(QWebSettings::JavascriptEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::PluginsEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::JavaEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::JavascriptCanOpenWindows));
    QVERIFY(!settings->testAttribute(QWebSettings::AutoLoadImages));
    // Whatever a page asks for goes through the lookup's network access, which refuses all
    // but http and https.
    QVERIFY(qobject_cast<CLookupNetworkManager *>(page->networkAccessManager()));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
SK_TEST_MAIN(TestParserTools)
#include "tst_parsertools.moc"
