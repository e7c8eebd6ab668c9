/*
 * Walks one report through its whole life: page setup, a block, fields, a barcode, saving, loading
 * and printing, with a barcode reader as the final judge. The steps form a single test because
 * each needs the state left by the one before, and later checks rely on the order in which
 * elements were added. Palette drops and canvas presses are sent as events, while the block tile
 * is dragged with the real cursor. The second half loads the saved file into a fresh designer, so
 * what is printed comes from disk and not from the first window's memory. The two printed pictures
 * are decoded and compared with the ISBNs of the two books.
 */
#include "ciconlist.h"
#include "cilitem.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "cpropertieswidget.h"
#include "cpwitem.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "creportpagerun.h"
#include "creportpepages.h"
#include "designertestsupport.h"
#include "skmodalscript.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

using SkTest::ModalScript;

// On a real X server: a small list report is built in the designer through its own
// controls, saved, opened again and printed for two books into pictures.
class TestDesignerXvfb : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Its folder is also where the saved report is found again for printing.
    std::unique_ptr<DesignerCollection> books;

    // Picks a palette entry with the mouse and drops it on the canvas the way a drag from
    // the palette arrives there.
    static void dropFromPalette(CReportCreator *designer, const QString &text, const QPoint &viewportPoint)
    {
        // A failed check in here leaves only this helper, so callers count the elements of the
        // page afterwards to stop the test.
        QTreeWidget *palette = designer->palette;
        // value(0) gives null for an empty result, which turns a missing entry into a failed check
        // instead of a crash.
        QTreeWidgetItem *item = palette->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(item);
        // The entry has to be in view, since the click is aimed at its rectangle inside the
        // palette's viewport.
        palette->scrollToItem(item);
        QTest::mouseClick(palette->viewport(), Qt::LeftButton, Qt::NoModifier, palette->visualItemRect(item).center());
        QTRY_COMPARE(palette->currentItem(), item);
        // The model builds the same data a real drag would carry, from the selection the click
        // just made. The caller owns it, and it must outlive the three events below, which only
        // point to it.
        std::unique_ptr<QMimeData> data(palette->model()->mimeData(palette->selectionModel()->selectedIndexes()));
        QVERIFY(data);
        QWidget *viewport = designer->canvas->viewport();
        // Enter, move and drop are sent in the order in which a real drag delivers them. Only
        // enter and drop are checked for acceptance.
        QDragEnterEvent enter(viewportPoint, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(viewportPoint, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(viewportPoint, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    }

    // Rounds to whole pixels. At the normal zoom of 0.75 one pixel is about 1.33 page units, so a
    // point can be off by up to 0.67 units in each direction.
    static QPoint view(CReportCreator *designer, const QPointF &pagePoint)
    {
        return designer->canvas->viewTransform().map(pagePoint).toPoint();
    }

    // A move carries no button of its own, only the buttons held down; a press or release names
    // the left one. Callers pass NoButton on release because the button is already up by then.
    // sendEvent returns after the event is handled, so results can be checked at once.
    static void canvasMouse(CReportCreator *designer, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
    {
        QWidget *viewport = designer->canvas->viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // The X server moves the pointer in its own time, so the position is read back until it
    // matches before anything depends on it.
    static void waitForCursor(const QPoint &global)
    {
        QCursor::setPos(global);
        QTRY_COMPARE(QCursor::pos(), global);
    }

    // Returns the reader's line, such as "EAN-13:9780141439976". If the tool does not start or
    // finds no code the result is empty, and the comparison in the test fails.
    static QString decode(const QString &path)
    {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), path});
        zbar.waitForFinished(20000);
        return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        settings = makeDesignerSettings();
        books.reset(new DesignerCollection(settings.get()));
    }

    void buildSaveReopenPrint()
    {
        const QString output = SkTest::outputPath(QStringLiteral("reports"));
        QWidget caller;
        caller.resize(1200, 800);
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        CReportCreatorWin window(books->file.get(), settings.get(), &caller, CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window.content;
        // Named before saving, and the same name is used below to find the file in the books
        // folder.
        designer->canvas->fileName = QStringLiteral("shelf-list.fsr");
        designer->refresh();
        // Fixes the zoom at 0.75, which the conversions between page units and pixels below then
        // share.
        designer->canvas->OnZoomNormal();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CReportPEPages *pages = designer->pages;

        // The page becomes A5 landscape through the report properties.
        {
            // The script is started before the click, because the click does not return until the
            // modal dialog is closed. Its steps run inside the dialog's own event loop.
            ModalScript script;
            script.then([](QWidget *dialog) {
                auto *content = dialog->findChild<CPaperSizeDlg *>();
                QVERIFY(content);
                content->titleEdit->setText(QStringLiteral("Shelf list"));
                content->paperCombo->setCurrentIndex(10);
                // Landscape swaps the sides of A5, 148 by 210 mm, which the next two checks read
                // back as 210.00 and 148.00.
                content->orientationCombo->setCurrentIndex(1);
                QCOMPARE(content->widthEdit->text(), QStringLiteral("210.00"));
                QCOMPARE(content->heightEdit->text(), QStringLiteral("148.00"));
                ModalScript::click(QStringLiteral("Ok"))(dialog);
            });
            script.start();
            QTest::mouseClick(designer->propertiesButton, Qt::LeftButton);
            SkTest::verifyFinished(script);
        }
        // Kept for later, because adding the block makes the block the current page.
        sReportPage *page = designer->canvas->currentPage;
        // The page uses four units per millimetre: 210 * 4 = 840 and 148 * 4 = 592.
        QVERIFY(qAbs(page->size().width() - 840) < 1e-6);
        QVERIFY(qAbs(page->size().height() - 592) < 1e-6);
        QCOMPARE(designer->canvas->reportName, QStringLiteral("Shelf list"));

        // A block with the page number, made through the block strip's buttons.
        {
            ModalScript script;
            script.then([](QWidget *dialog) {
                auto *content = dialog->findChild<CPaperSizeDlg *>();
                QVERIFY(content);
                content->titleEdit->setText(QStringLiteral("Footer"));
                content->widthEdit->setText(QStringLiteral("4"));
                content->heightEdit->setText(QStringLiteral("0.5"));
                ModalScript::click(QStringLiteral("Ok"))(dialog);
            });
            script.start();
            QTest::mouseClick(pages->addBlockButton, Qt::LeftButton);
            SkTest::verifyFinished(script);
        }
        QCOMPARE(designer->canvas->blocks.size(), 1);
        sReportPage *block = designer->canvas->blocks.first();
        // The new block is the one being edited, so the page number dropped next lands in it and
        // not on the report page.
        QCOMPARE(designer->canvas->currentPage, block);
        dropFromPalette(designer, QStringLiteral("Page number"), view(designer, QPointF(10, 10)));
        QCOMPARE(block->items.size(), 1);

        // Back to the page by its tile.
        CILItem *pageTile = pages->pageList->tiles().first();
        QTest::mouseClick(pageTile, Qt::LeftButton);
        // The drops below go to whatever page is current, so the switch has to be finished first.
        QTRY_COMPARE(designer->canvas->currentPage, page);

        // Three fields and a barcode of the ISBN.
        dropFromPalette(designer, QStringLiteral("Title"), view(designer, QPointF(40, 40)));
        dropFromPalette(designer, QStringLiteral("Author"), view(designer, QPointF(40, 90)));
        dropFromPalette(designer, QStringLiteral("ISBN"), view(designer, QPointF(40, 140)));
        dropFromPalette(designer, QStringLiteral("Bar Code"), view(designer, QPointF(400, 40)));
        // Order matters as well as the count: the title is later taken as the first element and
        // the barcode as the last.
        QCOMPARE(page->items.size(), 4);

        // The title gets room for long titles: selected, then widened by its right edge.
        sReportItem *title = page->items.first()->content;
        {
            const QPoint at = view(designer, title->container->boundingRect().center());
            canvasMouse(designer, QEvent::MouseButtonPress, at, Qt::LeftButton);
            canvasMouse(designer, QEvent::MouseButtonRelease, at, Qt::NoButton);
            QVERIFY(title->container->isSelected());
            const double zoom = designer->canvas->zoom;
            // The frame around the element, on which the handles sit: two pixels out at the left
            // and top, one at the right and bottom. Dividing by the zoom turns pixels into page
            // units, so at 0.75 they are about 2.67 and 1.33.
            const QRectF R = title->container->boundingRect().adjusted(-2 / zoom, -2 / zoom, 1 / zoom, 1 / zoom);
            const QPoint edge = view(designer, QPointF(R.right(), R.center().y()));
            const QPoint wider = view(designer, QPointF(R.right() + 200, R.center().y()));
            canvasMouse(designer, QEvent::MouseButtonPress, edge, Qt::LeftButton);
            QCOMPARE(designer->canvas->handle, int(CReportCanvas::HANDLE_RIGHT));
            canvasMouse(designer, QEvent::MouseMove, wider, Qt::LeftButton);
            canvasMouse(designer, QEvent::MouseButtonRelease, wider, Qt::NoButton);
            // Pixel rounding and the snap grid both shift the edge a little, so this is a lower
            // bound and not an exact width.
            QVERIFY(title->container->boundingRect().width() > 330);
        }
        sReportItem *barcode = page->items.last()->content;
        QCOMPARE(barcode->kind(), int(sReportItem::ITEM_BARCODE));

        // Select it on the canvas, give it a size by its corner and bind it in its rows.
        const QRectF placed = barcode->container->boundingRect();
        const QPoint body = view(designer, placed.center());
        canvasMouse(designer, QEvent::MouseButtonPress, body, Qt::LeftButton);
        canvasMouse(designer, QEvent::MouseButtonRelease, body, Qt::NoButton);
        QVERIFY(barcode->container->isSelected());
        QCOMPARE(designer->grid->items.size(), 5);
        const double m = designer->canvas->zoom;
        const QRectF R = barcode->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        const QPoint corner = view(designer, R.bottomRight());
        // Measured from the frame's top left corner, so the outcome does not depend on the size
        // the barcode started with. A frame of 380 by 200 less the margins leaves about 376 by 196
        // for the element before snapping.
        const QPoint pulled = view(designer, QPointF(R.left() + 380, R.top() + 200));
        canvasMouse(designer, QEvent::MouseButtonPress, corner, Qt::LeftButton);
        QCOMPARE(designer->canvas->dragMode, int(CReportCanvas::DRAG_RESIZE));
        canvasMouse(designer, QEvent::MouseMove, pulled, Qt::LeftButton);
        canvasMouse(designer, QEvent::MouseButtonRelease, pulled, Qt::NoButton);
        QVERIFY(barcode->container->boundingRect().width() > 300);
        CPWItem *field = designer->grid->items.at(0);
        // The row lists display names while the element stores the field key, so choosing "ISBN"
        // must give "isbn". A missing entry would give index -1, and the key check below would
        // fail.
        field->combo->setCurrentIndex(field->entries.indexOf(QStringLiteral("ISBN")));
        // The enum value serves as the combo index, so the entries must stay in the order of the
        // barcode types.
        designer->grid->items.at(1)->combo->setCurrentIndex(sReportItem::BARCODE_EAN13);
        QCOMPARE(barcode->key, QStringLiteral("isbn"));
        QCOMPARE(barcode->barcodeType, int(sReportItem::BARCODE_EAN13));

        // The block goes onto the page by dragging its tile out of the strip.
        CILItem *blockTile = pages->blockList->tiles().first();
        // Both ends are taken in screen coordinates, because the drag crosses from the strip to
        // the canvas and follows the real cursor.
        const QPoint tileCentre = blockTile->mapToGlobal(blockTile->rect().center());
        const QPoint target = designer->canvas->viewport()->mapToGlobal(view(designer, QPointF(40, 480)));
        waitForCursor(tileCentre);
        // Sent to the native window and not to the tile, so Qt finds the widget under the point as
        // it does for real input.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, window.mapFromGlobal(tileCentre));
        QTRY_VERIFY(pages->blockList->pressing);
        // No move event is sent by hand: the motion of the real cursor is what turns the press
        // into a drag.
        waitForCursor(target);
        QTRY_VERIFY(pages->blockList->dragging);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, window.mapFromGlobal(target));
        QTRY_COMPARE(page->items.size(), 5);
        sReportItem *blockElement = page->items.last()->content;
        QCOMPARE(blockElement->kind(), int(sReportItem::ITEM_BLOCK));
        QCOMPARE(blockElement->block, block);
        QTest::qWait(100);
        QVERIFY(window.grab().save(output + QStringLiteral("/listreport-designer.png")));

        QTest::mouseClick(designer->saveButton, Qt::LeftButton);
        QCOMPARE(designer->result, 0);
        // A script without steps: closing right after a save should bring up no dialog, and the
        // script watches for one during its grace time.
        ModalScript none;
        none.graceMs = 1000;
        none.start();
        QTest::mouseClick(designer->closeButton, Qt::LeftButton);
        SkTest::verifyFinished(none);
        QTRY_VERIFY(!window.isVisible());

        // Opened again as printing opens it, and printed for two books.
        CReportCreatorWin printer(books->file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_REPORT);
        CReportCanvas *report = printer.content->canvas;
        QFile file(books->folder() + QStringLiteral("shelf-list.fsr"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(report->loadReport(in), 0);
        QVERIFY(report->currentPage);
        QCOMPARE(report->reportName, QStringLiteral("Shelf list"));
        QCOMPARE(report->blocks.size(), 1);
        QCOMPARE(report->currentPage->items.size(), 5);
        QCOMPARE(report->currentPage->size(), QSizeF(840, 592));

        sReportRenderFlags flags(books->file.get());
        flags.dataMode = true;
        // The numbers pick the first and second book, in the same order as the ISBNs below.
        CReportPageRun run(report, {0, 1});
        const QStringList isbns = {QStringLiteral("9780141439976"), QStringLiteral("9780142437247")};
        for (int i = 0; i < 2; ++i) {
            sReportPage *printed = run.next();
            QVERIFY(printed);
            // One picture pixel per page unit, so the report is drawn without scaling and the bars
            // keep their designed widths.
            QImage picture(840, 592, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            printed->render(&painter, QRectF(0, 0, 840, 592), &flags, report->editorPictures, true);
            // The painter has to let go of the picture before it is saved and read.
            painter.end();
            const QString path = output + QStringLiteral("/listreport-item%1.png").arg(i + 1);
            QVERIFY(picture.save(path));
            QVERIFY(inkPixels(picture, 80) > 2000);
            // Shows that page i carries the number of book i in readable bars. The last digit is
            // the EAN check digit: the first twelve digits of 9780141439976, weighted 1 and 3 in
            // turn, add up to 124, and 6 brings that to 130.
            QCOMPARE(decode(path), QStringLiteral("EAN-13:") + isbns.at(i));
        }
        // Two books give two pages, after which the run returns null.
        QVERIFY(!run.next());
    }
};

SK_TEST_MAIN(TestDesignerXvfb)
#include "tst_designerxvfb.moc"
