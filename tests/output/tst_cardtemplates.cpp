/*
 * Drives the card templates of a collection from both ends: the bytes kept in the collection and
 * the windows that list, edit, create and draw them. Tests build their own small collection, call
 * the dialog or creator directly, and then compare the template list, the page items or the drawn
 * image. A function ending in _data fills the rows that the function of the same name fetches.
 * Where a call opens a modal window, a ModalScript has to be started before it, because the call
 * returns only once that window is closed. The settings object is shared by all tests, so a test
 * that alters it puts the old value back.
 */
#include "cardfixtures.h"
#include "cmanagerthumbnaildlg.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "cstreamformat.h"
#include "ctscontainer.h"
#include "ctscontainerwidget.h"
#include "ctsitem.h"
#include "cthumbnailsetting.h"
#include "cthumbnailsettingwin.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "uitestsettings.h"
#include "viewlistitemwidget.h"

#include <QComboBox>
#include <QDrag>
#include <QMimeData>

using SkTest::ModalScript;

// Card templates kept in a collection: their headers, rendering one item's card, deleting
// them in the Cards Manager, and the cards the quick cards creator lays out.
class TestCardTemplates : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    // The collection keeps the raw settings pointer it is given, so initTestCase must have run
    // first. Ownership passes to the caller, which keeps the collection alive longer than the
    // windows it opens on it.
    std::unique_ptr<CDataFile> books(int count, bool covers = true)
    {
        std::unique_ptr<CDataFile> file(new CDataFile(nullptr, settings.get()));
        CardFixture::fillBooks(file.get(), count, covers);
        return file;
    }

    // A header written field by field, as the report format lays it out.
    static QByteArray header(const QByteArray &magic, qint32 version, const QImage &preview)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Applied before the first write, so that whatever it sets on the stream holds for every
        // field of the header.
        CStreamFormat::apply(out);
        // writeBytes puts a four-byte length before the data, so the 27 bytes of magic take 31
        // bytes and the version number ends at byte 35.
        out.writeBytes(magic.constData(), uint(magic.size()));
        out << version << QStringLiteral("Hand made") << qint32(1) << preview;
        return bytes;
    }

    // The result follows the order of the page's containers and holds the page's own pointers, not
    // copies, so it may be used only while the report that has the page is alive.
    static QList<sReportItem *> contents(sReportPage *page)
    {
        QList<sReportItem *> list;
        // qAsConst keeps the loop from detaching the page's list.
        for (sReportItem *container : qAsConst(page->items))
            list << container->content;
        return list;
    }

private slots:
    // Runs once before all other tests; every collection and window made later points to this one
    // object.
    void initTestCase() { settings = makeUiSettings(); }

    void readHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The length is given because the text ends in a zero byte that belongs to the magic;
        // without it the array would stop at 26 bytes and index 26 below would not exist.
        const QByteArray magic("FolioShelfkeepReportFile->\0", 27);
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QTest::newRow("as written") << header(magic, 262, picture) << true;
        QTest::newRow("older version") << header(magic, 258, picture) << true;
        // 262 is still read and 263 is not, so these rows pin the highest version accepted.
        QTest::newRow("newer version") << header(magic, 263, picture) << false;
        QByteArray first = magic;
        first[0] = 'f';
        QTest::newRow("first magic byte") << header(first, 262, picture) << false;
        QByteArray last = magic;
        last[26] = '!';
        QTest::newRow("closing zero byte") << header(last, 262, picture) << false;
        // The name's length field ends at byte 39, so 40 bytes keep that length and half of the
        // first UTF-16 character: the reader is promised 18 bytes of name and finds one.
        QTest::newRow("cut in the name") << header(magic, 262, picture).left(40) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no preview") << header(magic, 262, QImage()) << true;
    }
    void readHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        sDBFile entry;
        // Filled beforehand so that the check for an empty file name shows that readHeader clears
        // the field, not merely that it was never set.
        entry.file = QStringLiteral("stale.fsr");
        QCOMPARE(CManagerThumbnailDlg::readHeader(bytes, &entry, settings.get()), readable);
        if (readable) {
            QCOMPARE(entry.name, QStringLiteral("Hand made"));
            QVERIFY(entry.file.isEmpty());
            // A template without preview is shown with the placeholder picture.
            QVERIFY(!entry.preview.isNull());
        }
    }

    // Templates whose header does not read are left out, and the positions of the others
    // are kept, so that a row names the template it shows.
    void listingKeepsPositions()
    {
        auto file = books(2);
        // The unreadable entry stands in the middle, so that row and position differ for the
        // template after it: row 1 shows position 2.
        file->cardTemplates = {CardFixture::cardTemplate(file.get(), "First", QSizeF(200, 150), "title"),
                               QByteArray("not a card template"),
                               CardFixture::cardTemplate(file.get(), "Third", QSizeF(200, 150), "title")};
        QList<int> positions;
        const QList<sDBFile> listed = CManagerThumbnailDlg::getThimbSet(file.get(), &positions);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).name, QStringLiteral("First"));
        QCOMPARE(listed.at(1).name, QStringLiteral("Third"));
        QCOMPARE(positions, (QList<int> {0, 2}));
        // Listing only skips the unreadable entry; the collection still holds it.
        QCOMPARE(file->cardTemplates.size(), 3);

        // The Cards Manager's rows act on the template they show.
        CManagerThumbnailDlg manager(file.get(), settings.get(), nullptr);
        QCOMPARE(manager.templateList->count(), 2);
        manager.templateList->setCurrentRow(1);
        // Code acting on a row has to go through positions. The bare row number 1 would reach the
        // unreadable entry instead of "Third".
        QCOMPARE(manager.positions.value(manager.templateList->currentRow()), 2);
        QVERIFY(!manager.preview->pixmap(Qt::ReturnByValue).isNull());
    }

    // The state is a list of two strings: the position of the chosen template, or -1 for none, and
    // the zooms joined with "[,]". The first zoom belongs to no single template, so template n has
    // its zoom at place n + 1.
    void deleteTemplate_data()
    {
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("after");
        const QString zooms = QStringLiteral("100[,]80[,]90[,]120");
        // Deleting position 1 takes out place 2 of the zooms, the 90; the leading 100 stays in
        // every row.
        QTest::newRow("middle, zoom goes with it")
                << QStringList {"-1", zooms} << 1 << true << QStringList {"-1", "100[,]80[,]120"};
        // The chosen template moves down when one before it goes: 2 becomes 1, and still names the
        // same template.
        QTest::newRow("before the chosen one")
                << QStringList {"2", zooms} << 0 << true << QStringList {"1", "100[,]90[,]120"};
        // With the chosen template gone no other one takes its place; the choice falls back to -1.
        QTest::newRow("the chosen one")
                << QStringList {"1", zooms} << 1 << true << QStringList {"-1", "100[,]80[,]120"};
        QTest::newRow("after the chosen one")
                << QStringList {"0", zooms} << 2 << true << QStringList {"0", "100[,]80[,]90"};
        // With three templates the valid positions are 0 to 2. For -1 and 3 the call returns false
        // and leaves both templates and state as they were.
        QTest::newRow("no row") << QStringList {"0", zooms} << -1 << false << QStringList {"0", zooms};
        QTest::newRow("beyond the list") << QStringList {"0", zooms} << 3 << false << QStringList {"0", zooms};
        // Position 0 would have its zoom at place 1, which this list lacks, so the template goes
        // and the zooms stay unchanged.
        QTest::newRow("short zoom list")
                << QStringList {"-1", "100"} << 0 << true << QStringList {"-1", "100"};
        // An empty state stays empty; no default entries are added.
        QTest::newRow("no state") << QStringList() << 0 << true << QStringList();
    }
    void deleteTemplate()
    {
        QFETCH(QStringList, state);
        QFETCH(int, position);
        QFETCH(bool, removed);
        QFETCH(QStringList, after);
        auto file = books(1);
        // Three templates, to match the three zooms that follow the leading 100 in the rows.
        for (const char *name : {"A", "B", "C"})
            file->cardTemplates << CardFixture::cardTemplate(file.get(), name, QSizeF(200, 150), "title");
        file->cardViewState = state;
        QCOMPARE(CManagerThumbnailDlg::deleteTemplate(file.get(), position), removed);
        QCOMPARE(file->cardTemplates.size(), removed ? 2 : 3);
        QCOMPARE(file->cardViewState, after);
    }

    // The manager's Delete asks first; after Yes the row goes, the next one is selected and
    // the collection is marked changed.
    void managerDelete()
    {
        auto file = books(1);
        for (const char *name : {"A", "B"})
            file->cardTemplates << CardFixture::cardTemplate(file.get(), name, QSizeF(200, 150), "title");
        // Cleared after the templates are added, so that a set flag at the end can only come from
        // the dialog.
        file->modified = false;
        CManagerThumbnailDlg manager(file.get(), settings.get(), nullptr);
        manager.templateList->setCurrentRow(1);
        ModalScript no;
        no.then(ModalScript::click(QStringLiteral("No")));
        // Started before OnDelete, which does not return until its question is answered.
        no.start();
        manager.OnDelete();
        // Keeps the event loop running until the script has done its last step, so the checks
        // below see the final state.
        QTRY_VERIFY(no.finished());
        QCOMPARE(file->cardTemplates.size(), 2);
        QVERIFY(!manager.changed);

        ModalScript yes;
        yes.then(ModalScript::click(QStringLiteral("Yes")));
        yes.start();
        manager.OnDelete();
        QTRY_VERIFY(yes.finished());
        QCOMPARE(file->cardTemplates.size(), 1);
        QCOMPARE(manager.templateList->count(), 1);
        // The deleted row 1 was the last one, so no row follows it and the selection falls back to
        // row 0.
        QCOMPARE(manager.templateList->currentRow(), 0);
        QVERIFY(manager.changed);
        QVERIFY(file->modified);
    }

    // Edit opens the template in the card designer, whose save replaces it in place; leaving
    // the designer without saving still counts as a change. New followed by Cancel in the
    // quick cards creator changes nothing.
    void managerEditAndNew()
    {
        auto file = books(2);
        for (const char *name : {"A", "B"})
            file->cardTemplates << CardFixture::cardTemplate(file.get(), name, QSizeF(200, 150), "title");
        // The bytes of "B" are kept to show that leaving the designer without saving does not
        // rewrite the template.
        const QByteArray before = file->cardTemplates.at(1);
        file->modified = false;
        CManagerThumbnailDlg manager(file.get(), settings.get(), nullptr);

        ModalScript cancel;
        cancel.then(ModalScript::click(QStringLiteral("Cancel")));
        cancel.start();
        // The cancelled New comes before any Edit, because Edit sets changed and modified, and
        // neither could then be checked for still being false.
        manager.OnNew();
        QTRY_VERIFY(cancel.finished());
        QCOMPARE(file->cardTemplates.size(), 2);
        QVERIFY(!manager.changed);
        QVERIFY(!file->modified);

        manager.templateList->setCurrentRow(1);
        ModalScript leave;
        // An edit, so that Close asks.
        leave.then([](QWidget *designer) {
            designer->findChild<CReportCreator *>()->canvas->OnGrid();
            // Posted rather than called, so that this step returns before Close opens its question
            // and the next step can answer it. With designer as context the timer is dropped if
            // the window is gone by then.
            QTimer::singleShot(0, designer, &QWidget::close);
        });
        leave.then(ModalScript::click(QStringLiteral("No")));
        leave.start();
        manager.OnEdit();
        QTRY_VERIFY(leave.finished());
        QCOMPARE(file->cardTemplates.at(1), before);
        QVERIFY(manager.changed);
        QVERIFY(file->modified);
        QCOMPARE(manager.templateList->currentRow(), 1);

        ModalScript save;
        save.then([](QWidget *dialog) {
            auto *designer = dialog->findChild<CReportCreator *>();
            QVERIFY(designer);
            // The designer has to know which template it was opened on; with position 1 its save
            // replaces "B", and the count stays at 2 instead of growing.
            QCOMPARE(designer->cardTemplateIndex, 1);
            designer->canvas->reportName = QStringLiteral("B renamed");
            QVERIFY(designer->save());
            // Nothing is unsaved at this point, so the window closes without a question and the
            // script needs no further step.
            dialog->close();
        });
        save.start();
        manager.OnEdit();
        QTRY_VERIFY(save.finished());
        QCOMPARE(file->cardTemplates.size(), 2);
        // The row's text comes from the name saved in the template, so the list has been read
        // again after the designer closed.
        QCOMPARE(manager.templateList->item(1)->text(), QStringLiteral("B renamed"));
    }

    void renderCard_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("record");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("first item") << 3 << 0 << 1.0 << QSize(176, 132);
        // Twice 176 by 132 would be 352 by 264. The expected size is one pixel more each way, so
        // the zoom is applied before the size is cut to whole pixels.
        QTest::newRow("twice the size") << 3 << 2 << 2.0 << QSize(353, 265);
        QTest::newRow("negative record") << 3 << -1 << 1.0 << QSize(10, 10);
        QTest::newRow("beyond the items") << 3 << 3 << 1.0 << QSize(10, 10);
        QTest::newRow("no items") << 0 << 0 << 1.0 << QSize(10, 10);
        QTest::newRow("absurd zoom") << 3 << 0 << 1e9 << QSize(10, 10);
    }
    void renderCard()
    {
        QFETCH(int, items);
        QFETCH(int, record);
        QFETCH(double, zoom);
        QFETCH(QSize, size);
        auto file = books(items);
        CReportCreatorWin designer(file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
        const QByteArray bytes = CardFixture::cardTemplate(file.get(), "Card", QSizeF(236, 177), "title");
        QDataStream in(bytes);
        // loadReport answers 0 when the template was read; the card is then drawn from the report
        // held by this designer.
        QCOMPARE(designer.content->canvas->loadReport(in), 0);
        const QImage card = CManagerThumbnailDlg::slotPrintReport(record, file.get(), &designer, zoom);
        QCOMPARE(card.size(), size);
        // Counts the pixels darker than middle grey, which is how the title's text is told from
        // the white ground.
        int ink = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                ink += qGray(card.pixel(x, y)) < 128;
        // A real card shows its title; the stand-in is plain white.
        QCOMPARE(ink > 0, size.width() > 10);
    }

    // The default setting on a book collection (which has a Thumbnail field): the picture,
    // one field below it and one beside it, where the layout table puts them.
    void creatorLayout()
    {
        auto file = books(2);
        CThumbnailSettingWin window(file.get(), settings.get(), nullptr);
        CThumbnailSetting *creator = window.content;
        // The numbers are positions in the collection's field list, so this puts field 3 beside
        // the picture. The lists are set before prepareCard, which lays the card out from them.
        creator->setting.fieldsBeside = {3};
        CReportCreatorWin designer(file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
        CReportCanvas *canvas = designer.content->canvas;
        creator->prepareCard(canvas);
        sReportPage *page = canvas->currentPage;
        QCOMPARE(page->size().width(), 236.0);
        QVERIFY(qAbs(page->size().height() - 177.004) < 0.001);
        const QList<sReportItem *> items = contents(page);
        // The order is fixed: the picture, then the fields below it, then the fields beside it.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->kind(), int(sReportItem::ITEM_RECORD_PICTURES));
        QCOMPARE(items.at(0)->container->mappedRect().toRect(), QRect(0, 0, 91, 91));
        QCOMPARE(items.at(1)->kind(), int(sReportItem::ITEM_FIELD));
        QCOMPARE(items.at(1)->key, QStringLiteral("title"));
        QCOMPARE(items.at(1)->font.pointSize(), 12);
        // The picture ends at 91, so the field below starts 9 units lower at 100. The one beside
        // starts at 99 and is 136 wide, ending at 235, just inside the card's 236.
        QCOMPARE(items.at(1)->container->mappedRect().toRect(), QRect(0, 100, 208, 24));
        QCOMPARE(items.at(2)->key, file->fields.at(3).key);
        QCOMPARE(items.at(2)->container->mappedRect().toRect(), QRect(99, 0, 136, 24));
    }

    // Whatever the sizes and the fields, no element has a negative size or leaves the card;
    // a collection without a Thumbnail field gets no picture slot, even with an Image List.
    void creatorEdges_data()
    {
        QTest::addColumn<int>("cardSize");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("thumbnail");
        QTest::addColumn<int>("pictures");
        QTest::newRow("picture larger than the card") << 20 << 200 << true << 1;
        QTest::newRow("picture as wide as the card") << 100 << 100 << true << 1;
        QTest::newRow("largest card") << 400 << 20 << true << 1;
        QTest::newRow("no thumbnail field") << 200 << 70 << false << 0;
    }
    void creatorEdges()
    {
        QFETCH(int, cardSize);
        QFETCH(int, iconSize);
        QFETCH(bool, thumbnail);
        QFETCH(int, pictures);
        // Declared before the window and the designer, so that it is destroyed after both of them.
        CDataFile file(nullptr, settings.get());
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_IMAGELIST, "images");
        if (thumbnail)
            b.addField(CDataFile::FT_ICON, "thumb");
        b.addField(CDataFile::FT_INTEGER, "pages");
        b.set(b.addItem(), "title", "Emma");
        CThumbnailSettingWin window(&file, settings.get(), nullptr);
        CThumbnailSetting *creator = window.content;
        creator->cardSizeBox->setValue(cardSize);
        creator->iconSizeBox->setValue(iconSize);
        // The same field is named twice here and once more beside the picture. Duplicates are not
        // merged: each mention gets an element of its own, which gives the four fields counted at
        // the end.
        creator->setting.fieldsBelow = {0, 0};
        // Looked up by key because the position of "pages" depends on whether "thumb" was added
        // before it.
        creator->setting.fieldsBeside = {0, file.findFieldByKey("pages")};
        // Assigned after the boxes were set, so the row's sizes stand whatever the boxes stored
        // while changing.
        creator->setting.cardSize = cardSize;
        creator->setting.iconSize = iconSize;
        CReportCreatorWin designer(&file, settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
        creator->prepareCard(designer.content->canvas);
        sReportPage *page = designer.content->canvas->currentPage;
        const QRectF card(QPointF(0, 0), page->size());
        int pictureSlots = 0;
        for (sReportItem *content : contents(page)) {
            const QRectF r = content->container->mappedRect();
            QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(content->key));
            // The size is capped at the card's before the test. An element larger than the card
            // thus passes only with its corner at the card's origin, while a smaller one has to
            // fit whole; 0.01 allows for rounding.
            QVERIFY2(card.adjusted(-0.01, -0.01, 0.01, 0.01).contains(QRectF(r.topLeft(), QSizeF(qMin(r.width(), card.width()), qMin(r.height(), card.height())))),
                     qPrintable(content->key));
            // Both picture kinds are counted, so an Image List field used in place of the missing
            // thumbnail would show up as well.
            pictureSlots += content->kind() == sReportItem::ITEM_RECORD_PICTURES
                            || content->kind() == sReportItem::ITEM_FIELD_IMAGE;
        }
        QCOMPARE(pictureSlots, pictures);
        QCOMPARE(contents(page).size(), 4 + pictures);
    }

    // The available fields are offered as templates (never pictures, icons or hidden
    // numbers); dragging one into "Field Right" copies it there, and OK builds the card from
    // the lists as they are then, also when no preview could be drawn (no items).
    void creatorOkReadsListsAtOk()
    {
        CDataFile file(nullptr, settings.get());
        SkCollectionBuilder(&file).defaultTemplate(QStringLiteral("Empty"));
        CThumbnailSettingWin window(&file, settings.get(), nullptr);
        CThumbnailSetting *creator = window.content;
        // List 2 holds the offered fields, and list 1 the fields beside the picture.
        CTSContainerWidget *available = creator->lists.at(2)->content;
        for (const CTSItem *chip : qAsConst(available->chips)) {
            const int type = file.fields.at(chip->fieldIndex).type;
            QVERIFY(type != CDataFile::FT_IMAGELIST && type != CDataFile::FT_ICON
                    && type != CDataFile::FT_NOEDITOR);
            QVERIFY(chip->isTemplate);
        }
        const int publisher = file.findFieldByKey("publ");
        CTSItem *offer = nullptr;
        for (CTSItem *chip : qAsConst(available->chips))
            if (chip->fieldIndex == publisher)
                offer = chip;
        QVERIFY(offer);
        QMimeData data;
        // Packed by encodeChip under the widget's own MIME type, the form in which a real drag
        // carries a chip.
        data.setData(QLatin1String(CTSContainerWidget::MimeType), CTSContainerWidget::encodeChip(offer));
        CTSContainerWidget *beside = creator->lists.at(1)->content;
        QVERIFY(beside->dropPayload(&data, available, QPoint(10, 10)));
        QCOMPARE(beside->chips.size(), 1);
        QCOMPARE(beside->chips.at(0)->fieldIndex, publisher);
        // A source list takes nothing in, and foreign drags are refused.
        QVERIFY(available->dropPayload(&data, beside, QPoint(10, 10)));
        QVERIFY(!available->chips.contains(nullptr));
        // The same data is refused when its source is not a chip list: here the source is the test
        // object. The drops leave the chip in the list it came from, and OK below still finds
        // "publ" there.
        QVERIFY(!beside->dropPayload(&data, this, QPoint(10, 10)));

        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *designer = dialog->findChild<CReportCreator *>();
            QVERIFY(designer);
            QVERIFY(designer->save());
            dialog->close();
        });
        script.start();
        creator->OnOk();
        QTRY_VERIFY(script.finished());
        QCOMPARE(creator->created, 1);
        QCOMPARE(file.cardTemplates.size(), 1);
        // The stored bytes are read back into a separate report, so the checks cover what was
        // saved and not what the designer still held.
        CReportPE saved(&file, settings.get());
        QDataStream in(file.cardTemplates.at(0));
        QCOMPARE(saved.loadReport(in), 0);
        QCOMPARE(saved.reportName, QStringLiteral("Cards"));
        QStringList keys;
        for (sReportItem *content : contents(saved.currentPage))
            keys << content->key;
        // Picture first, then the default field below, then the dropped one beside it, although
        // the collection has no items.
        QCOMPARE(keys, (QStringList {"thumb", "title", "publ"}));
    }

    // A drag that ends in a list: a chosen field leaves its list, an offered field stays
    // offered; a drag that ends nowhere puts the chip back.
    void chipDrags_data()
    {
        // The column left is the number of chips expected in the source list afterwards; -1 stands
        // for as many as before.
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("left");
        QTest::newRow("chosen field moved out") << 0 << int(Qt::MoveAction) << 0;
        QTest::newRow("chosen field dropped nowhere") << 0 << int(Qt::IgnoreAction) << 1;
        // The drag reports a move here too, but the offered list treats it as a copy and keeps its
        // chip.
        QTest::newRow("offered field copied") << 2 << int(Qt::MoveAction) << -1;
    }
    void chipDrags()
    {
        QFETCH(int, list);
        QFETCH(int, result);
        QFETCH(int, left);
        auto file = books(1);
        CThumbnailSettingWin window(file.get(), settings.get(), nullptr);
        window.show();
        CTSContainerWidget *source = window.content->lists.at(list)->content;
        // The chips need their places before a press position can be taken from the chip's
        // geometry.
        source->relayout();
        const int before = source->chips.size();
        CTSItem *chip = source->chips.first();
        // Copied before the drag, because a moved chip leaves the list and its pointer should not
        // be used afterwards.
        const int field = chip->fieldIndex;
        const auto runner = CTSContainerWidget::dragRunner;
        QByteArray payload;
        // Stands in for running a real drag, which would wait for the mouse. It notes the payload
        // while the drag object exists and answers with the row's result.
        CTSContainerWidget::dragRunner = [&payload, result](QDrag *drag) {
            payload = drag->mimeData()->data(QLatin1String(CTSContainerWidget::MimeType));
            return Qt::DropAction(result);
        };
        source->pressPosition = chip->geometry().center();
        source->startChipDrag();
        // Put back before the checks, because a failing check leaves the function at once and the
        // replaced runner would stay in force for later tests.
        CTSContainerWidget::dragRunner = runner;
        CTSItem decoded(settings.get(), nullptr);
        QVERIFY(CTSContainerWidget::decodeChip(payload, &decoded));
        QCOMPARE(decoded.fieldIndex, field);
        QCOMPARE(source->chips.size(), left < 0 ? before : left);
        // The moved chip's entry must be taken out of the list, not just left behind as a null
        // pointer.
        QVERIFY(!source->chips.contains(nullptr));
    }

    // Backgrounds are the pictures of the "cards" folder of the program's data, listed by name
    // without regard to case; the chosen one fills the card, and one that does not load
    // leaves the card without picture.
    void creatorBackgrounds()
    {
        QTemporaryDir data;
        QDir().mkpath(data.filePath("cards"));
        QImage paper(40, 30, QImage::Format_RGB32);
        paper.fill(QColor(250, 240, 200));
        QVERIFY(paper.save(data.filePath("cards/paper.png")));
        QVERIFY(paper.save(data.filePath("cards/Blue.png")));
        // Has a picture's name but no picture in it: it is listed like the others, and fails only
        // when the card loads it.
        QFile broken(data.filePath("cards/broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QFile other(data.filePath("cards/notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        auto file = books(1);
        const QString kept = settings->appFolder;
        // The folder's path comes without a closing slash, so one is added here.
        settings->appFolder = data.path() + QStringLiteral("/");
        CThumbnailSettingWin window(file.get(), settings.get(), nullptr);
        // Restored right after the window is built, before any check can leave the function; the
        // names are therefore those found during construction.
        settings->appFolder = kept;
        CThumbnailSetting *creator = window.content;
        QStringList names;
        for (int i = 0; i < creator->backgroundBox->count(); ++i)
            names << creator->backgroundBox->itemText(i);
        QCOMPARE(names, (QStringList {"None", "Blue", "broken", "paper"}));

        // Needed again for prepareCard, which puts the chosen background on the page.
        settings->appFolder = data.path() + QStringLiteral("/");
        // Entry 3 is "paper", which loads, and entry 2 is "broken", which does not. Both set the
        // fitted mode; only the image differs.
        for (int choice : {3, 2}) {
            creator->backgroundBox->setCurrentIndex(choice);
            CReportCreatorWin designer(file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
            creator->prepareCard(designer.content->canvas);
            // The reference points into the designer's page and is good only within this pass of
            // the loop.
            const background &ground = designer.content->canvas->currentPage->pageBackground;
            QCOMPARE(int(ground.mode), int(background::PictureFitted));
            QCOMPARE(ground.image.isNull(), choice == 2);
        }
        settings->appFolder = kept;
    }

    // The cards the card view draws: the size the view asks for follows the template page,
    // the zoom and the UI scale.
    void cardImageFollowsZoom()
    {
        auto file = books(2);
        CReportCreatorWin designer(file.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
        // The stream keeps its own shared copy of the bytes, so the template may be passed as a
        // temporary.
        QDataStream in(CardFixture::cardTemplate(file.get(), "Card", QSizeF(150, 150), "title"));
        QCOMPARE(designer.content->canvas->loadReport(in), 0);
        const QImage card = viewListItemWidget::renderCardImage(1, file.get(), &designer, 1.0, false, nullptr);
        QCOMPARE(card.size(), QSize(112, 112));
        const QImage half = viewListItemWidget::renderCardImage(1, file.get(), &designer, 0.5, false, nullptr);
        // Zoom 0.5 halves both sides, 112 to 56, using the same loaded report as the full-size
        // card.
        QCOMPARE(half.size(), QSize(56, 56));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc generates for it is included
// after the class; without that the test would not link.
SK_TEST_MAIN(TestCardTemplates)
#include "tst_cardtemplates.moc"
