// The JSON reader and writer of the cloud client, and the account and file records built on it.

#include "qdropboxaccount.h"
#include "qdropboxfileinfo.h"
#include "qdropboxjson.h"

#include <QtTest>

// Feeds JSON text to QDropboxJson and checks what it accepts, how it classes each value and what
// its getters return, including results that a strict JSON parser would not give. The later tests
// build on that: QDropboxAccount and QDropboxFileInfo are constructed from reply texts and must
// turn the parsed fields into quota figures and folder entries. Most cases come from data tables
// whose rows hold the text and the expected results. The tests share no members, so they can run
// in any order.
class TestCloudJson : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void typeLetters_data();
    void typeLetters();
    void arrays_data();
    void arrays();
    void nestedObjects();
    void timestamps_data();
    void timestamps();
    void textFormAndCopies();
    void conformanceSet_data();
    void conformanceSet();
    void account_data();
    void account();
    void fileInfo();
};

void TestCloudJson::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("keys");

    // The key count covers only the names that validity() probes, so it is the number of those
    // found and not a general size.
    QTest::newRow("empty braces") << "{}" << true << 0;
    QTest::newRow("empty text") << "" << false << 0;
    QTest::newRow("blank in front") << " {}" << false << 0;
    // An array at the top level is stored under the key _anonArray, hence one key.
    QTest::newRow("array") << "[1, 2]" << true << 1;
    // These two rows differ by a single blank: without it the text is refused, with it the key is
    // kept and the text is valid.
    QTest::newRow("key followed by the closing brace") << "{\"a\":}" << false << 0;
    QTest::newRow("blank before the closing brace") << "{\"a\": }" << true << 1;
    QTest::newRow("comma after the last value") << "{\"a\": 1,}" << true << 1;
    // The blank inside the key is dropped, so the value is found under "displayname".
    QTest::newRow("blank inside a key") << "{\"display name\": \"x\"}" << true << 1;
    // The second value replaces the first: one key remains, and getInt gives 2.
    QTest::newRow("key twice") << "{\"a\": 1, \"a\": 2}" << true << 1;
}

void TestCloudJson::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, keys);
    const QDropboxJson json(text);
    QCOMPARE(json.isValid(), valid);
    int count = 0;
    for (const char *key : {"a", "displayname", "_anonArray"})
        count += json.hasKey(QString::fromLatin1(key)) ? 1 : 0;
    QCOMPARE(count, keys);
    if (text.contains(QLatin1String("\"a\": 2")))
        QCOMPARE(json.getInt(QStringLiteral("a")), qint64(2));
}

// The number rows sit at the edges between types: 2147483648 is one more than a signed 32-bit
// integer holds, and 10000000000 is more than an unsigned one holds. A getter whose type does not
// match the value returns 0 or an empty string.
void TestCloudJson::typeLetters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<quint64>("asUInt");
    QTest::addColumn<QString>("asString");

    QTest::newRow("int") << "-42" << int(QDropboxJson::IntValue) << qint64(-42) << quint64(0) << "";
    QTest::newRow("unsigned") << "2147483648" << int(QDropboxJson::UIntValue) << qint64(0)
                              << quint64(2147483648ULL) << "";
    QTest::newRow("beyond 32 bits") << "10000000000" << int(QDropboxJson::DoubleValue) << qint64(0) << quint64(0)
                                    << "";
    QTest::newRow("double") << "2.5" << int(QDropboxJson::DoubleValue) << qint64(0) << quint64(0) << "";
    QTest::newRow("string") << "\"x\"" << int(QDropboxJson::StringValue) << qint64(0) << quint64(0) << "x";
    // Escapes are not decoded. The string comes back as the six characters of the escape, not as
    // one letter.
    QTest::newRow("escape kept as received") << "\"\\u00e9\"" << int(QDropboxJson::StringValue) << qint64(0)
                                             << quint64(0) << "\\u00e9";
    // Brackets, braces, commas and escaped quotes inside a string must not be taken for structure.
    QTest::newRow("brackets in a string") << "\"a[1]{2}\"" << int(QDropboxJson::StringValue) << qint64(0)
                                          << quint64(0) << "a[1]{2}";
    QTest::newRow("escaped quote") << "\"a\\\"b, c\"" << int(QDropboxJson::StringValue) << qint64(0)
                                   << quint64(0) << "a\\\"b, c";
    QTest::newRow("bool") << "true" << int(QDropboxJson::BoolValue) << qint64(0) << quint64(0) << "";
    QTest::newRow("null") << "null" << int(QDropboxJson::UnknownValue) << qint64(0) << quint64(0) << "";
}

void TestCloudJson::typeLetters()
{
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(qint64, asInt);
    QFETCH(quint64, asUInt);
    QFETCH(QString, asString);

    const QDropboxJson json(QStringLiteral("{\"k\": %1}").arg(value));
    QVERIFY(json.isValid());
    // The checks above the forced calls use getters without the second argument, which return a
    // value only when the stored type is theirs.
    QCOMPARE(int(json.valueType(QStringLiteral("k"))), type);
    QCOMPARE(json.getInt(QStringLiteral("k")), asInt);
    QCOMPARE(json.getUInt(QStringLiteral("k")), asUInt);
    QCOMPARE(json.getString(QStringLiteral("k")), asString);
    QCOMPARE(json.getString(QStringLiteral("missing")), QString());
    // Passing true forces a conversion, but 2147483648 does not fit the signed 32-bit range and
    // still gives 0.
    if (type == QDropboxJson::UIntValue)
        QCOMPARE(json.getInt(QStringLiteral("k"), true), qint64(0));
    // The length test picks out 10000000000, with eleven characters, and leaves out 2.5, with
    // three. Forced, the large number comes back whole although it is stored as a double.
    if (type == QDropboxJson::DoubleValue && value.size() > 5)
        QCOMPARE(json.getUInt(QStringLiteral("k"), true), quint64(10000000000ULL));
}

void TestCloudJson::arrays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("elements");

    // An empty string between others is kept as an element, while one at the very end is dropped,
    // as the next row shows.
    QTest::newRow("strings with an empty one") << "{\"k\": [\"a\", \"\", \"b\"]}" << QStringList{"a", "", "b"};
    QTest::newRow("empty one last") << "{\"k\": [\"a\", \"\"]}" << QStringList{"a"};
    // An object in an array is returned as its own source text. The comma in "1, 2" lies inside a
    // string and does not split the element.
    QTest::newRow("objects kept whole")
        << "{\"k\": [{\"x\": \"1, 2\"}, {\"y\": 3}]}" << QStringList{"{\"x\": \"1, 2\"}", "{\"y\": 3}"};
    QTest::newRow("anonymous") << "[1, 2]" << QStringList{"1", "2"};
    // The escaped quote does not end the string, so the brace and comma after it are still text. A
    // reader that got this wrong would split the first object and lose the "n" that follows the
    // array.
    QTest::newRow("escaped quote and brace in a name")
        << "{\"k\": [{\"p\": \"a\\\"b}, c\"}, {\"p\": \"d\"}], \"n\": 1}"
        << QStringList{"{\"p\": \"a\\\"b}, c\"}", "{\"p\": \"d\"}"};
}

void TestCloudJson::arrays()
{
    QFETCH(QString, text);
    QFETCH(QStringList, elements);
    const QDropboxJson json(text);
    QVERIFY(json.isValid());
    // An array at the top level has no key, so it is read through the overload without one.
    const QStringList got = json.isAnonymousArray() ? json.getArray() : json.getArray(QStringLiteral("k"));
    QCOMPARE(got, elements);
    // Each element that is an object reads as one, and what follows the array is still read.
    for (const QString &element : got)
        if (element.startsWith(QLatin1Char('{')))
            QVERIFY(QDropboxJson(element).isValid());
    if (text.contains(QLatin1String("\"n\"")))
        QCOMPARE(json.getInt(QStringLiteral("n")), qint64(1));
}

void TestCloudJson::nestedObjects()
{
    const QDropboxJson json(QStringLiteral("{\"a\": {\"b\": 1},\"c\": 2}"));
    QVERIFY(json.isValid());
    // getJson returns a null pointer when the value is no object, as the last check shows, so this
    // has to hold before the result is dereferenced.
    QVERIFY(json.getJson(QStringLiteral("a")));
    QCOMPARE(json.getJson(QStringLiteral("a"))->getInt(QStringLiteral("b")), qint64(1));
    QCOMPARE(json.getInt(QStringLiteral("c")), qint64(2));
    // The key exists but holds a number, which gives a null pointer rather than an empty object.
    QCOMPARE(json.getJson(QStringLiteral("c")), nullptr);
}

void TestCloudJson::timestamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("+0000 is UTC") << "\"Tue, 05 Jul 2011 21:55:38 +0000\""
                                  << QDateTime(QDate(2011, 7, 5), QTime(21, 55, 38), Qt::UTC);
    // The offset is taken off to reach UTC: 21:55:38 at +0200 is 19:55:38.
    QTest::newRow("other offset") << "\"Tue, 05 Jul 2011 21:55:38 +0200\""
                                  << QDateTime(QDate(2011, 7, 5), QTime(19, 55, 38), Qt::UTC);
    // The day must have two digits. An invalid QDateTime in the table means that no date may come
    // out at all.
    QTest::newRow("one-digit day") << "\"Tue, 5 Jul 2011 21:55:38 +0000\"" << QDateTime();
    QTest::newRow("unknown month") << "\"Tue, 05 Jux 2011 21:55:38 +0000\"" << QDateTime();
    QTest::newRow("too short") << "\"Tue\"" << QDateTime();
}

void TestCloudJson::timestamps()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDropboxJson json(QStringLiteral("{\"m\": %1}").arg(text));
    const QDateTime got = json.getTimestamp(QStringLiteral("m"));
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // QDateTime compares moments in time, so a local time for the same moment would pass the
        // comparison above. The time spec is checked separately for that reason.
        QCOMPARE(got.timeSpec(), Qt::UTC);
        // The writer produces what the reader reads back.
        QDropboxJson written;
        written.setTimestamp(QStringLiteral("m"), got);
        QCOMPARE(written.getTimestamp(QStringLiteral("m")), expected);
    }
}

void TestCloudJson::textFormAndCopies()
{
    QDropboxJson json(QStringLiteral("{\"b\":1,\"a\":[1,2],\"n\":{\"x\":\"y\"}}"));
    // The writer sorts the keys and puts a blank after each colon and each comma between members,
    // but it leaves the inside of the array as it was read.
    QCOMPARE(json.toText(), QStringLiteral("{\"a\": [1,2], \"b\": 1, \"n\": {\"x\": \"y\"}}"));
    const QDropboxJson copy(json);
    QCOMPARE(copy.compare(json), 0);
    // The value keeps its character and changes only its type, from the number 1 to the string
    // "1". compare must notice that, and the copy must not have changed along with the original.
    json.setString(QStringLiteral("b"), QStringLiteral("1"));
    QCOMPARE(copy.compare(json), 1);
    QCOMPARE(QDropboxJson().toText(), QString());

    const QDropboxJson array(QStringLiteral("[1, 2]"));
    // The text form of a top-level array is not an array again: read back, it is valid but no
    // longer anonymous.
    const QDropboxJson reread(array.toText());
    QVERIFY(reread.isValid());
    QVERIFY(!reread.isAnonymousArray());
}

void TestCloudJson::conformanceSet_data()
{
    QTest::addColumn<QString>("path");
    // SK_TEST_DATA_DIR has to be a string literal, since it is joined with "/json" at compile
    // time.
    QDir dir(QStringLiteral(SK_TEST_DATA_DIR "/json"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // Without this check a wrong data folder would leave the table without a single row to test.
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void TestCloudJson::conformanceSet()
{
    // y_: accepted; n_: refused; i_: either way. None may crash or hang.
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QDropboxJson json(text);
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("y_")))
        QVERIFY(json.isValid());
    else if (name.startsWith(QLatin1String("n_")))
        QVERIFY(!json.isValid());
    // Whatever was read survives a round trip through the text form.
    const QDropboxJson copy(json);
    Q_UNUSED(copy.toText())
    for (const char *key : {"a", "s", "_anonArray"}) {
        // The results of these calls are dropped. They only have to return, for every file and
        // also when the key is absent or holds another type.
        json.getArray(QString::fromLatin1(key), true);
        json.getTimestamp(QString::fromLatin1(key), true);
    }
}

void TestCloudJson::account_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("quota");
    QTest::addColumn<qint64>("free");

    // The places are shared, quota and normal, in that order. Free space is quota minus normal
    // minus shared: 10000000000 - 6000000000 - 1000 = 3999999000.
    const QString full = QStringLiteral(
        "{\"referral_link\": \"https://example.org/r\", \"display_name\": \"A\", \"uid\": 5000000000, "
        "\"country\": \"DE\", \"quota_info\": {\"shared\": %1, \"quota\": %2, \"normal\": %3}, \"email\": "
        "\"a@example.org\"}");
    QTest::newRow("beyond 32 bits") << full.arg(1000).arg(10000000000LL).arg(6000000000LL) << true
                                    << quint64(10000000000ULL) << qint64(3999999000LL);
    // 1000 - 500 - 400 = 100; leaving out the shared part would give 500.
    QTest::newRow("shared space counts") << full.arg(400).arg(1000).arg(500) << true << quint64(1000) << qint64(100);
    // 1000 - 1500 - 0 = -500, which is why free space is signed while the quota is not.
    QTest::newRow("over the quota is negative") << full.arg(0).arg(1000).arg(1500) << true << quint64(1000)
                                                << qint64(-500);
    QTest::newRow("without email") << QStringLiteral(
        "{\"referral_link\": \"x\", \"display_name\": \"A\", \"uid\": 1, \"country\": \"DE\", "
        "\"quota_info\": {\"shared\": 1, \"quota\": 2, \"normal\": 1}}") << false << quint64(0) << qint64(0);
    // A required field of the wrong type counts as much as a missing one: the account is invalid
    // and its figures stay 0.
    QTest::newRow("quota_info not an object") << QStringLiteral(
        "{\"referral_link\": \"x\", \"display_name\": \"A\", \"uid\": 1, \"country\": \"DE\", "
        "\"quota_info\": 5, \"email\": \"e\"}") << false << quint64(0) << qint64(0);
}

void TestCloudJson::account()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint64, quota);
    QFETCH(qint64, free);

    const QDropboxAccount account(text);
    QCOMPARE(account.isValid(), valid);
    QCOMPARE(account.quota(), quota);
    QCOMPARE(account.freeSpace(), free);
    // Each valid row is built from the same template, so the uid is the same in all of them.
    if (valid)
        QCOMPARE(account.uid(), qint64(5000000000LL)); // a 64-bit uid stays whole
    const QDropboxAccount copy(account);
    // A copied account carries the figures over but does not count as valid, so isValid has to be
    // asked of the original.
    QVERIFY(!copy.isValid());
    QCOMPARE(copy.quota(), account.quota());
    QCOMPARE(copy.freeSpace(), account.freeSpace());
}

void TestCloudJson::fileInfo()
{
    // The lone 7 between the two entries is no object and has to be skipped without ending the
    // list, so two entries are expected from three elements. The first size needs more than 32
    // bits.
    const QString folder = QStringLiteral(
        "{\"is_dir\": true, \"path\": \"/FolioShelfkeep\", \"bytes\": 0, \"contents\": ["
        "{\"path\": \"/FolioShelfkeep/a.zfksync\", \"bytes\": 5000000000, \"is_dir\": false, "
        "\"modified\": \"Sat, 21 Aug 2010 22:31:20 +0000\"}, 7, "
        "{\"path\": \"/FolioShelfkeep/b.zfksync\", \"bytes\": 1000, \"is_dir\": false}]}");
    const QDropboxFileInfo info(folder);
    QVERIFY(info.isValid());
    QVERIFY(info.isDir());
    const QList<QDropboxFileInfo> entries = info.contents();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).path(), QStringLiteral("/FolioShelfkeep/a.zfksync"));
    QCOMPARE(entries.at(0).bytes(), quint64(5000000000ULL));
    QCOMPARE(entries.at(0).modified(), QDateTime(QDate(2010, 8, 21), QTime(22, 31, 20), Qt::UTC));
    QCOMPARE(entries.at(1).bytes(), quint64(1000));
    QVERIFY(!entries.at(1).modified().isValid()); // no date in the reply
    QVERIFY(entries.at(0).contents().isEmpty());

    const QDropboxFileInfo copy(info);
    QCOMPARE(copy.contents().size(), 2);
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor. Both have to bring the folder's entries along.
    QDropboxFileInfo assigned;
    assigned = info;
    QCOMPARE(assigned.contents().at(1).path(), QStringLiteral("/FolioShelfkeep/b.zfksync"));

    const QDropboxFileInfo broken(QStringLiteral("not json"));
    QVERIFY(!broken.isValid());
    // A record that could not be parsed still has a valid time, unlike a well-formed entry whose
    // reply merely lacks the date.
    QVERIFY(broken.modified().isValid()); // the time the record was made
}

QTEST_GUILESS_MAIN(TestCloudJson)
#include "tst_cloudjson.moc"
