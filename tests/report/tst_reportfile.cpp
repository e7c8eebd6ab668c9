/*
 * Checks that reports keep their content through save and load, that files of versions 256 to 262
 * still load, and that damaged or extreme files are refused. Input comes from two sources:
 * buildRich fills a CReportPE that is then saved, and HandMade writes records straight to bytes,
 * so older or broken files can be made as well. HandMade follows the caller's order and checks
 * nothing: header, block count and blocks from version 258 on, group count, then for each group
 * its page count and pages. A load returns 0 when accepted and -1 when refused. After most
 * refusals currentPage is null, while a newer version or a file without pages leaves one new empty
 * page.
 */
#include "creportpe.h"
#include "cstreamformat.h"
#include "reportfixtures.h"
#include "seditorpictures.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QElapsedTimer>
#include <QPainter>

#include <cmath>
#include <functional>

using namespace ReportFixture;

namespace {

// Writes report files by hand, item by item as the format defines them, for any version.
class HandMade
{
public:
    // Several calls can be chained because the record methods return the object itself. The stream
    // writes straight into bytes, so bytes can be read at any moment without a flush.
    explicit HandMade(int version)
        : version(version)
        , out(&bytes, QIODevice::WriteOnly)
    {
        // Stream settings affect what is written after them, so this must run before the first
        // record.
        CStreamFormat::apply(out);
    }

    HandMade &header(const QString &name = QStringLiteral("Hand made"))
    {
        // writeBytes puts a four-byte length before the data. The text has 26 characters and the
        // count of 27 takes in its closing zero byte, so the version number starts at byte 4 + 27
        // = 31.
        out.writeBytes("FolioShelfkeepReportFile->", 27);
        out << qint32(version) << name << qint32(1) << QImage();
        // Version 256 ends its header before this point. From 257 on the grid settings follow, and
        // 262 adds one more number between the two switches and the steps, so the steps move by
        // four bytes.
        if (version >= 257) {
            out << qint32(0) << qint32(0);
            if (version >= 262)
                out << qint32(0);
            out << gridStep << 8.0;
        }
        return *this;
    }
    // Serves for the number of blocks, of groups and of pages in a group. The number need not
    // match what follows, which lets a test claim more records than the file has.
    HandMade &count(int n)
    {
        out << qint32(n);
        return *this;
    }
    // Block records have the same layout, so this writes blocks too. The elements argument counts
    // top-level elements; a content record that follows a marker of 1 is not counted.
    HandMade &page(const QString &name, int repeat, int elements)
    {
        out << pageSize.width() << pageSize.height();
        if (version >= 258)
            out << name << qint32(repeat) << qint32(0);
        if (version >= 259)
            out << QColor(Qt::red) << qint8(3) << QImage();
        out << qint32(elements);
        return *this;
    }
    // One element record; flags are the four stored flag bytes in file order.
    HandMade &element(int kind,
                      const QString &key,
                      const QString &text,
                      int index = 0,
                      const QList<qint8> &flags = {1, 1, 1, 1},
                      const QPainterPath &path = QPainterPath())
    {
        // The order and width of the values up to the path are relied on by pathAt in
        // hostileCountsAreRefused_data. A change here needs the same change there.
        out << qint32(kind) << flags.at(0) << flags.at(1) << QString("reserved") << key
            << transform << rotation << size << path
            << QColor(Qt::blue) << QSizeF(1, 2) << QImage() << flags.at(2) << flags.at(3)
            << text << font << qint64(1) << qint32(1) << penWidth << QColor(Qt::black)
            << qint32(index) << qint32(0) << QColor(Qt::black) << qint32(1);
        // The three trailing numbers differ, so olderVersionsLoadWithDefaults can tell them apart:
        // 5 arrives as blockOrder, 2 as pictureNumber and 3 as barcodeType. A version that lacks
        // one of them gives 0.
        if (version >= 258)
            out << qint32(5);
        if (version >= 260)
            out << qint32(2);
        if (version >= 261)
            out << qint32(3);
        return *this;
    }
    // Stands after an element record. With 1 the next record is read as that element's content;
    // with 0 or 2 the reader goes on to the next element, page or count.
    HandMade &marker(int value)
    {
        out << qint8(value);
        return *this;
    }

    const int version;
    // Must be declared before out, because members are built in this order and destroyed in
    // reverse: the stream needs the array for its whole life.
    QByteArray bytes;
    QDataStream out;
    // What the next header, page and element records hold.
    double gridStep = 7.0;
    QSizeF pageSize = QSizeF(400, 300);
    QTransform transform = QTransform::fromTranslate(10, 20);
    double rotation = 0;
    QSizeF size = QSizeF(100, 40);
    QFont font = QFont("Times", 16);
    double penWidth = 1.0;
};

QPainterPath rectPath(double w, double h)
{
    QPainterPath p;
    p.addRect(0, 0, w, h);
    return p;
}

// A document that uses every stored field: two groups, blocks, every element kind, curves,
// pictures, a page background picture, fonts and colours.
void buildRich(CReportPE &report)
{
    // The name has a letter outside ASCII, so a text encoding that loses it would show.
    report.reportName = QStringLiteral("Rich report \u00e9");
    report.gridShown = 0;
    report.snap = 1;
    report.gridStepX = 12.5;
    report.gridStepY = 7.25;
    report.editorFlags->showBoundaries = false;
    // Needs a newly made report, which already holds one group with one page.
    sReportPage *first = report.pageGroups.first().first();
    first->name = QStringLiteral("Cover");
    first->repeatCount = 3;
    QImage ground(40, 30, QImage::Format_RGB32);
    ground.fill(QColor(200, 230, 250));
    first->pageBackground = {QColor(10, 20, 30), ground, 2};

    auto *block = new sReportPage(report.editorPictures, nullptr);
    block->setSize(QSizeF(300, 120));
    block->name = QStringLiteral("Block");
    report.blocks.append(block);
    place(block, sReportItem::ITEM_FIELD, "title", QRectF(5, 5, 290, 40))->setText("Title");
    block->updatePreview(false);

    // Half transparent, so the alpha channel has to survive the image encoding as well.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    int i = 0;
    // Kinds are consecutive numbers, so each kind in the range gets an element without being
    // listed. The block kind is left to placeBlock below, but i still advances and leaves a gap of
    // one row.
    for (int kind = sReportItem::ITEM_PICTURE; kind <= sReportItem::ITEM_BARCODE; ++kind, ++i) {
        if (kind == sReportItem::ITEM_BLOCK)
            continue;
        sReportItem *c = place(first, kind, QStringLiteral("key%1").arg(kind), QRectF(20, 20 + i * 90, 300, 80));
        c->setText(QStringLiteral("text %1").arg(kind));
        // The three flags follow different patterns, so a reader that swaps two of them changes
        // the second save. Kind 3 has boundCaption and freeText set, kind 4 has just reservedFlag.
        c->boundCaption = kind % 2;
        c->freeText = kind % 3 == 0;
        c->reservedFlag = kind % 2 == 0;
        c->font = QFont(QStringLiteral("DejaVu Sans"), 11 + kind, QFont::Bold, true);
        c->alignment = kind % 2 ? 4 : 2;
        c->color = QColor(kind * 20, 10, 200);
        c->penStyle = 2;
        c->penWidth = 2.5;
        c->frame = kind % 2;
        c->frameColor = Qt::darkGreen;
        c->index = kind;
        c->pictureMode = 0;
        c->pictureNumber = kind;
        c->barcodeType = kind;
        c->reservedText = QStringLiteral("spare");
        c->reservedSize = QSizeF(3, 4);
        // The turn belongs to the container, not to the content. It grows with the kind: kind 3
        // gets 45 degrees, which saveLoadSaveGivesSameBytes checks.
        c->container->rotate(15 * kind, true);
    }
    // Item 0 is the picture element, as the loop starts with ITEM_PICTURE.
    first->items.at(0)->content->picture = picture;
    QPainterPath curve;
    curve.moveTo(0, 0);
    // A cubic curve is stored as one curve element followed by two control point elements, so with
    // the lines this path covers each element type a path can hold.
    curve.cubicTo(10, 50, 90, -20, 100, 40);
    curve.lineTo(0, 40);
    curve.closeSubpath();
    sReportItem *shape = place(first, sReportItem::ITEM_SHAPE, QString(), QRectF(400, 400, 100, 40));
    shape->setPath(curve);
    placeBlock(first, block, 1, QRectF(400, 600, 300, 120));
    // A container without content.
    auto *bare = new sReportItem(nullptr);
    bare->setKind(sReportItem::ITEM_CONTAINER);
    bare->setPath(rectPath(30, 30));
    first->addItem(bare);

    auto *later = new sReportPage(report.editorPictures, nullptr);
    later->name = QStringLiteral("Later");
    // The same block is used in both groups, so a load has to point both elements at one shared
    // block and not at two copies.
    placeBlock(later, block, 0, QRectF(0, 0, 300, 120));
    report.pageGroups.append(QList<sReportPage *> {later});
}

// Keeps a file the test made beside the rendered pictures (seeds for the fuzz target).
void keep(const QByteArray &bytes, const QString &name)
{
    QFile file(SkTest::outputPath("reports") + QLatin1Char('/') + name);
    // A file that cannot be opened is skipped without failing the test, since no check reads these
    // files back.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Empty when equal, else where the bytes first differ.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return QString();
    int i = 0;
    // When one array is the start of the other, the loop stops at the shorter size and that
    // becomes the reported position.
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // Shows up to 8 bytes before the difference and 16 from it on. With a difference at 3 the
    // excerpt starts at 0, as qMax keeps the start from going negative.
    return QStringLiteral("sizes %1 and %2, first difference at %3: %4 / %5")
            .arg(a.size())
            .arg(b.size())
            .arg(i)
            .arg(QString::fromLatin1(a.mid(qMax(0, i - 8), 24).toHex()))
            .arg(QString::fromLatin1(b.mid(qMax(0, i - 8), 24).toHex()));
}

} // namespace

// The report file: its exact bytes, reading every older version with its defaults, and
// refusing wrong, newer, cut and hostile files without harm.
class TestReportFile : public QObject
{
    Q_OBJECT

private slots:
    void headerBytes()
    {
        CReportPE report(nullptr, nullptr);
        const QByteArray bytes = save(report);
        // The expected bytes are spelled out instead of taken from HandMade, so the two
        // descriptions of the header check each other. 0x1b is the length 27 and 0x106 is version
        // 262.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("0000001b")
                                 + QByteArray("FolioShelfkeepReportFile->", 26) + '\0'
                                 + QByteArray::fromHex("00000106")));
    }

    void saveLoadSaveGivesSameBytes()
    {
        CReportPE report(nullptr, nullptr);
        buildRich(report);
        const QByteArray once = save(report);
        QVERIFY(!once.isEmpty());
        keep(once, "rich.fsr");
        CReportPE again(nullptr, nullptr);
        QCOMPARE(load(again, once), 0);
        // Equal bytes show that load restores what save writes, but would not reveal a value that
        // save leaves out. That is why members are compared as well.
        QCOMPARE(firstDifference(save(again), once), QString());

        // What was read is what was built.
        QCOMPARE(again.reportName, report.reportName);
        QCOMPARE(again.gridShown, 0);
        QCOMPARE(again.gridStepX, 12.5);
        QVERIFY(!again.editorFlags->showBoundaries);
        QCOMPARE(again.pageGroups.size(), 2);
        QCOMPARE(again.blocks.size(), 1);
        sReportPage *first = again.pageGroups.first().first();
        QCOMPARE(again.currentPage, first);
        QCOMPARE(first->name, QString("Cover"));
        QCOMPARE(first->repeatCount, 3);
        // The cast gives both sides of QCOMPARE the same type, which it requires.
        QCOMPARE(int(first->pageBackground.mode), 2);
        QCOMPARE(first->pageBackground.image.size(), QSize(40, 30));
        // Eight elements from the loop, then the shape, the block element and the bare container.
        // The checks below rely on that order: the block is last but one and the bare container
        // last.
        QCOMPARE(first->items.size(), 11);
        const sReportItem *text = first->items.at(1)->content;
        QCOMPARE(text->kind(), int(sReportItem::ITEM_TEXT));
        QCOMPARE(text->font, QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold, true));
        QCOMPARE(text->container->rotation(), 45.0);
        QVERIFY(!first->items.last()->content);
        // Block elements point at the block again, with its identity and preview.
        sReportItem *block = first->items.at(first->items.size() - 2)->content;
        QCOMPARE(block->block, again.blocks.first());
        // The loaded block is a new object, so the key is compared with the identity of that
        // object and not with the key of the report that was saved.
        QCOMPARE(block->key, CReportPE::blockIdentity(again.blocks.first()));
        QCOMPARE(block->blockPreview, again.blocks.first()->preview());
        QCOMPARE(again.pageGroups.at(1).first()->items.first()->content->block, again.blocks.first());
    }

    // Each older version loads with the defaults of the items it lacks, then saves as 262.
    void olderVersionsLoadWithDefaults_data()
    {
        QTest::addColumn<int>("version");
        // One row for each version, named by its number, so a failure names the version at once.
        for (int v = 256; v <= 262; ++v)
            QTest::newRow(qPrintable(QString::number(v))) << v;
    }
    void olderVersionsLoadWithDefaults()
    {
        QFETCH(int, version);
        HandMade file(version);
        file.header();
        // Files before 258 have no block list at all, not even a count of 0, so writing one would
        // shift everything after it.
        if (version >= 258) {
            file.count(1).page("Block", 0, 1).element(5, "k", "in block").marker(0);
        }
        // One group, one page, two elements. Four records follow, because each container is
        // followed by its content.
        file.count(1).count(1).page("Page", 4, 2);
        file.element(1, QString(), QString(), 0, {1, 1, 1, 1}, rectPath(100, 40)).marker(1);
        // The flag bytes are stored inverted: 0 loads as true and 1 as false. The four zeros here
        // give four set flags on the field, and the ones on its container give four cleared flags.
        file.element(5, "title", "Stored", 0, {0, 0, 0, 0});
        file.element(1, QString(), QString(), 0, {1, 1, 1, 1}, rectPath(100, 40)).marker(1);
        // Index 4 lies outside the empty block list of the older versions and must give no block.
        // From 258 on, index 0 names the one block written above.
        file.element(8, "123", QString(), version >= 258 ? 0 : 4);

        keep(file.bytes, QStringLiteral("version-%1.fsr").arg(version));
        CReportPE report(nullptr, nullptr);
        // These values differ from those in the file, so the checks can tell a value that was read
        // from one left alone. A version 256 file keeps 5, 6, 33 and 44; later ones give 0, 0, 7
        // and 8.
        report.gridShown = 5;
        report.snap = 6;
        report.gridStepX = 33;
        report.gridStepY = 44;
        report.editorFlags->showBoundaries = true;
        QCOMPARE(load(report, file.bytes), 0);
        QCOMPARE(report.reportName, QString("Hand made"));
        const bool grid = version >= 257;
        QCOMPARE(report.gridShown, grid ? 0 : 5);
        QCOMPARE(report.snap, grid ? 0 : 6);
        QCOMPARE(report.gridStepX, grid ? 7.0 : 33.0);
        QCOMPARE(report.gridStepY, grid ? 8.0 : 44.0);
        // The 0 that version 262 stores turns the flag off. Older files do not hold it, so it
        // stays on.
        QCOMPARE(report.editorFlags->showBoundaries, version < 262);
        QCOMPARE(report.blocks.size(), version >= 258 ? 1 : 0);

        sReportPage *page = report.currentPage;
        QVERIFY(page);
        QCOMPARE(page->size(), QSizeF(400, 300));
        // A page read from a file without page names is called "Pages", unlike the "Untitled" page
        // of a new empty report.
        QCOMPARE(page->name, version >= 258 ? QString("Page") : QString("Pages"));
        QCOMPARE(page->repeatCount, version >= 258 ? 4 : 0);
        QCOMPARE(int(page->pageBackground.mode), version >= 259 ? 3 : -1);
        QCOMPARE(page->pageBackground.color, version >= 259 ? QColor(Qt::red) : QColor(Qt::white));
        QCOMPARE(page->items.size(), 2);
        const sReportItem *field = page->items.first()->content;
        QCOMPARE(field->container, page->items.first());
        QCOMPARE(field->blockOrder, version >= 258 ? 5 : 0);
        QCOMPARE(field->pictureNumber, version >= 260 ? 2 : 0);
        QCOMPARE(field->barcodeType, version >= 261 ? 3 : 0);
        QCOMPARE(field->text, QString("Stored"));
        QVERIFY(field->boundCaption && field->freeText && field->reservedFlag && field->fixedContent);
        const sReportItem *container = page->items.first();
        QVERIFY(!container->boundCaption && !container->freeText && !container->reservedFlag
                && !container->fixedContent);
        // The block element resolves to the first block, or to none when the index is
        // outside the list.
        const sReportItem *blockElement = page->items.at(1)->content;
        QCOMPARE(blockElement->block, version >= 258 ? report.blocks.first() : nullptr);

        const QByteArray saved = save(report);
        CReportPE again(nullptr, nullptr);
        QCOMPARE(load(again, saved), 0);
        QCOMPARE(firstDifference(save(again), saved), QString());
    }

    // A field key takes the field's current title; macros keep their text; a marker other
    // than 1 reads no content.
    void readingTextsAndMarkers()
    {
        // Declared before the report that is given its address, so it is destroyed after the
        // report.
        CDataFile collection(nullptr, nullptr);
        SkCollectionBuilder(&collection).defaultTemplate();
        const int title = collection.findFieldByKey("title");
        collection.fields[title].title = QStringLiteral("Book title");

        HandMade file(262);
        file.header().count(0).count(3).count(1).page("Page", 0, 3);
        file.element(1, QString(), QString()).marker(1).element(5, "title", "Old title");
        file.element(1, QString(), QString()).marker(1).element(6, "#dbname", "Name here");
        // No content record follows this marker. A reader that took 2 for content would read the
        // next group's page count as an element and fail.
        file.element(1, QString(), QString()).marker(2);
        file.count(1).page("Second", 0, 0).count(1).page("Third", 0, 0);
        keep(file.bytes, "markers.fsr");
        CReportPE report(&collection, nullptr);
        QCOMPARE(load(report, file.bytes), 0);
        sReportPage *page = report.pageGroups.first().first();
        QCOMPARE(page->items.size(), 3);
        QCOMPARE(page->items.at(0)->content->text, QString("Book title"));
        QCOMPARE(page->items.at(1)->content->text, QString("Name here"));
        QVERIFY(!page->items.at(2)->content);
        // Groups after the first are read in turn and their pages kept.
        QCOMPARE(report.pageGroups.size(), 3);
        QCOMPARE(report.pageGroups.at(1).size(), 1);
        QCOMPARE(report.pageGroups.at(2).first()->name, QString("Third"));
    }

    // Groups without pages read fine and give a new empty report.
    void groupsWithoutPages()
    {
        HandMade file(262);
        file.header().count(0).count(2).count(0).count(0);
        CReportPE report(nullptr, nullptr);
        // The name shows whether the page after the load is a new one or the old one kept.
        report.currentPage->name = QStringLiteral("Before");
        QCOMPARE(load(report, file.bytes), 0);
        QVERIFY(report.currentPage);
        QCOMPARE(report.currentPage->name, QString("Untitled"));
        QCOMPARE(report.pageGroups.size(), 1);
        QCOMPARE(report.pageGroups.first(), QList<sReportPage *> {report.currentPage});
    }

    void refusedLoads()
    {
        CReportPE report(nullptr, nullptr);
        buildRich(report);
        const QByteArray good = save(report);
        // The copies hold the page pointers, so the comparisons below prove that the same page
        // objects are still there, not just equal ones.
        const QList<QList<sReportPage *>> groups = report.pageGroups;
        const QList<sReportPage *> blocks = report.blocks;

        // A wrong magic leaves the document as it was, without a current page.
        QByteArray wrong = good;
        // Byte 10 lies inside the magic text, after the four length bytes.
        wrong[10] = 'x';
        QCOMPARE(load(report, wrong), -1);
        QVERIFY(!report.currentPage);
        QCOMPARE(report.pageGroups, groups);
        QCOMPARE(report.blocks, blocks);
        QCOMPARE(report.reportName, QString("Rich report \u00e9"));
        QCOMPARE(load(report, QByteArray()), -1);
        QCOMPARE(report.pageGroups, groups);

        // A newer version gives a new empty report.
        QByteArray newer = good;
        // The version fills bytes 31 to 34, highest byte first. Changing the last one turns 0x106
        // into 0x107.
        newer[34] = 0x07; // 263
        QCOMPARE(load(report, newer), -1);
        QVERIFY(report.currentPage);
        QCOMPARE(report.pageGroups.size(), 1);
        QCOMPARE(report.currentPage->name, QString("Untitled"));
        QVERIFY(report.blocks.isEmpty());

        // Nothing to save without a page in the first group.
        report.pageGroups.first().clear();
        // Clearing the list drops pointers without freeing the page, so it is deleted by hand. The
        // pointer is then reset so that nothing uses the deleted page.
        delete report.currentPage;
        report.currentPage = nullptr;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QCOMPARE(report.saveReport(out), -1);
        // The refusal has to come before the header is written, or the output would hold the start
        // of a file.
        QVERIFY(bytes.isEmpty());
        // The second case has no first group at all, so saveReport must check for a group before
        // it looks for a page in it.
        report.pageGroups.clear();
        QCOMPARE(report.saveReport(out), -1);
        QVERIFY(bytes.isEmpty());
    }

    // A file cut anywhere is refused as a whole, leaving no current page.
    void cutFilesAreRefused()
    {
        CReportPE report(nullptr, nullptr);
        buildRich(report);
        const QByteArray good = save(report);
        // One report takes all the cut files in turn, so what a refused load leaves behind must
        // not disturb the next. The full file loaded after the loop confirms it.
        CReportPE target(nullptr, nullptr);
        for (int size = 0; size < good.size(); ++size) {
            const int result = load(target, good.left(size));
            if (result != -1 || target.currentPage)
                QFAIL(qPrintable(QString("cut at %1 of %2 loaded").arg(size).arg(good.size())));
        }
        QCOMPARE(load(target, good), 0);
    }

    // Counts and sizes from the file are checked against the data before anything is
    // allocated or looped over.
    void hostileCountsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        {
            HandMade f(262);
            // A count of 2147483647 with no data behind it. The next rows make the same claim one
            // level deeper each: groups, pages, elements.
            f.header().count(0x7fffffff);
            QTest::newRow("block count") << f.bytes;
        }
        {
            HandMade f(262);
            f.header().count(0).count(0x7fffffff);
            QTest::newRow("group count") << f.bytes;
        }
        {
            HandMade f(262);
            f.header().count(0).count(1).count(0x7ffffff0);
            QTest::newRow("page count") << f.bytes;
        }
        {
            HandMade f(262);
            f.header().count(0).count(1).count(1).page("P", 0, 0x7fffffff);
            QTest::newRow("element count") << f.bytes;
        }
        // Bytes before the path in an element record: kind 4, two flags 2, the text "reserved" 4 +
        // 16, the length of a key without characters 4, transform 72, rotation 8, size 16.
        // Together that is 126.
        const int pathAt = 4 + 2 + 4 + 16 + 4 + 72 + 8 + 16;
        auto withPath = [pathAt](const QByteArray &path) {
            HandMade f(262);
            f.header().count(0).count(1).count(1).page("P", 0, 1);
            QByteArray bytes = f.bytes;
            // The element goes into an array of its own, so pathAt counts from its first byte. An
            // empty path is stored as a four-byte zero count, which is what the replacement takes
            // out.
            HandMade e(262);
            e.element(1, "", "", 0, {1, 1, 1, 1}, QPainterPath());
            e.marker(0);
            QByteArray element = e.bytes;
            element.replace(pathAt, 4, path);
            return bytes + element;
        };
        QTest::newRow("path element count") << withPath(QByteArray::fromHex("7fffffff"));
        QTest::newRow("negative path count") << withPath(QByteArray::fromHex("ffffffff"));
        // One element claiming a curve with no control points after it.
        QByteArray curve = QByteArray::fromHex("00000001") + QByteArray::fromHex("00000002")
                           + QByteArray(16, '\0') + QByteArray::fromHex("0000000000000000");
        QTest::newRow("curve without its data") << withPath(curve);
        // Two elements: a valid start point, then one of type 9, while path element types run from
        // 0 to 3. The last eight bytes are the start index and the fill rule.
        QByteArray badType = QByteArray::fromHex("00000002") + QByteArray::fromHex("00000000")
                             + QByteArray(16, '\0') + QByteArray::fromHex("00000009")
                             + QByteArray(16, '\0') + QByteArray::fromHex("0000000000000000");
        QTest::newRow("unknown element type") << withPath(badType);
        {
            // A picture whose header claims 100000 x 100000 pixels.
            HandMade f(262);
            // Written by hand because header() stores an empty image. The second 1 after the name
            // says that an image follows.
            f.out.writeBytes("FolioShelfkeepReportFile->", 27);
            f.out << qint32(262) << QString("x") << qint32(1) << qint32(1);
            f.out.writeRawData("\x89PNG\r\n\x1a\n", 8);
            f.out << quint32(13);
            f.out.writeRawData("IHDR", 4);
            // The claim amounts to 10 billion pixels, about 40 GB at four bytes each. The zero
            // bytes added below fill the rest of the picture header.
            f.out << quint32(100000) << quint32(100000);
            QTest::newRow("picture size") << f.bytes + QByteArray(64, '\0');
        }
    }
    // Geometry the designer cannot make is refused before anything of the file is painted:
    // a strong shear or stretch once made the font rasteriser fail and the painter crash, and
    // a page of 1e5 units printed nothing and reported success.
    void hostileGeometryIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // NaN compares false with any bound, so a check that looks for values too small or too
        // large lets it pass. A check has to ask whether the value lies inside the range.
        const double nan = std::nan("");
        auto file = [](int version, const std::function<void(HandMade &)> &change,
                       bool withContent = false) {
            HandMade f(version);
            // Runs before the first record because header, page and element write the values as
            // they stand at that moment.
            change(f);
            f.header();
            if (version >= 258)
                f.count(0);
            f.count(1).count(1).page("P", 0, 1);
            f.element(sReportItem::ITEM_CONTAINER, "", "", 0, {1, 1, 1, 1}, rectPath(100, 40));
            f.marker(withContent ? 1 : 0);
            if (withContent)
                f.element(sReportItem::ITEM_CAPTION, "", "#text");
            return f.bytes;
        };
        auto withTransform = [&file](const QTransform &t) {
            return file(256, [t](HandMade &f) { f.transform = t; });
        };
        // The determinant of this shear is 1, and that of the squashed row is 2000 * 0.001 = 2, so
        // a test of the determinant alone would accept both.
        QTest::newRow("shear m12 131072") << withTransform(QTransform(1, 131072, 0, 1, 10, 20));
        QTest::newRow("shear m12 1e6") << withTransform(QTransform(1, 1e6, 0, 1, 10, 20));
        QTest::newRow("shear m21 131072") << withTransform(QTransform(1, 0, 131072, 1, 10, 20));
        QTest::newRow("squashed") << withTransform(QTransform(2000, 0, 0, 0.001, 10, 20));
        QTest::newRow("scale 1e5") << withTransform(QTransform(1e5, 0, 0, 1e5, 0, 0));
        // The vertical factor is 0, so the determinant is 0 and the transform has no inverse.
        QTest::newRow("flat") << withTransform(QTransform(1, 0, 0, 0, 0, 0));
        QTest::newRow("perspective") << withTransform(QTransform(1, 0, 0.01, 0, 1, 0, 0, 0, 1));
        QTest::newRow("offset 1e9") << withTransform(QTransform::fromTranslate(1e9, 0));
        QTest::newRow("offset NaN") << withTransform(QTransform::fromTranslate(nan, 0));
        // Each within bounds, but the content is painted with both.
        QTest::newRow("content stretched past the limit by its container")
                << file(262, [](HandMade &f) { f.transform = QTransform::fromScale(200, 200); }, true);
        QTest::newRow("rotation NaN") << file(262, [nan](HandMade &f) { f.rotation = nan; });
        QTest::newRow("element 1e9 wide") << file(262, [](HandMade &f) { f.size = QSizeF(1e9, 10); });
        QTest::newRow("font 1e6 points")
                << file(262, [](HandMade &f) { f.font.setPointSizeF(1e6); }, true);
        QTest::newRow("font 100000 pixels")
                << file(262, [](HandMade &f) { f.font.setPixelSize(100000); }, true);
        QTest::newRow("pen width NaN") << file(262, [nan](HandMade &f) { f.penWidth = nan; });
        QTest::newRow("grid step NaN") << file(262, [nan](HandMade &f) { f.gridStep = nan; });
        // The side of 5 is refused while designerExtremesLoad needs 10.16 accepted, so the lower
        // limit lies between the two.
        for (const double side : {1e5, 1e9, 5.0, 0.0, -400.0, nan}) {
            QTest::addRow("page side %g", side)
                    << file(256, [side](HandMade &f) { f.pageSize = QSizeF(side, 300); });
        }
        QTest::addRow("page side 1e5 tall")
                << file(262, [](HandMade &f) { f.pageSize = QSizeF(400, 1e5); });
    }
    void hostileGeometryIsRefused()
    {
        QFETCH(QByteArray, bytes);
        CReportPE report(nullptr, nullptr);
        QCOMPARE(load(report, bytes), -1);
        QVERIFY(!report.currentPage);
    }

    // What the designer makes at its extremes still loads: the largest and smallest page
    // sides of the page dialog, an outline of 15 units stretched over the largest page one
    // way and squeezed the other, a turned content, the largest typed font.
    void designerExtremesLoad()
    {
        HandMade f(262);
        f.pageSize = QSizeF(50 * 101.6, 0.1 * 101.6);
        // Widens by about 339 and squeezes by the same factor, so the outline of 15 by 5080 comes
        // out as 5080 by 15. Tighter limits on stretch must still let this through.
        f.transform = QTransform(5080.0 / 15, 0, 0, 15.0 / 5080, 0, 0);
        f.header().count(0).count(1).count(1).page("P", 0, 1);
        f.element(sReportItem::ITEM_CONTAINER, "", "", 0, {1, 1, 1, 1}, rectPath(15, 5080));
        f.marker(1);
        // Turns the content about the middle of the outline, at 7.5 and 2540. The container record
        // is already written, so the new transform applies to the content alone.
        f.transform = QTransform().translate(7.5, 2540).rotate(33).translate(-7.5, -2540);
        f.font.setPointSize(1638);
        f.element(sReportItem::ITEM_CAPTION, "", "#text");
        CReportPE report(nullptr, nullptr);
        QCOMPARE(load(report, f.bytes), 0);
        QVERIFY(report.currentPage);
        QCOMPARE(report.currentPage->size(), QSizeF(5080, 10.16));
        QImage image(300, 200, QImage::Format_ARGB32);
        // Declared after the image so that it is destroyed first, as a painter must end before its
        // image goes. The pixels are not compared; it is enough that such a report renders without
        // crashing.
        QPainter painter(&image);
        sReportRenderFlags flags(nullptr);
        report.currentPage->render(&painter, image.rect(), &flags, report.editorPictures, true);
    }

    void hostileCountsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        CReportPE report(nullptr, nullptr);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(load(report, bytes), -1);
        QVERIFY(!report.currentPage);
        // A loader that loops over a claimed count before checking it might still return -1 in the
        // end. The time limit makes that fail too.
        QVERIFY(timer.elapsed() < 2000);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the full class definition.
SK_TEST_MAIN_CORE(TestReportFile)
#include "tst_reportfile.moc"
