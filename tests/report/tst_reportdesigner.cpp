/*
 * Drives the designer window, its property grid and its icon strips through their own buttons,
 * slots and combo boxes, then checks the document, the saved bytes and the tiles. Most tests take
 * a window from open(), place elements with drop(), pick one with selectOnly() and read the rows
 * of the grid. A click that opens a modal dialog blocks until the dialog closes, so a ModalScript
 * holding the answers is started before the click and verified after it. The settings and the
 * collection are shared by the whole run, so files and card templates stay behind from one test to
 * the next unless a test clears them.
 */
#include "ciconlist.h"
#include "cilcontainer.h"
#include "cilcontainerwidget.h"
#include "cilitem.h"
#include "cpapersizedlg.h"
#include "cpropertieswidget.h"
#include "cpwitem.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorw1.h"
#include "creportcreatorwin.h"
#include "creportpepages.h"
#include "ctextdlg.h"
#include "designertestsupport.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "smallvolume.h"
#include "sreportitem.h"
#include "sreportpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

#include <csignal>
#include <unistd.h>

using SkTest::ModalScript;

// The report and card designer: saving and closing, pages and blocks, the field palette,
// the element properties, the property grid and the strips.
class TestReportDesigner : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // The collection is built on the raw settings pointer. Members are destroyed in reverse order,
    // so it must stay declared after the settings in order to go first.
    std::unique_ptr<DesignerCollection> books;

    // Builds a shown designer of the given kind over the shared collection; the caller owns the
    // window. A window that is not exposed in time gives only a warning, and the test goes on with
    // it.
    std::unique_ptr<CReportCreatorWin> open(int kind)
    {
        std::unique_ptr<CReportCreatorWin> window(
                new CReportCreatorWin(books->file.get(), settings.get(), nullptr, kind));
        // The fixed name tells the tests where a save lands: closeAtOnceAsks and
        // failedSaveKeepsOldFile look for this very file in the storage folder. The refresh comes
        // after the name is set.
        window->content->canvas->fileName = QStringLiteral("report7.fsr");
        window->content->refresh();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("designer not exposed");
        return window;
    }

    // Searches the palette tree at every depth, so group headings are found as well as the entries
    // below them. Gives null when no text matches.
    static QTreeWidgetItem *entry(CReportCreator *designer, const QString &text)
    {
        // The loop returns on its first pass, which yields the first match and copes with an empty
        // result without a separate check.
        for (QTreeWidgetItem *item : designer->palette->findItems(text, Qt::MatchExactly | Qt::MatchRecursive))
            return item;
        return nullptr;
    }

    // Drops a palette entry on the canvas at a page point; returns the new top element.
    static sReportItem *drop(CReportCreator *designer, const QString &text, const QPointF &pagePoint)
    {
        QTreeWidgetItem *item = entry(designer, text);
        if (!item)
            return nullptr;
        // OnAddField receives only a position, so the entry to add has to be the palette's current
        // item beforehand.
        designer->palette->setCurrentItem(item);
        // The count before the call is the only sign of whether something was added. A group
        // heading or a cancelled file dialog leaves it unchanged, and drop() then returns null.
        const int before = designer->canvas->currentPage->items.size();
        // The slot expects view coordinates. Mapping the page point through the view transform
        // keeps the callers' numbers in page units whatever the zoom.
        designer->OnAddField(designer->canvas->viewTransform().map(pagePoint).toPoint());
        if (designer->canvas->currentPage->items.size() == before)
            return nullptr;
        // When one drop adds two elements, as with Alt held down, the last one is the caption and
        // not the field itself.
        return designer->canvas->currentPage->items.last()->content;
    }

    // Leaves one element selected and then calls the slot directly, so the grid shows this
    // element's rows by the time the caller reads them.
    static void selectOnly(CReportCreator *designer, sReportItem *content)
    {
        designer->canvas->currentPage->clearSelection();
        content->container->setSelected(true);
        designer->OnPageSelectionChanged();
    }

    // Lists the row captions in grid order. Tests compare the whole list, so a changed order fails
    // just as a missing row does.
    static QStringList captions(const CPropertiesWidget *grid)
    {
        QStringList list;
        for (const CPWItem *row : grid->items)
            list << row->caption;
        return list;
    }

    // A file that cannot be opened reads as empty, so comparing the result with known, non-empty
    // content also proves that the file exists.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test runs this once before the first test. The settings come first because the collection
    // is built on them.
    void initTestCase()
    {
        settings = makeDesignerSettings();
        books.reset(new DesignerCollection(settings.get()));
        // By default this signal ends the process when a write passes the file size limit. Once
        // ignored, the write fails with an error code instead, which the save under test can
        // report.
        signal(SIGXFSZ, SIG_IGN);
        // QSignalSpy can record an argument only if its type is known to the meta-type system, and
        // the strip signals are watched with spies further down.
        qRegisterMetaType<CILItem *>();
    }

    // --- saving and closing ---

    void closeAtOnceAsks()
    {
        // A new window that nobody has edited still counts as unsaved. Answering Yes has to write
        // the report and then close the window.
        auto window = open(CReportCreator::DESIGNER_REPORT);
        const QString path = books->folder() + QStringLiteral("report7.fsr");
        // Other tests save under the same name, so a file left by them is removed. What is read
        // below can then come only from this close.
        QFile::remove(path);
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Save changes?"),
                                               QStringLiteral("Yes")));
        script.start();
        // The click returns only after the question has been answered, which is why the script is
        // already running.
        window->content->closeButton->click();
        SkTest::verifyFinished(script);
        QVERIFY(!window->isVisible());
        // The result is 0 after a successful save; failedSaveKeepsOldFile sees -1 after a failed
        // one.
        QCOMPARE(window->content->result, 0);
        // A separate document loads the file, so the check covers what was really written and not
        // what the open window still holds in memory.
        CReportPE reread(books->file.get(), settings.get());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(reread.loadReport(in), 0);
        QCOMPARE(reread.reportName, QStringLiteral("New report"));
    }

    void editsAfterSaveAreNotLost()
    {
        // Two windows show both sides of the rule: an element added after a save brings the
        // question back on closing, while a save with nothing after it lets the window close
        // without one.
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        designer->saveButton->click();
        QCOMPARE(designer->result, 0);
        // Saved and untouched: Close asks nothing.
        QVERIFY(drop(designer, QStringLiteral("Title"), QPointF(100, 100)));
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Save changes?"),
                                               QStringLiteral("No")));
        script.start();
        designer->closeButton->click();
        SkTest::verifyFinished(script);
        QVERIFY(!window->isVisible());

        // A new window is needed because the first one has been closed with its change refused.
        auto again = open(CReportCreator::DESIGNER_REPORT);
        again->content->saveButton->click();
        // The script has no steps, so the close below must get through without a dialog being
        // answered.
        ModalScript none;
        none.graceMs = 1000;
        none.start();
        again->content->closeButton->click();
        SkTest::verifyFinished(none);
        QVERIFY(!again->isVisible());
    }

    void titleBarCloseAsksToo()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Warning"), QStringLiteral("Save changes?"),
                                               QStringLiteral("No")));
        script.start();
        // Closes the window itself instead of clicking the designer's button. Both ways have to
        // ask the same question, and No still lets the window go.
        window->close();
        SkTest::verifyFinished(script);
        QVERIFY(!window->isVisible());
    }

    void failedSaveKeepsOldFile_data()
    {
        // The text picks the obstacle: "full" works on a SmallVolume that gets filled, "readonly"
        // on a temporary folder that loses its write permission.
        QTest::addColumn<QString>("how");
        QTest::newRow("disk full") << "full";
        QTest::newRow("read-only folder") << "readonly";
    }

    void failedSaveKeepsOldFile()
    {
        // An older report is put in place, the save is made to fail, and the old bytes must still
        // be there. Once the obstacle is gone, the same window has to save normally.
        QFETCH(QString, how);
        if (how == QLatin1String("readonly") && geteuid() == 0)
            QSKIP("the super-user writes into read-only folders");
        const bool full = how == QLatin1String("full");
        QTemporaryDir dir;
        SmallVolume volume;
        CStorage::settings storageSettings;
        storageSettings.imageFolder = (full ? volume.path() : dir.path()) + QStringLiteral("/pictures/");
        QVERIFY(QDir().mkpath(storageSettings.imageFolder));
        CStorage storage(nullptr, storageSettings);
        // The shared collection is pointed at a storage that lives in this function, so the
        // earlier pointer is kept and has to be put back at the end.
        CStorage *previous = books->file->storage;
        books->file->storage = &storage;
        const QString path = storageSettings.imageFolder + QStringLiteral("report7.fsr");
        // Known text that is not a report, so any overwriting, even a partial one, shows up in the
        // byte comparison.
        const QByteArray old("an older report that must survive");
        {
            // The inner block closes the file, which writes its buffered content out before the
            // volume is filled or the folder locked.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        QVERIFY(drop(designer, QStringLiteral("Title"), QPointF(100, 100)));

        // A full disk is named as the system names it.
        const QString message = full ? QStringLiteral("Can't save report!\n") + volume.reason()
                                     : QStringLiteral("Can't save report!");
        // The obstacle comes only now, after the old file is written and the element dropped, so
        // that the save is the step that meets it. Reading and entering the folder stay allowed,
        // because the checks need both.
        if (full)
            volume.fill(200);
        else
            QFile::setPermissions(storageSettings.imageFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Error"), message, QStringLiteral("Ok")));
        script.start();
        designer->saveButton->click();
        SkTest::verifyFinished(script);
        // Both undo steps run for either row of data. The folder needs its write permission back
        // for the later save and so that the temporary directory can be removed.
        volume.release();
        QFile::setPermissions(storageSettings.imageFolder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(readAll(path), old);
        // Hidden files are listed as well, so a temporary file left behind by the failed save
        // would be noticed.
        QCOMPARE(QDir(storageSettings.imageFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("report7.fsr")});
        QCOMPARE(designer->result, -1);

        // The window stays open when saving on the way out fails, so nothing is lost.
        if (full) {
            // The volume is filled again for a second failure, this time through the Close button:
            // first the question is answered with Yes, then the error appears.
            volume.fill(200);
            ModalScript closing;
            closing.then(ModalScript::click(QStringLiteral("Yes")))
                    .then(ModalScript::expectMessage(QStringLiteral("Error"), message, QStringLiteral("Ok")));
            closing.start();
            designer->closeButton->click();
            SkTest::verifyFinished(closing);
            volume.release();
            QVERIFY(window->isVisible());
            QCOMPARE(readAll(path), old);
        }
        // The failures must leave the document usable: the same window saves without being
        // reopened or edited again.
        designer->saveButton->click();
        QCOMPARE(designer->result, 0);
        // The old text does not begin with these four bytes, so finding them proves that the new
        // report has replaced it.
        QVERIFY(readAll(path).startsWith(QByteArray::fromHex("0000001b")));
        // The local storage ends with this function, so the collection must not keep pointing at
        // it.
        books->file->storage = previous;
    }

    void cardTemplateAppendedOnceThenReplaced()
    {
        // The template list belongs to the shared collection. Emptying it makes the counts below
        // start from zero and the first index 0.
        books->file->cardTemplates.clear();
        auto window = open(CReportCreator::DESIGNER_CARD);
        CReportCreator *designer = window->content;
        QVERIFY(designer->pagePanel->isHidden());
        QCOMPARE(window->windowTitle(), QStringLiteral("Cards Creator"));
        designer->saveButton->click();
        QCOMPARE(books->file->cardTemplates.size(), 1);
        // The first save appends the template and the designer remembers its place. The second
        // save has to write to that place, so the list still holds one entry.
        QCOMPARE(designer->cardTemplateIndex, 0);
        QVERIFY(drop(designer, QStringLiteral("Title"), QPointF(10, 10)));
        designer->saveButton->click();
        QCOMPARE(books->file->cardTemplates.size(), 1);
        CReportPE reread(books->file.get(), settings.get());
        // A card is kept as bytes inside the collection and not as a file of its own, but it is
        // read back by the same loadReport.
        QDataStream in(books->file->cardTemplates.first());
        QCOMPARE(reread.loadReport(in), 0);
        // The template was first saved before the drop, so one element here shows that the second
        // save really replaced the content.
        QCOMPARE(reread.currentPage->items.size(), 1);
        // A field dropped on a card gets 12 points, where droppedEntries expects 16 on a report.
        // The value is read from the stored template, so it has to survive saving too.
        QCOMPARE(reread.currentPage->items.first()->content->font.pointSize(), 12);
        // The strips exist behind the hidden panel and follow the document.
        QCOMPARE(designer->pages->pageList->tiles().size(), 1);
        QVERIFY(designer->pages->pageList->selectedItem());
    }

    void landscapeReportStaysLandscape()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        // The width is greater than the height, the reverse of the 840 x 1188 page in
        // pagePropertiesRepeatCount. Confirming the dialog unchanged must not turn the page
        // upright.
        designer->canvas->currentPage->setSize(QSizeF(1188, 840));
        ModalScript script;
        // The step runs while the dialog is open. A check that fails in here returns from the
        // lambda only, so the rest of the step is skipped while the test function itself
        // continues.
        script.then([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Report Properties"));
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        script.start();
        designer->propertiesButton->click();
        SkTest::verifyFinished(script);
        const QSizeF size = designer->canvas->currentPage->size();
        // The size may be worked out again from the dialog's values, so a tiny rounding difference
        // is allowed; the message gives the real size on failure.
        QVERIFY2(qAbs(size.width() - 1188) < 1e-6 && qAbs(size.height() - 840) < 1e-6,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(designer->modified);
    }

    void cardPropertiesWithBackground()
    {
        auto window = open(CReportCreator::DESIGNER_CARD);
        CReportCreator *designer = window->content;
        // The dialog counts in steps of 1.18 page units: 150 / 1.18 is about 127.1, so its width
        // field shows 127.
        designer->canvas->currentPage->setSize(QSizeF(150, 150));
        ModalScript script;
        script.then([](QWidget *dialog) {
                  QCOMPARE(dialog->windowTitle(), QStringLiteral("Card Properties"));
                  auto *content = dialog->findChild<CPaperSizeDlg *>();
                  QVERIFY(content);
                  QCOMPARE(content->widthEdit->text(), QStringLiteral("127"));
                  content->widthEdit->setText(QStringLiteral("100"));
                  // Zero is below the smallest card. It has to be raised to minCardSteps, while
                  // the width of 100 is taken as typed and becomes 118 page units.
                  content->heightEdit->setText(QStringLiteral("0"));
                  // The click is queued because the button opens another modal dialog. A direct
                  // click would block inside this step, and the next step, which answers that
                  // dialog, comes after it.
                  for (QPushButton *button : dialog->findChildren<QPushButton *>())
                      if (button->text() == QLatin1String("Set Background"))
                          QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
              })
                .then(ModalScript::click(QStringLiteral("OK")))
                .then(ModalScript::click(QStringLiteral("Ok")));
        script.start();
        designer->propertiesButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(designer->canvas->currentPage->size(),
                 QSizeF(100 * 1.18, CPaperSizeDlg::minCardSteps * 1.18));
        // Any mode but Cancelled shows that the answer of the inner background dialog was carried
        // back through the outer one to the page.
        QVERIFY(designer->canvas->currentPage->pageBackground.mode != background::Cancelled);
    }

    // --- pages and blocks ---

    void pagesAndBlocks()
    {
        // Follows one document through adding a page, adding a block, placing it on both pages and
        // deleting it, so each part relies on the state the one before has left.
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        CReportPEPages *pages = designer->pages;
        QCOMPARE(pages->pageList->tiles().size(), 1);
        // The second text of a page tile shows its repeat count, with the infinity sign while no
        // number is set. pagePropertiesRepeatCount gets "3" in the same place.
        QCOMPARE(pages->pageList->tiles().first()->secondText, QString(QChar(0x221E)));
        QVERIFY(!pages->delPageButton->isEnabled());
        // The slot is called directly, past the disabled button: it must itself refuse to delete
        // the last page.
        designer->OnDelPage();
        QCOMPARE(designer->canvas->pageGroups.first().size(), 1);

        pages->addPageButton->click();
        QCOMPARE(designer->canvas->pageGroups.first().size(), 2);
        QCOMPARE(designer->canvas->currentPage->name, QStringLiteral("Pages 2"));
        QVERIFY(pages->delPageButton->isEnabled());
        // A page tile carries its page pointer as data, which ties the strip to the canvas. The
        // new page becomes both the current and the selected one.
        QCOMPARE(pages->pageList->selectedItem()->data, static_cast<void *>(designer->canvas->currentPage));

        // A block, placed on both pages, then deleted with every element that shows it.
        ModalScript script;
        // Adding a block asks for its properties first. Accepting them unchanged gives the default
        // size checked below, 304.8 x 203.2.
        script.then(ModalScript::click(QStringLiteral("Ok")));
        script.start();
        pages->addBlockButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(designer->canvas->blocks.size(), 1);
        sReportPage *block = designer->canvas->blocks.first();
        QCOMPARE(designer->canvas->currentPage, block);
        QCOMPARE(block->size(), QSizeF(3 * 101.6, 2 * 101.6));
        CILItem *blockTile = pages->blockList->tiles().first();
        // The drop slot takes a global screen position, as a strip reports it, so a point of the
        // canvas is converted first.
        const QPoint inside = designer->canvas->mapToGlobal(QPoint(200, 200));

        // Blocks do not nest: nothing is placed while a block is the current page.
        designer->OnBlockItemDropped(blockTile, inside);
        QVERIFY(block->items.isEmpty());

        for (sReportPage *page : designer->canvas->pageGroups.first()) {
            // The tiles stand in page order, so the index of the page within its group finds the
            // tile to select.
            designer->OnPageSelected(pages->pageList->tiles().at(designer->canvas->pageGroups.first().indexOf(page)));
            QCOMPARE(designer->canvas->currentPage, page);
            // A drop at the left edge of the canvas, x = 0, must add nothing, while the same tile
            // dropped at (200, 200) is placed.
            designer->OnBlockItemDropped(blockTile, designer->canvas->mapToGlobal(QPoint(0, 200)));
            QVERIFY(page->items.isEmpty());
            designer->OnBlockItemDropped(blockTile, inside);
            QCOMPARE(page->items.size(), 1);
            // An element refers to its block through this key, which is what links the two when
            // the block is deleted.
            QCOMPARE(page->items.first()->content->key, CReportPE::blockIdentity(block));
        }
        // A page tile dropped on the canvas is no block.
        designer->OnBlockItemDropped(pages->pageList->tiles().first(), inside);
        QCOMPARE(designer->canvas->currentPage->items.size(), 1);

        // Selecting the tile from code is followed by a direct updateButtons() call, so the delete
        // button is up to date before it is checked and clicked.
        pages->blockList->selectItem(block, true);
        designer->updateButtons();
        QVERIFY(pages->delBlockButton->isEnabled());
        ModalScript yes;
        yes.then(ModalScript::click(QStringLiteral("Yes")));
        yes.start();
        pages->delBlockButton->click();
        SkTest::verifyFinished(yes);
        QVERIFY(designer->canvas->blocks.isEmpty());
        for (sReportPage *page : designer->canvas->pageGroups.first())
            QVERIFY(page->items.isEmpty());
        // The loop above ended on the second page, yet after the deletion the first page of the
        // group is the current one.
        QCOMPARE(designer->canvas->currentPage, designer->canvas->pageGroups.first().first());
    }

    // Reordering the page tiles reorders the pages; a block's renewed preview reaches the
    // elements that show it when the user leaves the block.
    void stripOrderAndBlockPreviews()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        CIconList *strip = designer->pages->pageList;
        // With the timer stopped, pollDrag runs only where the test calls it, so the real mouse
        // cannot disturb the simulated drag.
        designer->pages->timer.stop();
        designer->pages->addPageButton->click();
        // Holds its own copy of the page order, since the group itself is rearranged by the drag.
        const QList<sReportPage *> before = designer->canvas->pageGroups.first();
        QCOMPARE(before.size(), 2);
        QWidget *area = designer->pages->dragArea();
        strip->OnStartDD(strip->tiles().first());
        const QPoint start = strip->pressPosition;
        // 4 + 64 * 2 + 20 gives 152, a point below both tiles at 64 pixels for each, so the
        // dragged tile ends up last.
        const QPoint below = strip->mapToGlobal(QPoint(40, 4 + 64 * 2 + 20));
        // Three polls play one drag: away from the press point with the button down, on to the
        // target, and then the release there, which the last argument tells.
        strip->pollDrag(area, start + QPoint(0, 30), true);
        strip->pollDrag(area, below, true);
        strip->pollDrag(area, below, false);
        QCOMPARE(designer->canvas->pageGroups.first(), (QList<sReportPage *>{before.at(1), before.at(0)}));
        QVERIFY(designer->modified);

        sReportPage *block = designer->canvas->addBlock(QSizeF(200, 100), QStringLiteral("B"));
        // The block was added straight to the canvas, without the dialog, so the strip needs a
        // refresh before it has a tile for it.
        designer->refresh();
        designer->OnBlockItemDropped(designer->pages->blockList->tiles().first(),
                                     designer->canvas->mapToGlobal(QPoint(100, 100)));
        sReportItem *element = designer->canvas->currentPage->items.last()->content;
        sReportPage *page = designer->canvas->currentPage;
        designer->OnPageSelected(designer->pages->blockList->tiles().first());
        QCOMPARE(designer->canvas->currentPage, block);
        QVERIFY(drop(designer, QStringLiteral("Title"), QPointF(10, 10)));
        // The image is copied while the block is still the current page. Its preview has not been
        // renewed for the new field yet, so the copy keeps the old pixels for comparison.
        const QImage empty = *block->preview();
        // The pages have changed places, so the tile is looked up by the page's present index.
        // Leaving the block this way is what renews the preview.
        designer->OnPageSelected(strip->tiles().at(designer->canvas->pageGroups.first().indexOf(page)));
        QCOMPARE(designer->canvas->currentPage, page);
        QCOMPARE(element->blockPreview, block->preview());
        QVERIFY(*block->preview() != empty);
    }

    void pagePropertiesRepeatCount()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>();
            QVERIFY(combo);
            // Only an editable box accepts a typed number, so the other combo boxes of the dialog
            // keep their choices.
            for (QComboBox *box : dialog->findChildren<QComboBox *>())
                if (box->isEditable())
                    box->setEditText(QStringLiteral("3"));
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        script.start();
        designer->pages->pagePropButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(designer->canvas->currentPage->repeatCount, 3);
        QCOMPARE(designer->pages->pageList->tiles().first()->secondText, QStringLiteral("3"));
        // Accepting the dialog for the sake of the repeat count must leave the page at its upright
        // size.
        QCOMPARE(designer->canvas->currentPage->size(), QSizeF(840, 1188));
    }

    // --- palette ---

    void paletteEntries_data()
    {
        // Texts and codes belong together by position. A card has Icon, which a report lacks, but
        // no Cover, Page number or Bar Code, so its codes skip 4, 1000 and 2002.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("report") << 0
                                << QStringList{"Title", "Author", "ISBN", "Cover", "Rating", "Pages", "Page number", "Date", "DB Name", "Text", "Image", "Bar Code"}
                                << QList<int>{1, 2, 3, 4, 5, 7, 1000, 1001, 1002, 2000, 2001, 2002};
        QTest::newRow("card") << 1
                              << QStringList{"Title", "Author", "ISBN", "Rating", "Icon", "Pages", "Date", "DB Name", "Text", "Image"}
                              << QList<int>{1, 2, 3, 5, 6, 7, 1001, 1002, 2000, 2001};
    }

    void paletteEntries()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, data);
        QFETCH(QList<int>, codes);
        // Only the palette is read, so the window is built directly on the stack and never shown.
        CReportCreatorWin window(books->file.get(), settings.get(), nullptr, kind);
        CReportCreator *designer = window.content;
        QStringList texts;
        QList<int> found;
        for (QTreeWidgetItem *item : designer->paletteItems) {
            texts << item->text(0);
            // The code that identifies an entry is stored under Qt::UserRole in the first column,
            // apart from the visible text.
            found << item->data(0, Qt::UserRole).toInt();
        }
        QCOMPARE(texts, data);
        QCOMPARE(found, codes);
        // Only the three group headings Data, Variables and Objects stand at the top level; the
        // entries hang below them.
        QCOMPARE(designer->palette->topLevelItemCount(), 3);
        // Both lists are the same for reports and cards. A rating can be shown as a field but not
        // as a bar code, so only the second list has it. The order matters, since the combo boxes
        // address fields by index.
        QCOMPARE(designer->barcodeKeys, (QStringList{"title", "author", "isbn", "pages"}));
        QCOMPARE(designer->fieldKeys, (QStringList{"title", "author", "isbn", "rating", "pages"}));
    }

    void droppedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("boundCaption");
        QTest::addColumn<bool>("freeText");
        // Each row gives what one drop must produce. The three variables are bound captions with a
        // key beginning with "#", while Text and Bar Code carry text of their own.
        QTest::newRow("field") << "Title" << int(sReportItem::ITEM_FIELD) << QSizeF(150, 25) << "title" << "Title" << false << false;
        QTest::newRow("image list") << "Cover" << int(sReportItem::ITEM_FIELD_IMAGE) << QSizeF(120, 120) << "images" << "Cover" << false << false;
        QTest::newRow("page number") << "Page number" << int(sReportItem::ITEM_CAPTION) << QSizeF(120, 25) << "#pagenumber" << "PAGE #" << true << false;
        QTest::newRow("date") << "Date" << int(sReportItem::ITEM_CAPTION) << QSizeF(120, 25) << "#date" << "DATE" << true << false;
        QTest::newRow("collection name") << "DB Name" << int(sReportItem::ITEM_CAPTION) << QSizeF(120, 25) << "#dbname" << "DB NAME" << true << false;
        QTest::newRow("text") << "Text" << int(sReportItem::ITEM_CAPTION) << QSizeF(120, 25) << "#text" << "Text" << false << true;
        QTest::newRow("barcode") << "Bar Code" << int(sReportItem::ITEM_BARCODE) << QSizeF(120, 25) << "" << "Bar Code" << false << true;
    }

    void droppedEntries()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QSizeF, size);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(bool, boundCaption);
        QFETCH(bool, freeText);
        auto window = open(CReportCreator::DESIGNER_REPORT);
        sReportItem *element = drop(window->content, text, QPointF(200, 300));
        QVERIFY(element);
        QCOMPARE(element->kind(), kind);
        QCOMPARE(element->container->size(), size);
        QCOMPARE(element->key, key);
        QCOMPARE(element->text, shown);
        QCOMPARE(element->boundCaption, boundCaption);
        QCOMPARE(element->freeText, freeText);
        // Each of these entries starts at 16 points on a report, whatever its kind.
        QCOMPARE(element->font.pointSize(), 16);
        QCOMPARE(window->content->canvas->currentPage->items.size(), 1);
        QVERIFY(window->content->modified);
    }

    void topLevelEntriesAddNothing()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        // These are headings and not entries. They are found in the tree and made current, but
        // OnAddField adds nothing for them, so drop() returns null.
        for (const QString &text : {QStringLiteral("Data"), QStringLiteral("Variables"), QStringLiteral("Objects")})
            QVERIFY(!drop(window->content, text, QPointF(100, 100)));
        QVERIFY(window->content->canvas->currentPage->items.isEmpty());
    }

    void altAddsTheCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("added");
        QTest::addColumn<double>("captionTop");
        // The caption is 25 high and sits directly above the field: 300 - 25 = 275. At y = 10 that
        // would give -15, so it is held at the page edge, 0. Where nothing extra is added, -1 is
        // only a filler that is not read.
        QTest::newRow("rating") << "Rating" << 300.0 << 2 << 275.0;
        QTest::newRow("at the top edge") << "Rating" << 10.0 << 2 << 0.0;
        QTest::newRow("no caption for text") << "Text" << 300.0 << 1 << -1.0;
        QTest::newRow("no caption for a variable") << "Date" << 300.0 << 1 << -1.0;
    }

    void altAddsTheCaption()
    {
        QFETCH(QString, text);
        QFETCH(double, y);
        QFETCH(int, added);
        QFETCH(double, captionTop);
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        // The designer notes the Alt key while it is held over the palette, so the drop has to
        // happen between press and release.
        QTest::keyPress(designer->palette, Qt::Key_Alt);
        QVERIFY(designer->addCaption);
        QVERIFY(drop(designer, text, QPointF(200, y)));
        QTest::keyRelease(designer->palette, Qt::Key_Alt);
        QVERIFY(!designer->addCaption);
        const QList<sReportItem *> &items = designer->canvas->currentPage->items;
        QCOMPARE(items.size(), added);
        if (added == 2) {
            // The caption is added after its field, which makes it the last element of the page.
            // It shares the field's key but is a bound caption of its own size.
            sReportItem *caption = items.last()->content;
            QCOMPARE(caption->kind(), int(sReportItem::ITEM_CAPTION));
            QVERIFY(caption->boundCaption);
            QCOMPARE(caption->key, QStringLiteral("rating"));
            QCOMPARE(caption->container->size(), QSizeF(150, 25));
            QCOMPARE(caption->container->boundingRect().top(), captionTop);
        }
    }

    void shiftBlocksPaletteDrags()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        QVERIFY(designer->palette->dragEnabled());
        // Shift is sent to the canvas although the effect is seen on the palette. Releasing the
        // key has to allow dragging again.
        QTest::keyPress(designer->canvas, Qt::Key_Shift);
        QVERIFY(!designer->palette->dragEnabled());
        QTest::keyRelease(designer->canvas, Qt::Key_Shift);
        QVERIFY(designer->palette->dragEnabled());
    }

    void pictureEntry_data()
    {
        // An empty file name stands for closing the file dialog without a choice.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("added");
        QTest::newRow("picture") << "cover.png" << true;
        QTest::newRow("not a picture") << "notes.png" << false;
        QTest::newRow("cancelled") << "" << false;
    }

    void pictureEntry()
    {
        QFETCH(QString, file);
        QFETCH(bool, added);
        QTemporaryDir dir;
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("cover.png"))));
        // The name looks like a picture but the content is plain text, so it must be refused by
        // what it holds and not by its suffix.
        QFile text(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("plain words");
        text.close();
        auto window = open(CReportCreator::DESIGNER_REPORT);
        ModalScript script;
        script.then(ModalScript::choosePath(file.isEmpty() ? QString() : dir.filePath(file)));
        script.start();
        // The drop itself opens the file dialog, so the script has to be running already. A
        // refused or cancelled picture leaves the page as it was, and drop() gives null.
        sReportItem *element = drop(window->content, QStringLiteral("Image"), QPointF(100, 100));
        SkTest::verifyFinished(script);
        QCOMPARE(element != nullptr, added);
        if (element) {
            QCOMPARE(element->kind(), int(sReportItem::ITEM_PICTURE));
            QCOMPARE(element->key, QStringLiteral("#image"));
        }
    }

    // --- element properties ---

    void rowsByKind_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("rows");
        // Other tests reach rows by number and rely on this order: for a field, 2 is the
        // alignment, 3 the frame and 5 the field. The captions are compared letter by letter, so
        // the spelling has to match the grid's.
        QTest::newRow("field") << "Title" << QStringList{"Color", "Font", "Alignement", "Frame", "Frame Color", "Field"};
        QTest::newRow("caption") << "Date" << QStringList{"Color", "Font", "Alignement", "Frame", "Frame Color"};
        QTest::newRow("free text") << "Text" << QStringList{"Text", "Color", "Font", "Frame", "Frame Color"};
        QTest::newRow("image list") << "Cover" << QStringList{"Image #", "Alignement", "Fit to"};
        QTest::newRow("barcode") << "Bar Code" << QStringList{"Field", "Bar code", "Text", "Color", "Alignement"};
    }

    void rowsByKind()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, rows);
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        sReportItem *element = drop(designer, entry, QPointF(200, 200));
        QVERIFY(element);
        selectOnly(designer, element);
        QCOMPARE(captions(designer->grid), rows);
        QVERIFY(designer->deleteButton->isEnabled());
    }

    void barcodeFieldRow()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        sReportItem *element = drop(designer, QStringLiteral("Bar Code"), QPointF(200, 200));
        selectOnly(designer, element);
        CPWItem *field = designer->grid->items.at(0);
        // The first entry stands for no field at all, so the fields of barcodeKeys are shifted by
        // one: entry 3 is key 2, "isbn".
        QCOMPARE(field->entries, (QStringList{"some text", "Title", "Author", "ISBN", "Pages"}));
        QCOMPARE(field->currentIndex, 0);
        QCOMPARE(designer->grid->items.at(1)->entries.size(), 11);
        field->combo->setCurrentIndex(3);
        // The row is fetched from the grid again after the field has changed, and not kept from
        // before, because changing a field can renew the rows.
        designer->grid->items.at(1)->combo->setCurrentIndex(5);
        QCOMPARE(element->key, QStringLiteral("isbn"));
        QCOMPARE(element->barcodeType, int(sReportItem::BARCODE_EAN13));
        // Going back to the first entry must clear the key, so that the bar code is bound to no
        // field.
        designer->grid->items.at(0)->combo->setCurrentIndex(0);
        QVERIFY(element->key.isEmpty());
    }

    void rebindingAFieldRenewsTheRows()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        sReportItem *element = drop(designer, QStringLiteral("Title"), QPointF(200, 200));
        selectOnly(designer, element);
        CPWItem *first = designer->grid->items.first();
        // Row 5 is the field row, and index 1 is the second of fieldKeys, "author". The shown text
        // has to follow the key.
        designer->grid->items.at(5)->combo->setCurrentIndex(1);
        QCOMPARE(element->key, QStringLiteral("author"));
        QCOMPARE(element->text, QStringLiteral("Author"));
        // The rows are replaced a little later and not during the change itself, so the check
        // waits for it. The old pointer is only compared, never followed, since its row may be
        // gone by then.
        QTRY_VERIFY(!designer->grid->items.contains(first));
        QCOMPARE(designer->grid->items.at(5)->currentIndex, 1);

        // The same field again rebuilds nothing.
        first = designer->grid->items.first();
        designer->grid->items.at(2)->combo->setCurrentIndex(1);
        // The element stores an alignment code and not the index: entry 1 stands for 4.
        QCOMPARE(element->alignment, 4);
        // Gives a delayed rebuild time to happen, so that finding the old row afterwards means
        // none was pending.
        QTest::qWait(50);
        QVERIFY(designer->grid->items.contains(first));
    }

    void macroKeysSurviveChanges()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        sReportItem *element = drop(designer, QStringLiteral("Title"), QPointF(200, 200));
        // Sets up by hand a field element whose key is not among the fields the grid offers.
        element->key = QStringLiteral("#date");
        element->setKind(sReportItem::ITEM_FIELD);
        selectOnly(designer, element);
        CPWItem *field = designer->grid->items.at(5);
        // The row keeps an index beyond the list, 5 + 2 = 7, while the combo box can only show its
        // first entry. This is how a key that is not in the list is told from the first field.
        QCOMPARE(field->currentIndex, designer->fieldKeys.size() + 2);
        QCOMPARE(field->combo->currentIndex(), 0);
        // Changing the frame applies the grid to the element. The combo box's visible 0 must not
        // be written back, or "#date" would turn into "title".
        designer->grid->items.at(3)->combo->setCurrentIndex(1);
        QCOMPARE(element->key, QStringLiteral("#date"));
        QCOMPARE(element->kind(), int(sReportItem::ITEM_CAPTION));
        QVERIFY(element->boundCaption);
        QCOMPARE(element->alignment, 0);
        QCOMPARE(element->frame, 1);
    }

    void blockOrders_data()
    {
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<int>>("after");
        // Starts with a double and a gap, which selecting turns into 0, 1, 2. Moving the third to
        // place 0 pushes the others up by one, giving 1, 2, 0. In the next row the first goes to
        // place 2 and the others close up, giving 2, 0, 1.
        QTest::newRow("third to the front") << QList<int>{0, 5, 5} << 2 << 0 << QList<int>{1, 2, 0};
        QTest::newRow("first to the end") << QList<int>{0, 1, 2} << 0 << 2 << QList<int>{2, 0, 1};
    }

    void blockOrders()
    {
        QFETCH(QList<int>, orders);
        QFETCH(int, chosen);
        QFETCH(int, entry);
        QFETCH(QList<int>, after);
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        CReportCanvas *canvas = designer->canvas;
        sReportPage *block = canvas->addBlock(QSizeF(100, 60), QStringLiteral("B"));
        QList<sReportItem *> elements;
        for (int i = 0; i < orders.size(); ++i) {
            // At 120 apart and 100 wide, the elements stand side by side without touching.
            elements << canvas->addBlockItem(block, canvas->viewTransform().map(QPointF(20 + 120 * i, 400)).toPoint());
            elements.last()->blockOrder = orders.at(i);
        }
        selectOnly(designer, elements.at(chosen));
        // Selecting a block element numbers the orders from 0 without gaps; equal values keep the
        // sequence in which the elements were added.
        for (int i = 0; i < elements.size(); ++i)
            QCOMPARE(elements.at(i)->blockOrder, i);
        // For a block element the order is the first row. Its entries count from 1 while the
        // stored order counts from 0, so the entry's index is the new order.
        CPWItem *order = designer->grid->items.first();
        QCOMPARE(order->entries, (QStringList{"1", "2", "3"}));
        order->combo->setCurrentIndex(entry);
        QList<int> result;
        for (sReportItem *element : elements)
            result << element->blockOrder;
        QCOMPARE(result, after);
    }

    void selectionAndPictures()
    {
        auto window = open(CReportCreator::DESIGNER_REPORT);
        CReportCreator *designer = window->content;
        sReportItem *a = drop(designer, QStringLiteral("Title"), QPointF(100, 100));
        sReportItem *b = drop(designer, QStringLiteral("Author"), QPointF(100, 300));
        selectOnly(designer, a);
        QCOMPARE(designer->grid->items.size(), 6);
        // A second selected element empties the grid, since its rows describe a single element.
        b->container->setSelected(true);
        designer->OnPageSelectionChanged();
        QCOMPARE(designer->grid->table->rowCount(), 0);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::green);
        // A picture has no rows to edit, so the grid stays empty although exactly one element is
        // selected.
        sReportItem *picture = designer->canvas->addImageItem(image, QPoint(50, 50));
        selectOnly(designer, picture);
        QCOMPARE(designer->grid->table->rowCount(), 0);
    }

    // --- property grid ---

    void gridRows()
    {
        // Tests the grid alone, without a designer, so the results depend only on the rows given
        // to it.
        CPropertiesWidget grid(books->file.get(), settings.get(), nullptr);
        grid.resize(300, 200);
        grid.show();
        QCOMPARE(grid.table->rowCount(), 0);
        QCOMPARE(grid.table->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));
        QCOMPARE(grid.table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));

        auto *text = new CPWItem(QStringLiteral("Text"), QStringLiteral("old"));
        auto *other = new CPWItem(QStringLiteral("Other"), QStringLiteral("kept"));
        auto *align = new CPWItem(QStringLiteral("Alignement"), CPWItem::ROW_ALIGNMENT);
        align->alignment = 2;
        auto *list = new CPWItem(QStringLiteral("Image #"), CPWItem::ROW_LIST);
        list->entries = QStringList{"1", "2"};
        // The index lies outside the two entries. The combo box falls back to the first one, but
        // the row keeps its 5 until the user chooses; macroKeysSurviveChanges depends on this.
        list->currentIndex = 5;
        grid.setItems({text, other, align, list});
        QCOMPARE(grid.table->rowCount(), 4);
        QCOMPARE(align->combo->currentText(), QStringLiteral("Right"));
        QCOMPARE(list->combo->currentIndex(), 0);
        QCOMPARE(list->currentIndex, 5);

        // The spy is made after the rows are set, so filling the table does not count as a change.
        QSignalSpy changed(&grid, &CPropertiesWidget::dataChanged);
        // Editing the value cell of the first row must reach that row only and send a single
        // signal.
        grid.table->item(0, 1)->setText(QStringLiteral("new"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(text->valueText, QStringLiteral("new"));
        QCOMPARE(other->valueText, QStringLiteral("kept"));

        // The index and the stored code differ: entry 1 stores 4, while entry 2, "Right", happens
        // to store 2.
        align->combo->setCurrentIndex(1);
        QCOMPARE(align->alignment, 4);
        align->combo->setCurrentIndex(2);
        QCOMPARE(align->alignment, 2);
        list->combo->setCurrentIndex(1);
        QCOMPARE(list->currentIndex, 1);
        // One signal for the text, two for the alignment and one for the list add up to 4.
        QCOMPARE(changed.size(), 4);
    }

    // Lists in a grid as narrow as the designer's panel gets: the chosen entry shows whole in
    // its cell (the captions give up room they do not need) and the open list shows every
    // entry whole.
    void gridListsReadWhole()
    {
        // The host is declared before the grid, its child, so the grid is destroyed first and
        // takes itself off the parent. The other way round, the host would delete an object on the
        // stack.
        QWidget host;
        host.resize(250, 300);
        CPropertiesWidget grid(books->file.get(), settings.get(), &host);
        grid.resize(250, 300);
        auto *symbol = new CPWItem(QStringLiteral("Type"), CPWItem::ROW_LIST);
        // Collects every label between the two ends of the type range, so a new long label within
        // it is measured too.
        for (int type = sReportItem::BARCODE_QR; type <= sReportItem::BARCODE_UPC; ++type)
            symbol->entries << sReportItem::barcodeTypeLabel(type);
        symbol->currentIndex = symbol->entries.indexOf(QStringLiteral("Interleaved 2 of 5"));
        auto *field = new CPWItem(QStringLiteral("Field"), CPWItem::ROW_LIST);
        field->entries = QStringList{"Title", "Custom field 1", "Custom field 12"};
        field->currentIndex = 2;
        grid.setItems({new CPWItem(QStringLiteral("Text"), QStringLiteral("a")), symbol, field});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Gives the texts that do not fit their place; the failure message lists them one per
        // line.
        const QStringList cut = SkLook::clippedTexts(&host);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        for (CPWItem *row : {symbol, field}) {
            QComboBox *combo = row->combo;
            // The list has to be open before its entries have a real layout to measure.
            combo->showPopup();
            const QFontMetrics metrics(combo->view()->font());
            for (int i = 0; i < combo->count(); ++i) {
                const QRect room = combo->view()->visualRect(combo->model()->index(i, 0));
                // The text needs 8 pixels to spare within its line, so one that just touches the
                // edge fails as well.
                QVERIFY2(metrics.horizontalAdvance(combo->itemText(i)) + 8 <= room.width(),
                         qPrintable(combo->itemText(i)));
            }
            combo->hidePopup();
        }
    }

    void choosersCancelled_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("colour") << int(CPWItem::ROW_COLOR);
        QTest::newRow("font") << int(CPWItem::ROW_FONT);
    }

    void choosersCancelled()
    {
        QFETCH(int, kind);
        QWidget host;
        CPropertiesWidget grid(books->file.get(), settings.get(), &host);
        host.show();
        // The type of the value chooses the kind of row: a colour makes a colour row, a font a
        // font row.
        CPWItem *row = kind == CPWItem::ROW_COLOR ? new CPWItem(QStringLiteral("Color"), QColor(Qt::red))
                                                  : new CPWItem(QStringLiteral("Font"), QFont(QStringLiteral("Times"), 16));
        grid.setItems({row});
        QSignalSpy changed(&grid, &CPropertiesWidget::dataChanged);
        ModalScript script;
        script.then([kind](QWidget *dialog) {
            if (kind == CPWItem::ROW_FONT) {
                auto *content = dialog->findChild<CTextDlg *>();
                QVERIFY(content);
                // With no text row in the grid, the font dialog shows the word "Text" as its
                // sample.
                QCOMPARE(content->sampleText, QStringLiteral("Text"));
            }
            ModalScript::click(QStringLiteral("Cancel"))(dialog);
        });
        script.start();
        row->button->click();
        SkTest::verifyFinished(script);
        // The signal is sent even when the dialog is cancelled. A receiver must therefore expect a
        // change in which the value is the same as before.
        QCOMPARE(changed.size(), 1);
        // A font row has no colour of its own, so its colour must still be the default, invalid
        // one.
        QCOMPARE(row->color, kind == CPWItem::ROW_COLOR ? QColor(Qt::red) : QColor());
        if (kind == CPWItem::ROW_FONT)
            QCOMPARE(row->font.pointSize(), 16);
    }

    // --- strips ---

    void tileGlides()
    {
        QCOMPARE(CILItem::stepToward(0, 10), 5);
        QList<int> steps;
        int y = 0;
        while (y != 10) {
            const int next = CILItem::stepToward(y, 10);
            steps << next - y;
            y = next;
        }
        // Each step covers half of the remaining way, rounded up: 10 left gives 5, then 5 gives 3,
        // 2 gives 1 and 1 gives 1. Rounded down, the last step would be 0 and the loop would never
        // end.
        QCOMPARE(steps, (QList<int>{5, 3, 1, 1}));
        // The same rule works upwards: from 10 to 0 the first step also lands on 5.
        QCOMPARE(CILItem::stepToward(10, 0), 5);
    }

    void stripClicksAndDrags()
    {
        QWidget area;
        area.resize(400, 600);
        CIconList strip(nullptr, settings.get(), &area);
        strip.setGeometry(10, 10, 100, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QList<CILItem *> tiles;
        for (const char *name : {"one", "two", "three"})
            tiles << strip.addItem(QLatin1String(name), 0, nullptr);
        // One tile is selected beforehand, to show that a click on another one leaves it alone.
        tiles.at(1)->selected = true;
        QSignalSpy selected(&strip, &CIconList::itemSelected);
        QSignalSpy dropped(&strip, &CIconList::itemDropped);
        QSignalSpy after(&strip, &CIconList::signalItemDrop);

        // A click without moving selects and keeps the other selection.
        strip.OnStartDD(tiles.at(0));
        const QPoint press = strip.pressPosition;
        // The button is released 4 and 5 pixels away from the press point, which still counts as a
        // click and not as a drag.
        strip.pollDrag(&area, press + QPoint(4, 5), false);
        QCOMPARE(selected.size(), 1);
        QVERIFY(tiles.at(0)->selected);
        QVERIFY(tiles.at(1)->selected);

        // Dragging the first below the third.
        strip.OnStartDD(tiles.at(0));
        const QPoint start = strip.pressPosition;
        // 4 + 64 * 3 + 20 gives 216, which is below all three tiles.
        const QPoint below = strip.mapToGlobal(QPoint(40, 4 + 64 * 3 + 20));
        // A move of 20 pixels with the button down is enough to start the drag and bring up the
        // ghost.
        strip.pollDrag(&area, start + QPoint(0, 20), true);
        QVERIFY(strip.dragging);
        QVERIFY(strip.ghost);
        strip.pollDrag(&area, below, true);
        strip.pollDrag(&area, below, false);
        QCOMPARE(strip.tiles(), (QList<CILItem *>{tiles.at(1), tiles.at(2), tiles.at(0)}));
        // A drop within the strip sends signalItemDrop alone. No itemDropped is sent, and the
        // selection signal still stands at the one from the click.
        QCOMPARE(after.size(), 1);
        QCOMPARE(dropped.size(), 0);
        QCOMPARE(selected.size(), 1);

        // Out of the strip: back in place, reported with the cursor position.
        strip.OnStartDD(tiles.at(2));
        // The strip ends at x = 110 in the area, so this point is well outside it.
        const QPoint outside = area.mapToGlobal(QPoint(300, 300));
        strip.pollDrag(&area, strip.pressPosition + QPoint(30, 0), true);
        strip.pollDrag(&area, outside, true);
        strip.pollDrag(&area, outside, false);
        QCOMPARE(strip.tiles(), (QList<CILItem *>{tiles.at(1), tiles.at(2), tiles.at(0)}));
        QCOMPARE(dropped.size(), 1);
        // The second argument is the global cursor position, which the designer's
        // OnBlockItemDropped takes to find the place on the canvas.
        QCOMPARE(dropped.first().at(1).toPoint(), outside);
        // This signal follows a drop outside as well, so it does not by itself tell that the order
        // has changed.
        QCOMPARE(after.size(), 2);
        QVERIFY(!strip.ghost);
    }

    void emptyStripFillsItsContainer()
    {
        CIconList strip(nullptr, settings.get(), nullptr);
        strip.resize(100, 300);
        CILContainer *container = strip.containers.first();
        // The strip is never shown here, so the layout is asked for directly.
        container->layoutItems();
        // Without tiles there is nothing to give the inner widget a height, so it has to take the
        // container's instead of shrinking to nothing.
        QCOMPARE(container->inner->height(), container->height());
        QCOMPARE(container->inner->width(), 78);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included below it.
SK_TEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
