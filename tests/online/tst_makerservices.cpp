// What the program reads from the maker's services before it acts on it: the update answer,
// the add-on indexes with the names they give, package bodies, and installer signatures.
#include "caddonindex.h"
#include "cmakeraddresses.h"
#include "cparserdata.h"
#include "cupdateanswer.h"
#include "cupdatesignature.h"
#include "sktestenv.h"
#include "sktestsigner.h"

#include <QtTest/QtTest>

class TestMakerServices : public QObject
{
    Q_OBJECT
private slots:
    // Two fields at least, the first a hexadecimal version; anything else is no answer.
    void updateAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::newRow("same version") << QByteArray("50C0B;") << int(CUpdateAnswer::UpToDate);
        QTest::newRow("newer") << QByteArray("50C0C;") << int(CUpdateAnswer::NewerVersion);
        QTest::newRow("older") << QByteArray("50B10;x") << int(CUpdateAnswer::UpToDate);
        QTest::newRow("lower case") << QByteArray("50c0c;1") << int(CUpdateAnswer::NewerVersion);
        QTest::newRow("one field") << QByteArray("50C0C") << int(CUpdateAnswer::Unreadable);
        QTest::newRow("not a number") << QByteArray("xyz;1") << int(CUpdateAnswer::Unreadable);
        QTest::newRow("prefix 0x") << QByteArray("0x50C0C;1") << int(CUpdateAnswer::Unreadable);
        QTest::newRow("too long") << QByteArray("1050C0C;1") << int(CUpdateAnswer::Unreadable);
        QTest::newRow("empty version") << QByteArray(";1") << int(CUpdateAnswer::Unreadable);
        QTest::newRow("empty") << QByteArray() << int(CUpdateAnswer::Unreadable);
        QTest::newRow("html page") << QByteArray("<html><body>Error; try later</body></html>")
                                   << int(CUpdateAnswer::Unreadable);
    }
    void updateAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QCOMPARE(int(CUpdateAnswer::read(body)), outcome);
    }

    // Versions compare by their numeric parts.
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("10 after 9") << "10" << "9" << 1;
        QTest::newRow("2.10 after 2.9") << "2.10" << "2.9" << 1;
        QTest::newRow("2.1 after 2.0") << "2.1" << "2.0" << 1;
        QTest::newRow("equal") << "3.2" << "3.2" << 0;
        QTest::newRow("missing part is 0") << "3" << "3.0" << 0;
        QTest::newRow("older") << "1.9.9" << "2" << -1;
        QTest::newRow("text parts") << "2.b" << "2.a" << 1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CAddOnIndex::compareVersions(a, b), order);
        QCOMPARE(CAddOnIndex::compareVersions(b, a), -order);
    }

    // Names from an index become file names: only plain ones pass.
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("file") << "parser.prb" << true;
        QTest::newRow("with blank") << "My Style.html" << true;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("climbing") << "../../.config/autostart/x.desktop" << false;
        QTest::newRow("folder") << "css/site.css" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("hidden") << ".bashrc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("control") << QString("a\nb") << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(CAddOnIndex::isPlainFileName(name), plain);
    }

    // The parser index: only the first entry counts, NUL bytes are dropped, a file name that
    // is not plain makes the entry unusable.
    void packageIndex()
    {
        CAddOnIndex::Package package;
        QVERIFY(CAddOnIndex::readPackageIndex(QByteArray("x[,]2.1[,]Books[,]parser2.prb[n]y[,]9[,]Other[,]o.prb"), &package));
        QCOMPARE(package.version, QStringLiteral("2.1"));
        QCOMPARE(package.name, QStringLiteral("Books"));
        QCOMPARE(package.fileName, QStringLiteral("parser2.prb"));
        QVERIFY(CAddOnIndex::readPackageIndex(QByteArray("x[,]2\0.1[,]Bo\0oks[,]p.prb", 25), &package));
        QCOMPARE(package.version, QStringLiteral("2.1"));
        QCOMPARE(package.name, QStringLiteral("Books"));
        QVERIFY(!CAddOnIndex::readPackageIndex("x[,]2.1[,]Books", &package));
        QVERIFY(!CAddOnIndex::readPackageIndex("x[,]2.1[,]Books[,]../parser.prb", &package));
        QVERIFY(!CAddOnIndex::readPackageIndex("", &package));
    }

    // The template index: entries in order with their resources; empty entries are passed
    // over and an entry with any name that is not plain is refused whole.
    void templateIndex()
    {
        QStringList refused;
        const QList<CAddOnIndex::Template> entries = CAddOnIndex::readTemplateIndex(
                "Classic.html[,]style.css[|]logo.png[#]Modern.html[#][#]"
                "../../.config/autostart/x.desktop[#]Evil.html[,]../x.css[#]notes.txt",
                &refused);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).fileName, QStringLiteral("Classic.html"));
        QCOMPARE(entries.at(0).name, QStringLiteral("Classic"));
        QCOMPARE(entries.at(0).resources, QStringList({"style.css", "logo.png"}));
        QCOMPARE(entries.at(1).fileName, QStringLiteral("Modern.html"));
        QVERIFY(entries.at(1).resources.isEmpty());
        QCOMPARE(refused,
                 QStringList({"../../.config/autostart/x.desktop", "Evil.html", "notes.txt"}));
        QVERIFY(CAddOnIndex::readTemplateIndex("").isEmpty());
    }

    // A package is installed only when the lookup engine reads it: magic, format version 2,
    // a sound structure.
    void readablePackages()
    {
        CParserData package;
        package.name = QStringLiteral("Books");
        package.version = QStringLiteral("2.1");
        package.entries.append({QStringLiteral("Init"), {QStringLiteral("x();")}});
        const QByteArray good = CParserData::toBytes(package);
        QVERIFY(CAddOnIndex::isReadablePackage(good));
        QVERIFY(!CAddOnIndex::isReadablePackage("<html><body>404 Not Found</body></html>"));
        QVERIFY(!CAddOnIndex::isReadablePackage(good.left(good.size() - 3)));
        QByteArray otherFormat = good;
        otherFormat[7] = 3;
        QVERIFY(!CAddOnIndex::isReadablePackage(otherFormat));
        QVERIFY(!CAddOnIndex::isReadablePackage(QByteArray()));
    }

    // An installer passes only with a signature of its own bytes under the pinned key.
    void installerSignatures()
    {
        SkTestSigner maker;
        SkTestSigner stranger;
        const QByteArray installer("#!/bin/sh\necho installing\n");
        const QByteArray key = maker.publicKeyPem();
        QVERIFY(CUpdateSignature::verify(installer, maker.sign(installer), key));
        QVERIFY(!CUpdateSignature::verify(installer + "x", maker.sign(installer), key));
        QVERIFY(!CUpdateSignature::verify(installer, stranger.sign(installer), key));
        QVERIFY(!CUpdateSignature::verify(installer, QByteArray(), key));
        QVERIFY(!CUpdateSignature::verify(installer, maker.sign(installer), QByteArray("junk")));
        // The key the program ships is a real Ed25519 key, not a placeholder.
        QVERIFY(!CUpdateSignature::verify(installer, maker.sign(installer),
                                          CMakerAddresses::updateSigningKey()));
        QVERIFY(CMakerAddresses::updateSigningKey().startsWith("-----BEGIN PUBLIC KEY-----"));
    }

    // Files come over https only, or from this machine.
    void safeAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "https://addons.example.org/zfk/" << true;
        QTest::newRow("http outside") << "http://addons.example.org/zfk/" << false;
        QTest::newRow("loopback") << "http://127.0.0.1:8080/zfk/" << true;
        QTest::newRow("loopback name") << "http://localhost/zfk/" << true;
        QTest::newRow("look-alike") << "http://127.0.0.1.example.org/" << false;
        QTest::newRow("ftp") << "ftp://addons.example.org/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }
    void safeAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, safe);
        QCOMPARE(CMakerAddresses::isSafeDownload(QUrl(address)), safe);
    }
};

SK_TEST_MAIN_CORE(TestMakerServices)
#include "tst_makerservices.moc"
