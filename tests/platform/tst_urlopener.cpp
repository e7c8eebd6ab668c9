#include "curlopener.h"
#include "curlrecorder.h"
#include "sktestenv.h"

class TestUrlOpener : public QObject
{
    Q_OBJECT
private slots:
    void webPages_data();
    void webPages();
    void mailLinks_data();
    void mailLinks();
    void localPaths_data();
    void localPaths();
};

void TestUrlOpener::webPages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // empty: refused

    QTest::newRow("https") << "https://shelfkeep.example/manual/"
                           << "https://shelfkeep.example/manual/";
    QTest::newRow("blank in the path") << "http://shelfkeep.example/change log.html"
                                       << "http://shelfkeep.example/change%20log.html";
    QTest::newRow("mail link") << "mailto:help@shelfkeep.example" << QString();
    QTest::newRow("local file") << "file:///etc/passwd" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestUrlOpener::webPages()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    CUrlRecorder recorder;
    QCOMPARE(CUrlOpener::openWebPage(address), !opened.isEmpty());
    if (opened.isEmpty()) {
        QCOMPARE(recorder.urls.size(), 0);
        return;
    }
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(QString::fromLatin1(recorder.urls.at(0).toEncoded()), opened);
}

void TestUrlOpener::mailLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");

    QTest::newRow("subject only")
            << "mailto:help@shelfkeep.example?Subject=Support request for Books Folio Shelfkeep"
            << "Support request for Books Folio Shelfkeep" << QString();
    QTest::newRow("subject and body with a line feed")
            << "mailto:help@shelfkeep.example?Subject=New feature request for Books Folio "
               "Shelfkeep&body=Hello,\nI would like to request new features:"
            << "New feature request for Books Folio Shelfkeep"
            << "Hello,\nI would like to request new features:";
}

void TestUrlOpener::mailLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    CUrlRecorder recorder;
    QVERIFY(CUrlOpener::openMailLink(link));
    QVERIFY(!CUrlOpener::openMailLink(QStringLiteral("https://shelfkeep.example/")));
    QCOMPARE(recorder.urls.size(), 1);
    const QUrl url = recorder.urls.at(0);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("help@shelfkeep.example"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

void TestUrlOpener::localPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");

    QTest::newRow("folder with blanks") << "My Books Backup" << true;
    QTest::newRow("file with hash and percent") << "Report #1 100%.pdf" << false;
    QTest::newRow("file with question mark") << "Why?.html" << false;
    QTest::newRow("non-ASCII folder") << "Bücher – Régal" << true;
}

void TestUrlOpener::localPaths()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    const QString path = SkTest::homePath() + QLatin1Char('/') + name;
    CUrlRecorder recorder;
    QVERIFY(folder ? CUrlOpener::openFolder(path) : CUrlOpener::openFile(path));
    QCOMPARE(recorder.urls.size(), 1);
    QVERIFY(recorder.urls.at(0).isLocalFile());
    QCOMPARE(recorder.urls.at(0).toLocalFile(), path);

    // A relative path is taken from the working folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(SkTest::homePath()));
    QVERIFY(CUrlOpener::openFile(name));
    QDir::setCurrent(previous);
    QCOMPARE(recorder.urls.size(), 2);
    QCOMPARE(recorder.urls.at(1).toLocalFile(), path);

    QVERIFY(!CUrlOpener::openFile(QString()));
    QCOMPARE(recorder.urls.size(), 2);
}

SK_TEST_MAIN_CORE(TestUrlOpener)
#include "tst_urlopener.moc"
