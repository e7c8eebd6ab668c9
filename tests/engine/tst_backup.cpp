/*
 * Checks automatic, manual and time-stamped backups of a collection, restoring them, removing
 * unused pictures and merging folders with copyDirFiles(). init() builds a small collection in
 * memory and on disk, with settings and storage that point into a new temporary directory. A test
 * changes files, settings or hooks, makes its calls and reads the directory tree back. Markers
 * such as "now" and "then" at the end of a file show which version lies where.
 */
#include "cappsettings.h"
#include "cdatafile.h"
#include "cfixeddiskspace.h"
#include "cstorage.h"
#include "cstreamformat.h"
#include "cuihooks.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QTemporaryDir>

namespace {

// Makes the parent folders and replaces old content, so a test can lay out a tree with one call
// per file.
void writeText(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The text "<missing>" keeps a file that cannot be opened apart from an empty one.
QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The header of a collection file: enough for the header summary that restores compare.
QByteArray collectionHeader(const QString &idText, const QString &name)
{
    // Callers append a marker after these bytes and later check it with endsWith(), which spares
    // them from parsing the header.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CStreamFormat::apply(out);
    // The name is written before the id, the reverse of the parameter order. QDataStream stores a
    // const char * with its closing zero byte, unlike a QString, so the type of the first value is
    // part of the format.
    out << "BooksFolioShelfkeepFile->" << qint32(535) << name << idText << qint32(0) << QString()
        << qint32(100) << qint32(0) << qint32(0) << qint32(0);
    return bytes;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void autoBackupRotates_data();
    void autoBackupRotates();
    void failedBackupKeepsEarlierOnes_data();
    void failedBackupKeepsEarlierOnes();
    void backupIsDueOncePerDay();
    void timeStampedBackups();
    void unusedPicturesAreRemoved();
    void restoreIntoNewFolder();
    void restoreOverKnownCollection();
    void restoreFailingPartWayKeepsCollection();
    void mergeWithoutOverwriting();

private:
    QString path(const QString &sub) const { return m_dir->path() + QLatin1Char('/') + sub; }
    QString backupRoot() const { return path("backup/"); }
    // A backup of the test's collection (same id), made earlier with other content, which
    // the known collection list names.
    QString writeOwnBackup()
    {
        // The 0 after .zfk is the place of the newest backup, and the pictures lie in a sub-folder
        // named like the file without its ending.
        const QString backup = backupRoot() + "shelf.zfk0/shelf.zfk";
        writeText(backup, collectionHeader("c0ffee", "Shelf") + "then");
        writeText(backupRoot() + "shelf.zfk0/shelf/img00000007.jpg", "seven");
        m_settings->recentFiles = QStringList {path("books/shelf.zfk")};
        return backup;
    }

    // The order of these members matters: m_file holds raw pointers to the storage and the
    // settings, and destruction in reverse order ends it before them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CAppSettings> m_settings;
    std::unique_ptr<CStorage> m_storage;
    std::unique_ptr<CDataFile> m_file;
    QStringList m_messages;
    QString m_chosenFolder;
};

void TestBackup::init()
{
    // Also deletes the directory of the previous test, which cleanup() leaves in place.
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages.clear();
    CUiHooks::setMessageHandler([this](const QString &caption, const QString &text) {
        m_messages << caption + ": " + text;
    });
    // The member is read when the chooser is called, so a test can set its answer after init().
    CUiHooks::setFolderChooser([this](const QString &) { return m_chosenFolder; });

    m_settings = std::make_unique<CAppSettings>();
    m_settings->backupFolder = backupRoot();
    m_settings->backupCount = 3;
    m_settings->recentFiles.clear();
    CStorage::settings s;
    s.imageFolder = path("books/shelf/");
    s.cacheFolder = path("data/TavrinFS/idshelf.cch/");
    m_storage = std::make_unique<CStorage>(nullptr, s);
    m_file = std::make_unique<CDataFile>(m_storage.get(), m_settings.get());
    SkCollectionBuilder b(m_file.get());
    // The title is field 0 and the image list field 1, the index used in
    // unusedPicturesAreRemoved(). The item is needed because isBackupDue() is false for a
    // collection with no records.
    b.addField(CDataFile::FT_STRING, "title");
    b.addField(CDataFile::FT_IMAGELIST, "images");
    b.addItem();
    // Nothing is loaded from disk, so place, name and id are set by hand and must agree with the
    // files written below.
    m_file->folder = path("books");
    m_file->fileName = "shelf.zfk";
    m_file->baseName = "shelf";
    m_file->idText = "c0ffee";
    writeText(path("books/shelf.zfk"), collectionHeader("c0ffee", "Shelf") + "now");
    writeText(path("books/shelf/img00000001.jpg"), "picture one");
    writeText(path("books/shelf/custom-files/note.txt"), "note");
}

void TestBackup::cleanup()
{
    // These hooks are static, and QTest runs cleanup() even after a failed check has ended a test
    // early, so they are reset here and not in the tests. m_file goes before the objects it points
    // to.
    CUiHooks::setMessageHandler(nullptr);
    CUiHooks::setFolderChooser(nullptr);
    CDataFile::setDiskSpace(nullptr);
    m_file.reset();
    m_storage.reset();
    m_settings.reset();
}

void TestBackup::autoBackupRotates_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("existing");
    QTest::addColumn<QStringList>("after"); // marker of folder 0, 1, ... after the backup
    // Folder k holds the text k beforehand. With three kept and three present, 0 and 1 move to
    // places 1 and 2, the former 2 is dropped and the new backup takes place 0.
    QTest::newRow("three of three") << 3 << 3 << QStringList {"new", "0", "1"};
    QTest::newRow("one of three") << 3 << 1 << QStringList {"new", "0"};
    QTest::newRow("keep one") << 1 << 1 << QStringList {"new"};
    QTest::newRow("first") << 2 << 0 << QStringList {"new"};
}

void TestBackup::autoBackupRotates()
{
    QFETCH(int, count);
    QFETCH(int, existing);
    QFETCH(QStringList, after);
    m_settings->backupCount = count;
    for (int k = 0; k < existing; ++k)
        writeText(backupRoot() + "shelf.zfk" + QString::number(k) + "/shelf.zfk",
                  QByteArray::number(k));
    writeText(path("books/shelf.zfk"), "new");
    QVERIFY(m_file->makeAutoBackup());
    QCOMPARE(m_messages, QStringList());
    for (int k = 0; k < after.size(); ++k)
        QCOMPARE(readText(backupRoot() + "shelf.zfk" + QString::number(k) + "/shelf.zfk"),
                 after.at(k).toLatin1());
    QVERIFY(!QFileInfo::exists(backupRoot() + "shelf.zfk" + QString::number(after.size())));
    QCOMPARE(readText(backupRoot() + "shelf.zfk0/shelf/img00000001.jpg"), QByteArray("picture one"));
    QCOMPARE(readText(backupRoot() + "shelf.zfk0/shelf/custom-files/note.txt"), QByteArray("note"));
    // Hidden entries are counted too, so a working folder left under a dotted name would be
    // noticed.
    QCOMPARE(QDir(backupRoot())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
             after.size());
}

void TestBackup::failedBackupKeepsEarlierOnes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("disk full") << "full"
                               << "Error: Can't create Backup!";
    QTest::newRow("collection file missing") << "nofile"
                                             << "Error: Can't create Backup!";
    // The target lies within the folder whose pictures are to be copied, so the copy would contain
    // itself; this case has its own message.
    QTest::newRow("inside the image folder") << "inside"
                                             << "Error: Wrong backup folder!";
    // The image store has no folder before a collection is loaded or saved.
    QTest::newRow("no image folder") << "nofolder"
                                     << "Error: Can't create Backup!";
}

void TestBackup::failedBackupKeepsEarlierOnes()
{
    QFETCH(QString, fault);
    // Declared outside the condition so that it lives through the backup call, as CDataFile is
    // given its address. cleanup() withdraws the pointer afterwards.
    CFixedDiskSpace full(100);
    if (fault == "full")
        CDataFile::setDiskSpace(&full);
    if (fault == "nofile")
        QFile::remove(path("books/shelf.zfk"));
    if (fault == "inside")
        m_settings->backupFolder = path("books/shelf/old/");
    if (fault == "nofolder")
        m_storage->storageSettings.imageFolder.clear();
    // Written after the fault is set, because the "inside" row moves the backup folder. Three
    // backups fill the limit from init(), so a backup that rotated before failing would shift or
    // lose one.
    for (int k = 0; k < 3; ++k)
        writeText(m_settings->backupFolder + "shelf.zfk" + QString::number(k) + "/shelf.zfk",
                  QByteArray::number(k));
    QVERIFY(!m_file->makeAutoBackup());
    // Joining the list makes a second message show up as a mismatch.
    QTEST(m_messages.join(';'), "message");
    // Every earlier backup is still in its place; nothing half-made is left behind.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(readText(m_settings->backupFolder + "shelf.zfk" + QString::number(k)
                          + "/shelf.zfk"),
                 QByteArray::number(k));
    QCOMPARE(QDir(m_settings->backupFolder)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
             3);
}

void TestBackup::backupIsDueOncePerDay()
{
    QVERIFY(m_file->isBackupDue());
    QVERIFY(m_file->makeAutoBackup());
    QVERIFY(!m_file->isBackupDue()); // made today
    // An empty (or missing) image folder is backed up as well.
    QDir(path("books/shelf")).removeRecursively();
    // With the backups gone from disk one is due again on the same day, so the files decide and
    // not a remembered date.
    QDir(backupRoot()).removeRecursively();
    QVERIFY(m_file->isBackupDue());
    QVERIFY(m_file->makeAutoBackup());
    QVERIFY(QFileInfo(backupRoot() + "shelf.zfk0/shelf").isDir());

    m_settings->backupCount = 0;
    QDir(backupRoot()).removeRecursively();
    // A count of 0 turns automatic backups off, although none exists at this point.
    QVERIFY(!m_file->isBackupDue());
    m_settings->backupCount = 2;
    // The list holds raw pointers: the values are cleared, then the record is deleted, and the
    // list is emptied afterwards so that m_file keeps no dangling pointers.
    for (CDataFile::slinedata *record : qAsConst(m_file->records)) {
        m_file->clearRecord(record->values);
        delete record;
    }
    m_file->records.clear();
    QVERIFY(!m_file->isBackupDue());
}

void TestBackup::timeStampedBackups()
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(m_file->makeManualBackup(path("manual")));
    QVERIFY(m_file->backupCollectionFile(path("books/shelf.zfk"), path("other")));
    for (const QString &folder : {path("manual"), path("other")}) {
        const QStringList made = QDir(folder).entryList(QDir::Dirs | QDir::Hidden
                                                        | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        const QString name = made.first();
        QVERIFY2(name.startsWith("shelf_") && name.endsWith(".zfk0"), qPrintable(name));
        // "shelf_" and ".zfk0" take 6 + 5 = 11 characters; between them stand the seconds since
        // 1970 in hexadecimal. For shelf_5f5e1000.zfk0, 19 characters long, mid(6, 8) gives
        // 5f5e1000. Text that is not hexadecimal gives 0 and fails the next check.
        const qint64 stamp = name.mid(6, name.size() - 11).toLongLong(nullptr, 16);
        QVERIFY(stamp >= before && stamp <= before + 5);
        QCOMPARE(readText(folder + '/' + name + "/shelf/img00000001.jpg"),
                 QByteArray("picture one"));
        QVERIFY(readText(folder + '/' + name + "/shelf.zfk").endsWith("now"));
    }
}

void TestBackup::unusedPicturesAreRemoved()
{
    // Returns a reference into the record, so the assignments below change the collection itself.
    auto images = [&](CDataFile::slinedata *record) -> CDataFile::ImageList & {
        return SkCollectionBuilder::value<CDataFile::ImageList>(record, 1);
    };
    // Pictures count as used through a record (1 and 2), the default record (3) or a person's
    // photos (4). Nothing refers to 5.
    images(m_file->records.first()) = {{1, "a"}, {2, "b"}};
    images(m_file->defaultRecord) = {{3, "default"}};
    CPersonData author;
    author.photos = {{4, "portrait"}};
    m_file->persons.append(author);
    const QString pics = path("books/shelf/");
    const QString cache = path("data/TavrinFS/idshelf.cch/");
    // imgnothex.jpg has the prefix but no hexadecimal number, and cover.jpg has neither, so both
    // must be left alone. Picture 1 comes from init().
    for (const char *name : {"img00000002.jpg",
                             "img00000003.jpg",
                             "img00000004.jpg",
                             "img00000005.jpg",
                             "imgnothex.jpg",
                             "cover.jpg"})
        writeText(pics + name, "x");
    const QString digest(32, 'a');
    // The cache names are built from two letters, a digest of 32 characters and the picture number
    // in 16 digits. QString is spelled out for the last element because the list needs a single
    // type.
    for (const QString &name : {"ij" + digest + "0000000000000001",
                                "ij" + digest + "0000000000000005",
                                "ij" + digest + "0000000000000004",
                                "it" + digest + "0000000000000001",
                                QString("other-file")})
        writeText(cache + name, "x");

    m_file->removeUnusedImages();
    QStringList left = QDir(pics).entryList(QDir::Files);
    QCOMPARE(left,
             QStringList({"cover.jpg",
                          "img00000001.jpg",
                          "img00000002.jpg",
                          "img00000003.jpg",
                          "img00000004.jpg",
                          "imgnothex.jpg"}));
    left = QDir(cache).entryList(QDir::Files);
    // The cache is kept more narrowly than the pictures: the entry for 4 goes although the photo
    // stays, and so does the "it" entry for picture 1. A name of another form is left alone.
    QCOMPARE(left, QStringList({"ij" + digest + "0000000000000001", "other-file"}));
}

void TestBackup::restoreIntoNewFolder()
{
    const QString backup = path("stash/shelf_5f5e1000.zfk0/shelf_5f5e1000.zfk");
    // The id "feed" differs from that of the known collection, so the restore goes to a chosen
    // folder and replaces nothing.
    writeText(backup, collectionHeader("feed", "Other") + "backup");
    writeText(path("stash/shelf_5f5e1000.zfk0/shelf_5f5e1000/img00000009.jpg"), "nine");
    m_settings->recentFiles = QStringList {path("books/shelf.zfk")};
    m_chosenFolder = path("restored");
    writeText(path("restored/shelf.zfk"), "taken"); // the first free name is shelf1
    QCOMPARE(m_file->restoreBackup(backup), 0);
    // The time stamp is dropped from the name, which leaves "shelf". As that is taken, shelf1 is
    // used for the folder, the file and the picture folder alike.
    const QString restored = path("restored/shelf1.zfk/shelf1.zfk");
    QVERIFY(readText(restored).endsWith("backup"));
    QCOMPARE(readText(path("restored/shelf1.zfk/shelf1/img00000009.jpg")), QByteArray("nine"));
    QCOMPARE(m_settings->recentFiles.last(), restored);

    // Back to one entry, so the size check below shows that a cancelled restore adds nothing to
    // the list.
    m_settings->recentFiles.removeLast();
    m_chosenFolder.clear(); // the folder chooser was cancelled
    QCOMPARE(m_file->restoreBackup(backup), -1);
    QCOMPARE(m_settings->recentFiles.size(), 1);
}

void TestBackup::restoreOverKnownCollection()
{
    const QString backup = writeOwnBackup();
    QCOMPARE(m_file->restoreBackup(backup), 0);
    QVERIFY(readText(path("books/shelf.zfk")).endsWith("then"));
    // Picture 1 is gone, since the restored folder replaces the old one and is not merged with it.
    QCOMPARE(QDir(path("books/shelf")).entryList(QDir::Files), QStringList {"img00000007.jpg"});
    QCOMPARE(QDir(path("books")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"shelf", "shelf.zfk"}));

    // Two known collections with that id, neither of them open: nothing is done.
    QFile::copy(path("books/shelf.zfk"), path("books/twin.zfk"));
    m_settings->recentFiles.append(path("books/twin.zfk"));
    // With no open collection to decide between the two, the result is 1, apart from 0 for done
    // and -1 for failed or cancelled.
    m_file->folder.clear();
    QCOMPARE(m_file->restoreBackup(backup), 1);
}

void TestBackup::restoreFailingPartWayKeepsCollection()
{
    const QString backup = writeOwnBackup();
    // The pictures copy beside the collection, then the file cannot be put there.
    QDir().mkpath(path("books/.shelf-restoring.zfk"));
    // The obstacle is a folder where a file has to go, not a missing permission, so it also stops
    // a run with root rights.
    QCOMPARE(m_file->restoreBackup(backup), -1);
    QCOMPARE(m_messages, QStringList {"Error: Can't restore Backup!"});
    QVERIFY(readText(path("books/shelf.zfk")).endsWith("now"));
    QCOMPARE(readText(path("books/shelf/img00000001.jpg")), QByteArray("picture one"));
    QCOMPARE(readText(path("books/shelf/custom-files/note.txt")), QByteArray("note"));
    // The pictures were already copied under this name when the file failed, so the failure has to
    // take them away again.
    QVERIFY(!QFileInfo::exists(path("books/.shelf-restoring")));
}

// The shipped tree is merged into the user's: sub-folders and hidden files come along, what the
// user has stays as it is, and links are neither copied nor followed on either side.
void TestBackup::mergeWithoutOverwriting()
{
    writeText(path("src/a.txt"), "new a");
    writeText(path("src/.hidden"), "hidden");
    writeText(path("src/sub/b.txt"), "new b");
    writeText(path("src/sub/deeper/c.txt"), "new c");
    writeText(path("src/sub/shelf/img00000001.jpg"), "picture");
    writeText(path("src/clash/d.txt"), "new d");
    writeText(path("outside/secret.txt"), "secret");
    QVERIFY(QFile::link(path("outside/secret.txt"), path("src/linkfile.txt")));
    QVERIFY(QFile::link(path("outside"), path("src/linkdir")));

    writeText(path("dst/a.txt"), "old a");
    // The source has a folder of this name, so d.txt has nowhere to go and the user's file wins.
    writeText(path("dst/clash"), "a file where the tree has a folder");
    QVERIFY(QDir().mkpath(path("dst/sub")));
    QVERIFY(QDir().mkpath(path("elsewhere")));
    // The link's target does not exist, so exists() is false for it; a copy that asked nothing
    // more would write through the link into "elsewhere".
    QVERIFY(QFile::link(path("elsewhere/b.txt"), path("dst/sub/b.txt")));
    QVERIFY(QFile::link(path("elsewhere"), path("dst/sub/deeper")));

    copyDirFiles(path("src"), path("dst"));
    QCOMPARE(readText(path("dst/a.txt")), QByteArray("old a"));
    QCOMPARE(readText(path("dst/.hidden")), QByteArray("hidden"));
    QCOMPARE(readText(path("dst/sub/shelf/img00000001.jpg")), QByteArray("picture"));
    QCOMPARE(readText(path("dst/clash")), QByteArray("a file where the tree has a folder"));
    // exists() follows links and is false for a broken one as well, so isSymLink() is needed to
    // show that no link was made.
    QVERIFY(!QFileInfo(path("dst/linkfile.txt")).exists());
    QVERIFY(!QFileInfo(path("dst/linkfile.txt")).isSymLink());
    QVERIFY(!QFileInfo(path("dst/linkdir")).exists());
    // The user's links stay links, and nothing is written where they point.
    QVERIFY(QFileInfo(path("dst/sub/b.txt")).isSymLink());
    QVERIFY(QFileInfo(path("dst/sub/deeper")).isSymLink());
    QCOMPARE(QDir(path("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    // A second merge changes nothing; a missing source makes no target.
    writeText(path("dst/sub/shelf/img00000001.jpg"), "user's edit");
    // The picture came from the first merge, but after the edit it must be kept like a file the
    // user had from the start.
    copyDirFiles(path("src"), path("dst"));
    QCOMPARE(readText(path("dst/sub/shelf/img00000001.jpg")), QByteArray("user's edit"));
    copyDirFiles(path("nothing"), path("dst2"));
    QVERIFY(!QFileInfo::exists(path("dst2")));
}

SK_TEST_MAIN_CORE(TestBackup)
#include "tst_backup.moc"
