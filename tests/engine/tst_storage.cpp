/*
 * Checks the picture store of a collection: numbering and writing pictures, scaling them, keeping
 * previews in a cache folder and full pictures in memory slots, and refusing pictures that are too
 * large. Each test makes its own CStorage over folders inside a temporary directory that init()
 * replaces, so numbers start at 1 and no files carry over. Pictures go in through addImage() or
 * addImageFile(), whose id then leads to the picture file, its preview file and the decoded
 * copies. Previews are listed under an item's key by loadPreviews() and read with
 * getRecordPreviews().
 */
#include "cpicturelimit.h"
#include "cstorage.h"
#include "skhugepng.h"
#include "sktestenv.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {
QImage picture(int width, int height, QColor colour = Qt::darkCyan)
{
    // A new QImage has undefined pixels until it is filled. RGB32 has no transparency, so nothing
    // is lost when the store writes a JPG.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

class TestStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstPictureNumbers();
    void storedSize_data();
    void storedSize();
    void noIdWithoutFile_data();
    void noIdWithoutFile();
    void noFoldersTouchNothing();
    void previewFileName();
    void previewListsAndCap();
    void removingAnItemMovesLaterPreviews();
    void sweepRemovesStalePreviews();
    void fullPicturesThroughSlots();
    void hugePicturesAreRefused();

private:
    // Needs m_dir, so it works only after init(). Neither folder exists yet; the store has to make
    // them. Both paths end in a slash because file names are appended to them directly.
    CStorage::settings settingsFor(int slotCount = 0) const
    {
        CStorage::settings s;
        s.imageFolder = m_dir->path() + QStringLiteral("/coll/");
        s.cacheFolder = m_dir->path() + QStringLiteral("/data/TavrinFS/idcoll.cch/");
        s.cacheSlots = slotCount;
        return s;
    }
    // Replacing the pointer deletes the previous directory with its contents. The stores are local
    // to the test functions and are gone by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestStorage::firstPictureNumbers()
{
    CStorage store(nullptr, settingsFor());
    const CImageItem first = store.addImage(picture(40, 30), QString());
    QCOMPARE(first.id, 1);
    // An empty caption is replaced by the picture's number.
    QCOMPARE(first.caption, QStringLiteral("1"));
    QVERIFY(QFile::exists(m_dir->path() + QStringLiteral("/coll/img00000001.jpg")));

    // A number whose file is already there is skipped; the counter restarts when cleared.
    QFile::copy(store.getImagePath(1), store.getImagePath(3));
    // With 1, 2 and 3 taken and the counter reset, the next free number is 4. Without the reset
    // the counter would already be past 1, and the test would not show that it starts over.
    QFile::copy(store.getImagePath(1), store.getImagePath(2));
    store.resetImageCounter();
    const QString source = m_dir->path() + QStringLiteral("/cover.png");
    QVERIFY(picture(10, 10).save(source));
    const CImageItem next = store.addImageFile(source);
    QCOMPARE(next.id, 4);
    QCOMPARE(next.caption, QStringLiteral("cover.png"));
    // The number is written as eight lower-case hex digits, so 0x1ab gives 000001ab. The path is
    // formed without a file being there.
    QCOMPARE(store.getImagePath(0x1ab, false), m_dir->path() + "/coll/img000001ab.jpg");

    // An empty picture and a missing file both give the id -1, which callers have to check before
    // using the item.
    QCOMPARE(store.addImage(QImage(), QStringLiteral("x")).id, -1);
    QCOMPARE(store.addImageFile(m_dir->path() + QStringLiteral("/missing.png")).id, -1);
}

void TestStorage::storedSize_data()
{
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("in");
    QTest::addColumn<QSize>("out");
    // An invalid size stands for the default limit of 4096 by 4096. The longer edge sets the
    // scale: 2000 * 4096 / 5000 is 1638.4, stored as 1638.
    QTest::newRow("limit not set yet") << QSize(-1, -1) << QSize(5000, 2000) << QSize(4096, 1638);
    QTest::newRow("small stays") << QSize(-1, -1) << QSize(800, 600) << QSize(800, 600);
    // Here the height decides: 2048 is halved to 1024, and the width goes from 500 to 250.
    QTest::newRow("tall") << QSize(1024, 1024) << QSize(500, 2048) << QSize(250, 1024);
    QTest::newRow("empty limit: no scaling") << QSize(0, 0) << QSize(900, 700) << QSize(900, 700);
}

void TestStorage::storedSize()
{
    QFETCH(QSize, limit);
    QFETCH(QSize, in);
    CStorage::settings s = settingsFor();
    s.maxImageSize = limit;
    CStorage store(nullptr, s);
    const CImageItem item = store.addImage(picture(in.width(), in.height()), QString());
    QVERIFY(item.id > 0);
    // Reads the size from the written file, so it is the stored picture that is measured and not
    // the one passed in.
    QTEST(QImage(store.getImagePath(item.id)).size(), "out");
    // The store also puts the default into its own settings, where other code can read the limit
    // in force.
    if (limit == QSize(-1, -1))
        QCOMPARE(store.storageSettings.maxImageSize, QSize(4096, 4096));
}

// Three ways for a picture to get no file: its folder cannot be created, no image writer knows the
// format, or no folder is given. In each case the id must be -1, since any other id would refer to
// a picture that does not exist.
void TestStorage::noIdWithoutFile_data()
{
    QTest::addColumn<QString>("imageFolder");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("folder cannot be made")
            << QStringLiteral("/blocker/images/") << QByteArray("JPG");
    QTest::newRow("write fails") << QStringLiteral("/coll/") << QByteArray("NOSUCHFORMAT");
    QTest::newRow("no folder set") << QString() << QByteArray("JPG");
}

void TestStorage::noIdWithoutFile()
{
    QFETCH(QString, imageFolder);
    QFETCH(QByteArray, format);
    QFile blocker(m_dir->path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    CStorage::settings s = settingsFor();
    // An empty folder must stay empty. Joined with the temporary path it would name a folder that
    // exists, and the picture would be written there.
    s.imageFolder = imageFolder.isEmpty() ? QString() : m_dir->path() + imageFolder;
    // The format is a fixed character array. qstrncpy cuts a longer name to fit and always ends it
    // with a zero.
    qstrncpy(s.saveFormat.format, format.constData(), sizeof s.saveFormat.format);
    CStorage store(nullptr, s);
    QCOMPARE(store.addImage(picture(20, 20), QString()).id, -1);
    // Searches the whole temporary directory, so a file written to an unexpected folder is found
    // too.
    QDirIterator files(m_dir->path(),
                       {QStringLiteral("img*")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));

    // A missing image folder that can be made is made: the picture gets its file.
    CStorage fresh(nullptr, settingsFor());
    const CImageItem item = fresh.addImage(picture(20, 20), QString());
    QCOMPARE(item.id, 1);
    QVERIFY(QFile::exists(fresh.getImagePath(item.id)));
}

// A store that no collection has pointed at yet reads and writes nothing, not even in the
// folder the program runs in.
void TestStorage::noFoldersTouchNothing()
{
    const QString working = QDir::currentPath();
    // Restores the working directory on every way out, including the early return of a failed
    // check. Otherwise later tests would run in a directory that is about to be deleted.
    const auto back = qScopeGuard([&] { QDir::setCurrent(working); });
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // A bait: with an empty folder the path of picture 1 would be just img00000001.jpg, which
    // resolves to this file in the current directory. The calls below must not find it.
    QVERIFY(picture(30, 30).save(QStringLiteral("img00000001.jpg")));
    CImageItem one;
    one.id = 1;

    CStorage store(nullptr, CStorage::settings());
    QVERIFY(store.getImage(1) == nullptr);
    store.loadPreviews(0, {one}, true, false);
    QVERIFY(store.getRecordPreviews(0).isEmpty());
    QVERIFY(store.getPreview(1, 20, 20).isNull());
    QCOMPARE(store.addImage(picture(20, 20), QString()).id, -1);
    // Only the bait may be left; a new picture, preview or folder would show up in this list.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {QStringLiteral("img00000001.jpg")});
}

void TestStorage::previewFileName()
{
    CStorage store(nullptr, settingsFor());
    const CImageItem item = store.addImage(picture(600, 300), QString());
    store.loadPreviews(0, {item}, true, true);
    const QString cacheFolder = store.storageSettings.cacheFolder;
    // The seed joins the cache folder and the picture's modification time in whole seconds. A
    // changed picture therefore gets another preview name, on which sweepRemovesStalePreviews()
    // relies.
    const QString seed
            = cacheFolder
              + QString::number(
                      QFileInfo(store.getImagePath(item.id)).lastModified().toSecsSinceEpoch());
    const QString expected = cacheFolder + QStringLiteral("ij")
                             + QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5)
                                       .toHex()
                             + QStringLiteral("0000000000000001");
    // The name is ij, 32 hex digits of the hash and the id padded to 16 digits. The id at the end
    // is what lets imagePathFromPreview() lead back to the picture.
    QCOMPARE(store.getPreviewCachePath(item.id), expected);
    QCOMPARE(store.findPreviewFile(item.id, false), expected);
    QCOMPARE(store.imagePathFromPreview(expected), store.getImagePath(item.id));
    // The file name has no extension, so the format is passed to the reader.
    QImage preview(expected, "JPG");
    QCOMPARE(preview.size(), QSize(256, 128)); // quality 1: 256 pixels edge
    // The box is filled as far as the proportions allow: 600 by 300 in 64 by 64 gives 64 by 32.
    QCOMPARE(store.getPreview(item.id, 64, 64).size(), QSize(64, 32));
}

void TestStorage::previewListsAndCap()
{
    CStorage store(nullptr, settingsFor());
    QList<CImageItem> three;
    for (int i = 0; i < 3; ++i)
        three.append(store.addImage(picture(50 + i, 40), QString()));
    store.loadPreviews(7, three, true, false);
    for (const CImageItem &item : three)
        QVERIFY(QFile::exists(store.getPreviewCachePath(item.id)));
    QList<QImage *> decoded = store.getRecordPreviews(7);
    QCOMPARE(decoded.size(), 1); // only previewCount of them are listed
    // The picture is only 50 wide, so previews are also scaled up to the 256 edge.
    QCOMPARE(decoded.first()->width(), 256);

    // An unreadable picture gets an empty preview file and an empty decoded picture.
    QFile::remove(store.getImagePath(three.at(1).id));
    // Must be asked for after the picture is deleted. The name depends on the modification time,
    // so asked earlier it would be that of the good preview written by the first call.
    const QString stale = store.getPreviewCachePath(three.at(1).id);
    store.storageSettings.previewCount = 3;
    store.loadPreviews(8, three, true, false);
    QVERIFY(QFile::exists(stale));
    QCOMPARE(QFileInfo(stale).size(), qint64(0));
    decoded = store.getRecordPreviews(8);
    QCOMPARE(decoded.size(), 3);
    // The unreadable picture keeps its place as an empty image, so positions in the list still
    // match the positions of the item's pictures.
    QVERIFY(decoded.at(1)->isNull());

    // Decoded previews are capped: many items drop whole earlier items.
    for (int key = 100; key < 140; ++key) {
        // 40 items with 3 previews each ask for 120 decoded pictures. The check in each round
        // makes sure that making room never takes previews from the item just loaded.
        store.loadPreviews(key, three, false, true);
        QCOMPARE(store.getRecordPreviews(key).size(), 3);
    }
    QCOMPARE(store.getRecordPreviews(139).size(), 3);
}

void TestStorage::removingAnItemMovesLaterPreviews()
{
    CStorage store(nullptr, settingsFor());
    QList<QList<CImageItem>> images;
    for (int key = 0; key < 5; ++key) {
        // Each picture is one pixel wider than the last, so the previews differ in height: 32 by
        // 30 gives 256 by 240, 33 by 30 about 256 by 233. That makes a mix-up of neighbouring keys
        // visible.
        images.append({store.addImage(picture(30 + key, 30), QString())});
        store.loadPreviews(key, images.last(), true, true);
    }
    const QString pathOf3 = store.getPreviewCachePath(images.at(3).first().id);
    // Path and pointer are taken before the removal, because afterwards the keys 3 and 4 mean
    // other items.
    const QImage *before = store.getRecordPreviews(4).first();
    store.removeRecordPreviews(2);
    // Compares addresses: the decoded picture of key 4 is handed on to key 3 and not decoded
    // again.
    QCOMPARE(store.getRecordPreviews(3).first(), before);
    QCOMPARE(store.getRecordPreviews(2).first()->width(), 256);
    // key 2 now reads what was key 3's preview file
    QCOMPARE(*store.getRecordPreviews(2).first(), QImage(pathOf3, "JPG"));
    QVERIFY(store.getRecordPreviews(4).isEmpty());
    // An item asked for before its previews were listed gets them once they are.
    store.loadPreviews(4, images.at(0), false, true);
    // Key 4 was just asked for and had nothing. That empty answer must not be remembered once
    // previews are listed.
    QCOMPARE(store.getRecordPreviews(4).size(), 1);
}

void TestStorage::sweepRemovesStalePreviews()
{
    CStorage store(nullptr, settingsFor());
    const CImageItem a = store.addImage(picture(40, 40), QString());
    const CImageItem b = store.addImage(picture(40, 40, Qt::red), QString());
    store.loadPreviews(0, {a, b}, true, true);
    const QString previewA = store.getPreviewCachePath(a.id);
    const QString previewB = store.getPreviewCachePath(b.id);
    const QString stranger = store.storageSettings.cacheFolder + QStringLiteral("ijleftover");
    // The temporary QFile creates an empty file and closes it at the end of the statement. It has
    // the ij prefix but belongs to no picture.
    QFile(stranger).open(QIODevice::WriteOnly);

    // Picture b is replaced: its file gets another modification time.
    QFile fileB(store.getImagePath(b.id));
    // ReadWrite keeps the contents, while WriteOnly alone would empty the picture. The time is
    // moved by a full hour because the preview name counts whole seconds, and a smaller step might
    // leave it unchanged.
    QVERIFY(fileB.open(QIODevice::ReadWrite));
    QVERIFY(fileB.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
    fileB.close();
    QVERIFY(store.getPreviewCachePath(b.id) != previewB);

    // A preview stays only if its name is the one a current picture would get now. The old name of
    // b no longer is, although b itself still exists.
    store.sweepPreviewCache(nullptr);
    QVERIFY(QFile::exists(previewA));
    QVERIFY(!QFile::exists(previewB));
    QVERIFY(!QFile::exists(stranger));
    // The next request writes the new preview.
    QVERIFY(!store.getPreview(b.id, 100, 100).isNull());
    QVERIFY(QFile::exists(store.getPreviewCachePath(b.id)));

    store.clearPreviewFiles();
    QVERIFY(QDir(store.storageSettings.cacheFolder).isEmpty());
}

void TestStorage::fullPicturesThroughSlots()
{
    // Two slots, one for each of the two pictures, so neither has to make way for the other.
    CStorage store(nullptr, settingsFor(2));
    const CImageItem a = store.addImage(picture(20, 10), QString());
    const CImageItem b = store.addImage(picture(30, 10), QString());
    QFile::remove(store.getImagePath(a.id));
    QFile::remove(store.getImagePath(b.id));
    // Both are still held in memory slots.
    QCOMPARE(store.getImage(a.id)->width(), 20);
    QCOMPARE(store.getImage(b.id)->width(), 30);
    QCOMPARE(store.getImage(-1), nullptr);
    QCOMPARE(store.getImage(99), nullptr);
    store.resetImageCounter();
    // The reset also empties the slots. The file is gone as well, so nothing is left to load the
    // picture from.
    QCOMPARE(store.getImage(a.id), nullptr);
}

SK_TEST_MAIN_CORE(TestStorage)
// A file that claims more pixels than the limit is refused from its header, before its
// pixels are decoded; so is a picture decoded elsewhere (a web page, the camera).
void TestStorage::hugePicturesAreRefused()
{
    CStorage store(nullptr, settingsFor());
    const QString small = m_dir->path() + QStringLiteral("/small.png");
    const QString huge = m_dir->path() + QStringLiteral("/huge.png");
    const QString wide = m_dir->path() + QStringLiteral("/wide.png");
    // The file is closed when the lambda ends, so its bytes are on disk before the store reads it.
    // A failed QVERIFY returns from the lambda only, and the test itself goes on.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(small, SkTest::hugePng(300, 200));
    // 10001 by 10001 is just over 100 million pixels, about 400 MB at four bytes each, from a file
    // that must stay under 100 KB.
    const QByteArray hugeBytes = SkTest::hugePng(10001, 10001);
    QVERIFY(hugeBytes.size() < 100 * 1024);
    write(huge, hugeBytes);
    // Only 320000 pixels in all, yet it must be refused: the length of an edge is limited too, not
    // just the area.
    write(wide, SkTest::hugePng(40000, 8));

    // The same kind of file within the limit is a picture.
    const CImageItem stored = store.addImageFile(small);
    QVERIFY(stored.id >= 0);
    QCOMPARE(QImage(store.getImagePath(stored.id)).size(), QSize(300, 200));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(store.addImageFile(huge).id, -1);
    QCOMPARE(store.addImageFile(wide).id, -1);
    // The time limit is there to notice a store that decodes the pixels first and refuses
    // afterwards.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // One file, the small picture: a refused one leaves nothing in the image folder.
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/coll")).entryList(QDir::Files).size(), 1);

    bool tooLarge = false;
    QVERIFY(CPictureLimit::readData(hugeBytes, &tooLarge).isNull());
    QVERIFY(tooLarge);
    // The flag is still true from the call before, so this also shows that readData() sets it
    // back. For data that is no picture it stays false, which lets a caller tell too large from
    // unreadable.
    QVERIFY(!CPictureLimit::readData(SkTest::hugePng(300, 200), &tooLarge).isNull());
    QVERIFY(!tooLarge);
    QVERIFY(CPictureLimit::readData("not a picture", &tooLarge).isNull());
    QVERIFY(!tooLarge);

    // One bit per pixel keeps this picture at about 12.5 MB. It must not be null, since addImage()
    // returns -1 for an empty picture as well and the check would then prove nothing about the
    // limit.
    QImage decoded(10001, 10001, QImage::Format_Mono);
    QVERIFY(!decoded.isNull());
    QCOMPARE(store.addImage(decoded, QString()).id, -1);
}

#include "tst_storage.moc"
