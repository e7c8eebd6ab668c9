// The parser package shipped with the program, run by the lookup engine and its page reader
// against a loopback server that answers like Open Library and the Library of Congress.
#include "cloopbackhttpserver.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "parserhtml.h"
#include "script.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest/QtTest>

namespace {

// A fixture that cannot be opened gives an empty body, so it shows up later as a failed search or
// item, not here.
QByteArray fixture(const QString &name)
{
    QFile file(SkTest::dataPath(QStringLiteral("online/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One colour fills the picture and PNG keeps it exactly, so a single pixel tells which cover was
// fetched.
QByteArray png(const QColor &colour)
{
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray json = "application/json";

} // namespace

// The package is loaded once and its sites are mapped to the loopback server. A search test gives
// it to an engine of its own, searches, and compares the requests the server recorded with the
// texts the engine delivered. For an item, getDetail follows the search on the same engine, and
// foundItem is read after fieldsClose.
class TestShippedPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void declarations();
    void isbnSearch_data();
    void isbnSearch();
    void textSearchIsEncoded();
    void openLibraryItem_data();
    void openLibraryItem();
    void libraryOfCongress();
    void nothingFound_data();
    void nothingFound();

private:
    // Starts a search and waits for its result list.
    QList<QVariant> searchFor(Script &engine, const QString &text, const QString &source);
    CLoopbackHttpServer server;
    CParserData package;
};

void TestShippedPackage::initTestCase()
{
    QVERIFY(server.listen());
    ParserHtml::install();
    CScriptRunner::setProcessEventsInterval(50);
    package = CParserData::loadFolder(QFileInfo(SK_PARSER_PACKAGE).path());
    QVERIFY(!package.entries.isEmpty());
    // Every site of the package is answered by the loopback server; nothing leaves 127.0.0.1.
    for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org",
                             "https://www.loc.gov", "https://tile.loc.gov"})
        CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
}

// Runs before each test and each data row, so requests counted in one do not carry over, and the
// reply that nothingFound puts on /search.json is replaced again.
void TestShippedPackage::init()
{
    server.clearRequests();
    // Served as the search API does, without a character set: JSON is UTF-8.
    server.setResponse(QStringLiteral("/search.json"), fixture("openlibrary-search.json"), 200, json);
    server.setResponse(QStringLiteral("/api/books"), fixture("openlibrary-books-isbn.json"), 200, json);
    // Both covers are PNG bytes sent under another content type, and the item tests still expect a
    // picture from them. The item fetches the -L size, while the result lists carry the -S
    // address.
    server.setResponse(QStringLiteral("/b/id/240001-L.jpg"), png(Qt::darkRed), 200, "image/jpeg");
    server.setResponse(QStringLiteral("/books/"), fixture("loc-search.json"), 200, json);
    server.setResponse(QStringLiteral("/item/98012345/"), fixture("loc-item.json"), 200, json);
    server.setResponse(QStringLiteral("/image-services/98012345/cover.gif"), png(Qt::darkBlue), 200, "image/gif");
}

// Returns the arguments of searchResult, three parallel lists: picture addresses, titles and ids.
// After ten seconds without a result it returns an empty list, so an index into it is valid only
// once a result came.
QList<QVariant> TestShippedPackage::searchFor(Script &engine, const QString &text, const QString &source)
{
    // The spy comes before the search, and wait counts only signals that arrive after it is
    // called, so the engine has to answer from the event loop.
    QSignalSpy results(&engine, &Script::searchResult);
    engine.search(text, QString(), source, QStringLiteral("Books"), QStringLiteral("English"));
    if (!results.wait(10000))
        return {};
    return results.first();
}

void TestShippedPackage::declarations()
{
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    QCOMPARE(engine.parserNames(), QStringList({"Open Library", "Library of Congress"}));
    QCOMPARE(engine.localisationNames(), QStringList({"English"}));
    // The default mapping ties the labels to the book template's keys.
    Script reduced;
    reduced.setParser(package);
    const QList<ParserFieldMap> rows = reduced.declaredFields();
    QVERIFY(rows.size() >= 10);
    QCOMPARE(rows.first().name, QStringLiteral("Title"));
    QCOMPARE(rows.first().idName, QStringLiteral("title"));
    for (const ParserFieldMap &row : rows)
        QVERIFY2(row.type != ParserFieldMap::TYPE_UNKNOWN, qPrintable(row.name));
    QVERIFY(engine.fieldSelection(QStringLiteral("Open Library")).startsWith(QLatin1String("NEW_SCRIPT;Title;Authors;")));
    for (const QString &source : engine.parserNames())
        QVERIFY(Script::servesSource(package, source));
}

// What is typed is reduced to the bare number: hyphens, blanks and the leading name go, and a
// small x becomes the capital check digit. So 0 8044 2957 x is asked for as 080442957X.
void TestShippedPackage::isbnSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("isbn");
    QTest::newRow("ISBN-13 with hyphens") << "978-1-2345-6789-0" << "9781234567890";
    QTest::newRow("ISBN-10 ending in X") << "080442957X" << "080442957X";
    QTest::newRow("ISBN-10 small x, blanks") << "0 8044 2957 x" << "080442957X";
    QTest::newRow("with its name") << "ISBN: 978-1-2345-6789-0" << "9781234567890";
}

void TestShippedPackage::isbnSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, isbn);
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    const QList<QVariant> result = searchFor(engine, typed, QStringLiteral("Open Library"));
    QCOMPARE(result.size(), 3);
    // Exactly one request: the Books API asked for that very edition.
    QCOMPARE(server.requests().size(), 1);
    const QUrlQuery query(QUrl(server.requests().first().target));
    QCOMPARE(server.requests().first().path, QStringLiteral("/api/books"));
    QCOMPARE(query.queryItemValue(QStringLiteral("bibkeys")), QStringLiteral("ISBN:") + isbn);
    // The name Smith, Jane has a comma of its own, so the author part holds two people and not
    // three.
    QCOMPARE(result.at(1).toStringList(), QStringList({"War & Peace / Leo Tolstoy, Smith, Jane (2007)"}));
    QCOMPARE(result.at(2).toStringList(), QStringList({"ISBN:9781234567890"}));
    // The address keeps the site's public form: the mapping to the loopback server acts on
    // requests, not on results.
    QCOMPARE(result.at(0).toStringList(), QStringList({"https://covers.openlibrary.org/b/id/240001-S.jpg"}));
}

void TestShippedPackage::textSearchIsEncoded()
{
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    const QList<QVariant> result = searchFor(engine, QStringLiteral("war & peace ü"), QStringLiteral("Open Library"));
    QCOMPARE(server.requests().size(), 1);
    // Blanks become %20, the & becomes %26 and the ü its two UTF-8 bytes %C3%BC. A bare & would
    // end the q value, and the search would be for war alone.
    QVERIFY2(server.requests().first().target.startsWith(
                     QLatin1String("/search.json?q=war%20%26%20peace%20%C3%BC&")),
             qPrintable(server.requests().first().target));
    // A work without editions is left out; a result without a cover has no picture address.
    QCOMPARE(result.at(1).toStringList(),
             QStringList({"War & Peace / Leo Tolstoy (1869)",
                          "War and Peace <Annotated> / L\u00e9v Tolsto\u00ef, Aylmer Maude (1922)"}));
    // The empty text holds the place of the missing cover, so that one index still picks the
    // picture, title and id of the same result.
    QCOMPARE(result.at(0).toStringList(),
             QStringList({"https://covers.openlibrary.org/b/id/240001-S.jpg", ""}));
    QCOMPARE(result.at(2).toStringList(), QStringList({"OLID:OL200001M", "OLID:OL200003M"}));
}

void TestShippedPackage::openLibraryItem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    // The ISBN's result page is the edition's Books API answer: the item is read from it.
    QTest::newRow("after an ISBN search") << "9781234567890" << false;
    QTest::newRow("after a title search") << "war peace" << true;
}
void TestShippedPackage::openLibraryItem()
{
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    // The engine keeps what this search read, and getDetail builds on it: the kind of search
    // decides whether /api/books is asked again.
    searchFor(engine, typed, QStringLiteral("Open Library"));
    server.clearRequests();
    QSignalSpy closed(&engine, &Script::fieldsClose);
    // Both rows ask for the same id, so the values expected below hold for both; only the request
    // check differs.
    engine.getDetail(QStringLiteral("ISBN:9781234567890"));
    QVERIFY(closed.wait(10000));
    QStringList books;
    for (const auto &request : server.requests()) {
        if (request.path == QLatin1String("/api/books"))
            books << QUrlQuery(QUrl(request.target))
                             .queryItemValue(QStringLiteral("bibkeys"), QUrl::FullyDecoded);
    }
    QCOMPARE(books, asked ? QStringList {"ISBN:9781234567890"} : QStringList());
    const FoundItem found = engine.foundItem();
    QCOMPARE(found.values.value(QStringLiteral("Title")), QStringLiteral("War & Peace: A new translation"));
    // The result list shows the second author as Smith, Jane; the item turns the name round before
    // the people are joined with a comma.
    QCOMPARE(found.values.value(QStringLiteral("Authors")), QStringLiteral("Leo Tolstoy, Jane Smith"));
    QCOMPARE(found.values.value(QStringLiteral("Publisher")), QStringLiteral("Example House"));
    QCOMPARE(found.values.value(QStringLiteral("Year")), QStringLiteral("2007"));
    QCOMPARE(found.values.value(QStringLiteral("Pages")), QStringLiteral("1296"));
    QCOMPARE(found.values.value(QStringLiteral("ISBN / ID")), QStringLiteral("9781234567890"));
    QCOMPARE(found.values.value(QStringLiteral("Code")), QStringLiteral("2007012345"));
    QCOMPARE(found.values.value(QStringLiteral("Description")), QStringLiteral("Translated from the Russian."));
    QCOMPARE(found.values.value(QStringLiteral("Subject")), QStringLiteral("Napoleonic Wars 1800-1815, Russia"));
    // The picture address is not left among the values; the picture fetched from it is in pictures
    // instead.
    QVERIFY(!found.values.contains(QStringLiteral("imgUrl")));
    QCOMPARE(found.pictures.size(), 1);
    QCOMPARE(found.pictures.first().pixelColor(5, 5), QColor(Qt::darkRed));
}

void TestShippedPackage::libraryOfCongress()
{
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    const QList<QVariant> result = searchFor(engine, QStringLiteral("river & sea"), QStringLiteral("Library of Congress"));
    QCOMPARE(server.requests().first().path, QStringLiteral("/books/"));
    QVERIFY(server.requests().first().target.contains(QLatin1String("q=river%20%26%20sea&fo=json")));
    QCOMPARE(result.at(1).toStringList(), QStringList({"The river and the sea / doe, jane (1998)", "Rivers of the north (2001)"}));
    // The id is an http address, while the site was mapped as https. The item request below still
    // has to reach the loopback server, so both forms must lead there.
    QCOMPARE(result.at(2).toStringList().first(), QStringLiteral("http://www.loc.gov/item/98012345/"));

    QSignalSpy closed(&engine, &Script::fieldsClose);
    engine.getDetail(result.at(2).toStringList().first());
    QVERIFY(closed.wait(10000));
    // The record was not cleared after the search, so index 0 is the search and index 1 the item
    // request, with fo=json added to the path of the id.
    QCOMPARE(server.requests().at(1).target, QStringLiteral("/item/98012345/?fo=json"));
    const FoundItem found = engine.foundItem();
    QCOMPARE(found.values.value(QStringLiteral("Title")), QStringLiteral("The river and the sea"));
    QCOMPARE(found.values.value(QStringLiteral("Authors")), QStringLiteral("Jane Doe, Richard Roe"));
    QCOMPARE(found.values.value(QStringLiteral("Publisher")), QStringLiteral("Harbour Press"));
    QCOMPARE(found.values.value(QStringLiteral("Year")), QStringLiteral("1998"));
    QCOMPARE(found.values.value(QStringLiteral("Pages")), QStringLiteral("352"));
    QCOMPARE(found.values.value(QStringLiteral("ISBN / ID")), QStringLiteral("0804429570"));
    QCOMPARE(found.pictures.size(), 1);
}

void TestShippedPackage::nothingFound_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("no docs") << QByteArray("{\"numFound\":0,\"docs\":[]}") << 200;
    QTest::newRow("malformed") << QByteArray("{\"docs\":[{\"title\":") << 200;
    QTest::newRow("server error page") << QByteArray("<html><body><h1>503</h1></body></html>") << 503;
}

void TestShippedPackage::nothingFound()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    // Replaces the reply set by init for this row. The content type follows the first byte, so the
    // HTML page goes out as text/html.
    server.setResponse(QStringLiteral("/search.json"), reply, status,
                       reply.startsWith('<') ? QByteArray("text/html") : json);
    Script engine(nullptr, nullptr);
    engine.setParser(package);
    QSignalSpy status2(&engine, &Script::statusMes);
    const QList<QVariant> result = searchFor(engine, QStringLiteral("nothing"), QStringLiteral("Open Library"));
    // A broken reply ends the search just as an empty one does: three lists arrive, the titles are
    // empty, and the last status is Not found.
    QCOMPARE(result.size(), 3);
    QVERIFY(result.at(1).toStringList().isEmpty());
    QCOMPARE(status2.last().first().toString(), QStringLiteral("Not found"));
}

SK_TEST_MAIN(TestShippedPackage)
#include "tst_shippedpackage.moc"
