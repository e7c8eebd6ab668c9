/*
 * Tests the drop areas that hold field chips, and the Layout Manager that arranges a collection's
 * fields with six of them. The first half builds bare areas and drives slots, gliding, drags and
 * the chip payload by hand. The second half fills a new collection from layout texts, opens the
 * window on it, edits, and reads the layouts back from the stored texts to see what OK or Cancel
 * left. Drags run without a mouse: the static dragRunner is replaced by a function that calls
 * dropPayload directly, and cleanup puts the real one back.
 */
#include "clayoutmanagerdlg.h"
#include "clayoutmanagerdlgwin.h"
#include "clmcontainer.h"
#include "clmcontainerwidget.h"
#include "clmitem.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

using SkTest::ModalScript;

// The drop areas with their field chips, and the Layout Manager built on them.
class TestLayoutManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Replaced by makeCollection, so a window opened on the old collection must be closed before
    // that is called again.
    std::unique_ptr<CDataFile> data;

    // Fields: 0 title, 1 images (an Image List), 2 icon, 3 year, 4 notes.
    void makeCollection(const QStringList &layoutTexts = QStringList())
    {
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder builder(data.get());
        builder.emptyTemplate(QStringLiteral("Layouts"));
        builder.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        builder.addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
        builder.addField(CDataFile::FT_ICON, QStringLiteral("icon"));
        builder.addField(CDataFile::FT_INTEGER, QStringLiteral("year"));
        builder.addField(CDataFile::FT_TEXT, QStringLiteral("notes"));
        data->fields[0].title = QStringLiteral("Title");
        data->fields[1].title = QStringLiteral("Pictures");
        data->fields[3].title = QStringLiteral("Year");
        data->fields[4].title = QStringLiteral("Notes");
        data->layoutTexts = layoutTexts;
        // Without texts the layouts stay empty, which is how a test gets a collection that has no
        // layout of its own.
        if (layoutTexts.isEmpty()) {
            data->layouts.clear();
            return;
        }
        // The layouts are read from the texts, so the texts have to be assigned first.
        QVERIFY(CDataFile::getLayouts(data.get(), data->layouts));
    }

    // Builds the stored text of one placed field. entry(0, "year", "left") gives
    // 0|000000|year|100|, then two fonts, and ends in |left|hide. Entries are joined with #, and a
    // whole layout is its name, the entries and the template name joined with &. These separators
    // are the reason names containing them are refused further down.
    static QString entry(int area, const QString &key, const QString &align = "none",
                         const QString &image = "hide")
    {
        return QStringLiteral("%1|000000|%2|100|Arial,12,-1,5,50,0,0,0,0,0|Arial,10,-1,5,50,0,0,0,0,0"
                              "|visible|visible|none|333333|%3|%4")
                .arg(area)
                .arg(key, align, image);
    }

    // Three layouts: "Main" (title and year in Center, images in Header, notes Bottom),
    // "Second", "Third".
    QStringList threeLayouts() const
    {
        // The areas run 0, 4, 0, 2 on purpose: a layout rebuilt by the window comes out sorted by
        // area, so the order alone tells an untouched text from a rewritten one.
        const QString items = QStringList {entry(0, "title"),
                                           entry(4, "images"),
                                           entry(0, "year", "left"),
                                           entry(2, "notes")}
                                      .join('#');
        return {"Main&" + items + "&default", "Second&" + items + "&default",
                "Third&" + entry(1, "year") + "&default"};
    }

    // Lists an area's chips from top to bottom. A null entry in chips is the open drop slot and is
    // shown as <slot>, so it must be tested before use.
    static QStringList chipTexts(CLMContainer *area)
    {
        QStringList texts;
        for (const CLMItem *chip : area->content->chips)
            texts << (chip ? chip->text : QStringLiteral("<slot>"));
        return texts;
    }

    // Adds a chip the way the area keeps its own: as a child widget, which the area then owns, and
    // as an entry in chips. Both are needed, since the list decides the order and the parent the
    // lifetime. The chip has no proper position until layoutItems() runs.
    static CLMItem *chip(CLMContainerWidget *area, const QString &text, int fieldIndex = 0)
    {
        auto *item = new CLMItem(nullptr, area);
        item->text = text;
        item->fieldIndex = fieldIndex;
        area->chips.append(item);
        item->show();
        return item;
    }

    // An area shown in a window of its own, with chips "a" to "c".
    struct Area
    {
        // Owns the window; content only points at the widget inside it and must not be used once
        // frame is gone.
        std::unique_ptr<CLMContainer> frame;
        CLMContainerWidget *content = nullptr;
    };
    // The fixed size matters, because dropSlots expects a content width that follows from it. The
    // chips are laid out last, when the frame has its size and is shown.
    Area makeArea(const QStringList &texts)
    {
        Area area;
        area.frame.reset(new CLMContainer(settings.get(), nullptr));
        area.frame->resize(180, 190);
        area.content = area.frame->content;
        for (const QString &text : texts)
            chip(area.content, text);
        area.frame->show();
        area.content->layoutItems();
        return area;
    }

    // Does the same as chipTexts for a bare content widget, which is what the drag tests hold.
    static QStringList texts(CLMContainerWidget *content)
    {
        QStringList list;
        for (const CLMItem *item : content->chips)
            list << (item ? item->text : QStringLiteral("<slot>"));
        return list;
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    // Runs after each test, failed ones too. The tests install runners that capture their local
    // variables by reference, so a runner left in place would refer to variables that no longer
    // exist.
    void cleanup() { CLMContainerWidget::dragRunner = [](QDrag *drag) { return drag->exec(Qt::MoveAction); }; }

    // A field title longer than its chip ends in an ellipsis instead of running out of the chip
    // at both ends: wide letters fill the upper half of the line up to the right edge, the
    // ellipsis keeps it empty there.
    void chipTitleEndsShortened()
    {
        CLMItem chip(settings.get(), nullptr);
        chip.text = QString(40, QLatin1Char('W'));
        QImage image(chip.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter has to end before the image is saved and read, hence the inner block.
            QPainter painter(&image);
            chip.paintChip(&painter, false);
        }
        image.save(SkTest::outputPath("collection") + QStringLiteral("/chip-long-title.png"));
        const QFontMetrics metrics(chip.font());
        const int right = chip.width() - 1;
        // Finds the strip to inspect from the chip's size. For a chip 21 high with capitals 8
        // high, middle is 1 + 16 / 2 = 9 and top is 9 - 4 + 1 = 6, so rows 6 to 8 of the five
        // columns left of the edge are examined. An ellipsis sits on the baseline, below that
        // strip, while a cut W would reach into it.
        const int middle = 1 + (chip.height() - 5) / 2;
        const int top = middle - metrics.capHeight() / 2 + 1;
        QCOMPARE(SkLook::contrastingPixels(image, QRect(right - 5, top, 5, middle - top), 255, 95), 0);
    }

    // Chips stand in 24-pixel slots from y 4; a drop slot opens at y / 24 and pushes the
    // chips below it down; the content is never shorter than the viewport.
    void dropSlots_data()
    {
        QTest::addColumn<QPoint>("marker");
        QTest::addColumn<QStringList>("expected");
        // The point (-1000, -1000) stands for no marker and is also what closes an open slot.
        QTest::newRow("no slot") << QPoint(-1000, -1000) << QStringList {"a", "b", "c"};
        QTest::newRow("top slot") << QPoint(10, 5) << QStringList {"<slot>", "a", "b", "c"};
        // 30 / 24 gives slot 1. In the next row 150 / 24 gives 6, more than the three chips, so
        // the slot opens after the last one.
        QTest::newRow("second slot") << QPoint(10, 30) << QStringList {"a", "<slot>", "b", "c"};
        QTest::newRow("below the last") << QPoint(10, 150) << QStringList {"a", "b", "c", "<slot>"};
        // A point with x 0 or y 0 lies on the border and opens no slot, although y 30 alone would
        // give slot 1.
        QTest::newRow("left border") << QPoint(0, 30) << QStringList {"a", "b", "c"};
        QTest::newRow("top border") << QPoint(10, 0) << QStringList {"a", "b", "c"};
    }
    void dropSlots()
    {
        QFETCH(QPoint, marker);
        QFETCH(QStringList, expected);
        Area area = makeArea({"a", "b", "c"});
        QVERIFY(area.content->height() >= area.frame->viewport()->height());
        QCOMPARE(area.content->width(), 158);
        area.content->setDropMarker(marker.x(), marker.y());
        area.content->layoutItems();
        QCOMPARE(texts(area.content), expected);
        for (int i = 0; i < area.content->chips.size(); ++i) {
            // The slot has no widget but still takes up an index. With the slot at 1, chip "b" has
            // index 2 and its target is 24 * 2 + 4 = 52.
            if (const CLMItem *item = area.content->chips.at(i)) {
                QCOMPARE(item->targetX(), 6);
                QCOMPARE(item->targetY(), 24 * i + 4);
            }
        }
        // A second marker replaces the first.
        area.content->setDropMarker(-1000, -1000);
        // Compared without another layoutItems() call: setDropMarker itself takes the slot out of
        // the list.
        QCOMPARE(texts(area.content), QStringList({"a", "b", "c"}));
    }

    // The first placement is immediate; later moves cover half the remaining distance per
    // 30 ms tick, at least one pixel, and stop on the target.
    void glide()
    {
        Area area = makeArea({"a"});
        CLMItem *item = area.content->chips.first();
        QCOMPARE(item->pos(), QPoint(6, 4));
        // The call only sets the target; the chip is still at its old place right afterwards and
        // moves when the timer ticks.
        item->glideTo(6, 100);
        QCOMPARE(item->pos(), QPoint(6, 4));
        // From 4 to 100 the distance is 96, so the first ticks bring the chip to 52, 76 and 88.
        // The check has to catch it on the way, before it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(item->y() > 4, 200);
        QVERIFY(item->y() < 100);
        QTRY_COMPARE_WITH_TIMEOUT(item->pos(), QPoint(6, 100), 2000);
    }

    // A dragged chip lands where the target area's slot is, the source deletes its own, and
    // a drag that no area takes puts the chip back at its old place.
    void dragAndDrop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("sameArea");
        QTest::addColumn<QPoint>("dropAt");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("target");
        QTest::newRow("to the top of another area")
                << 1 << false << QPoint(10, 5) << true << QStringList {"a", "c"}
                << QStringList {"b", "x"};
        QTest::newRow("below the last of another area")
                << 0 << false << QPoint(10, 150) << true << QStringList {"b", "c"}
                << QStringList {"x", "a"};
        // The border opens no slot while hovering, as dropSlots shows, yet a drop there is still
        // taken and goes to the top.
        QTest::newRow("border pixel goes first") << 2 << false << QPoint(0, 0) << true
                                                 << QStringList {"a", "b"} << QStringList {"c", "x"};
        // With "a" lifted out, "b" and "c" remain, and 60 / 24 = 2 is the place after both. The
        // target list stays empty because it is not compared for this row.
        QTest::newRow("within the same area") << 0 << true << QPoint(10, 60) << true
                                              << QStringList {"b", "c", "a"} << QStringList();
        QTest::newRow("released outside") << 1 << false << QPoint() << false
                                          << QStringList {"a", "b", "c"} << QStringList {"x"};
    }
    // Runs one complete drag: startDrag takes the chip out and calls the runner, the runner drops
    // the payload on the target or refuses it, and the source then deletes its chip or puts it
    // back. All of this is over when startDrag returns.
    void dragAndDrop()
    {
        QFETCH(int, from);
        QFETCH(bool, sameArea);
        QFETCH(QPoint, dropAt);
        QFETCH(bool, dropped);
        QFETCH(QStringList, source);
        QFETCH(QStringList, target);
        Area a = makeArea({"a", "b", "c"});
        Area b = makeArea({"x"});
        CLMContainerWidget *to = sameArea ? a.content : b.content;
        QSignalSpy droppedSpy(a.content, &CLMContainerWidget::signalDroped);
        QSignalSpy selected(to, &CLMContainerWidget::itemSel);
        // The colour marks this chip, so the check below can tell that the chip's settings
        // travelled with it and not just its text.
        a.content->chips.at(from)->titleColor = QColor(Qt::red);
        // Takes the place of QDrag::exec, which would wait for a real mouse, and returns the same
        // kind of answer: MoveAction if the drop was taken, IgnoreAction if not.
        CLMContainerWidget::dragRunner = [&](QDrag *drag) {
            // The source's chip is out of its list while the drag runs.
            if (!dropped)
                return Qt::IgnoreAction;
            return to->dropPayload(drag->mimeData(), drag->source(), dropAt) ? Qt::MoveAction
                                                                              : Qt::IgnoreAction;
        };
        // A chip's geometry is in the coordinates of the area, so its centre is a point on which
        // startDrag finds that chip.
        a.content->startDrag(a.content->chips.at(from)->geometry().center());
        QCOMPARE(texts(a.content), source);
        if (!sameArea)
            QCOMPARE(texts(b.content), target);
        // The source reports the end of the drag exactly once, for a refused drag as well as for a
        // taken one.
        QCOMPARE(droppedSpy.count(), 1);
        // A dragged chip left behind as a widget, or a slot left open in the list, would make the
        // two numbers differ.
        QCOMPARE(a.content->findChildren<CLMItem *>().size(), a.content->chips.size());
        if (dropped) {
            QCOMPARE(selected.count(), 1);
            // A drop announces a null selection, which tells listeners to let go of the chip they
            // hold; the old one may just have been deleted.
            QCOMPARE(selected.first().first().value<void *>(), nullptr);
            const QString moved = QStringLiteral("abc").mid(from, 1);
            for (const CLMItem *item : to->chips) {
                if (item->text == moved) {
                    QCOMPARE(item->titleColor, QColor(Qt::red));
                    // A dropped chip stands on its slot at once.
                    QCOMPARE(item->pos(), QPoint(item->targetX(), item->targetY()));
                }
            }
        }
    }

    // Only drags out of a drop area are taken, and only in the private format.
    void foreignDropsIgnored()
    {
        Area a = makeArea({"a"});
        QMimeData data;
        // Made without settings or parent, as it only holds the values to be encoded.
        CLMItem model(nullptr, nullptr);
        model.text = QStringLiteral("stranger");
        data.setData(QLatin1String(CLMContainerWidget::MimeType), CLMContainerWidget::encodeChip(&model));
        QObject other;
        // The format is right in both calls, so the refusal can only come from the source: first
        // an object that is no drop area, then none at all.
        QVERIFY(!a.content->dropPayload(&data, &other, QPoint(10, 5)));
        QVERIFY(!a.content->dropPayload(&data, nullptr, QPoint(10, 5)));
        QMimeData text;
        text.setText(QStringLiteral("plain"));
        // Here the source is right and the format is wrong.
        QVERIFY(!a.content->dropPayload(&text, a.content, QPoint(10, 5)));
        QCOMPARE(texts(a.content), QStringList {"a"});
        // The same payload is taken once it comes from a drop area, which proves that the data
        // itself was valid above.
        QVERIFY(a.content->dropPayload(&data, a.content, QPoint(10, 5)));
        QCOMPARE(texts(a.content), QStringList({"stranger", "a"}));
    }

    // The payload carries every member of a chip.
    void payload()
    {
        // The values differ from one another, so two members swapped between writing and reading
        // would show up. A new chip member that should survive a drag has to be added to
        // encodeChip, to decodeChip and here.
        CLMItem in(nullptr, nullptr);
        in.fieldIndex = 7;
        in.order = 42;
        in.text = QStringLiteral("Titel \u00e4");
        in.titleFont = QFont(QStringLiteral("Courier New"), 14, QFont::Bold);
        in.valueFont = QFont(QStringLiteral("Times New Roman"), 9);
        in.titleColor = QColor(1, 2, 3);
        in.valueColor = QColor(4, 5, 6);
        in.titleVisible = false;
        in.valueVisible = true;
        in.namePosition = QStringLiteral("below");
        in.alignment = QStringLiteral("center");
        in.imagePosition = QStringLiteral("top");
        CLMItem out(nullptr, nullptr);
        QVERIFY(CLMContainerWidget::decodeChip(CLMContainerWidget::encodeChip(&in), &out));
        QCOMPARE(out.fieldIndex, 7);
        QCOMPARE(out.order, 42);
        QCOMPARE(out.text, in.text);
        QCOMPARE(out.titleFont, in.titleFont);
        QCOMPARE(out.valueFont, in.valueFont);
        QCOMPARE(out.titleColor, in.titleColor);
        QCOMPARE(out.valueColor, in.valueColor);
        QCOMPARE(out.titleVisible, false);
        QCOMPARE(out.namePosition, in.namePosition);
        QCOMPARE(out.alignment, in.alignment);
        QCOMPARE(out.imagePosition, in.imagePosition);
        // A cut-off payload must be reported as false. The length is given because the bytes are
        // zero and would otherwise end the string.
        QVERIFY(!CLMContainerWidget::decodeChip(QByteArray("\0\0", 2), &out));
    }

    // The selected layout is shown area by area in stored order; entries of deleted fields
    // and of areas outside 0 to 5 get no chip and are gone after OK.
    void showAndStore()
    {
        // Two of the five entries are bad: "notes" names area 7, which does not exist, and "gone"
        // names a field the collection does not have, though its area 3 is valid.
        makeCollection({"Main&" + QStringList {entry(0, "title"), entry(4, "images"),
                                               entry(0, "year"), entry(7, "notes"),
                                               entry(3, "gone")}
                                          .join('#')
                        + "&default"});
        {
            CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
            CLayoutManagerDlg *dlg = window.content;
            QCOMPARE(chipTexts(dlg->areas.at(0)), QStringList({"Title", "Year"}));
            QCOMPARE(chipTexts(dlg->areas.at(4)), QStringList({"Pictures"}));
            for (int a : {1, 2, 3, 5})
                QVERIFY(dlg->areas.at(a)->content->chips.isEmpty());
            dlg->OnOk();
        }
        // Read again from the stored texts, so the check covers what OK wrote and not what the
        // window held in memory.
        QVERIFY(CDataFile::getLayouts(data.get(), data->layouts));
        QStringList keys;
        for (const CDataFile::layoutItem &item : data->layouts.first().items)
            keys << QString::number(item.area) + item.key;
        // OK writes the chips area by area, so "year" now comes before "images", which stood
        // second in the original text.
        QCOMPARE(keys, QStringList({"0title", "0year", "4images"}));
    }

    // Dragging a chip to another area rebuilds the working layout and sends it to the preview;
    // OK stores it, Cancel sends the collection's own layout back to the preview.
    void editSendsPreviewAndCancelRestores_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void editSendsPreviewAndCancelRestores()
    {
        QFETCH(bool, ok);
        makeCollection(threeLayouts());
        QStringList previewed;
        // Shortens a layout to its areas and keys in stored order, such as 0title,1year, so
        // previews and stored layouts can be compared as text.
        auto describe = [](const CDataFile::layoutType *layout) {
            QStringList parts;
            for (const CDataFile::layoutItem &item : layout->items)
                parts << QString::number(item.area) + item.key;
            return parts.join(',');
        };
        {
            // Created with new so that the test decides when it goes. It is deleted before the
            // layouts are read and while previewed, which the connected lambda refers to, still
            // exists.
            auto *window = new CLayoutManagerDlgWin(data.get(), settings.get(), nullptr);
            CLayoutManagerDlg *dlg = window->content;
            connect(dlg, &CLayoutManagerDlg::previewData, this,
                    [&](const CDataFile::layoutType *layout) { previewed << describe(layout); });
            CLayoutManagerDlgWin::connect(dlg, &QObject::destroyed, [] {});
            CLMContainerWidget *center = dlg->areas.at(0)->content;
            CLMContainerWidget *right = dlg->areas.at(1)->content;
            // Whatever is dragged lands at the top of area 1, since 5 / 24 is slot 0.
            CLMContainerWidget::dragRunner = [&](QDrag *drag) {
                return right->dropPayload(drag->mimeData(), drag->source(), QPoint(10, 5))
                               ? Qt::MoveAction
                               : Qt::IgnoreAction;
            };
            center->startDrag(center->chips.at(1)->geometry().center());
            // The drop alone rebuilds the working layout and sends it out, before OK or Cancel.
            // The rebuilt layout runs by area, which moves "images" from second place to the end.
            QCOMPARE(previewed.last(), QStringLiteral("0title,1year,2notes,4images"));
            if (ok)
                dlg->OnOk();
            else
                dlg->OnExit();
            delete window;
        }
        CDataFile::getLayouts(data.get(), data->layouts);
        const QString stored = describe(&data->layouts.first());
        if (ok) {
            QCOMPARE(stored, QStringLiteral("0title,1year,2notes,4images"));
        } else {
            // The original order, with area 4 before the second entry of area 0, shows that Cancel
            // left the stored text untouched.
            QCOMPARE(stored, QStringLiteral("0title,4images,0year,2notes"));
            // The preview shows the collection's layout again, not the abandoned edit.
            QCOMPARE(previewed.last(), stored);
        }
    }

    // New refuses empty names, the separators of the stored text, the word "default" and
    // names already used (in any letter case); names are tidied first.
    void newNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        const QString forbidden = "The characters \"&, #, |\" and \"default\" are forbidden!";
        // Tidying drops the spaces at both ends and reduces the three inner ones to one.
        QTest::newRow("plain") << "  Wide   view " << "" << "Wide view";
        QTest::newRow("blank") << "   " << "Wrong name!" << "";
        QTest::newRow("ampersand") << "A&B" << forbidden << "";
        QTest::newRow("hash") << "A#B" << forbidden << "";
        QTest::newRow("bar") << "A|B" << forbidden << "";
        // The word is refused inside a longer name and in any letter case, not just as the whole
        // name.
        QTest::newRow("default inside") << "MyDeFaultish" << forbidden << "";
        QTest::newRow("taken, other case") << "second" << "Name is occupied!" << "";
    }
    void newNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        makeCollection(threeLayouts());
        CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
        // checkNewName writes the tidied name back through the pointer and returns the message to
        // show; an empty message means the name is accepted.
        QString name = typed;
        QCOMPARE(window.content->checkNewName(&name), refusal);
        if (refusal.isEmpty())
            QCOMPARE(name, stored);
    }

    // New (after one refused name) copies the selected layout under the new name, and the
    // selection stays; Delete is off for the first layout and selects the row that follows.
    void newAndDelete()
    {
        makeCollection(threeLayouts());
        CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
        CLayoutManagerDlg *dlg = window.content;
        QVERIFY(!dlg->deleteButton->isEnabled());
        // The steps run one after the other on the modal windows that slotAddSetting opens.
        // start() has to come first, because slotAddSetting does not return until its last prompt
        // is closed.
        ModalScript script;
        script.then(ModalScript::type(0, "a|b"))
                .then(ModalScript::click("Ok"))
                .then(ModalScript::expectMessage("Error", "are forbidden!", "Ok"))
                .then([](QWidget *prompt) {
                    // The prompt comes back with what was typed.
                    QCOMPARE(prompt->findChild<QLineEdit *>()->text(), QStringLiteral("a|b"));
                    // type() only builds a step, so it is called here with the prompt to act at
                    // once.
                    ModalScript::type(0, "Copy")(prompt);
                })
                .then(ModalScript::click("Ok"));
        script.start();
        dlg->slotAddSetting();
        SkTest::verifyFinished(script);
        QCOMPARE(dlg->layoutList->count(), 4);
        QCOMPARE(dlg->layoutList->currentRow(), 0);
        QCOMPARE(dlg->workingLayouts.last().name, QStringLiteral("Copy"));
        QCOMPARE(dlg->workingLayouts.last().items.size(), dlg->workingLayouts.first().items.size());

        // Row 2 is "Third", whose single chip is "Year" in area 1, so the areas visibly follow the
        // selection.
        dlg->layoutList->setCurrentRow(2);
        QVERIFY(dlg->deleteButton->isEnabled());
        QCOMPARE(chipTexts(dlg->areas.at(1)), QStringList({"Year"}));
        // With "Third" gone, "Copy" moves up from row 3 to row 2 and becomes current, showing the
        // chips it took over from "Main".
        dlg->slotDelSetting();
        QCOMPARE(dlg->layoutList->currentRow(), 2);
        QCOMPARE(dlg->layoutList->currentItem()->text(), QStringLiteral("Copy"));
        QCOMPARE(chipTexts(dlg->areas.at(0)), QStringList({"Title", "Year"}));
        // Now the last row is deleted and none follows, so the selection goes to the row above, 1.
        dlg->slotDelSetting();
        QCOMPARE(dlg->layoutList->count(), 2);
        QCOMPARE(dlg->layoutList->currentRow(), 1);
    }

    // "Hide Empty Fields" changes the collection at once; only OK keeps it.
    void hideEmptyFields_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ok keeps") << true << true;
        QTest::newRow("cancel restores") << false << false;
    }
    void hideEmptyFields()
    {
        QFETCH(bool, ok);
        QFETCH(bool, expected);
        makeCollection(threeLayouts());
        {
            CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
            window.content->hideEmptyBox->setChecked(true);
            QVERIFY(data->hideEmptyFields);
            // Without OK nothing else is called: closing the window by leaving the block is enough
            // to bring the old value back. The value is therefore checked after the block.
            if (ok)
                window.content->OnOk();
        }
        QCOMPARE(data->hideEmptyFields, expected);
    }

    // Clicking a chip marks it and fills the sample; the image position is offered only for
    // an Image List, and a drop leaves no chip current.
    void chipSelection()
    {
        makeCollection(threeLayouts());
        CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
        CLayoutManagerDlg *dlg = window.content;
        window.show();
        QVERIFY(!dlg->titleFontButton->isEnabled());
        QVERIFY(dlg->sampleLabel->text().isEmpty());
        // The second chip of area 0 is "year", stored with alignment "left", which is entry 1 of
        // the alignment box below.
        CLMItem *year = dlg->areas.at(0)->content->chips.at(1);
        QTest::mouseClick(year, Qt::LeftButton);
        QCOMPARE(dlg->currentChip, year);
        QVERIFY(year->selected);
        QVERIFY(dlg->titleFontButton->isEnabled());
        QVERIFY(!dlg->imagePositionBox->isEnabled());
        QCOMPARE(dlg->alignBox->currentIndex(), 1);
        QVERIFY(dlg->sampleLabel->text().contains("<div align=\"left\">"));
        QVERIFY(dlg->sampleLabel->text().contains("Title: Value"));
        QCOMPARE(year->imagePosition, QStringLiteral("hide"));

        dlg->titleHiddenBox->setChecked(true);
        QVERIFY(!year->titleVisible);
        // Item 1 is "year" only because the edit has rebuilt the working layout by area. In the
        // stored order item 1 is "images".
        QVERIFY(!dlg->workingLayouts.first().items.at(1).titleVisible);
        dlg->namePositionBox->setCurrentIndex(2);
        QCOMPARE(year->namePosition, QStringLiteral("below"));

        // Area 4 holds the Image List field. Choosing it must also unmark the year chip, as one
        // chip is current at a time.
        CLMItem *pictures = dlg->areas.at(4)->content->chips.first();
        QTest::mouseClick(pictures, Qt::LeftButton);
        QVERIFY(!year->selected);
        QVERIFY(dlg->imagePositionBox->isEnabled());
        dlg->imagePositionBox->setCurrentIndex(1);
        QCOMPARE(pictures->imagePosition, QStringLiteral("top"));

        // Sends the null selection that a drop sends; the window must forget its chip, empty the
        // sample and switch the boxes off.
        dlg->areas.at(0)->content->OnItemSel(nullptr);
        QVERIFY(!dlg->currentChip);
        QVERIFY(dlg->sampleLabel->text().isEmpty());
        QVERIFY(!dlg->alignBox->isEnabled());
    }

    // A collection without layouts shows the default placement; template files whose names
    // hold a separator of the stored text are not offered, and a missing template reads as
    // "default".
    void defaultsAndTemplates()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               + "/TavrinFS/templatePreview.zfk/";
        QVERIFY(QDir().mkpath(folder));
        // The files stay empty, since only their names decide whether they are offered.
        for (const char *name : {"Clean.html", "Bad&name.html", "Bad#hash.html", "Bad|bar.html"}) {
            QFile file(folder + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Set before the window is built, so that its template list is read from the folder made
        // above.
        settings->dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        makeCollection();
        // With no stored layout, a field's previewArea decides its place: the title goes to area 4
        // and the year to area 1.
        data->fields[0].previewArea = 4;
        data->fields[3].previewArea = 1;
        {
            CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
            CLayoutManagerDlg *dlg = window.content;
            QCOMPARE(dlg->layoutList->count(), 1);
            QCOMPARE(chipTexts(dlg->areas.at(4)), QStringList({"Title"}));
            QCOMPARE(chipTexts(dlg->areas.at(1)), QStringList({"Year"}));
            // Entry 0 is the default and entry 1 is Clean.html; the three names with separators
            // are kept in skippedTemplates instead.
            QCOMPARE(dlg->templateBox->count(), 2);
            QCOMPARE(dlg->templateBox->itemData(1).toString(), QStringLiteral("Clean.html"));
            QCOMPARE(dlg->skippedTemplates.size(), 3);
            // The skipped names are told once, when the window shows.
            ModalScript script;
            script.then(ModalScript::expectMessage("Error", "Bad&name.html", "Ok"));
            // Started before show(), because the message appears while the window is being shown
            // and would otherwise wait for an answer.
            script.start();
            window.show();
            SkTest::verifyFinished(script);
            dlg->templateBox->setCurrentIndex(1);
            dlg->OnOk();
        }
        QVERIFY(CDataFile::getLayouts(data.get(), data->layouts));
        QCOMPARE(data->layouts.first().templateName, QStringLiteral("Clean.html"));

        // The stored layout still names this template, so the second window has to cope with a
        // name it cannot find.
        QFile::remove(folder + "Clean.html");
        {
            CLayoutManagerDlgWin window(data.get(), settings.get(), nullptr);
            QCOMPARE(window.content->templateBox->currentIndex(), 0);
            // Selecting entry 0 does not change the stored text by itself; OK writes "default" in
            // place of the lost name.
            window.content->OnOk();
        }
        QVERIFY(CDataFile::getLayouts(data.get(), data->layouts));
        QCOMPARE(data->layouts.first().templateName, QStringLiteral("default"));
        QDir(folder).removeRecursively();
    }
};

SK_TEST_MAIN(TestLayoutManager)
#include "tst_layoutmanager.moc"
