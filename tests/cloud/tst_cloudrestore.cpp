// Writing a restored copy to disk and putting it in place of the live collection.

#include "ccollectionswap.h"
#include "cdropboxmanager.h"
#include "crestorewriter.h"
#include "csyncstream.h"
#include "csyncstreamreader.h"
#include "sktestenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds sync streams in memory, restores them through CSyncStreamReader and CRestoreWriter into
// temporary folders, and compares the resulting file trees with the expected ones. Broken or
// hostile streams must be refused without touching anything outside the target folder. A second
// group lets CCollectionSwap put a staged copy in place of a live collection and makes chosen
// moves fail to check the way back. An Entry is one attachment for the stream builder.
struct Entry
{
    QString name;
    QByteArray content;
    // Passed on to encodeLength to mark an attachment without content. Restoring it yields an
    // empty file.
    bool null = false;
};

// Lays out the magic, the stored file name, the collection with its length, the attachment count,
// and then name, length and content of each attachment. A negative announced writes the real
// count; another value lets a test announce more attachments than follow.
QByteArray stream(const QByteArray &collection, const QList<Entry> &entries, int announced = -1)
{
    QByteArray out = CSyncStream::encodeMagic() + CSyncStream::encodeString(QStringLiteral("books.zfk"))
                     + CSyncStream::encodeLength(collection.size()) + collection;
    out += CSyncStream::encodeCount(quint32(announced < 0 ? entries.size() : announced));
    for (const Entry &e : entries) {
        out += CSyncStream::encodeString(e.name);
        out += CSyncStream::encodeLength(e.content.size(), e.null) + e.content;
    }
    return out;
}

// Every file below a folder, as relative path -> content.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden and System also bring up dot files and dangling links. Folders are not listed, so an
    // empty folder left behind does not show in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

// QVERIFY expands to a plain return, so this helper has to return void. On failure it ends only
// the helper, and the calling test runs on, though marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Feeds a stream in small pieces, the way a download arrives.
bool restore(const QByteArray &bytes, CRestoreWriter *writer, int piece = 7)
{
    // With pieces of seven bytes, fields are split between calls: the first piece holds the 4-byte
    // magic and only part of the name's length.
    CSyncStreamReader reader(writer);
    for (int at = 0; at < bytes.size(); at += piece) {
        if (!reader.feed(bytes.mid(at, piece)))
            return false;
    }
    // Only finish can tell that a stream ended too early. For an empty stream feed is never
    // called, so the refusal comes from here alone.
    return reader.finish();
}

} // namespace

// Tests that need a disk use a temporary folder of their own. The mover of CCollectionSwap is the
// one thing that outlives a test, so whoever sets it has to clear it again.
class TestCloudRestore : public QObject
{
    Q_OBJECT

private slots:
    void writesCollectionAndNestedAttachments();
    void refusesBrokenStreams_data();
    void refusesBrokenStreams();
    void neverWritesThroughALink();
    void headerModeStopsAfterTheCollection();
    void swapReplacesTheLiveCollection();
    void failedSwapLeavesTheLiveCollection_data();
    void failedSwapLeavesTheLiveCollection();
    void swapThatCannotBeUndoneKeepsTheBackup();
    void headerLengthFromThePrefix();
};

void TestCloudRestore::writesCollectionAndNestedAttachments()
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/T");
    QVERIFY(QDir().mkpath(target));
    CRestoreWriter writer(target, QStringLiteral("books"));
    const QByteArray bytes = stream("COLLECTION",
                                    {{QStringLiteral("img00000001.jpg"), "picture"},
                                     {QStringLiteral("scan.pdf\\custom-files"), "pdf"},
                                     {QStringLiteral("x.png\\a\\b"), "deep"},
                                     {QStringLiteral("empty.txt"), QByteArray(), true}});
    QVERIFY(restore(bytes, &writer));
    // The expected map stands in parentheses because the preprocessor would otherwise take the
    // commas inside its braces for further macro arguments.
    QCOMPARE(tree(target),
             (QMap<QString, QByteArray>{{QStringLiteral("books.zfk"), "COLLECTION"},
                                        {QStringLiteral("books/img00000001.jpg"), "picture"},
                                        {QStringLiteral("books/custom-files/scan.pdf"), "pdf"},
                                        {QStringLiteral("books/a/b/x.png"), "deep"},
                                        {QStringLiteral("books/empty.txt"), QByteArray()}}));
}

void TestCloudRestore::refusesBrokenStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = stream("C", {{QStringLiteral("a.jpg"), "1"}, {QStringLiteral("b.jpg"), "2"}});
    // Gives an otherwise sound stream a single bad name, with content that the test can recognise
    // if it gets written.
    auto escape = [](const QString &name) { return stream("C", {{name, "evil"}}); };
    QTest::newRow("parent folder") << escape(QStringLiteral("x.jpg\\..\\.."));
    QTest::newRow("parent as name") << escape(QStringLiteral(".."));
    QTest::newRow("dot folder") << escape(QStringLiteral("x.jpg\\."));
    QTest::newRow("absolute") << escape(QStringLiteral("/tmp/evil"));
    QTest::newRow("slash inside") << escape(QStringLiteral("../../evil"));
    QTest::newRow("empty name") << escape(QString());
    QTest::newRow("empty folder level") << escape(QStringLiteral("x.jpg\\\\a"));
    QTest::newRow("control character") << escape(QStringLiteral("x\njpg"));
    QTest::newRow("fewer attachments than announced")
            << stream("C", {{QStringLiteral("a.jpg"), "1"}}, 2);
    // The last byte of the second attachment is missing, so its announced length cannot be filled.
    QTest::newRow("short body") << good.left(good.size() - 1);
    QTest::newRow("leftover bytes") << good + QByteArray("xx");
    QTest::newRow("wrong magic") << QByteArray("SYNC") + good.mid(4);
    QTest::newRow("empty") << QByteArray();
}

void TestCloudRestore::refusesBrokenStreams()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The target lies two levels down so that an escape stays visible to the test:
    // books/../../evil would land in deep/evil, inside the temporary folder but outside deep/T.
    const QString target = dir.path() + QStringLiteral("/deep/T");
    QVERIFY(QDir().mkpath(target));
    CRestoreWriter writer(target, QStringLiteral("books"));
    QVERIFY(!restore(bytes, &writer));
    // Nothing reached anywhere but the target folder, and no attachment was written.
    const QMap<QString, QByteArray> files = tree(dir.path());
    // Files inside the target are tolerated, since the collection may already have been written
    // when a later name is refused. Only a place outside it or the content "evil" fails the test.
    for (auto it = files.begin(); it != files.end(); ++it) {
        QVERIFY2(it.key().startsWith(QStringLiteral("deep/T/")), qPrintable(it.key()));
        QVERIFY2(it.value() != "evil", qPrintable(it.key()));
    }
}

void TestCloudRestore::neverWritesThroughALink()
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/T");
    const QString outside = dir.path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(target + QStringLiteral("/books")));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QFile::link(outside, target + QStringLiteral("/books/custom-files")));
    // This link dangles, as nothing named "planted" exists. Opening it for writing would create
    // the file in the outside folder, so a check for existing files alone would miss it.
    QVERIFY(QFile::link(outside + QStringLiteral("/planted"), target + QStringLiteral("/books/a.jpg")));

    // An empty string is how placeInside refuses a path, here because one of its folders is a
    // link.
    QCOMPARE(CRestoreWriter::placeInside(target + QStringLiteral("/books"),
                                         QStringLiteral("custom-files/scan.pdf")),
             QString());
    CRestoreWriter writer(target, QStringLiteral("books"));
    QVERIFY(!restore(stream("C", {{QStringLiteral("scan.pdf\\custom-files"), "evil"}}), &writer));
    CRestoreWriter second(dir.path() + QStringLiteral("/T"), QStringLiteral("books"));
    // Clears away a collection file that the first restore may have left, so that the second
    // attempt meets the linked picture and not that file.
    QFile::remove(target + QStringLiteral("/books.zfk"));
    QVERIFY(!restore(stream("C", {{QStringLiteral("a.jpg"), "evil"}}), &second));
    QVERIFY(tree(outside).isEmpty());
}

void TestCloudRestore::headerModeStopsAfterTheCollection()
{
    // Without a target folder the writer keeps the collection in memory and has the reader stop
    // once it is complete.
    CRestoreWriter writer;
    CSyncStreamReader reader(&writer);
    const QByteArray bytes = stream("HEADER-BYTES", {{QStringLiteral("a.jpg"), "1"}});
    bool stopped = false;
    for (int at = 0; at < bytes.size() && !stopped; at += 5)
        stopped = !reader.feed(bytes.mid(at, 5));
    // Here a false from feed means enough was read and not that the stream was bad; headerComplete
    // tells the two apart.
    QVERIFY(stopped);
    QVERIFY(writer.headerComplete());
    QCOMPARE(writer.collectionBytes(), QByteArray("HEADER-BYTES"));
    QCOMPARE(writer.storedFileName(), QStringLiteral("books.zfk"));
}

namespace {

// A wrapper folder W with a live collection and a staged restored one in W/books.zfk0.
struct SwapFixture
{
    QTemporaryDir dir;
    // Members are initialised in the order of declaration, and wrapper and staging each build on
    // the one before. Moving them around would use a string that does not exist yet.
    QString wrapper = dir.path() + QStringLiteral("/books.zfk");
    QString staging = wrapper + QStringLiteral("/books.zfk0");
    QMap<QString, QByteArray> liveBefore;

    SwapFixture()
    {
        writeFile(wrapper + QStringLiteral("/books.zfk"), "OLD");
        writeFile(wrapper + QStringLiteral("/books/img1.jpg"), "old picture");
        writeFile(staging + QStringLiteral("/books.zfk"), "NEW");
        writeFile(staging + QStringLiteral("/books/img2.jpg"), "new picture");
        writeFile(staging + QStringLiteral("/books/custom-files/x.pdf"), "new pdf");
        liveBefore = live();
    }
    // Returns the wrapper's files without the staging and backup folders, so that a comparison
    // before and after a swap sees the live collection only.
    QMap<QString, QByteArray> live() const
    {
        QMap<QString, QByteArray> files = tree(wrapper);
        for (auto it = files.begin(); it != files.end();) {
            if (it.key().startsWith(QStringLiteral("books.zfk0/"))
                || it.key().startsWith(QStringLiteral("backUp/")))
                it = files.erase(it);
            else
                ++it;
        }
        return files;
    }
};

} // namespace

void TestCloudRestore::swapReplacesTheLiveCollection()
{
    SwapFixture f;
    QCOMPARE(CCollectionSwap::replace(f.wrapper, QStringLiteral("books"), f.staging),
             CCollectionSwap::Replaced);
    QCOMPARE(tree(f.wrapper),
             (QMap<QString, QByteArray>{{QStringLiteral("books.zfk"), "NEW"},
                                        {QStringLiteral("books/img2.jpg"), "new picture"},
                                        {QStringLiteral("books/custom-files/x.pdf"), "new pdf"}}));
    // The file tree cannot show empty folders, so the top level is listed as well: neither the
    // staging folder nor a backup may remain.
    QCOMPARE(QDir(f.wrapper).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("books"), QStringLiteral("books.zfk")}));
}

void TestCloudRestore::failedSwapLeavesTheLiveCollection_data()
{
    QTest::addColumn<int>("failingMove");
    // The numbers follow the order in which replace moves things: the two live parts aside first,
    // then the two new ones in.
    QTest::newRow("moving the live file aside") << 1;
    QTest::newRow("moving the live pictures aside") << 2;
    QTest::newRow("moving the new file in") << 3;
    QTest::newRow("moving the new pictures in") << 4;
}

void TestCloudRestore::failedSwapLeavesTheLiveCollection()
{
    QFETCH(int, failingMove);
    SwapFixture f;
    int moves = 0;
    CCollectionSwap::setMover([&](const QString &from, const QString &to) {
        // Only the move with the chosen number fails; those after it, including the ones that undo
        // the swap, are carried out. With 3, both live parts are already aside when the failure
        // comes and have to be brought back.
        return ++moves != failingMove && QDir().rename(from, to);
    });
    QString kept;
    const auto result = CCollectionSwap::replace(f.wrapper, QStringLiteral("books"), f.staging, &kept);
    // Cleared before the checks, because a failing QCOMPARE leaves the function at once. The mover
    // would then stay set for later tests with references to local variables that are gone.
    CCollectionSwap::setMover({});
    QCOMPARE(result, CCollectionSwap::NothingChanged);
    QCOMPARE(f.live(), f.liveBefore);
    QVERIFY(kept.isEmpty());
    QVERIFY(!QFileInfo::exists(CCollectionSwap::backupFolder(f.wrapper)));
}

void TestCloudRestore::swapThatCannotBeUndoneKeepsTheBackup()
{
    SwapFixture f;
    int moves = 0;
    // The new pictures cannot move in, and the file moved in cannot move out again.
    CCollectionSwap::setMover([&](const QString &from, const QString &to) {
        ++moves;
        // Moves 1 to 3 succeed and 4 fails. Move 5 is the first step of the undo, taking the new
        // file out again, and fails too; later moves work, which is how the old pictures get back.
        return moves != 4 && moves != 5 && QDir().rename(from, to);
    });
    QString kept;
    const auto result = CCollectionSwap::replace(f.wrapper, QStringLiteral("books"), f.staging, &kept);
    CCollectionSwap::setMover({});
    QCOMPARE(result, CCollectionSwap::BackupKept);
    // What could be moved back is back; the old file waits in the kept backup.
    QCOMPARE(tree(kept), (QMap<QString, QByteArray>{{QStringLiteral("books.zfk"), "OLD"}}));
    QCOMPARE(tree(f.wrapper).value(QStringLiteral("books/img1.jpg")), QByteArray("old picture"));
}

void TestCloudRestore::headerLengthFromThePrefix()
{
    // The header pass measures its progress against the stream up to the collection's end.
    const QByteArray bytes = stream(QByteArray(1000, 'c'), {});
    // Magic 4, name length 4, nine characters of "books.zfk" at two bytes each, collection length
    // 4, then 1000 bytes of collection: 1030 in all.
    const qint64 expected = 4 + 4 + 18 + 4 + 1000;
    // The collection's length ends at byte 30. With 29 bytes its last byte is missing and the
    // answer is -1, meaning not known yet; with 30 the total can be given before any of the
    // collection has arrived.
    QCOMPARE(CDropBoxManager::headerLength(bytes.left(29)), qint64(-1));
    QCOMPARE(CDropBoxManager::headerLength(bytes.left(30)), expected);
}

SK_TEST_MAIN_CORE(TestCloudRestore)

#include "tst_cloudrestore.moc"
