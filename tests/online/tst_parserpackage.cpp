// The parser package reader: the file layout, damaged and hostile files, and the folders it
// reads from.
#include "cparserdata.h"
#include "sktestenv.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Two entries share the name Init and one has no scripts, so that file order, duplicates and empty
// lists can be checked after a round trip.
CParserData sample()
{
    CParserData package;
    package.version = QStringLiteral("3.1");
    package.name = QStringLiteral("Sample");
    package.entries.append({QStringLiteral("Init"), {QStringLiteral("a();"), QStringLiteral("b();")}});
    package.entries.append({QStringLiteral("Empty"), {}});
    package.entries.append({QStringLiteral("Init"), {QStringLiteral("later();")}});
    return package;
}

// Hand-made header bytes: magic, format version, two texts and an entry count.
QByteArray header(quint32 magic, quint32 version, quint32 count)
{
    QByteArray bytes;
    // QDataStream writes numbers with the high byte first, so the version fills bytes 4 to 7 and a
    // small version shows in byte 7 alone. A text is a 32-bit byte count followed by UTF-16: the
    // text 1 takes 4 + 2 bytes.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version << QStringLiteral("1") << QStringLiteral("P") << count;
    return bytes;
}

// WriteOnly empties an existing file, so a later call replaces the package, and the file is closed
// when this returns, before a test reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// toBytes gives a well-formed package; the tests damage copies of it or build headers by hand, and
// check what fromBytes or loadFolder makes of them. The last test reads the package built for the
// program.
class TestParserPackage : public QObject
{
    Q_OBJECT
private slots:
    void readsFiles_data();
    void readsFiles();
    void hugeCountsEndAtOnce();
    void folders();
    void shippedPackage();
};

void TestParserPackage::readsFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("name");

    const QByteArray good = CParserData::toBytes(sample());
    QTest::newRow("version 2") << good << 3 << "Sample";
    QByteArray v1 = good;
    v1[7] = 1;
    QTest::newRow("version 1") << v1 << 0 << "";
    QByteArray v3 = good;
    v3[7] = 3;
    QTest::newRow("version 3") << v3 << 0 << "";
    QTest::newRow("zero bytes") << QByteArray() << 0 << "";
    QByteArray magic = good;
    magic[1] = 0x71;
    QTest::newRow("wrong magic") << magic << 0 << "";
    QTest::newRow("trailing bytes") << good + QByteArray(37, '\xff') << 3 << "Sample";
    // One cut in the last script discards the whole package, name included, although the parts
    // before it are intact.
    QTest::newRow("cut in the last script") << good.left(good.size() - 3) << 0 << "";
    QTest::newRow("header only") << good.left(8) << 0 << "";
    QTest::newRow("no entries") << header(CParserData::magic, 2, 0) << 0 << "P";
    // An odd byte count cannot hold UTF-16 text.
    QByteArray odd = header(CParserData::magic, 2, 1);
    // The count 3 is followed by three bytes and then eight zeros, so the data does not run out
    // here: the odd count itself has to be the reason for the refusal.
    odd += QByteArray::fromHex("00000003414243") + QByteArray(8, '\0');
    QTest::newRow("odd text length") << odd << 0 << "";
}

void TestParserPackage::readsFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QFETCH(QString, name);
    const CParserData package = CParserData::fromBytes(bytes);
    QCOMPARE(package.entries.size(), entries);
    QCOMPARE(package.name, name);
    if (entries == 3) {
        // Entries keep file order, duplicates and empty script lists included.
        const CParserData expected = sample();
        QCOMPARE(package.entries, expected.entries);
        QCOMPARE(package.version, QStringLiteral("3.1"));
        // The name occurs at positions 0 and 2, and the first one wins.
        QCOMPARE(package.entryPosition(QStringLiteral("Init")), 0);
    }
    // Bytes alone carry no file name; that is filled in when a package is read from a folder.
    QVERIFY(package.fileName.isEmpty());
    QVERIFY(package.spare.isEmpty());
}

void TestParserPackage::hugeCountsEndAtOnce()
{
    // Counts far beyond what the file holds are refused before anything is allocated or read.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(CParserData::fromBytes(header(CParserData::magic, 2, 0xFFFFFFF0u)).entries.size(), 0);
    QByteArray scripts = header(CParserData::magic, 2, 1);
    // Append writes after the header, which WriteOnly would write over.
    QDataStream out(&scripts, QIODevice::Append);
    out << QStringLiteral("Init") << quint32(0x7FFFFFFF);
    QCOMPARE(CParserData::fromBytes(scripts).entries.size(), 0);
    QByteArray longText = header(CParserData::magic, 2, 1);
    // 0x7FFFFFFE is even, so it passes as a UTF-16 byte count and has to be refused for exceeding
    // the bytes that are left, of which there are none.
    longText += QByteArray::fromHex("7FFFFFFE");
    QCOMPARE(CParserData::fromBytes(longText).entries.size(), 0);
    QVERIFY(clock.elapsed() < 2000);
}

void TestParserPackage::folders()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/TavrinFS");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(CParserData::loadFolder(folder).entries.size(), 0);
    QCOMPARE(CParserData::loadFolder(dir.path() + QStringLiteral("/missing")), CParserData());

    writeFile(folder + QStringLiteral("/parser.prb"), CParserData::toBytes(sample()));
    const CParserData plain = CParserData::loadFolder(folder);
    const CParserData slash = CParserData::loadFolder(folder + QLatin1Char('/'));
    QCOMPARE(plain.entries.size(), 3);
    QCOMPARE(plain.fileName, QStringLiteral("parser.prb"));
    QCOMPARE(plain, slash);

    // A well-formed package without entries still names its file; a damaged one gives nothing.
    writeFile(folder + QStringLiteral("/parser.prb"), header(CParserData::magic, 2, 0));
    QCOMPARE(CParserData::loadFolder(folder).fileName, QStringLiteral("parser.prb"));
    writeFile(folder + QStringLiteral("/parser.prb"), QByteArray());
    QCOMPARE(CParserData::loadFolder(folder), CParserData());
}

void TestParserPackage::shippedPackage()
{
    // The package built from the repository's scripts declares its sources in "Init" and
    // has an engine entry for each with the seven scripts of a page source.
    const CParserData package = CParserData::loadFolder(QFileInfo(SK_PARSER_PACKAGE).path());
    QCOMPARE(package.fileName, QStringLiteral("parser.prb"));
    QVERIFY(!package.version.isEmpty());
    // value(0) gives a default entry for an empty list, so a package that could not be read fails
    // the comparison instead of an index check.
    QCOMPARE(package.entries.value(0).name, QStringLiteral("Init"));
    for (const QString &source : {QStringLiteral("Open Library"), QStringLiteral("Library of Congress")}) {
        const int at = package.entryPosition(source);
        // Position 0 belongs to Init, so a source has to come later; the check also guards the
        // index used below.
        QVERIFY2(at > 0, qPrintable(source));
        QCOMPARE(package.entries.at(at).scripts.size(), 7);
        QVERIFY(package.entries.at(at).scripts.at(2).contains(QLatin1String("encodeURIComponent")));
    }
}

SK_TEST_MAIN_CORE(TestParserPackage)
#include "tst_parserpackage.moc"
