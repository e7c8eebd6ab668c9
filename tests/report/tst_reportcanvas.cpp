/*
 * Drives a bare canvas, without the designer around it, through synthetic mouse, key and drag
 * events and through direct calls. Page positions are given in page units and turned into viewport
 * points by the canvas's own transform, so tests can be written in page numbers at whatever zoom
 * is set. Most interaction tests place an element, aim at a handle on the frame around it, drag,
 * and compare the resulting rectangle. Pure geometry such as fitting and snapping is checked in
 * tables without events. Each test row gets a new host and canvas, so changes to zoom, snapping
 * and selection do not leak from one row to the next.
 */
#include "creportcanvas.h"
#include "creportgeometry.h"
#include "designertestsupport.h"
#include "skmodalscript.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "uihelpers.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>

using SkTest::ModalScript;

// The report canvas: zoom and scrolling, handles, dragging, deleting and adding elements,
// and what it accepts from drags.
class TestReportCanvas : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<DesignerCollection> books;
    std::unique_ptr<QWidget> host;
    // Owned by host as its child widget. Between cleanup and the next init this pointer is stale.
    CReportCanvas *canvas = nullptr;

    QPoint toView(const QPointF &pagePoint) const
    {
        return canvas->viewTransform().map(pagePoint).toPoint();
    }

    // The local position keeps its fractions while the screen position is rounded to whole pixels.
    // Expected values have to follow whichever of the two the canvas works from.
    void mouse(QEvent::Type type, const QPointF &pagePoint, Qt::MouseButtons buttons)
    {
        const QPointF at = canvas->viewTransform().map(pagePoint);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->viewport()->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &event);
    }

    // Goes by way of the midpoint so that the canvas gets two moves in one drag. The outcome must
    // depend on the whole distance and not on the number of steps.
    void drag(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // A field element (resized by rebuilding its frame) or a picture (scaled) at a page rect.
    sReportItem *place(int kind, const QRectF &rect)
    {
        sReportItem *content = nullptr;
        if (kind == sReportItem::ITEM_PICTURE) {
            QImage image(int(rect.width()), int(rect.height()), QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            content = canvas->addImageItem(image, toView(QPointF(0, 0)));
            // The image was made in the size of rect, so the scale starts at about one and the
            // aspect ratio is that of rect.
            content->container->setGeometry(QRectF(rect.topLeft(), rect.size()), false);
        } else {
            content = canvas->addFieldItem(QStringLiteral("Title"), QPoint(), rect.size().toSize());
            content->setKind(kind);
            // The translation puts the frame's corner exactly on rect, without snapping, so that
            // tests can calculate with round numbers.
            content->container->setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
        }
        return content;
    }

    // Selects without a mouse press. Fades are cleared so that only those caused by the test
    // itself are seen afterwards.
    void select(sReportItem *content)
    {
        canvas->currentPage->clearSelection();
        content->container->setSelected(true);
        canvas->fades.clear();
    }

private slots:
    void initTestCase()
    {
        settings = makeDesignerSettings();
        books.reset(new DesignerCollection(settings.get()));
    }

    // Qt Test calls this before each data row too, so each row starts at zoom 0.75 with snapping
    // on.
    void init()
    {
        host.reset(new QWidget);
        host->resize(900, 700);
        canvas = new CReportCanvas(books->file.get(), settings.get(), host.get());
        // Sized by hand because host has no layout. The viewport size decides how pages are
        // centred and how far they scroll.
        canvas->setGeometry(0, 0, 900, 700);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    void cleanup() { host.reset(); }

    void zoom_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("expected");
        // Action 0 zooms in, 1 zooms out and 2 returns to normal. The results stay within 0.2 and
        // 2.0, so zooming in at 2.0 changes nothing.
        QTest::newRow("in, capped") << 1.9 << 0 << 2.0;
        QTest::newRow("in at the top") << 2.0 << 0 << 2.0;
        QTest::newRow("in") << 1.0 << 0 << 1.1;
        QTest::newRow("out, floored") << 0.21 << 1 << 0.2;
        QTest::newRow("out") << 1.1 << 1 << 1.0;
        QTest::newRow("normal") << 1.7 << 2 << 0.75;
    }

    void zoom()
    {
        QFETCH(double, start);
        QFETCH(int, action);
        QFETCH(double, expected);
        QCOMPARE(canvas->zoom, 0.75);
        canvas->zoom = start;
        if (action == 0)
            canvas->OnZoomIn();
        else if (action == 1)
            canvas->OnZoomOut();
        else
            canvas->OnZoomNormal();
        // Values such as 1.1 have no exact binary form, so the comparison allows for rounding.
        QVERIFY(qAbs(canvas->zoom - expected) < 1e-12);
    }

    void smallPageIsCentred()
    {
        canvas->currentPage->setSize(QSizeF(200, 100));
        canvas->refresh();
        const int vw = canvas->viewport()->width();
        const int vh = canvas->viewport()->height();
        // The canvas area is the zoomed page plus a margin of 10 pixels on both sides: 200 * 0.75
        // + 20 = 170 wide and 100 * 0.75 + 20 = 95 high.
        const int cw = qRound(200 * 0.75 + 20);
        const int ch = qRound(100 * 0.75 + 20);
        // Half of the spare room goes in front of the margin. In a viewport 900 wide the page
        // would start at 10 + (900 - 170) / 2 = 375. The division is between ints, so an odd pixel
        // is dropped, and the canvas must do the same.
        QCOMPARE(canvas->pageOrigin(), QPointF(10 + (vw - cw) / 2, 10 + (vh - ch) / 2));
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(canvas->verticalScrollBar()->maximum(), 0);

        // A big page scrolls, and the origin follows the scroll bar.
        canvas->currentPage->setSize(QSizeF(2000, 3000));
        canvas->refresh();
        // 3000 * 0.75 + 20 gives 2270 pixels, and the bar covers what does not fit into the
        // viewport.
        QCOMPARE(canvas->verticalScrollBar()->maximum(), qRound(3000 * 0.75 + 20) - vh);
        canvas->verticalScrollBar()->setValue(100);
        // Scrolling down by 100 moves the page up by as much, to -90.
        QCOMPARE(canvas->pageOrigin().y(), 10.0 - 100);
    }

    // Sizes no dialog makes (a page from a damaged card template, 1e12 units) are held to a
    // range whose sums stay ints instead of overflowing into negative scroll ranges.
    void absurdPageSizesStayInRange_data()
    {
        QTest::addColumn<double>("side");
        QTest::newRow("1e12") << 1e12;
        QTest::newRow("-1e12") << -1e12;
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinite") << HUGE_VAL;
    }
    void absurdPageSizesStayInRange()
    {
        QFETCH(double, side);
        canvas->currentPage->setSize(QSizeF(side, side));
        // The largest zoom, so that the sizes are at their worst when they are turned into pixels.
        canvas->zoom = 2.0;
        canvas->refresh();
        for (const QScrollBar *bar : {canvas->horizontalScrollBar(), canvas->verticalScrollBar()}) {
            // A sum that overflowed would show up here as a negative maximum. The check covers
            // both bars, because both sides of the page have the odd size.
            QVERIFY(bar->maximum() >= 0);
            QVERIFY(bar->maximum() <= CReportGeometry::maxPixels);
        }
        const QPointF origin = canvas->pageOrigin();
        QVERIFY(std::isfinite(origin.x()) && std::isfinite(origin.y()));
        QCOMPARE(CReportGeometry::pixels(1e12 * 2.0 + 20), CReportGeometry::maxPixels);
        QCOMPARE(CReportGeometry::pixels(-1e12), -CReportGeometry::maxPixels);
        // NaN fails every comparison, so a plain clamp could let it through; it has to come out as
        // zero.
        QCOMPARE(CReportGeometry::pixels(std::nan("")), 0);
        QCOMPARE(CReportGeometry::pixels(170.5), 171);
    }

    void snapPoint_data()
    {
        QTest::addColumn<int>("snap");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        // Each coordinate goes to the nearest multiple of 10: 14.9 falls to 10, while 15.0 lies
        // halfway and goes up to 20.
        QTest::newRow("snapped") << 1 << QPointF(14.9, 15.0) << QPointF(10, 20);
        // Below zero it is still the nearest step and not simply the next lower one: -4.9 gives 0
        // and -5.1 gives -10.
        QTest::newRow("negative") << 1 << QPointF(-4.9, -5.1) << QPointF(0, -10);
        QTest::newRow("off") << 0 << QPointF(14.9, 15.0) << QPointF(14.9, 15.0);
    }

    void snapPoint()
    {
        QFETCH(int, snap);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        QCOMPARE(canvas->snapPoint(point, snap), expected);
    }

    void fitResizeRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRectF>("expected");
        // Handles are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 left, 5
        // right and 6 bottom. An aspect of 0 leaves the sides free. The edge opposite the handle
        // stays put: the left one remains at 100 while the width grows to the minimum of 15.
        QTest::newRow("too narrow, right edge") << QRectF(100, 100, 5, 40) << 5 << 0.0 << QRectF(100, 100, 15, 40);
        // Here the right edge at 105 is the fixed one, so the left edge moves out to 105 - 15 =
        // 90.
        QTest::newRow("too narrow, left edge") << QRectF(100, 100, 5, 40) << 4 << 0.0 << QRectF(90, 100, 15, 40);
        // The top was pulled below the bottom, giving a height of -10. The bottom edge at 90
        // holds, so the result starts at 90 - 15 = 75.
        QTest::newRow("inverted, top handle") << QRectF(QPointF(100, 100), QPointF(140, 90)) << 0 << 0.0
                                              << QRectF(100, 75, 40, 15);
        QTest::newRow("too low, bottom") << QRectF(100, 100, 40, 2) << 6 << 0.0 << QRectF(100, 100, 40, 15);
        // Cut at the page's left edge, the width falls from 100 to 80, and the aspect of 2 makes
        // the height 40. The top right corner stays at (80, 100).
        QTest::newRow("left of the page") << QRectF(-20, 100, 100, 50) << 2 << 2.0 << QRectF(0, 100, 80, 40);
        // Only 40 of the 80 units fit before the edge at 840, so the height becomes 20. The bottom
        // at 140 is fixed, which puts the top at 120.
        QTest::newRow("right of the page, top handle") << QRectF(800, 100, 80, 40) << 1 << 2.0
                                                       << QRectF(800, 120, 40, 20);
        // The page ends at 1188, which leaves a height of 18, and the width follows as 2 * 18 =
        // 36.
        QTest::newRow("below the page") << QRectF(100, 1170, 60, 30) << 3 << 2.0 << QRectF(100, 1170, 36, 18);
        // Cutting the top at 0 leaves a height of 20 above the fixed bottom. The width becomes 40,
        // and with the right edge fixed at 160 the left one moves to 120.
        QTest::newRow("above the page, left") << QRectF(100, -10, 60, 30) << 0 << 2.0 << QRectF(120, 0, 40, 20);
    }

    void fitResizeRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, handle);
        QFETCH(double, aspect);
        QFETCH(QRectF, expected);
        // The page is A4 at four units per millimetre: 210 * 4 = 840 and 297 * 4 = 1188.
        const QRectF result = CReportCanvas::fitResizeRect(rect, QSizeF(840, 1188), handle, aspect);
        QVERIFY2(qAbs(result.left() - expected.left()) < 1e-9 && qAbs(result.top() - expected.top()) < 1e-9
                         && qAbs(result.width() - expected.width()) < 1e-9
                         && qAbs(result.height() - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(result.left())
                                    .arg(result.top())
                                    .arg(result.width())
                                    .arg(result.height())));
    }

    void keepRectInPage_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("inside") << QRectF(10, 10, 50, 50) << QRectF(10, 10, 50, 50);
        QTest::newRow("left") << QRectF(-20, 10, 50, 50) << QRectF(0, 10, 50, 50);
        // The size is kept and only the position changes: 840 - 50 = 790 and 1188 - 50 = 1138.
        QTest::newRow("bottom right") << QRectF(820, 1180, 50, 50) << QRectF(790, 1138, 50, 50);
        // No position fits, and the expected value adds both shifts taken from the given
        // rectangle: 20 to the right for the left edge at -20, and 160 to the left for the right
        // edge at 1000. That makes -20 + 20 - 160 = -160.
        QTest::newRow("wider than the page") << QRectF(-20, 0, 1020, 10) << QRectF(-160, 0, 1020, 10);
    }

    void keepRectInPage()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QCOMPARE(CReportCanvas::keepRectInPage(rect, QSizeF(840, 1188)), expected);
    }

    // The press takes the first handle in order: corners before edges and the move bar.
    void handlePriority_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("handle");
        // With a height of only 20 the zones of the corner and the left edge overlap three units
        // below the corner. If edges were tried first, small elements could hardly be resized by
        // their corners.
        QTest::newRow("corner over left edge") << QSizeF(150, 20) << "left+3" << 0;
        QTest::newRow("corner over bottom edge") << QSizeF(20, 150) << "bottom-left+3" << 2;
        QTest::newRow("left edge") << QSizeF(150, 200) << "left-middle" << 4;
        QTest::newRow("bottom edge") << QSizeF(150, 200) << "bottom-middle" << 6;
        QTest::newRow("move bar") << QSizeF(150, 200) << "top-middle" << 7;
        QTest::newRow("rotate mark") << QSizeF(150, 200) << "rotate" << 8;
        // -1 stands for no handle. The press then counts as one on the element's body.
        QTest::newRow("body") << QSizeF(150, 200) << "centre" << -1;
    }

    void handlePriority()
    {
        QFETCH(QSizeF, size);
        QFETCH(QString, where);
        QFETCH(int, handle);
        sReportItem *content = place(sReportItem::ITEM_FIELD, QRectF(QPointF(200, 300), size));
        const double m = canvas->zoom;
        // Handles lie on the frame and not on the element's own bounds. The frame's distance is
        // constant in pixels, hence the division by the zoom.
        const QRectF R = content->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        QPointF point;
        if (where == QLatin1String("left+3"))
            point = QPointF(R.left(), R.top() + 3);
        else if (where == QLatin1String("bottom-left+3"))
            point = QPointF(R.left() + 3, R.bottom());
        else if (where == QLatin1String("left-middle"))
            point = QPointF(R.left(), R.center().y());
        else if (where == QLatin1String("bottom-middle"))
            point = QPointF(R.center().x(), R.bottom());
        else if (where == QLatin1String("top-middle"))
            point = QPointF(R.center().x(), R.top() + 1);
        else if (where == QLatin1String("rotate"))
            point = QPointF(R.right() + 10 / m, R.bottom() - 7 / m);
        else
            point = R.center();
        // Takes the point in page units, so nothing here is rounded to pixels.
        QCOMPARE(canvas->handleAt(content->container, point), handle);
    }

    // Which drag a press starts: fields resize their frame, pictures scale, the move bar and
    // the body move, the rotate mark rotates.
    void pressStartsDrag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("mode");
        QTest::newRow("field corner") << int(sReportItem::ITEM_FIELD) << "corner" << int(CReportCanvas::DRAG_RESIZE);
        QTest::newRow("barcode corner") << int(sReportItem::ITEM_BARCODE) << "corner" << int(CReportCanvas::DRAG_RESIZE);
        QTest::newRow("picture corner") << int(sReportItem::ITEM_PICTURE) << "corner" << int(CReportCanvas::DRAG_SCALE);
        QTest::newRow("move bar") << int(sReportItem::ITEM_FIELD) << "bar" << int(CReportCanvas::DRAG_MOVE);
        QTest::newRow("rotate") << int(sReportItem::ITEM_PICTURE) << "rotate" << int(CReportCanvas::DRAG_ROTATE);
        QTest::newRow("body") << int(sReportItem::ITEM_FIELD) << "body" << int(CReportCanvas::DRAG_MOVE);
    }

    void pressStartsDrag()
    {
        QFETCH(int, kind);
        QFETCH(QString, where);
        QFETCH(int, mode);
        // Large enough to keep the handle zones apart, so each row hits exactly the one it names.
        sReportItem *content = place(kind, QRectF(200, 300, 160, 120));
        select(content);
        const double m = canvas->zoom;
        const QRectF R = content->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        QPointF point = R.center();
        if (where == QLatin1String("corner"))
            point = R.bottomRight();
        else if (where == QLatin1String("bar"))
            point = QPointF(R.center().x(), R.top() + 2);
        else if (where == QLatin1String("rotate"))
            point = QPointF(R.right() + 10 / m, R.bottom() - 7 / m);
        // Attached after select, so that only signals caused by the press are counted. The press
        // has to report the selection even though the element was selected already.
        QSignalSpy selection(canvas, &CReportCanvas::selectionChanged);
        mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
        QCOMPARE(canvas->dragMode, mode);
        QVERIFY(!selection.isEmpty());
        mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
        // A release ends the drag even if the mouse did not move in between.
        QCOMPARE(canvas->dragMode, int(CReportCanvas::DRAG_NONE));
    }

    void overlapSelectsBottomMost()
    {
        sReportItem *first = place(sReportItem::ITEM_FIELD, QRectF(100, 100, 200, 100));
        sReportItem *second = place(sReportItem::ITEM_FIELD, QRectF(150, 150, 200, 100));
        // The point lies in both rectangles: the first spans 100 to 300 by 100 to 200, the second
        // 150 to 350 by 150 to 250. The element added first is the lower one, and it wins.
        mouse(QEvent::MouseButtonPress, QPointF(200, 175), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPointF(200, 175), Qt::NoButton);
        QVERIFY(first->container->isSelected());
        QVERIFY(!second->container->isSelected());
        QCOMPARE(canvas->fades.size(), 1);
        QCOMPARE(canvas->fades.first().total, 5);
        QVERIFY(canvas->fades.first().fadeIn);

        // Pressing the selected element's body again fades nothing.
        canvas->fades.clear();
        mouse(QEvent::MouseButtonPress, QPointF(200, 175), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPointF(200, 175), Qt::NoButton);
        QVERIFY(canvas->fades.isEmpty());

        // Another element: the old one fades out over three frames, the new one in over five.
        mouse(QEvent::MouseButtonPress, QPointF(340, 240), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPointF(340, 240), Qt::NoButton);
        QVERIFY(second->container->isSelected());
        QCOMPARE(canvas->fades.size(), 2);
        QCOMPARE(canvas->fades.at(0).item, first->container);
        QCOMPARE(canvas->fades.at(0).total, 3);
        QCOMPARE(canvas->fades.at(1).item, second->container);
        // The entries have to run out by themselves, driven by the event loop while this waits.
        QTRY_VERIFY(canvas->fades.isEmpty());
    }

    void moveSnapsAndStaysInside_data()
    {
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("topLeft");
        // The corner is snapped, not the distance: 200 + 33 = 233 goes to 230 and 300 + 47 = 347
        // goes to 350.
        QTest::newRow("snapped") << QPointF(33, 47) << QPointF(230, 350);
        // The target (-300, 2300) lies far outside. The left edge stops at 0, and the top stops
        // where the element's height of 50 still fits.
        QTest::newRow("held inside") << QPointF(-500, 2000) << QPointF(0, 1188 - 50);
    }

    void moveSnapsAndStaysInside()
    {
        QFETCH(QPointF, by);
        QFETCH(QPointF, topLeft);
        sReportItem *content = place(sReportItem::ITEM_FIELD, QRectF(200, 300, 150, 50));
        QSignalSpy edited(canvas, &CReportCanvas::documentEdited);
        // Takes hold of the element in its middle, 75 right of and 25 below its corner, well away
        // from the handles.
        drag(QPointF(275, 325), QPointF(275, 325) + by);
        const QRectF bounds = content->container->boundingRect();
        QVERIFY2(qAbs(bounds.left() - topLeft.x()) < 1e-6 && qAbs(bounds.top() - topLeft.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(bounds.left()).arg(bounds.top())));
        // The drag made two moves but counts as one edit.
        QCOMPARE(edited.size(), 1);
    }

    // Scaling a picture by a corner keeps its aspect ratio to five decimals, also where the
    // page or the smallest size stops it.
    void cornerScaleKeepsAspect_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("by");
        QTest::newRow("grow") << 3 << QPointF(97, 13);
        QTest::newRow("shrink") << 3 << QPointF(-53, -200);
        // From 300 there are 540 units to the page's right edge, so the height has to stop at 540
        // * 70 / 160 = 236.25.
        QTest::newRow("into the page edge") << 3 << QPointF(900, 0);
        QTest::newRow("top left") << 0 << QPointF(-61, 0);
        // The pull goes past the opposite corner, so both sides would turn negative without the
        // minimum size.
        QTest::newRow("below the minimum") << 0 << QPointF(400, 400);
        QTest::newRow("top right") << 1 << QPointF(47, 0);
    }

    void cornerScaleKeepsAspect()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, by);
        // A new canvas snaps, so this switches snapping off. Sides rounded to the grid could not
        // keep the ratio.
        canvas->OnSnap();
        QCOMPARE(canvas->snap, 0);
        sReportItem *content = place(sReportItem::ITEM_PICTURE, QRectF(300, 400, 160, 70));
        select(content);
        const double aspect = 160.0 / 70.0;
        const double m = canvas->zoom;
        const QRectF R = content->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        // In the order of the handle numbers, so that a handle serves as the index of its corner.
        const QPointF corners[] = {R.topLeft(), R.topRight(), R.bottomLeft(), R.bottomRight()};
        const QPointF from = corners[handle];
        // Makes sure that the drag starts on the intended corner; otherwise it could move the
        // picture, which keeps the ratio too and would prove nothing.
        QCOMPARE(canvas->handleAt(content->container, from), handle);
        drag(from, from + by);
        const QRectF bounds = content->container->boundingRect();
        QCOMPARE(roundTo(bounds.width() / bounds.height(), 5), roundTo(aspect, 5));
        // Corner positions are sums of fractions, so both limits allow for rounding.
        QVERIFY(bounds.width() >= CReportCanvas::minSide - 1e-9);
        QVERIFY(bounds.right() <= 840 + 1e-9);
    }

    void resizeStopsAtMinimum_data()
    {
        QTest::addColumn<int>("handle");
        QTest::newRow("bottom right") << 3;
        QTest::newRow("top left") << 0;
    }

    void resizeStopsAtMinimum()
    {
        QFETCH(int, handle);
        canvas->OnSnap();
        sReportItem *content = place(sReportItem::ITEM_FIELD, QRectF(300, 400, 150, 60));
        select(content);
        const double m = canvas->zoom;
        const QRectF R = content->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        const QPointF from = handle == 3 ? R.bottomRight() : R.topLeft();
        // 400 units are more than either side of the 150 by 60 field, so the dragged corner passes
        // the fixed one in both directions.
        const QPointF to = handle == 3 ? from - QPointF(400, 400) : from + QPointF(400, 400);
        drag(from, to);
        const QRectF bounds = content->container->boundingRect();
        QVERIFY2(qAbs(bounds.width() - 15) < 1e-6 && qAbs(bounds.height() - 15) < 1e-6,
                 qPrintable(QStringLiteral("%1x%2").arg(bounds.width()).arg(bounds.height())));
        // A field takes on the new size itself. If only the frame were scaled, the content would
        // still report a width of 150.
        QVERIFY(qAbs(content->size().width() - 15) < 1e-6);
    }

    void rotationWraps_data()
    {
        QTest::addColumn<double>("turn");
        QTest::newRow("small turn one way") << 10.0;
        QTest::newRow("small turn the other way") << -10.0;
        QTest::newRow("a quarter") << 90.0;
    }

    void rotationWraps()
    {
        QFETCH(double, turn);
        sReportItem *content = place(sReportItem::ITEM_PICTURE, QRectF(300, 400, 160, 120));
        select(content);
        const double m = canvas->zoom;
        const QRectF R = content->container->boundingRect().adjusted(-2 / m, -2 / m, 1 / m, 1 / m);
        const QPointF centre = content->container->boundingRect().center();
        // The rotate mark lies 10 pixels to the right of the frame and 7 above its bottom edge.
        const QPointF from(R.right() + 10 / m, R.bottom() - 7 / m);
        // The last call acts first: the centre is moved to the origin, the point is turned, and
        // the centre is moved back.
        const QPointF to = QTransform()
                                   .translate(centre.x(), centre.y())
                                   .rotate(turn)
                                   .translate(-centre.x(), -centre.y())
                                   .map(from);
        drag(from, to);
        // The end point is sent through whole view pixels and back, because the canvas sees the
        // pointer only to the pixel. Measuring with the ideal point would give a slightly
        // different angle.
        double expected = -angleBetween(centre, from, canvas->toPage(canvas->viewTransform().map(to).toPoint()));
        // Brings the angle into the range the element stores: -10 becomes 350.
        if (expected < 0)
            expected += 360;
        const double rotation = content->container->rotation();
        QVERIFY(rotation >= 0 && rotation <= 360);
        QVERIFY2(qAbs(rotation - expected) < 1.01, qPrintable(QString::number(rotation)));
        QCOMPARE(content->rotation(), rotation);
        // Without this, a drag that did nothing could pass for very small turns within the
        // tolerance.
        QVERIFY(rotation != 0);
    }

    void deleteAsksOnlyWithSelection_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("left");
        // Without a selection no answer is prepared, so a question that appeared anyway would be
        // reported as a problem by the script.
        QTest::newRow("nothing selected") << false << QString() << 2;
        QTest::newRow("No") << true << "No" << 2;
        QTest::newRow("Yes") << true << "Yes" << 1;
    }

    void deleteAsksOnlyWithSelection()
    {
        QFETCH(bool, selected);
        QFETCH(QString, answer);
        QFETCH(int, left);
        sReportItem *a = place(sReportItem::ITEM_FIELD, QRectF(100, 100, 150, 25));
        place(sReportItem::ITEM_FIELD, QRectF(100, 200, 150, 25));
        if (selected) {
            // Selected by a press and not by select, because the press starts a fade and the
            // checks at the end are about that fade entry.
            mouse(QEvent::MouseButtonPress, QPointF(150, 110), Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, QPointF(150, 110), Qt::NoButton);
            QVERIFY(a->container->isSelected());
        }
        ModalScript script;
        script.graceMs = 1500;
        // Without a step the script only waits for its grace time and expects no dialog.
        if (!answer.isEmpty())
            script.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                                   QStringLiteral("delete selected item"),
                                                   answer));
        script.start();
        QTest::keyClick(canvas, Qt::Key_Delete);
        SkTest::verifyFinished(script);
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join(QLatin1Char('\n'))));
        QCOMPARE(canvas->currentPage->items.size(), left);
        // A faded-in element that was deleted is not painted through its fade entry.
        QVERIFY(!canvas->viewport()->grab().isNull());
        // The list may still hold entries, but the first must belong to an element that is still
        // on the page. Otherwise the next paint would reach a deleted one.
        QVERIFY(canvas->fades.isEmpty() || canvas->currentPage->items.contains(canvas->fades.first().item));
    }

    void deleteDuringDragDoesNothing()
    {
        sReportItem *content = place(sReportItem::ITEM_FIELD, QRectF(100, 100, 150, 25));
        // The button stays down, so the key arrives in the middle of a move. Deleting now would
        // leave the drag with an element that is gone.
        mouse(QEvent::MouseButtonPress, QPointF(150, 110), Qt::LeftButton);
        QCOMPARE(canvas->dragMode, int(CReportCanvas::DRAG_MOVE));
        ModalScript script;
        script.graceMs = 1000;
        script.start();
        QTest::keyClick(canvas, Qt::Key_Delete);
        SkTest::verifyFinished(script);
        QVERIFY(script.problems.isEmpty());
        mouse(QEvent::MouseButtonRelease, QPointF(150, 110), Qt::NoButton);
        // The element is looked up in the page's list after the release, so a deletion put off
        // until the end of the drag would be noticed too.
        QVERIFY(canvas->currentPage->items.contains(content->container));
    }

    void deletingRenumbersBlocks()
    {
        sReportPage *block = canvas->addBlock(QSizeF(100, 80), QStringLiteral("Block"));
        QList<sReportItem *> elements;
        for (int i = 0; i < 3; ++i)
            elements << canvas->addBlockItem(block, toView(QPointF(50 + 150 * i, 600)));
        // New block elements are numbered in the order in which they are added, from 0.
        QCOMPARE(elements.at(2)->blockOrder, 2);
        QCOMPARE(elements.at(2)->index, 0);
        // The orders are now 4, 1 and 2. Once the middle element is gone, 4 and 2 remain and have
        // to close up to 1 and 0: their relative order counts, not their position on the page.
        elements[0]->blockOrder = 4;
        select(elements.at(1));
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("Yes")));
        script.start();
        // Returns only after the question is answered, so the script must already be running.
        // After this call elements.at(1) must not be used.
        canvas->deleteSelected();
        SkTest::verifyFinished(script);
        QCOMPARE(elements.at(0)->blockOrder, 1);
        QCOMPARE(elements.at(2)->blockOrder, 0);
    }

    void restacking()
    {
        sReportItem *a = place(sReportItem::ITEM_FIELD, QRectF(100, 100, 50, 25));
        sReportItem *b = place(sReportItem::ITEM_FIELD, QRectF(100, 200, 50, 25));
        sReportItem *c = place(sReportItem::ITEM_FIELD, QRectF(100, 300, 50, 25));
        a->container->setSelected(true);
        b->container->setSelected(true);
        canvas->moveToFrontSelItems();
        // The end of the list is the front. Moving a and then b to the end turns a, b, c into c,
        // a, b and keeps the two in order.
        QCOMPARE(canvas->currentPage->items, (QList<sReportItem *>{c->container, a->container, b->container}));
        canvas->moveToBackSelItems();
        // Taken one after the other, a goes to the start and then b goes before it, so the
        // selected pair comes out reversed.
        QCOMPARE(canvas->currentPage->items, (QList<sReportItem *>{b->container, a->container, c->container}));
    }

    void addingElements_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSizeF>("size");
        // Two separate limits apply: the stored image has at most 1024 pixels on its longer side,
        // and the element is fitted into 210 by 297 units.
        QTest::newRow("large picture") << QSize(3000, 1500) << QSize(1024, 512) << QSizeF(210, 105);
        // The element grows to the full width, but the stored pixels are left as they were.
        QTest::newRow("small picture grows") << QSize(20, 10) << QSize(20, 10) << QSizeF(210, 105);
        // The height limits both sizes here. 100 * 1024 / 1200 is 85.3 and is stored as 85; 297 *
        // 85 / 1024 is 24.65 and is cut to 24.
        QTest::newRow("tall picture") << QSize(100, 1200) << QSize(85, 1024) << QSizeF(24, 297);
    }

    void addingElements()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, stored);
        QFETCH(QSizeF, size);
        QImage picture(image, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // At this point even the smallest of the elements, 24 by 297, would reach past the page's
        // bottom edge at 1188.
        sReportItem *content = canvas->addImageItem(picture, toView(QPointF(800, 1100)));
        QVERIFY(content);
        QCOMPARE(content->picture.size(), stored);
        QCOMPARE(content->kind(), int(sReportItem::ITEM_PICTURE));
        QVERIFY(content->container->fixedContent);
        QCOMPARE(content->container->size(), size);
        // Dropped near the corner, it is pulled back onto the page.
        const QRectF bounds = content->container->boundingRect();
        QVERIFY(bounds.right() <= 840 && bounds.bottom() <= 1188);
        // A null image or a null block gives no element, so callers have to check the result.
        QVERIFY(!canvas->addImageItem(QImage(), QPoint(10, 10)));
        QVERIFY(!canvas->addBlockItem(nullptr, QPoint(10, 10)));
    }

    void bigBlockIsFitted()
    {
        sReportPage *block = canvas->addBlock(QSizeF(1000, 500), QStringLiteral("Wide"));
        sReportItem *content = canvas->addBlockItem(block, toView(QPointF(0, 0)));
        QVERIFY(content);
        // The block is scaled to a width of 839, one less than the page. The height of 500 * 0.839
        // = 419.5 is cut to 419.
        QCOMPARE(content->container->size(), QSizeF(839, 419));
        QCOMPARE(content->block, block);
    }

    void dragsFromTheFieldTreeOnly_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        // The format in which Qt's item views pack their dragged rows. Only the format name
        // matters here, as the content is a dummy byte.
        QTest::newRow("field tree") << "application/x-qabstractitemmodeldatalist" << true;
        QTest::newRow("text from elsewhere") << "text/plain" << false;
        QTest::newRow("files") << "text/uri-list" << false;
    }

    void dragsFromTheFieldTreeOnly()
    {
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        QMimeData data;
        data.setData(format, QByteArray("x"));
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QSignalSpy dropped(canvas, &CReportCanvas::itemDropped);
        // Sent even if the enter event was refused, which a real drag would not do. It shows that
        // the drop handler checks the format for itself.
        QDropEvent drop(QPointF(300, 310), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &drop);
        QCOMPARE(dropped.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(dropped.first().first().toPoint(), QPoint(300, 310));
    }
};

SK_TEST_MAIN(TestReportCanvas)
#include "tst_reportcanvas.moc"
