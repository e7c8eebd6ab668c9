// The remote file device against a fake of the storage service on 127.0.0.1: whole and chunked
// uploads, downloads, folder operations, and every kind of failed reply.

#include "cfakecloudserver.h"
#include "ccloudendpoints.h"
#include "qdropbox.h"
#include "qdropboxfile.h"

#include <QtTest>

// Runs QDropboxFile through real HTTP exchanges with an in-process fake server and compares what
// the device reports with what the server ends up holding. One server lives for the whole run,
// while init builds a new client and access token before every test row, and makeDevice builds the
// device on that client. Tests of failures queue a Fault on the server, which then spoils matching
// requests by path prefix. Fault is declared as a metatype because the data tables carry it as a
// column and QFETCH takes it back out of a QVariant.
Q_DECLARE_METATYPE(CFakeCloudServer::Fault)

namespace {

// Makes reproducible bytes from the index and the seed. Seed 1 gives 1, 32, 63 and so on,
// repeating after 256 bytes because 31 is odd. Two seeds that differ modulo 256 differ at every
// index, so swapped or repeated chunks show up in a comparison.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

} // namespace

// QtTest calls initTestCase once, then init before each row of each test. A slot ending in _data
// fills the table for the test of the same name.
class TestCloudFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void uploadListAndDownload_data();
    void uploadListAndDownload();
    void failedUploads_data();
    void failedUploads();
    void failedDownloads_data();
    void failedDownloads();
    void offsetsBeyondTwoGibibytes();
    void folderOperations();
    void bufferAndAbort();

private:
    QDropboxFile *makeDevice(const QString &name);
    CFakeCloudServer fake;
    // The device holds a raw pointer to this client. Members are destroyed in reverse order, so
    // the device goes first, then the client, then the server; keep the declarations in this
    // order.
    QScopedPointer<QDropbox> client;
    QScopedPointer<QDropboxFile> device;
};

void TestCloudFile::initTestCase()
{
    // QVERIFY returns from the function on failure, so install is not reached when the server
    // could not listen, and QtTest then skips the tests.
    QVERIFY(fake.listen());
    fake.install();
}

void TestCloudFile::init()
{
    fake.clearFaults();
    fake.clearRequests();
    fake.offsetBase = 0;
    // The old device must go before client.reset below deletes the client it points to.
    device.reset();
    client.reset(new QDropbox(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), QDropbox::HmacSha1,
                              CCloudEndpoints::apiHost()));
    client->setWaitLimit(3000);
    // Each row gets a token pair of its own from the server, so no row depends on the sign-in of
    // an earlier one.
    const auto pair = fake.issueAccessToken();
    client->setToken(pair.first);
    client->setTokenSecret(pair.second);
}

// Replaces the shared device and returns a pointer that the fixture still owns. The next call
// deletes that device, so a pointer from an earlier call must not be used afterwards.
QDropboxFile *TestCloudFile::makeDevice(const QString &name)
{
    device.reset(new QDropboxFile(name, client.data()));
    device->setWaitLimit(3000);
    return device.data();
}

void TestCloudFile::uploadListAndDownload_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chunked");

    // Characters such as #, ?, %, & and + have a meaning of their own in a URL, and the last name
    // goes beyond ASCII. A name that is not encoded properly would reach another path or be cut
    // short.
    const QStringList names{QStringLiteral("plain.zfksync"), QStringLiteral("a#b?c.zfksync"),
                            QStringLiteral("100% & more = x+y.zfksync"),
                            QString::fromUtf8("Bücher été ñ 本.zfksync")};
    for (const QString &name : names) {
        QTest::newRow(qPrintable(QStringLiteral("whole: ") + name)) << name << false;
        QTest::newRow(qPrintable(QStringLiteral("chunked: ") + name)) << name << true;
    }
}

// Sends 300000 and then 123457 bytes, either as two chunks and a commit or as one buffered upload,
// and reads the 423457 bytes back in both reading modes. The file is removed at the end through
// the same device class.
void TestCloudFile::uploadListAndDownload()
{
    QFETCH(QString, name);
    QFETCH(bool, chunked);

    fake.makeFolder(QStringLiteral("dropbox/FolioShelfkeep"));
    const QString remote = QStringLiteral("dropbox/FolioShelfkeep/") + name;
    const QByteArray first = pattern(300000, 1);
    const QByteArray second = pattern(123457, 2);

    QDropboxFile *file = makeDevice(remote);
    file->setStreamMode(chunked);
    QVERIFY(file->open(QIODevice::WriteOnly));
    QCOMPARE(file->write(first), qint64(first.size()));
    if (chunked) {
        // Sends the buffered bytes as the first chunk; the offset then counts what the server has
        // taken, here 300000. The second chunk goes out with flush(false), and finish commits both
        // under the given name.
        QVERIFY(file->flush(true));
        QCOMPARE(file->offset(), qint64(first.size()));
        QCOMPARE(file->write(second), qint64(second.size()));
        QVERIFY(file->flush(false));
        // finish takes the root first and the path second, while removeFile and createFolder take
        // the path first and the root second.
        QVERIFY(file->finish(QStringLiteral("dropbox"), QStringLiteral("FolioShelfkeep/") + name));
    } else {
        QCOMPARE(file->write(second), qint64(second.size()));
        // Outside stream mode nothing was flushed before, so this one call uploads the whole
        // buffer to the name the device was made with.
        QVERIFY(file->finish(QString(), QString()));
    }
    QCOMPARE(fake.fileContent(remote), first + second);

    // The folder lists the name as it was given.
    const QDropboxFileInfo folder = client->metadataBlocking(QStringLiteral("dropbox/FolioShelfkeep"));
    QVERIFY(folder.isValid());
    QStringList listed;
    for (const QDropboxFileInfo &entry : folder.contents())
        listed << entry.path();
    // Listed paths start with a slash and leave out the root, so the entry is "/FolioShelfkeep/"
    // plus the name, not "dropbox/FolioShelfkeep/".
    QVERIFY2(listed.contains(QStringLiteral("/FolioShelfkeep/") + name), qPrintable(listed.join('|')));

    // Read back whole, and piece by piece in stream mode.
    QDropboxFile *reader = makeDevice(remote);
    QVERIFY(reader->open(QIODevice::ReadOnly));
    QCOMPARE(reader->readAll(), first + second);

    reader = makeDevice(remote);
    reader->setStreamMode(true);
    QByteArray streamed;
    // The connection must be in place before open, because open delivers the pieces itself: the
    // comparison follows it directly, with no event loop run in between.
    connect(reader, &QDropboxFile::getData, this, [&streamed](const QByteArray &piece) { streamed += piece; });
    QVERIFY(reader->open(QIODevice::ReadOnly));
    QCOMPARE(streamed, first + second);

    QVERIFY(reader->removeFile(QStringLiteral("FolioShelfkeep/") + name, QStringLiteral("dropbox")));
    QVERIFY(!fake.hasFile(remote));
}

void TestCloudFile::failedUploads_data()
{
    QTest::addColumn<CFakeCloudServer::Fault>("fault");
    QTest::addColumn<bool>("onCommit");

    // Builds a fault that answers with the given status and an empty JSON object. With status 200
    // the reply looks like a success but carries no upload id, which is the case of a later row.
    const auto make = [](const QString &prefix, int status) {
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = prefix;
        fault.status = status;
        fault.body = "{}";
        return fault;
    };
    const QString chunk = QStringLiteral("/1/chunked_upload");
    const QString commit = QStringLiteral("/1/commit_chunked_upload/");
    for (int status : {400, 401, 403, 404, 500, 503, 507}) {
        QTest::newRow(qPrintable(QStringLiteral("chunk %1").arg(status))) << make(chunk, status) << false;
        QTest::newRow(qPrintable(QStringLiteral("commit %1").arg(status))) << make(commit, status) << true;
    }
    CFakeCloudServer::Fault fault = make(chunk, 0);
    fault.reset = true;
    fault.times = -1; // the network layer may send the request once more itself
    QTest::newRow("chunk reset") << fault << false;
    // Starting again from make drops the reset flag and the repeat count of the row before. Rows
    // already added keep their own copy of the fault.
    fault = make(chunk, 0);
    fault.cutOffAfter = 5;
    QTest::newRow("chunk answer cut off") << fault << false;
    fault = make(chunk, 0);
    fault.stall = true;
    QTest::newRow("chunk never answered") << fault << false;
    QTest::newRow("chunk answer without upload id") << make(chunk, 200) << false;
    fault = make(commit, 0);
    fault.stall = true;
    QTest::newRow("commit never answered") << fault << true;
    fault = make(commit, 0);
    fault.reset = true;
    fault.times = -1; // the network layer may send the request once more itself
    QTest::newRow("commit reset") << fault << true;
}

// A chunk fault must make flush fail, and a commit fault must let flush pass and make finish fail.
// In both cases no file may appear on the server.
void TestCloudFile::failedUploads()
{
    QFETCH(CFakeCloudServer::Fault, fault);
    QFETCH(bool, onCommit);

    const QString remote = QStringLiteral("dropbox/FolioShelfkeep/failing.zfksync");
    QDropboxFile *file = makeDevice(remote);
    // Shortens the limit of 3000 set by makeDevice, so that rows where the server never answers
    // end soon.
    file->setWaitLimit(400);
    file->setStreamMode(true);
    QVERIFY(file->open(QIODevice::WriteOnly));
    fake.addFault(fault);
    file->write(pattern(5000, 3));
    const bool chunkOk = file->flush(true);
    // onCommit doubles as the expected result of flush: true when the fault waits for the commit,
    // false when it hits the chunk.
    QCOMPARE(chunkOk, onCommit);
    QCOMPARE(file->pos(), qint64(0)); // the buffer is emptied either way
    if (onCommit) {
        QVERIFY(!file->finish(QStringLiteral("dropbox"), QStringLiteral("FolioShelfkeep/failing.zfksync")));
    }
    QVERIFY(!file->errorString().isEmpty());
    QVERIFY(!fake.hasFile(remote));
}

void TestCloudFile::failedDownloads_data()
{
    QTest::addColumn<CFakeCloudServer::Fault>("fault");
    QTest::addColumn<bool>("streamMode");

    // Each fault runs once per reading mode. 404 is not among the statuses, because opening a
    // missing file for reading succeeds with empty content, as bufferAndAbort checks.
    for (bool stream : {false, true}) {
        const QString mode = stream ? QStringLiteral("stream ") : QStringLiteral("whole ");
        for (int status : {400, 401, 403, 500, 503}) {
            CFakeCloudServer::Fault fault;
            fault.pathPrefix = QStringLiteral("/1/files/");
            fault.status = status;
            fault.body = "{\"error\": \"no\"}";
            QTest::newRow(qPrintable(mode + QString::number(status))) << fault << stream;
        }
        CFakeCloudServer::Fault fault;
        fault.pathPrefix = QStringLiteral("/1/files/");
        // The stored file has 200000 bytes, so the connection ends well before the content is
        // complete.
        fault.cutOffAfter = 70000;
        QTest::newRow(qPrintable(mode + QStringLiteral("cut off"))) << fault << stream;
        // From here the same fault object is changed step by step, so each row has to switch off
        // what the previous one set. The repeat count of -1 stays in force for the stall row too.
        fault.cutOffAfter = -1;
        fault.reset = true;
        fault.times = -1; // the network layer may send the request once more itself
        QTest::newRow(qPrintable(mode + QStringLiteral("reset"))) << fault << stream;
        fault.reset = false;
        fault.stall = true;
        QTest::newRow(qPrintable(mode + QStringLiteral("stall"))) << fault << stream;
    }
}

// open does the download itself, so every fault has to show as a failed open that leaves the
// device closed.
void TestCloudFile::failedDownloads()
{
    QFETCH(CFakeCloudServer::Fault, fault);
    QFETCH(bool, streamMode);

    const QString remote = QStringLiteral("dropbox/FolioShelfkeep/download.zfksync");
    fake.putFile(remote, pattern(200000, 4));
    fake.addFault(fault);
    QDropboxFile *file = makeDevice(remote);
    file->setWaitLimit(400);
    file->setStreamMode(streamMode);
    QByteArray streamed;
    connect(file, &QDropboxFile::getData, this, [&streamed](const QByteArray &piece) { streamed += piece; });
    QSignalSpy broken(file, &QDropboxFile::error);
    QVERIFY(!file->open(QIODevice::ReadOnly));
    QVERIFY(!file->isOpen());
    if (streamMode) {
        // The error signal must come exactly once, and the JSON body of an error reply must not be
        // handed on as file content.
        QCOMPARE(broken.count(), 1);
        QVERIFY(!streamed.startsWith("{\"error\""));
    }
}

void TestCloudFile::offsetsBeyondTwoGibibytes()
{
    // This is 3221225472, above the signed 32-bit limit of 2147483647. The shift needs the 64-bit
    // constant, since a plain int would overflow. init sets the base back to 0 for the next test.
    fake.offsetBase = Q_INT64_C(3) << 30;
    const QString remote = QStringLiteral("dropbox/FolioShelfkeep/large.zfksync");
    QDropboxFile *file = makeDevice(remote);
    file->setStreamMode(true);
    QVERIFY(file->open(QIODevice::WriteOnly));
    file->write(pattern(1000, 5));
    QVERIFY(file->flush(true));
    // The offset counts from the server's base: 3221226472 after 1000 bytes and 3221226972 after
    // 500 more.
    QCOMPARE(file->offset(), fake.offsetBase + 1000);
    file->write(pattern(500, 6));
    QVERIFY(file->flush(false));
    QCOMPARE(file->offset(), fake.offsetBase + 1500);
    QVERIFY(file->finish(QStringLiteral("dropbox"), QStringLiteral("FolioShelfkeep/large.zfksync")));
    QCOMPARE(fake.fileContent(remote), pattern(1000, 5) + pattern(500, 6));

    // The second chunk sent the offset of the first reply back unchanged.
    QString sentOffset;
    // Later matches overwrite earlier ones, so the value left is that of the last chunk request.
    for (const CFakeCloudServer::Request &request : fake.requests())
        for (const auto &item : request.query)
            if (request.path == QLatin1String("/1/chunked_upload") && item.first == QLatin1String("offset"))
                sentOffset = item.second;
    QCOMPARE(sentOffset, QString::number(fake.offsetBase + 1000));
}

void TestCloudFile::folderOperations()
{
    // The device needs no name here, because each folder operation is given its own path and root.
    QDropboxFile *file = makeDevice(QString());
    QVERIFY(file->createFolder(QStringLiteral("New # folder"), QStringLiteral("dropbox")));
    QVERIFY(fake.hasFolder(QStringLiteral("dropbox/New # folder")));
    // Creating a folder that already exists is refused with 403, which the device keeps as its
    // last error status.
    QVERIFY(!file->createFolder(QStringLiteral("New # folder"), QStringLiteral("dropbox")));
    QCOMPARE(file->lastErrorStatus(), 403);
    QVERIFY(!file->removeFile(QStringLiteral("missing"), QStringLiteral("dropbox")));
    QCOMPARE(file->lastErrorStatus(), 404);
    // File operations are signed with a fresh nonce and timestamp like every request.
    for (const CFakeCloudServer::Request &request : fake.requests())
        if (request.path.startsWith(QLatin1String("/1/fileops/"))) {
            QVERIFY(request.accepted);
            QVERIFY(!request.oauth.value(QStringLiteral("oauth_nonce")).isEmpty());
        }
}

// Follows the position in the buffer through reading, appending and aborting, using a remote file
// of ten bytes.
void TestCloudFile::bufferAndAbort()
{
    const QString remote = QStringLiteral("dropbox/FolioShelfkeep/buffer.zfksync");
    fake.putFile(remote, "0123456789");

    QDropboxFile *file = makeDevice(QStringLiteral("dropbox/FolioShelfkeep/missing.zfksync"));
    QVERIFY(file->open(QIODevice::ReadOnly)); // a missing file reads as empty
    QCOMPARE(file->readAll(), QByteArray());

    file = makeDevice(remote);
    QVERIFY(file->open(QIODevice::ReadOnly));
    // Seeking to the end, 10, is allowed and one past it is not. From 7 only three bytes are left,
    // so the read of eight returns 3.
    QVERIFY(file->seek(10));
    QVERIFY(!file->seek(11));
    QVERIFY(file->seek(7));
    char bytes[8];
    QCOMPARE(file->read(bytes, 8), qint64(3));
    // On a device opened for reading, finish reports success and leaves it open.
    QVERIFY(file->finish(QString(), QString()));
    QVERIFY(file->isOpen());

    file = makeDevice(remote);
    QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Append));
    // Append fetches the existing content first and starts behind it. Adding "ab" therefore
    // uploads twelve bytes, not two.
    QCOMPARE(file->pos(), qint64(10));
    file->write("ab");
    QVERIFY(file->finish(QString(), QString()));
    QCOMPARE(fake.fileContent(remote), QByteArray("0123456789ab"));

    file->abort();
    QVERIFY(!file->isOpen());
    QVERIFY(!file->flush(false));
    // abort closed the device and made flush fail; the mark is cleared before the device is opened
    // again.
    file->setAborted(false);
    // Truncate wins over Append: the position is 0 although the remote file has content.
    QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Append));
    QCOMPARE(file->pos(), qint64(0));
}

QTEST_GUILESS_MAIN(TestCloudFile)
#include "tst_cloudfile.moc"
