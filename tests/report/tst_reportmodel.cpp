/*
 * Exercises report items, pages and the document through their public calls and compares the
 * stored values that result. Most tests work on a bare item or a page built with null arguments;
 * those concerned with page groups, blocks or editor settings create a CReportPE. An element on a
 * page is a pair: the container holds position and outline, its content holds what is shown, and
 * the two are reached from each other through content and container. Each function ending in _data
 * supplies rows to the test of the same name, which Qt Test runs once per row. Every test builds
 * its own objects, so no order between them matters.
 */
#include "creportpe.h"
#include "reportfixtures.h"
#include "seditorpictures.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QPainter>

using namespace ReportFixture;

// The report document's records: element geometry, page housekeeping, a new document, and
// removing a block from a document of several page groups.
class TestReportModel : public QObject
{
    Q_OBJECT

private slots:
    // A single zero side is replaced by the other side, making a square: (0, 30) becomes (30, 30).
    // With both sides zero there is nothing to copy, so the size stays empty.
    void setSizeNeverLeavesOneSideZero_data()
    {
        QTest::addColumn<QSizeF>("given");
        QTest::addColumn<QSizeF>("stored");
        QTest::newRow("zero width takes the height") << QSizeF(0, 30) << QSizeF(30, 30);
        QTest::newRow("zero height takes the width") << QSizeF(20, 0) << QSizeF(20, 20);
        QTest::newRow("both zero stay zero") << QSizeF(0, 0) << QSizeF(0, 0);
        QTest::newRow("both set") << QSizeF(5, 6) << QSizeF(5, 6);
    }
    void setSizeNeverLeavesOneSideZero()
    {
        QFETCH(QSizeF, given);
        QFETCH(QSizeF, stored);
        sReportItem item(nullptr);
        item.setSize(given);
        QCOMPARE(item.size(), stored);
    }

    // Committed turns add up and are then folded by 360: 330 + 50 = 380 gives 20, and 10 - 30 =
    // -20 gives 340.
    void committedRotationStaysInRange_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("result");
        QTest::newRow("past a full turn") << 330.0 << 50.0 << 20.0;
        QTest::newRow("below zero") << 10.0 << -30.0 << 340.0;
        // The range is closed at the top: 330 + 30 is kept as 360, not folded to 0, so code
        // comparing angles can meet both values.
        QTest::newRow("exactly 360 stays") << 330.0 << 30.0 << 360.0;
    }
    void committedRotationStaysInRange()
    {
        QFETCH(double, start);
        QFETCH(double, turn);
        QFETCH(double, result);
        // The two kinds turn by different means, outline or transform, yet must store the same
        // angle.
        for (int kind : {int(sReportItem::ITEM_CONTAINER), int(sReportItem::ITEM_TEXT)}) {
            sReportItem item(nullptr);
            item.setKind(kind);
            // This item is not placed on a page, so its content is attached by hand; the last
            // check reads the angle passed down to it.
            item.content = new sReportItem(nullptr);
            item.rotate(start, true);
            item.rotate(turn, true);
            QCOMPARE(item.rotation(), result);
            QCOMPARE(item.content->rotation(), result);
        }
    }

    // A container turns its outline, any other element its transform.
    void rotationTurnsPathOrTransform()
    {
        sReportPage page(nullptr, nullptr);
        sReportItem *content = place(&page, sReportItem::ITEM_TEXT, QString(), QRectF(100, 100, 80, 40));
        sReportItem *container = content->container;
        container->rotate(90, true);
        QCOMPARE(container->transform(), QTransform::fromTranslate(100, 100));
        // 80 x 40 about its centre (40, 20): now 40 wide and 80 high.
        QCOMPARE(container->path().boundingRect(), QRectF(20, -20, 40, 80));
        // The container's committed turn has already brought the content to 90. This uncommitted
        // call turns the transform while the stored angle remains 90 and does not add up to 180.
        content->rotate(90, false);
        QVERIFY(!content->transform().isIdentity());
        QCOMPARE(content->rotation(), 90.0);
    }

    // Angles go to the nearest quarter turn, and a tie goes down: 45 gives 0 while 45.1 gives 90.
    // Past 315 the result is 0, not 360.
    void rebuildSnapsToQuarterTurns_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("snapped");
        QTest::newRow("100 to 90") << 100.0 << 90.0;
        QTest::newRow("45 to 0") << 45.0 << 0.0;
        QTest::newRow("45.1 to 90") << 45.1 << 90.0;
        QTest::newRow("200 to 180") << 200.0 << 180.0;
        QTest::newRow("300 to 270") << 300.0 << 270.0;
        QTest::newRow("316 to 0") << 316.0 << 0.0;
    }
    void rebuildSnapsToQuarterTurns()
    {
        QFETCH(double, rotation);
        QFETCH(double, snapped);
        sReportPage page(nullptr, nullptr);
        sReportItem *content = place(&page, sReportItem::ITEM_FIELD, "title", QRectF(0, 0, 50, 50));
        sReportItem *container = content->container;
        container->rotate(rotation, true);
        // Passing true rebuilds the shape to the target rectangle, which is where the angle is
        // snapped, for container and content alike.
        container->setGeometry(QRectF(10, 20, 120, 60), true);
        QCOMPARE(container->rotation(), snapped);
        QCOMPARE(content->rotation(), snapped);
        // At a quarter or three-quarter turn the stored size has its sides exchanged: a 120 x 60
        // target is kept as 60 x 120, which covers 120 x 60 once turned.
        const bool swapped = snapped == 90 || snapped == 270;
        const QSizeF frame = swapped ? QSizeF(60, 120) : QSizeF(120, 60);
        QCOMPARE(container->size(), frame);
        QCOMPARE(content->size(), frame);
        QCOMPARE(container->transform(), QTransform::fromTranslate(10, 20));
        // Turned back by its rotation, the frame shows the target's width and height.
        QCOMPARE(container->path().boundingRect().size(), QSizeF(120, 60));
    }

    // Passing false leaves outline and content size alone and puts the change into the transform,
    // here a scale of 100 / 50 = 2 across and 100 / 25 = 4 down.
    void scaleGeometryKeepsPathAndContent()
    {
        sReportPage page(nullptr, nullptr);
        sReportItem *content = place(&page, sReportItem::ITEM_FIELD, "title", QRectF(0, 0, 50, 25));
        sReportItem *container = content->container;
        container->setGeometry(QRectF(100, 200, 100, 100), false);
        QCOMPARE(container->boundingRect(), QRectF(100, 200, 100, 100));
        QCOMPARE(container->path().boundingRect(), QRectF(0, 0, 50, 25));
        QCOMPARE(content->size(), QSizeF(50, 25));
        // A scaled container still moves by page units.
        container->moveBy(10, 4);
        // Had the move gone through the scale of 2 and 4, the shift would be (20, 16) and the
        // corner would land at (120, 216).
        QCOMPARE(container->boundingRect(), QRectF(110, 204, 100, 100));
    }

    // The expected corners follow from a page of 840 x 1188.
    void keepInside_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("left edge at -20") << QRectF(-20, 100, 100, 50) << QPointF(0, 100);
        // Both corrections are measured on the starting rectangle and added: +20 for the left edge
        // and 840 - 1000 = -160 for the right, so -20 ends at -160.
        QTest::newRow("wider than the page") << QRectF(-20, 100, 1020, 50) << QPointF(-160, 100);
        // Each axis is corrected separately: 840 - 100 = 740 and 1188 - 50 = 1138.
        QTest::newRow("past the bottom right") << QRectF(800, 1150, 100, 50)
                                               << QPointF(740, 1138);
        QTest::newRow("inside stays") << QRectF(5, 5, 10, 10) << QPointF(5, 5);
    }
    void keepInside()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, topLeft);
        sReportPage page(nullptr, nullptr);
        sReportItem *container = place(&page, sReportItem::ITEM_TEXT, QString(), rect)->container;
        page.keepInside(container);
        QCOMPARE(container->mappedRect().topLeft(), topLeft);
        QCOMPARE(container->mappedRect().size(), rect.size());
    }

    // Resizing the page shifts elements along the overflowing axis and keeps their size: a goes to
    // x = 400 - 100 = 300, b to y = 400 - 30 = 370.
    void smallerPageMovesElementsBackInside()
    {
        sReportPage page(nullptr, nullptr);
        sReportItem *a = place(&page, sReportItem::ITEM_TEXT, QString(), QRectF(500, 100, 100, 50))->container;
        sReportItem *b = place(&page, sReportItem::ITEM_TEXT, QString(), QRectF(10, 700, 30, 30))->container;
        page.setSize(QSizeF(400, 400));
        QCOMPARE(page.size(), QSizeF(400, 400));
        QCOMPARE(a->mappedRect(), QRectF(300, 100, 100, 50));
        QCOMPARE(b->mappedRect(), QRectF(10, 370, 30, 30));
    }

    void selectionAndHitTesting()
    {
        sReportPage page(nullptr, nullptr);
        sReportItem *a = place(&page, sReportItem::ITEM_TEXT, QString(), QRectF(0, 0, 100, 100))->container;
        sReportItem *b = place(&page, sReportItem::ITEM_TEXT, QString(), QRectF(50, 50, 100, 100))->container;
        // The list starts out filled to show that the call replaces its contents; appending would
        // give b, a, b.
        QList<sReportItem *> list {b};
        // With true the selection is ignored, since the next call, with false, finds nothing
        // selected.
        page.selectedItems(list, true);
        QCOMPARE(list, (QList<sReportItem *> {a, b}));
        page.selectedItems(list, false);
        QVERIFY(list.isEmpty());
        b->setSelected(true);
        page.selectedItems(list, false);
        QCOMPARE(list, QList<sReportItem *> {b});
        page.clearSelection();
        QVERIFY(!b->isSelected());
        // The point lies in the overlap from 50 to 100, and hits come back in the order the
        // elements were placed.
        QVERIFY(page.itemsAt(QPointF(75, 75), list));
        QCOMPARE(list, (QList<sReportItem *> {a, b}));
        QVERIFY(page.itemsAt(120, 120, list));
        QCOMPARE(list, QList<sReportItem *> {b});
        // A miss returns false and also empties the list, so no hits from the previous call
        // remain.
        QVERIFY(!page.itemsAt(QPointF(300, 300), list));
        QVERIFY(list.isEmpty());
    }

    void newReportDefaults()
    {
        CReportPE report(nullptr, nullptr);
        // Settings are moved off their defaults and a block is added first, so the checks below
        // prove that newReport resets an already used document.
        report.gridStepX = 3;
        report.snap = 0;
        report.blocks.append(new sReportPage(report.editorPictures, nullptr));
        report.newReport();
        QCOMPARE(report.pageGroups.size(), 1);
        QCOMPARE(report.pageGroups.first().size(), 1);
        sReportPage *page = report.pageGroups.first().first();
        QCOMPARE(report.currentPage, page);
        QCOMPARE(page->name, QString("Untitled"));
        QCOMPARE(page->size(), QSizeF(840, 1188));
        QCOMPARE(page->repeatCount, 0);
        QCOMPARE(int(page->pageBackground.mode), -1);
        QVERIFY(report.blocks.isEmpty());
        QCOMPARE(report.reportName, QString("New report"));
        QCOMPARE(report.fileName, QString("untitled.fsr"));
        QCOMPARE(report.gridShown, 1);
        QCOMPARE(report.snap, 1);
        QCOMPARE(report.gridStepX, 10.0);
        QCOMPARE(report.gridStepY, 10.0);
        QVERIFY(report.editorFlags->showBoundaries);
        QCOMPARE(report.editorPictures->boundaryColor, QColor(180, 180, 180));
    }

    // A block shown on pages of two groups: deleting it takes its elements off every page,
    // and the document paints and saves afterwards without touching the freed block.
    void deletingBlockClearsEveryGroup()
    {
        CReportPE report(nullptr, nullptr);
        sReportPage *first = report.pageGroups.first().first();
        auto *second = new sReportPage(report.editorPictures, nullptr);
        report.pageGroups.append(QList<sReportPage *> {second});
        auto *gone = new sReportPage(report.editorPictures, nullptr);
        auto *kept = new sReportPage(report.editorPictures, nullptr);
        gone->setSize(QSizeF(200, 100));
        kept->setSize(QSizeF(200, 100));
        report.blocks << gone << kept;
        place(gone, sReportItem::ITEM_TEXT, QString(), QRectF(0, 0, 50, 20))->setText("gone");
        // The doomed block sits on both sides of the kept one, so removal has to go on past the
        // first match and cope with the item list shrinking.
        for (sReportPage *page : {first, second}) {
            placeBlock(page, gone, 0, QRectF(0, 0, 200, 100));
            placeBlock(page, kept, 1, QRectF(0, 200, 200, 100));
            placeBlock(page, gone, 2, QRectF(0, 400, 200, 100));
        }
        // The block being deleted is also the current page; currentPage must move to a page that
        // still exists, here the first page of the first group.
        report.currentPage = gone;

        report.deleteBlock(gone);
        QCOMPARE(report.blocks, QList<sReportPage *> {kept});
        QCOMPARE(report.currentPage, first);
        for (sReportPage *page : {first, second}) {
            QCOMPARE(page->items.size(), 1);
            QCOMPARE(page->items.first()->content->block, kept);
        }

        // The pixels are neither initialised nor compared; rendering just has to complete.
        QImage image(200, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        sReportRenderFlags flags(nullptr);
        for (bool data : {false, true}) {
            flags.dataMode = data;
            for (sReportPage *page : {first, second})
                page->render(&painter, image.rect(), &flags, report.editorPictures, true);
        }
        painter.end();
        QVERIFY(!save(report).isEmpty());

        // Not a block of this document: nothing happens.
        sReportPage stranger(nullptr, nullptr);
        // The page lives on the stack, so deleteBlock must find a block in its list before freeing
        // it.
        report.deleteBlock(&stranger);
        QCOMPARE(report.blocks.size(), 1);
    }

    // Block elements keep pointing at their block's preview while the block changes size.
    void blockPreviewSurvivesResize()
    {
        CReportPE report(nullptr, nullptr);
        auto *block = new sReportPage(report.editorPictures, nullptr);
        report.blocks.append(block);
        block->updatePreview(false);
        sReportItem *element = placeBlock(report.currentPage, block, 0, QRectF(0, 0, 100, 100));
        // Elements hold a plain pointer to the preview, so updatePreview has to refill the same
        // QImage; allocating another would leave this pointer stale.
        QImage *before = element->blockPreview;
        QVERIFY(before);
        block->setSize(QSizeF(300, 40));
        block->updatePreview(false);
        QCOMPARE(block->preview(), before);
        // The 300 x 40 block is scaled to a width of 256, and 40 * 256 / 300 = 34.1 gives a height
        // of 34.
        QCOMPARE(before->size(), QSize(256, 34));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
SK_TEST_MAIN_CORE(TestReportModel)
#include "tst_reportmodel.moc"
