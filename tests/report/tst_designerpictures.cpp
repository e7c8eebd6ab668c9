/*
 * Paints the designer windows and their dialogs off the screen and keeps the result as PNG files,
 * once for each theme row. One long test fills a report designer with one element after another,
 * then selects them in turn so that the property panel can be grabbed for each kind. The card
 * designer and the dialogs follow while the report window is still open, since it is the dialogs'
 * parent. Grabs go through store, which writes the file and then checks its pixels. The theme must
 * be set before a window is built and stay set until its last grab, because file names are taken
 * from the current theme.
 */
#include "clistreportdlg.h"
#include "clistreportdlgwin.h"
#include "cpapersizedlg.h"
#include "cpapersizedlgwin.h"
#include "cpropertieswidget.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorw1.h"
#include "creportcreatorw3.h"
#include "creportcreatorwin.h"
#include "creportpepages.h"
#include "designertestsupport.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QTableWidget>
#include <QTreeWidget>

// Renders the designer and its dialogs in two colour themes for review and checks that
// each picture has a drawn body and text.
class TestDesignerPictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Built from the raw settings pointer, so it stands after settings: members are destroyed in
    // reverse order, and this one must go first.
    std::unique_ptr<DesignerCollection> books;

    // Gives the file suffix of the current theme: a theme called "Dark Blue" would become
    // "darkblue". It reads the live setting, so a theme change between two grabs would change the
    // names.
    QString themeName() const
    {
        return settings->theme->themeNames.at(settings->theme->currentTheme()).toLower().remove(QLatin1Char(' '));
    }

    // The picture is saved before its pixels are checked, so a failing one is still on disk to
    // look at. A failed check returns from this helper only; the calling test records the failure
    // and goes on to its next picture.
    void store(const QImage &picture, const QString &name)
    {
        const QString path = SkTest::outputPath(QStringLiteral("reports")) + QLatin1Char('/') + name
                             + QLatin1Char('-') + themeName() + QStringLiteral(".png");
        QVERIFY(picture.save(path));
        QVERIFY2(inkPixels(picture, 40) > 200, qPrintable(path + " looks blank"));
        // No black bars: no row of the picture is pure black from edge to edge.
        for (int y = 0; y < picture.height(); ++y) {
            // The inner loop ends at the first pixel with a grey value of 8 or more, so ordinary
            // rows cost little and only a dark row is read to its end.
            bool black = true;
            for (int x = 0; x < picture.width() && black; ++x)
                black = qGray(picture.pixel(x, y)) < 8;
            QVERIFY2(!black, qPrintable(path + QStringLiteral(" has a black row at %1").arg(y)));
        }
    }

    // A panel as the window shows it, over the window's own background.
    static QImage part(QWidget *window, QWidget *panel)
    {
        // The grab rectangle is in window coordinates, so the panel's own corner (0, 0) is mapped
        // into the window first.
        return window->grab(QRect(panel->mapTo(window, QPoint(0, 0)), panel->size())).toImage();
    }

    // Adds a palette entry at a page position through the designer's own slot, which takes
    // viewport coordinates. The result is null when no entry has exactly this text. Otherwise it
    // is the last element of the current page, which relies on new elements being appended.
    static sReportItem *drop(CReportCreator *designer, const QString &text, const QPointF &pagePoint)
    {
        const QList<QTreeWidgetItem *> found = designer->palette->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        designer->palette->setCurrentItem(found.first());
        designer->OnAddField(designer->canvas->viewTransform().map(pagePoint).toPoint());
        return designer->canvas->currentPage->items.last()->content;
    }

    // Leaves one element selected and drops running fades, so that a grab does not catch a
    // half-faded frame. The slot is then called directly to bring the property rows in line with
    // the new selection.
    static void selectOnly(CReportCreator *designer, sReportItem *content)
    {
        designer->canvas->currentPage->clearSelection();
        content->container->setSelected(true);
        designer->canvas->fades.clear();
        designer->OnPageSelectionChanged();
    }

private slots:
    void initTestCase()
    {
        settings = makeDesignerSettings();
        books.reset(new DesignerCollection(settings.get()));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        // The number is the index passed to setTheme. The two rows keep separate files through the
        // theme name in the suffix.
        QTest::newRow("first theme") << 0;
        QTest::newRow("another theme") << 3;
    }

    void pictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);

        // The report designer with a small list report.
        CReportCreatorWin window(books->file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window.content;
        designer->refresh();
        window.show();
        // The canvas centres a small page in its viewport, so page points are mapped to view
        // points only once the window has its real size.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CReportCanvas *canvas = designer->canvas;
        sReportPage *block = canvas->addBlock(QSizeF(300, 120), QStringLiteral("Footer"));
        designer->refresh();
        QList<QPair<QString, sReportItem *>> kinds;
        // Pairs the file name part with its element. The first pair is also the one selected for
        // the picture of the whole window.
        kinds << qMakePair(QStringLiteral("field"), drop(designer, QStringLiteral("Title"), QPointF(40, 60)));
        kinds << qMakePair(QStringLiteral("caption"), drop(designer, QStringLiteral("Page number"), QPointF(600, 20)));
        kinds << qMakePair(QStringLiteral("freetext"), drop(designer, QStringLiteral("Text"), QPointF(40, 20)));
        kinds << qMakePair(QStringLiteral("imagelist"), drop(designer, QStringLiteral("Cover"), QPointF(40, 120)));
        sReportItem *barcode = drop(designer, QStringLiteral("Bar Code"), QPointF(300, 120));
        // Key and text are set directly instead of through the property rows, which gives the bars
        // a number to draw.
        barcode->key = QStringLiteral("isbn");
        barcode->setText(QStringLiteral("9780141439976"));
        barcode->container->setGeometry(QRectF(300, 120, 240, 120), true);
        kinds << qMakePair(QStringLiteral("barcode"), barcode);
        // Not put into kinds: it shows in the designer picture but gets no property picture of its
        // own.
        drop(designer, QStringLiteral("Author"), QPointF(40, 90));
        // Must come before block->preview() is handed to the element below, or the element could
        // show the block as it was before.
        block->updatePreview(false);
        sReportItem *blockElement = canvas->addBlockItem(block, canvas->viewTransform().map(QPointF(40, 300)).toPoint());
        blockElement->key = CReportPE::blockIdentity(block);
        blockElement->blockPreview = block->preview();
        kinds << qMakePair(QStringLiteral("block"), blockElement);
        QImage photo(80, 60, QImage::Format_RGB32);
        photo.fill(QColor(70, 120, 170));
        kinds << qMakePair(QStringLiteral("picture"),
                           canvas->addImageItem(photo, canvas->viewTransform().map(QPointF(600, 300)).toPoint()));
        selectOnly(designer, kinds.first().second);
        // Runs the event loop briefly so that pending layout and paint events are done before the
        // grab.
        QTest::qWait(50);
        store(window.grab().toImage(), QStringLiteral("designer"));
        store(part(&window, designer->pagePanel), QStringLiteral("strips"));

        for (const auto &kind : qAsConst(kinds)) {
            selectOnly(designer, kind.second);
            // A fixed picture has no properties; every other kind shows its rows.
            QCOMPARE(designer->grid->table->rowCount() > 0, kind.first != QLatin1String("picture"));
            store(part(&window, designer->fieldPanel), QStringLiteral("grid-") + kind.first);
        }

        // Record pictures exist in the card designer only.
        CReportCreatorWin cards(books->file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
        cards.content->refresh();
        cards.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cards));
        sReportItem *icon = drop(cards.content, QStringLiteral("Icon"), QPointF(20, 20));
        // Confirms that the palette entry made the expected kind before its rows are pictured
        // under that name.
        QCOMPARE(icon->kind(), int(sReportItem::ITEM_RECORD_PICTURES));
        selectOnly(cards.content, icon);
        store(part(&cards, cards.content->fieldPanel), QStringLiteral("grid-recordpictures"));
        store(cards.grab().toImage(), QStringLiteral("carddesigner"));

        // The page properties dialog in its report and page forms, and the list options.
        {
            // Each dialog has its own scope, so it is destroyed before the next one is shown.
            CPaperSizeDlgWin dialog(settings.get(), &window, false, CPaperSizeDlg::PAPER_PAGE);
            dialog.content->widthEdit->setText(QStringLiteral("8.27"));
            dialog.content->heightEdit->setText(QStringLiteral("11.69"));
            // Called after both sides are filled in, because a paper can only be matched by the
            // pair.
            dialog.content->matchPaperSize();
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            store(dialog.grab().toImage(), QStringLiteral("pageproperties"));
        }
        {
            CPaperSizeDlgWin dialog(settings.get(), &window, true, CPaperSizeDlg::PAPER_PAGE);
            dialog.content->pages = 2;
            dialog.content->addPagesCombo();
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            store(dialog.grab().toImage(), QStringLiteral("pageproperties-pages"));
        }
        {
            CPaperSizeDlgWin dialog(settings.get(), &window, false, CPaperSizeDlg::PAPER_CARD);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            store(dialog.grab().toImage(), QStringLiteral("cardproperties"));
        }
        {
            CListReportDlgWin dialog(nullptr, settings.get(), &window);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            store(dialog.grab().toImage(), QStringLiteral("listreport"));
        }
        // Both designers still hold elements that were not saved. The flags are set before the
        // windows are destroyed at the end of this function.
        designer->closing = true;
        cards.content->closing = true;
    }
};

SK_TEST_MAIN(TestDesignerPictures)
#include "tst_designerpictures.moc"
