// The sync stream: its incremental reader, entry names, and the chunked upload of a collection
// to a fake of the storage service on 127.0.0.1, read back byte for byte.

#include "cfakecloudserver.h"
#include "ccloudendpoints.h"
#include "csyncstream.h"
#include "csyncstreamreader.h"
#include "csyncupload.h"
#include "qdropbox.h"
#include "qdropboxfile.h"

#include <QtTest>

// QTest::addColumn and QFETCH carry values in a QVariant, so the two types used as columns in
// uploadRefusals_data must be known to the meta-type system. The macro has to stand at global
// scope, hence outside the unnamed namespace below.
Q_DECLARE_METATYPE(CFakeCloudServer::Fault)
Q_DECLARE_METATYPE(CSyncUpload::Result)

namespace {

// Keeps everything the reader hands over.
class RecordingSink : public CSyncStreamReader::Sink
{
public:
    QString name;
    QByteArray collection;
    // -1 in this and the next field means the reader has not made the call yet, which a real size
    // or count of 0 could not express.
    qint64 collectionSize = -1;
    qint64 count = -1;
    QMap<QString, QByteArray> attachments;
    // Path given by the last attachmentBegin; attachmentData has no path of its own and appends to
    // this entry.
    QString current;
    int stopAt = -1; // the call number that answers false
    int calls = 0;

    // Counts before comparing, so the first callback is number 1 and the default stopAt of -1
    // matches none.
    bool go() { return ++calls != stopAt; }
    bool collectionName(const QString &n) override { name = n; return go(); }
    bool collectionData(const QByteArray &piece) override { collection += piece; return go(); }
    bool collectionEnd(qint64 size) override { collectionSize = size; return go(); }
    bool attachmentCount(quint32 c) override { count = c; return go(); }
    bool attachmentBegin(const QString &path, qint64) override
    {
        current = path;
        // Inserting at once keeps an attachment without any data in the map, so a test can tell an
        // empty file from a missing one.
        attachments.insert(path, QByteArray());
        return go();
    }
    bool attachmentData(const QByteArray &piece) override { attachments[current] += piece; return go(); }
    bool attachmentEnd() override { return go(); }
};

// Repeatable content without stored fixtures. The factor 7 is odd, so the values repeat only after
// 256 bytes, and the seed shifts the start: seed 1 begins with 13, 20, 27 and seed 2 with 26, 33,
// 40.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13) & 0xff);
    return bytes;
}

// One file as it stands in the stream: its length, then its bytes. Empty content still yields the
// length field.
QByteArray element(const QByteArray &bytes)
{
    return CSyncStream::encodeLength(bytes.size(), true) + bytes;
}

// magic, "books.zfk", the collection, 3 attachments (one empty, one in a sub-folder).
QByteArray sampleStream()
{
    // Entry names put the file name first and the folders after it, parted by backslashes, so the
    // last entry is read back as custom-files/scan.pdf.
    return CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("books.zfk"))
           + element(pattern(5000, 1)) + CSyncStream::encodeCount(3)
           + CSyncStream::encodeString(QStringLiteral("img00000001.jpg")) + element(pattern(3000, 2))
           + CSyncStream::encodeString(QStringLiteral("empty.txt")) + element(QByteArray())
           + CSyncStream::encodeString(QStringLiteral("scan.pdf\\custom-files")) + element(pattern(7, 3));
}

// Feeds the stream in slices of the given size and stops at the first refusal. When given, why
// receives the reader's error text on every way out, also after success.
bool readAll(const QByteArray &stream, RecordingSink *sink, int piece, QString *why = nullptr)
{
    CSyncStreamReader reader(sink);
    for (int at = 0; at < stream.size(); at += piece)
        if (!reader.feed(stream.mid(at, piece))) {
            if (why)
                *why = reader.error();
            return false;
        }
    // A stream that merely ends too early may pass every feed, and an empty one skips the loop
    // altogether; finish() is what turns both into a failure.
    const bool ok = reader.finish();
    if (why)
        *why = reader.error();
    return ok;
}

// Creates the missing parent folders first. A failing QVERIFY leaves only this helper: the test is
// marked as failed, but the caller carries on. The file is closed, and so flushed, when it goes
// out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// One fake server lives through the whole run, while init() gives each test function, and each row
// of its data, an emptied server, a new client and device, and a new collection on disk. The
// upload tests run CSyncUpload against that server and then judge it by the server's files and
// request log; the others exercise the stream format alone.
class TestSyncStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readerAcceptsAnyPieceSize_data();
    void readerAcceptsAnyPieceSize();
    void entryNames_data();
    void entryNames();
    void brokenStreams_data();
    void brokenStreams();
    void sinkCanStopTheReader();
    void remoteFileName_data();
    void remoteFileName();
    void neededSpace();
    void uploadRestoresByteForByte();
    void uploadRefusals_data();
    void uploadRefusals();
    void cancelDuringTheTransfer();

private:
    void makeCollection();
    CSyncSource source;
    QScopedPointer<QTemporaryDir> folder;
    // Content by path relative to the attachments folder; the empty key stands for the collection
    // file itself.
    QMap<QString, QByteArray> expected;
    CFakeCloudServer fake;
    QScopedPointer<QDropbox> client;
    // Built on the raw client pointer. Being declared after the client, it is destroyed before it.
    QScopedPointer<QDropboxFile> device;
};

void TestSyncStream::initTestCase()
{
    QVERIFY(fake.listen());
    fake.install();
}

void TestSyncStream::init()
{
    // Whatever a former test or row left here would spoil the next one: faults would strike again,
    // and the checks on the request log and on an empty store would see old entries.
    fake.clearFaults();
    fake.clearRequests();
    fake.clearStore();
    // Ample room by default, as the collection is only about 1 MB; uploadRefusals narrows it where
    // a row asks for that.
    fake.quota = 10000000000ULL;
    fake.quotaNormal = fake.quotaShared = 0;
    client.reset(new QDropbox(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), QDropbox::HmacSha1,
                              CCloudEndpoints::apiHost()));
    client->setWaitLimit(3000);
    const auto pair = fake.issueAccessToken();
    client->setToken(pair.first);
    client->setTokenSecret(pair.second);
    device.reset(new QDropboxFile(client.data()));
    device->setWaitLimit(3000);
    makeCollection();
}

void TestSyncStream::makeCollection()
{
    // Replacing the object also deletes the former folder with its content, including the huge
    // file of an uploadRefusals row.
    folder.reset(new QTemporaryDir);
    source.collectionFolder = folder->path();
    source.fileName = QStringLiteral("my books.zfk");
    // Also the name of the folder beside the collection file that holds the attachments.
    source.baseName = QStringLiteral("my books");
    source.displayName = QStringLiteral("My Books: 2015!");
    source.idText = QStringLiteral("7f3a");
    expected.clear();
    expected.insert(QString(), pattern(700000, 9)); // the collection file
    expected.insert(QStringLiteral("img00000001.jpg"), pattern(250000, 1));
    // This name and the next contain a space, #, &, % and accented letters, which must come
    // through the stream unchanged, as must the nested folder.
    expected.insert(QStringLiteral("custom-files/scan #1.pdf"), pattern(90000, 2));
    expected.insert(QString::fromUtf8("custom-files/été/Bücher & 100%.txt"), pattern(1234, 3));
    expected.insert(QStringLiteral("empty.txt"), QByteArray());
    writeFile(source.collectionFolder + QLatin1Char('/') + source.fileName, expected.value(QString()));
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (!it.key().isEmpty())
            writeFile(source.collectionFolder + QStringLiteral("/my books/") + it.key(), it.value());
    // Not entered in expected, since the upload has to skip it.
    writeFile(source.collectionFolder + QStringLiteral("/my books/.hidden"), "left out");
}

void TestSyncStream::readerAcceptsAnyPieceSize_data()
{
    QTest::addColumn<int>("piece");
    // Single bytes split every length field and every character of a name. The last row is larger
    // than the stream of just over 8000 bytes, so everything arrives in one call.
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("odd pieces") << 7;
    QTest::newRow("pages") << 4096;
    QTest::newRow("whole") << (1 << 20);
}

void TestSyncStream::readerAcceptsAnyPieceSize()
{
    QFETCH(int, piece);
    RecordingSink sink;
    QVERIFY(readAll(sampleStream(), &sink, piece));
    QCOMPARE(sink.name, QStringLiteral("books.zfk"));
    QCOMPARE(sink.collection, pattern(5000, 1));
    QCOMPARE(sink.collectionSize, qint64(5000));
    QCOMPARE(sink.count, qint64(3));
    QCOMPARE(sink.attachments.value(QStringLiteral("img00000001.jpg")), pattern(3000, 2));
    // value() would return an empty array for a missing key too, so only contains() proves that
    // the empty file was announced.
    QVERIFY(sink.attachments.contains(QStringLiteral("empty.txt")));
    QCOMPARE(sink.attachments.value(QStringLiteral("custom-files/scan.pdf")), pattern(7, 3));
}

void TestSyncStream::entryNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("path"); // empty: refused

    QTest::newRow("plain") << "x.png" << "x.png";
    // The levels after the file name run from the outermost folder inwards.
    QTest::newRow("two levels") << "x.png\\a\\b" << "a/b/x.png";
    QTest::newRow("non-ASCII") << QString::fromUtf8("été.png\\Bücher") << QString::fromUtf8("Bücher/été.png");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no file name") << "\\a" << "";
    // After C++ escaping the entry holds two backslashes in a row, which leaves a level without a
    // name between them.
    QTest::newRow("empty level") << "x.png\\\\a" << "";
    QTest::newRow("parent level") << "x.png\\.." << "";
    QTest::newRow("parent as name") << ".." << "";
    // Only the backslash parts levels in an entry; a slash inside one would smuggle further levels
    // into the path.
    QTest::newRow("slash escape") << "x.png\\../../etc" << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("control character") << QStringLiteral("x\npng") << "";
}

void TestSyncStream::entryNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QCOMPARE(CSyncStream::entryPath(entry), path);
    // The way back is checked for accepted entries only, as a refused one has no path to convert.
    if (!path.isEmpty())
        QCOMPARE(CSyncStream::entryName(path), entry);

    // The reader refuses the stream rather than hand such a name on.
    const QByteArray stream = CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("b.zfk"))
                              + element("c") + CSyncStream::encodeCount(1) + CSyncStream::encodeString(entry)
                              + element("data");
    RecordingSink sink;
    // The same entry inside an otherwise valid stream: reading must succeed exactly when
    // entryPath() gave a path.
    QCOMPARE(readAll(stream, &sink, 3), !path.isEmpty());
    QCOMPARE(sink.attachments.isEmpty(), path.isEmpty());
}

void TestSyncStream::brokenStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QByteArray head = CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("b.zfk"));
    const QByteArray whole = sampleStream();

    // Only the four magic bytes differ, so nothing else in the stream can cause the refusal.
    QTest::newRow("wrong magic") << QByteArray("cnys") + whole.mid(4);
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("short collection file") << head + CSyncStream::encodeLength(100) + pattern(99, 1);
    QTest::newRow("no count") << head + element("c");
    QTest::newRow("short attachment") << whole.left(whole.size() - 1);
    // Cuts the whole last entry: 7 bytes of data, 4 of its length, 21 characters of name at 2
    // bytes each and 4 of the name length, 57 in all. The stream then ends cleanly after the
    // second attachment although 3 were announced.
    QTest::newRow("fewer attachments than announced") << whole.left(whole.size() - 7 - 4 - 2 * 21 - 4);
    QTest::newRow("bytes after the last attachment") << whole + "x";
    QTest::newRow("collection file over the limit")
        << head + CSyncStream::encodeLength(CSyncStream::maxElement + 1) + pattern(100, 1);
    QTest::newRow("attachment over the limit")
        << head + element("c") + CSyncStream::encodeCount(1) + CSyncStream::encodeString(QStringLiteral("a"))
               + CSyncStream::encodeLength(CSyncStream::maxElement + 1);
    // encodeCount() serves here to write a raw name length. Characters take 2 bytes each, so a
    // length of 3 cannot be a name.
    QTest::newRow("odd name length") << CSyncStream::encodeMagic() + CSyncStream::encodeCount(3) + "abc";
    // An even number, so the rule against odd lengths does not catch it; it claims almost 2 GiB.
    QTest::newRow("huge name") << CSyncStream::encodeMagic() + CSyncStream::encodeCount(0x7FFFFFF0);
    // Complete apart from the name, with 0 attachments announced, so the folder in the name is the
    // only cause for refusal.
    QTest::newRow("collection name with a folder")
        << CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("../b.zfk")) + element("c")
               + CSyncStream::encodeCount(0);
}

void TestSyncStream::brokenStreams()
{
    QFETCH(QByteArray, stream);
    // Failure must not depend on how the bytes arrive: singly, in blocks, or, at 16 MiB, all at
    // once.
    for (int piece : {1, 1000, 1 << 24}) {
        RecordingSink sink;
        QString why;
        QVERIFY2(!readAll(stream, &sink, piece, &why), qPrintable(QString::number(piece)));
        QVERIFY(!why.isEmpty());
    }
}

void TestSyncStream::sinkCanStopTheReader()
{
    RecordingSink sink;
    sink.stopAt = 4; // at the attachment count
    CSyncStreamReader reader(&sink);
    // Fed in one go so that the collection data comes as a single call: name 1, data 2, end 3,
    // count 4. Smaller pieces could mean more data calls and move the stop to an earlier point.
    QVERIFY(!reader.feed(sampleStream()));
    QVERIFY(reader.failed());
    // A stopped reader stays failed and takes no further bytes.
    QVERIFY(!reader.feed("more"));
    QVERIFY(sink.attachments.isEmpty());
}

void TestSyncStream::remoteFileName_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    // The base name loses its space. In the display name ": " turns into one underscore and "!"
    // into another; the latter meets the separator before the id, hence the two in a row.
    QTest::newRow("runs become one underscore")
        << "my books" << "My Books: 2015!" << "dropbox/FolioShelfkeep/mybooks_My_Books_2015__7f3a.zfksync";
    QTest::newRow("other scripts keep their letters")
        << "b" << QString::fromUtf8("Книги 本") << QString::fromUtf8("dropbox/FolioShelfkeep/b_Книги_本_7f3a.zfksync");
}

void TestSyncStream::remoteFileName()
{
    QFETCH(QString, base);
    QFETCH(QString, display);
    QFETCH(QString, name);
    QCOMPARE(CSyncStream::remoteFileName(base, display, QStringLiteral("7f3a")), name);
}

void TestSyncStream::neededSpace()
{
    // Both results equal the size plus 4 % plus 1 MiB: 960000000 * 1.04 = 998400000, and 1048576
    // more gives 999448576.
    QCOMPARE(CSyncUpload::neededSpace(960000000), qint64(999448576));
    QCOMPARE(CSyncUpload::neededSpace(961000000), qint64(1000488576));
}

void TestSyncStream::uploadRestoresByteForByte()
{
    CSyncUpload upload(client.data(), device.data());
    upload.setChunkSize(64 * 1024); // several chunks, files split across them
    QList<double> steps;
    connect(&upload, &CSyncUpload::progress, this, [&steps](double p) { steps << p; });
    QCOMPARE(upload.run(source), CSyncUpload::Done);
    QCOMPARE(upload.message(), QStringLiteral("Synchronization successful"));
    QVERIFY(fake.hasFolder(QStringLiteral("dropbox/FolioShelfkeep"))); // made on the way
    QCOMPARE(steps.first(), 0.0);
    QCOMPARE(steps.last(), 100.0);
    // Progress may repeat a value but must not fall back.
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));

    const QString remote = CSyncStream::remoteFileName(source.baseName, source.displayName, source.idText);
    QVERIFY(fake.hasFile(remote));
    RecordingSink sink;
    QString why;
    // The pieces of 10000 bytes do not line up with the 64 KiB chunks of the upload, so the
    // content is judged apart from how it was sent.
    QVERIFY2(readAll(fake.fileContent(remote), &sink, 10000, &why), qPrintable(why));
    QCOMPARE(sink.name, source.fileName);
    QCOMPARE(sink.collection, expected.value(QString()));
    // The collection file is in expected but is no attachment: 5 entries, 4 attachments.
    QCOMPARE(sink.count, qint64(expected.size() - 1));
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (!it.key().isEmpty())
            QCOMPARE(sink.attachments.value(it.key()), it.value());
    QVERIFY(!sink.attachments.contains(QStringLiteral(".hidden")));
    // The commit must have closed the chunked upload on the server, leaving no half-finished one
    // behind.
    QCOMPARE(fake.uploadsInProgress(), 0);
}

void TestSyncStream::uploadRefusals_data()
{
    QTest::addColumn<CFakeCloudServer::Fault>("fault");
    QTest::addColumn<qint64>("free"); // -1: plenty
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<CSyncUpload::Result>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent"); // a chunk went out

    // Builds a fault that answers requests under the path prefix with the given status and an
    // empty JSON object.
    const auto make = [](const QString &prefix, int status) {
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = prefix;
        fault.status = status;
        fault.body = "{}";
        fault.times = -1;
        return fault;
    };
    // Its empty pathPrefix tells uploadRefusals() to install no fault.
    const CFakeCloudServer::Fault none;
    const QString full = QStringLiteral("Dropbox is full");
    const QString connection = QStringLiteral("Connection ERROR");

    QTest::newRow("account full") << none << qint64(0) << false << CSyncUpload::Failed << full << false;
    // The free space is what neededSpace() gives for the bare bytes of the files, 1041234 in
    // total, and the upload must still find that too little.
    QTest::newRow("room just short") << none << CSyncUpload::neededSpace(700000 + 250000 + 90000 + 1234) << false << CSyncUpload::Failed
                                     << full << false;
    QTest::newRow("file the restore would refuse")
        << none << qint64(-1) << true << CSyncUpload::Failed << "A file is too large for a copy in Dropbox" << false;
    // A 401 is the one failure here reported as NotAuthorised, and it comes without a message; the
    // rows below must end as plain Failed so that a passing trouble is not taken for a lost login.
    QTest::newRow("token refused") << make(QStringLiteral("/1/metadata/"), 401) << qint64(-1) << false
                                   << CSyncUpload::NotAuthorised << QString() << false;
    CFakeCloudServer::Fault blip = make(QStringLiteral("/1/metadata/"), 0);
    // The connection breaks instead of giving an HTTP answer, which is why the status above is 0.
    blip.reset = true;
    QTest::newRow("network blip keeps the token") << blip << qint64(-1) << false << CSyncUpload::Failed
                                                  << connection << false;
    QTest::newRow("server error keeps the token") << make(QStringLiteral("/1/metadata/"), 500) << qint64(-1)
                                                  << false << CSyncUpload::Failed << connection << false;
    QTest::newRow("account request failed") << make(QStringLiteral("/1/account/"), 503) << qint64(-1) << false
                                            << CSyncUpload::Failed << connection << false;
    // The last column is true although the server refuses the chunk: what counts is that the
    // request went out.
    QTest::newRow("chunk refused") << make(QStringLiteral("/1/chunked_upload"), 507) << qint64(-1) << false
                                   << CSyncUpload::Failed << connection << true;
    // By now the data has been transferred, yet without the commit no file may appear in the
    // store.
    QTest::newRow("commit refused") << make(QStringLiteral("/1/commit_chunked_upload/"), 500) << qint64(-1)
                                    << false << CSyncUpload::Failed << connection << true;
}

void TestSyncStream::uploadRefusals()
{
    QFETCH(CFakeCloudServer::Fault, fault);
    QFETCH(qint64, free);
    QFETCH(bool, tooLarge);
    QFETCH(CSyncUpload::Result, result);
    QFETCH(QString, message);
    QFETCH(bool, sent);

    if (!fault.pathPrefix.isEmpty())
        fake.addFault(fault);
    if (free >= 0) {
        // Own files and shared files both use the quota.
        fake.quota = 5000000000ULL;
        fake.quotaShared = 1000000000ULL;
        // Leaves exactly the wanted room: with free = 0, 4000000000 own plus 1000000000 shared
        // bytes fill the quota of 5000000000. An upload that looked at own files alone would see
        // 1000000000 bytes free and go ahead.
        fake.quotaNormal = fake.quota - fake.quotaShared - quint64(free);
    }
    if (tooLarge) {
        QFile big(source.collectionFolder + QStringLiteral("/my books/huge.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the largest element the stream allows.
        QVERIFY(big.resize(CSyncStream::maxElement + 1)); // sparse: costs no disk space
    }
    CSyncUpload upload(client.data(), device.data());
    QCOMPARE(upload.run(source), result);
    QCOMPARE(upload.message(), message);
    if (tooLarge)
        QCOMPARE(upload.argument(), QStringLiteral("huge.bin"));
    bool chunkSent = false;
    for (const CFakeCloudServer::Request &request : fake.requests())
        chunkSent = chunkSent || request.path == QLatin1String("/1/chunked_upload");
    QCOMPARE(chunkSent, sent);
    // Holds for every row: whatever the stage of the failure, no file is left under the remote
    // name.
    QVERIFY(fake.filePaths().isEmpty());
    // The client keeps its token even after the 401; run() only reports the refusal.
    QVERIFY(!client->token().isEmpty());
}

void TestSyncStream::cancelDuringTheTransfer()
{
    CFakeCloudServer::Fault slow;
    slow.pathPrefix = QStringLiteral("/1/chunked_upload");
    // The collection makes about 16 chunks of 64 KiB, so at 400 ms each the transfer would take
    // over 6 seconds and is well under way when the abort comes.
    slow.delayMs = 400;
    slow.times = -1;
    fake.addFault(slow);
    CSyncUpload upload(client.data(), device.data());
    upload.setChunkSize(64 * 1024);
    // Set before run(), which blocks until the upload ends; the timer can fire only because events
    // are still handled during that wait. The abort goes to the device, and run() has to report it
    // as Cancelled, not as a failed connection.
    QTimer::singleShot(600, device.data(), &QDropboxFile::abort);
    QCOMPARE(upload.run(source), CSyncUpload::Cancelled);
    QVERIFY(fake.filePaths().isEmpty());
    bool committed = false;
    for (const CFakeCloudServer::Request &request : fake.requests())
        committed = committed || request.path.startsWith(QLatin1String("/1/commit_chunked_upload/"));
    // Only a commit turns the sent chunks into a file, so none may be requested after the abort.
    QVERIFY(!committed);
}

// Sets up a QCoreApplication, which gives timers and network an event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestSyncStream)
#include "tst_syncstream.moc"
