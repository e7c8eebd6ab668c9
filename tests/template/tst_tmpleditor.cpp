#include "ctefielddlg.h"
#include "ctefielddlgwin.h"
#include "ctepage.h"
#include "ctepageitem.h"
#include "ctepageitemhandle.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "templatetestsupport.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using SkTest::ModalScript;

// The template editor's canvas and commands on the standard book template.
class TestTmplEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> file;
    std::unique_ptr<CTmplEditorWin> win;
    CTmplEditor *editor = nullptr;

    int boxOf(const QString &key, bool nameBox) const
    {
        for (int i = 0; i < editor->boxes.size(); ++i) {
            if (editor->boxes.at(i)->key == key && editor->boxes.at(i)->isNameBox() == nameBox)
                return i;
        }
        return -1;
    }

    const CDataFile::sfielddata *working(const QString &key) const
    {
        const int i = CDataFile::findKeyInFields(editor->workingFields, key);
        return i < 0 ? nullptr : &editor->workingFields.at(i);
    }

    // Answers the field dialog: chooses catalogue row `row` (0 keeps the field), types an ID
    // when given, and presses Ok.
    static ModalScript::Step fieldDialog(int row, const QString &id = QString(),
                                         int type = -1)
    {
        return [row, id, type](QWidget *dialog) {
            auto *win = qobject_cast<CTEFieldDlgWin *>(dialog);
            QVERIFY(win);
            CTEFieldDlg *dlg = win->content;
            if (row > 0)
                dlg->predefinedList->setCurrentRow(row);
            if (type >= 0)
                dlg->typeBox->setCurrentIndex(dlg->typeCodes.indexOf(type));
            if (!id.isEmpty())
                dlg->idEdit->setText(id);
            if (dlg->titleEdit->text().isEmpty())
                dlg->titleEdit->setText(QStringLiteral("New field"));
            dlg->okButton->click();
        };
    }

    void run(ModalScript &script, const std::function<void()> &command)
    {
        script.start();
        command();
        SkTest::verifyFinished(script);
    }

    // The two boxes of the field with `key` overlap no box of another field on its page.
    bool overlapsNothing(const QString &key) const
    {
        bool any = false;
        for (const CTEPageItem *mine : qAsConst(editor->boxes)) {
            if (mine->key != key)
                continue;
            any = true;
            for (const CTEPageItem *other : qAsConst(editor->boxes)) {
                if (other->key != key && mine->geometry().intersects(other->geometry()))
                    return false;
            }
        }
        return any;
    }

    QPoint inEditor(const QPoint &canvasPoint) const
    {
        return editor->canvas->mapTo(editor, canvasPoint);
    }

private slots:
    void initTestCase() { settings = makeTemplateSettings(); }

    void init()
    {
        file.reset(new CDataFile(nullptr, settings.get()));
        fillBookCollection(*file);
        win = openTemplateEditor(file.get(), settings.get());
        editor = win->content;
    }

    void cleanup()
    {
        win.reset();
        file.reset();
    }

    // The first page as boxes at the fields' cells; the list holds every field but the Icon.
    void opensOnTheFirstPage()
    {
        QCOMPARE(editor->pageBox->count(), 2);
        QCOMPARE(editor->shownPage, 0);
        int onFirst = 0;
        for (const CDataFile::sfielddata &field : qAsConst(file->fields)) {
            if (field.page == 1 && field.type != CDataFile::FT_ICON)
                ++onFirst;
        }
        QCOMPARE(editor->boxes.size(), 2 * onFirst);
        const CDataFile::sfielddata *title = working(QStringLiteral("title"));
        const QRect name = editor->boxes.at(boxOf(QStringLiteral("title"), true))->geometry();
        QCOMPARE(name, QRect((title->cells[0] & 0xff) * 8, (title->cells[0] >> 8) * 8,
                             (title->cellSizes[0] & 0xff) * 8, (title->cellSizes[0] >> 8) * 8));
        QCOMPARE(editor->fieldList->count(), file->fields.size()); // empty row, no Icon
        QCOMPARE(editor->fieldList->item(0)->data(Qt::UserRole).toInt(), -1);
        QCOMPARE(win->windowTitle(), QStringLiteral("Template Editor"));
        QCOMPARE(win->size(), QSize(850, 595));
    }

    // Only an index of an existing box selects one.
    void selectBoxIndexes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("selects");
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("-7") << -7 << false;
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << -2 << true; // count - 1
        QTest::newRow("count") << -3 << false;
        QTest::newRow("beyond") << -4 << false;
    }

    void selectBoxIndexes()
    {
        QFETCH(int, index);
        QFETCH(bool, selects);
        const int count = editor->boxes.size();
        if (index == -2)
            index = count - 1;
        else if (index == -3)
            index = count;
        else if (index == -4)
            index = count + 5;
        editor->boxes.at(1)->setSelected(true);
        editor->selectBox(index, true);
        QCOMPARE(editor->selectedBoxes().size(), selects ? 1 : 0);
        if (selects)
            QCOMPARE(editor->selectedBoxes().first(), index);
        else
            QCOMPARE(editor->fieldList->currentRow(), 0);
    }

    // A drop lands on the nearest grid line and inside the page.
    void dropSnapsToTheGrid_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected"); // -1: the far edge's last grid line
        QTest::newRow("3 right stays") << QPoint(3, 0) << QPoint(80, 80);
        QTest::newRow("4 right goes on") << QPoint(4, 0) << QPoint(88, 80);
        QTest::newRow("5 down goes on") << QPoint(0, 5) << QPoint(80, 88);
        QTest::newRow("beyond left") << QPoint(-500, 0) << QPoint(0, 80);
        QTest::newRow("beyond top") << QPoint(0, -500) << QPoint(80, 0);
        QTest::newRow("beyond right") << QPoint(2000, 0) << QPoint(-1, 80);
        QTest::newRow("beyond bottom") << QPoint(0, 2000) << QPoint(80, -1);
    }

    void dropSnapsToTheGrid()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        CTEPageItem *box = editor->boxes.at(1);
        box->setGeometry(80, 80, 132, 20); // widths that are no multiple of 8
        editor->pressPoint = inEditor(QPoint(90, 90));
        editor->dragList = {1};
        editor->moveDragged(editor->pressPoint + offset);
        editor->dragList.clear();
        const int W = editor->canvas->width();
        const int H = editor->canvas->height();
        const QPoint at = box->pos();
        QCOMPARE(at.x() % 8, 0);
        QCOMPARE(at.y() % 8, 0);
        if (expected.x() >= 0)
            QCOMPARE(at.x(), expected.x());
        if (expected.y() >= 0)
            QCOMPARE(at.y(), expected.y());
        QVERIFY2(box->geometry().right() < W && box->geometry().bottom() < H,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        if (expected.x() < 0)
            QVERIFY(at.x() + box->width() > W - 8);
        if (expected.y() < 0)
            QVERIFY(at.y() + box->height() > H - 8);
    }

    // Only a drag that started in this editor may be dropped on it; a drop moves the dragged
    // boxes by the way from the press.
    void onlyOwnDragsAreDropped()
    {
        QMimeData own;
        own.setData(QStringLiteral("int/x-tm-item"), QByteArray());
        QMimeData foreign;
        foreign.setText(QStringLiteral("title"));
        const QPoint at = inEditor(QPoint(300, 300));
        QDragEnterEvent early(at, Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &early);
        QVERIFY(!early.isAccepted()); // no drag of its own is running

        CTEPageItem *box = editor->boxes.at(1);
        box->setGeometry(80, 80, 128, 24);
        editor->pressPoint = inEditor(QPoint(90, 90));
        editor->dragList = {1};
        QDragEnterEvent other(at, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &other);
        QVERIFY(!other.isAccepted());
        QDragEnterEvent enter(at, Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(editor->pressPoint + QPoint(43, 21), Qt::MoveAction, &own, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(editor, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(box->pos(), QPoint(120, 104)); // 123 and 101 to the nearest lines
        editor->dragList.clear();
    }

    // Handles resize in whole cells, never below 16 pixels, and keep the box on the page.
    void handlesResizeInCells_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRect>("expected");
        const QRect start(160, 160, 80, 40);
        QTest::newRow("right +13") << 3 << QPoint(13, 0) << start.adjusted(0, 0, 8, 0);
        QTest::newRow("right +15") << 3 << QPoint(15, 0) << start.adjusted(0, 0, 8, 0);
        QTest::newRow("right +16") << 3 << QPoint(16, 0) << start.adjusted(0, 0, 16, 0);
        QTest::newRow("right to 10 wide") << 3 << QPoint(-70, 0) << QRect(160, 160, 16, 40);
        QTest::newRow("left to 10 wide keeps right edge") << 7 << QPoint(70, 0)
                                                          << QRect(224, 160, 16, 40);
        QTest::newRow("bottom +24") << 5 << QPoint(0, 24) << start.adjusted(0, 0, 0, 24);
        QTest::newRow("top-left -16,-16") << 0 << QPoint(-16, -16) << start.adjusted(-16, -16, 0, 0);
        QTest::newRow("left beyond the page") << 7 << QPoint(-400, 0) << QRect(0, 160, 240, 40);
        QTest::newRow("top beyond the page") << 1 << QPoint(0, -400) << QRect(160, 0, 80, 200);
    }

    void handlesResizeInCells()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, move);
        QFETCH(QRect, expected);
        CTEPageItem *box = editor->boxes.at(1);
        box->setMaximumSize(editor->canvas->width() - 8, editor->canvas->height() - 16);
        box->setGeometry(160, 160, 80, 40);
        CTEPageItemHandle *h = box->handles[handle];
        const QRect g = box->geometry();
        const QPoint centres[8] = {g.topLeft(), {g.x() + g.width() / 2, g.y()},
                                   {g.x() + g.width(), g.y()},
                                   {g.x() + g.width(), g.y() + g.height() / 2},
                                   {g.x() + g.width(), g.y() + g.height()},
                                   {g.x() + g.width() / 2, g.y() + g.height()},
                                   {g.x(), g.y() + g.height()}, {g.x(), g.y() + g.height() / 2}};
        const QPoint press = centres[handle];
        h->pressPoint = press;
        h->startRect = box->geometry();
        h->currentRect = h->startRect;
        h->resizeTo(press + move);
        QCOMPARE(box->geometry(), expected);
        const QRect page(0, 0, editor->canvas->width(), editor->canvas->height());
        QVERIFY(page.contains(box->geometry()));
    }

    // A name box is no higher than 64 pixels: a move that asks for more is ignored whole.
    void nameBoxHeightLimit()
    {
        CTEPageItem *name = editor->boxes.at(0);
        QVERIFY(name->isNameBox());
        name->setGeometry(160, 160, 80, 16);
        CTEPageItemHandle *top = name->handles[1];
        top->pressPoint = QPoint(200, 160);
        top->startRect = name->geometry();
        top->resizeTo(QPoint(200, 80));
        QCOMPARE(name->geometry(), QRect(160, 160, 80, 16));
    }

    // Mouse work on the canvas: clicks select, Ctrl toggles, Shift reaches a box below a
    // selected one, a right click on empty canvas keeps the selection, a press outside does
    // nothing.
    void mouseSelection()
    {
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
        const int a = boxOf(QStringLiteral("publ"), false);
        const int b = boxOf(QStringLiteral("format"), false);
        const QPoint pa = inEditor(editor->boxes.at(a)->geometry().center());
        const QPoint pb = inEditor(editor->boxes.at(b)->geometry().center());
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, pa);
        QCOMPARE(editor->selectedBoxes(), QList<int> {a});
        QCOMPARE(editor->fieldList->currentItem()->text(), QStringLiteral("Publisher"));
        QTest::mouseClick(editor, Qt::LeftButton, Qt::ControlModifier, pb);
        QCOMPARE(editor->selectedBoxes().size(), 2);
        // A plain press on one of the selected keeps both, ready to be dragged together.
        QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, pb);
        QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, pb);
        QCOMPARE(editor->selectedBoxes().size(), 2);
        QTest::mouseClick(editor, Qt::LeftButton, Qt::ControlModifier, pa);
        QCOMPARE(editor->selectedBoxes(), QList<int> {b});
        // Right click on empty canvas: no menu, selection kept.
        const QPoint empty = inEditor(QPoint(650, 520));
        QCOMPARE(editor->boxAt(650, 520), -1);
        QTest::mouseClick(editor, Qt::RightButton, Qt::NoModifier, empty);
        QVERIFY(!editor->contextMenu->isVisible());
        QCOMPARE(editor->selectedBoxes(), QList<int> {b});
        // Outside the canvas nothing changes.
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(700, 580));
        QCOMPARE(editor->selectedBoxes(), QList<int> {b});
        QCOMPARE(editor->pressPoint, QPoint(0, 0));
        // Shift on a spot where the selected box lies above an unselected one.
        CTEPageItem *upper = editor->boxes.at(b);
        const int lower = a;
        editor->boxes.at(lower)->setGeometry(upper->geometry());
        upper->raise();
        QTest::mouseClick(editor, Qt::LeftButton, Qt::ShiftModifier, pb);
        QVERIFY(editor->boxes.at(lower)->isSelected());
        QVERIFY(upper->isSelected());
    }

    // Boxes moved on one page are where they were left after a visit to another page, and
    // their cells are written into the fields.
    void geometryIsKeptAcrossPages()
    {
        const int i = boxOf(QStringLiteral("publ"), false);
        editor->boxes.at(i)->setGeometry(16, 400, 128, 24);
        editor->pageBox->setCurrentIndex(1);
        QCOMPARE(editor->shownPage, 1);
        const CDataFile::sfielddata *publ = working(QStringLiteral("publ"));
        QCOMPARE(publ->cells[1], (50 << 8) | 2);
        QCOMPARE(publ->cellSizes[1], (3 << 8) | 16);
        editor->pageBox->setCurrentIndex(0);
        QCOMPARE(editor->boxes.at(boxOf(QStringLiteral("publ"), false))->geometry(),
                 QRect(16, 400, 128, 24));
        // The collection itself has not changed.
        QCOMPARE(file->fields.at(file->findFieldByKey(QStringLiteral("publ"))).cells[1],
                 (10 << 8) | 1);
    }

    // A new field goes to the first free spot of 16 × 5 cells; touching does not block.
    void freePlace()
    {
        editor->pageBox->setCurrentIndex(1);
        qDeleteAll(editor->boxes);
        editor->boxes.clear();
        int column = -1, row = -1;
        QVERIFY(editor->findFreePlace(&column, &row));
        QCOMPARE(QPoint(column, row), QPoint(0, 0));
        auto *box = new CTEPageItem(editor->canvas, settings.get(), file.get(), false);
        box->setGeometry(0, 0, 128, 40); // cells (0,0) to (15,4)
        editor->boxes.append(box);
        QVERIFY(editor->findFreePlace(&column, &row));
        QCOMPARE(QPoint(column, row), QPoint(16, 0));
    }

    // Add from the catalogue: the field takes the record with a key no field has and lands on
    // the first free spot of the shown page, its two boxes selected. A full page leaves it at
    // the top left.
    void addFieldFromCatalogue()
    {
        CDataFile::spage page;
        page.name = QStringLiteral("Empty");
        editor->workingPages.append(page);
        editor->refillPages();
        editor->pageBox->setCurrentIndex(2);
        const int before = editor->workingFields.size();
        ModalScript script;
        script.then(fieldDialog(8)); // Price, taken: price2
        run(script, [this] { editor->fieldAddButton->click(); });
        QCOMPARE(editor->workingFields.size(), before + 1);
        const CDataFile::sfielddata &added = editor->workingFields.last();
        QCOMPARE(added.key, QStringLiteral("price2"));
        QCOMPARE(added.type, int(CDataFile::FT_NUMBER));
        QCOMPARE(added.flags & 1, 1);
        QCOMPARE(added.page, 3);
        QCOMPARE(added.cells[0], 0);
        QCOMPARE(added.cells[1], 2 << 8);
        QVERIFY(added.secondTitle.isEmpty());
        const QList<int> selected = editor->selectedBoxes();
        QCOMPARE(selected.size(), 2);
        QCOMPARE(editor->boxes.at(selected.at(0))->key, QStringLiteral("price2"));

        // Copies go beside it, with keys ending in 3 and 4 (digits of the key are dropped
        // before a number is tried).
        ModalScript copies;
        copies.then(fieldDialog(0)).then(fieldDialog(0));
        run(copies, [this] {
            editor->fieldList->setCurrentRow(editor->fieldList->count() - 1);
            editor->OnCopyField();
            editor->fieldList->setCurrentRow(editor->fieldList->count() - 1);
            editor->OnCopyField();
        });
        const CDataFile::sfielddata &first = editor->workingFields.at(editor->workingFields.size() - 2);
        QCOMPARE(first.key, QStringLiteral("price3"));
        QCOMPARE(first.cells[0], 16);
        QCOMPARE(editor->workingFields.last().key, QStringLiteral("price4"));
        QCOMPARE(editor->workingFields.last().cells[0], 32);

        // On the full first page no spot is free: the field goes to the first page with room
        // (the third), shown with the field chosen, and overlaps nothing there.
        editor->pageBox->setCurrentIndex(0);
        ModalScript full;
        full.then(fieldDialog(0, QStringLiteral("extra")));
        run(full, [this] { editor->OnAddField(); });
        QCOMPARE(editor->workingFields.last().key, QStringLiteral("extra"));
        QCOMPARE(editor->workingFields.last().page, 3);
        QCOMPARE(editor->pageBox->currentIndex(), 2);
        QCOMPARE(editor->workingFields.last().cells[0], 48);
        QCOMPARE(editor->fieldList->currentItem()->text(), QStringLiteral("New field"));
        QVERIFY(overlapsNothing(QStringLiteral("extra")));
    }

    // A new user adds a field to the standard template, whose pages are both full: the field
    // gets a page of its own instead of landing on top of the Title; cancelled, nothing is
    // added, not even the page.
    void newFieldNeverLandsOnAnother()
    {
        ModalScript cancelled;
        cancelled.then(ModalScript::click(QStringLiteral("Cancel")));
        run(cancelled, [this] { editor->fieldAddButton->click(); });
        QCOMPARE(editor->workingPages.size(), 2);

        ModalScript added;
        added.then(fieldDialog(0, QStringLiteral("shelf")));
        run(added, [this] { editor->fieldAddButton->click(); });
        const CDataFile::sfielddata *field = working(QStringLiteral("shelf"));
        QVERIFY(field);
        QCOMPARE(editor->workingPages.size(), 3);
        QCOMPARE(field->page, 3);
        QCOMPARE(editor->pageBox->currentIndex(), 2);
        QVERIFY(overlapsNothing(QStringLiteral("shelf")));
        QVERIFY(editor->boxes.at(boxOf(QStringLiteral("shelf"), false))->isSelected());

        // A copy of it takes the next free spot of that page.
        ModalScript copied;
        copied.then(fieldDialog(0));
        run(copied, [this] { editor->OnCopyField(); });
        QCOMPARE(editor->workingFields.last().page, 3);
        QCOMPARE(editor->workingFields.last().cells[0], 16);
        QVERIFY(overlapsNothing(editor->workingFields.last().key));
    }

    // Dragging a field's editor box takes its caption along; a caption dragged alone moves
    // by itself.
    void captionMovesWithItsField()
    {
        const int editorBox = boxOf(QStringLiteral("publ"), false);
        const int nameBox = boxOf(QStringLiteral("publ"), true);
        const QPoint nameAt = editor->boxes.at(nameBox)->pos();
        const QPoint editorAt = editor->boxes.at(editorBox)->pos();
        editor->selectBox(editorBox, true);
        editor->pressPoint = inEditor(editorAt + QPoint(5, 5));
        editor->dragList = editor->dragBoxes(editorBox);
        editor->moveDragged(editor->pressPoint + QPoint(80, 40));
        editor->dragList.clear();
        QCOMPARE(editor->boxes.at(editorBox)->pos(), editorAt + QPoint(80, 40));
        QCOMPARE(editor->boxes.at(nameBox)->pos(), nameAt + QPoint(80, 40));
        editor->storeGeometry();
        const CDataFile::sfielddata *publ = working(QStringLiteral("publ"));
        QCOMPARE(publ->cells[0], ((nameAt.y() + 40) / 8 << 8) | ((nameAt.x() + 80) / 8));

        editor->selectBox(nameBox, true);
        QCOMPARE(editor->dragBoxes(nameBox), QList<int>{nameBox});
    }

    // After a field's type is changed in the dialog the list still shows that field, and its
    // boxes stay chosen.
    void editKeepsTheFieldChosen()
    {
        editor->selectBox(boxOf(QStringLiteral("code2"), false), true);
        QCOMPARE(editor->fieldList->currentItem()->text(), QStringLiteral("Dewey"));
        ModalScript script;
        script.then(fieldDialog(0, QString(), CDataFile::FT_INTEGER));
        run(script, [this] { editor->fieldEditButton->click(); });
        QCOMPARE(working(QStringLiteral("code2"))->type, int(CDataFile::FT_INTEGER));
        QVERIFY(editor->fieldList->currentRow() > 0);
        QCOMPARE(editor->fieldList->currentItem()->text(), QStringLiteral("Dewey"));
        QVERIFY(editor->boxes.at(boxOf(QStringLiteral("code2"), false))->isSelected());
        QVERIFY(editor->fieldEditButton->isEnabled());
    }

    // A key whose field was deleted in this run cannot be taken by a new field before Ok:
    // applying would give the deleted field's values to it.
    void deletedKeyIsNotReused()
    {
        editor->selectBox(boxOf(QStringLiteral("code1"), false), true);
        ModalScript del;
        del.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                            QStringLiteral("delete selected items"),
                                            QStringLiteral("Yes")));
        run(del, [this] { editor->fieldDelButton->click(); });
        QVERIFY(!working(QStringLiteral("code1")));

        ModalScript add;
        add.then([](QWidget *dialog) {
               auto *dlg = qobject_cast<CTEFieldDlgWin *>(dialog)->content;
               dlg->titleEdit->setText(QStringLiteral("Shelf code"));
               dlg->idEdit->setText(QStringLiteral("code1"));
               dlg->okButton->click();
           })
                .then(ModalScript::expectMessage(QStringLiteral("Error"),
                                                 QStringLiteral("ID already exists!"),
                                                 QStringLiteral("Ok")))
                .then([](QWidget *dialog) {
                    auto *dlg = qobject_cast<CTEFieldDlgWin *>(dialog)->content;
                    dlg->idEdit->setText(QStringLiteral("shelfcode"));
                    dlg->okButton->click();
                });
        run(add, [this] { editor->OnAddField(); });
        QCOMPARE(editor->workingFields.last().key, QStringLiteral("shelfcode"));

        // Choosing the catalogue's LoC record proposes another key as well.
        ModalScript loc;
        loc.then(fieldDialog(5));
        run(loc, [this] { editor->OnAddField(); });
        QCOMPARE(editor->workingFields.last().key, QStringLiteral("code3"));
    }

    // Deleting page 2 of 4: its fields go, except those the program relies on, which move to
    // the first page; later pages move down; fields on no page stay.
    void deletePageKeepsFixedFields()
    {
        CDataFile::spage page;
        page.name = QStringLiteral("Third");
        editor->workingPages.append(page);
        page.name = QStringLiteral("Fourth");
        editor->workingPages.append(page);
        editor->refillPages();
        editor->refillFieldList();
        const int id = CDataFile::findKeyInFields(editor->workingFields, QStringLiteral("id"));
        editor->workingFields[id].page = 2;
        const int vol = CDataFile::findKeyInFields(editor->workingFields, QStringLiteral("vol"));
        editor->workingFields[vol].page = 3;
        const int loc = CDataFile::findKeyInFields(editor->workingFields, QStringLiteral("loc"));
        editor->workingFields[loc].page = 4;
        const int onSecond = std::count_if(editor->workingFields.cbegin(),
                                           editor->workingFields.cend(),
                                           [](const CDataFile::sfielddata &f) { return f.page == 2; });
        const int before = editor->workingFields.size();

        editor->pageBox->setCurrentIndex(1);
        QVERIFY(editor->pageDelButton->isEnabled());
        ModalScript yes;
        yes.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                            QStringLiteral("Item details"), QStringLiteral("Yes")));
        run(yes, [this] { editor->pageDelButton->click(); });

        QCOMPARE(editor->workingPages.size(), 3);
        QCOMPARE(editor->pageBox->count(), 3);
        QCOMPARE(editor->workingFields.size(), before - onSecond + 1);
        const CDataFile::sfielddata *kept = working(QStringLiteral("id"));
        QVERIFY(kept);
        QCOMPARE(kept->page, 1);
        QCOMPARE(working(QStringLiteral("vol"))->page, 2);
        QCOMPARE(working(QStringLiteral("loc"))->page, 3);
        QCOMPARE(working(QStringLiteral("thumb"))->page, 0);
        QVERIFY(!working(QStringLiteral("edition")));
        // It was given a free spot of the first page.
        QCOMPARE(editor->shownPage, 0);
        const QRect spot = editor->boxes.at(boxOf(QStringLiteral("id"), true))->geometry();
        for (const CTEPageItem *box : qAsConst(editor->boxes)) {
            if (box->key != QLatin1String("id"))
                QVERIFY2(!box->geometry().intersects(spot), qPrintable(box->key));
        }
        // The first page cannot be deleted.
        QVERIFY(!editor->pageDelButton->isEnabled());
        editor->OnDelPage();
        QCOMPARE(editor->workingPages.size(), 3);
    }

    // Move to page: "title", "images" and "authors" stay; others (also "id") move.
    void moveToPage()
    {
        for (const QString &key : {QStringLiteral("title"), QStringLiteral("publ"),
                                   QStringLiteral("id")})
            editor->boxes.at(boxOf(key, false))->setSelected(true);
        QCOMPARE(editor->pageActions.size(), 2);
        editor->pageActions.at(1)->setChecked(true);
        editor->OnMoveSelectedTopage();
        QCOMPARE(working(QStringLiteral("title"))->page, 1);
        QCOMPARE(working(QStringLiteral("publ"))->page, 2);
        QCOMPARE(working(QStringLiteral("id"))->page, 2);
        QCOMPARE(editor->shownPage, 1);
        QCOMPARE(editor->selectedBoxes().size(), 4); // both boxes of publ and id
        QVERIFY(!editor->pageActionGroup->checkedAction());
    }

    // Button limits: ten pages at most; fixed fields cannot be deleted.
    void controlLimits()
    {
        editor->fieldList->setCurrentRow(1); // Title
        QVERIFY(!editor->fieldDelButton->isEnabled());
        QVERIFY(editor->fieldEditButton->isEnabled());
        editor->fieldList->setCurrentRow(4);
        QVERIFY(editor->fieldDelButton->isEnabled());
        editor->fieldList->setCurrentRow(0);
        QVERIFY(!editor->fieldEditButton->isEnabled());
        CDataFile::spage page;
        while (editor->workingPages.size() < 10)
            editor->workingPages.append(page);
        editor->refillPages();
        QVERIFY(!editor->pageAddButton->isEnabled());
        editor->OnAddPage(); // no dialog opens
        QCOMPARE(editor->workingPages.size(), 10);
    }

    // Pages are added and renamed through the page dialog; titles are folded and cut to 32.
    void addAndEditPage()
    {
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *title = dialog->findChild<QLineEdit *>();
            QCOMPARE(title->text(), QStringLiteral("Add On"));
            auto *icons = dialog->findChild<QListWidget *>();
            QCOMPARE(icons->count(), 3);
            QCOMPARE(icons->currentRow(), 2);
            title->setText(QStringLiteral("  Loans   and    returns of the whole family  "));
            ModalScript::click(QStringLiteral("Ok"))(dialog);
        });
        run(script, [this] { editor->pageAddButton->click(); });
        QCOMPARE(editor->workingPages.size(), 3);
        QCOMPARE(editor->workingPages.last().name, QStringLiteral("Loans and returns of the whol"
                                                                  "e f"));
        QCOMPARE(editor->pageBox->currentIndex(), 2);
        QVERIFY(editor->boxes.isEmpty());

        ModalScript edit;
        edit.then([](QWidget *dialog) {
            auto *icons = dialog->findChild<QListWidget *>();
            QCOMPARE(icons->count(), 4);
            QCOMPARE(icons->item(0)->text(), QStringLiteral("Current"));
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Loans"));
            ModalScript::click(QStringLiteral("Cancel"))(dialog);
        });
        run(edit, [this] { editor->pageEditButton->click(); });
        QCOMPARE(editor->workingPages.last().name.left(5), QStringLiteral("Loans"));
        QVERIFY(editor->workingPages.last().name.size() > 5);
    }

    // Cancel after many changes leaves the collection file byte for byte as it was; Ok asks,
    // and a No leaves everything as it was with the editor open.
    void cancelAndDecline()
    {
        const QByteArray before = SkCollectionBuilder::save(*file);
        editor->boxes.at(1)->setGeometry(200, 200, 64, 24);
        editor->workingFields.remove(5);
        editor->workingFields[3].type = CDataFile::FT_STRING;
        editor->workingPages.removeLast();
        ModalScript no;
        no.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                           QStringLiteral("APPLY template changes"),
                                           QStringLiteral("No")));
        win->show();
        run(no, [this] { editor->okButton->click(); });
        QCOMPARE(editor->result, -1);
        QVERIFY(win->isVisible());
        QCOMPARE(SkCollectionBuilder::save(*file), before);
        editor->cancelButton->click();
        QCOMPARE(editor->result, -1);
        QVERIFY(!win->isVisible());
        QCOMPARE(SkCollectionBuilder::save(*file), before);
    }

    // Ok with Yes applies: the boxes' last moves, a type change and a removal reach the
    // collection and every item.
    void okApplies()
    {
        const int i = boxOf(QStringLiteral("publ"), false);
        editor->boxes.at(i)->move(8, 480);
        const int pages = CDataFile::findKeyInFields(editor->workingFields, QStringLiteral("pages"));
        editor->workingFields[pages].type = CDataFile::FT_STRING;
        editor->workingFields.remove(CDataFile::findKeyInFields(editor->workingFields,
                                                                QStringLiteral("code2")));
        ModalScript yes;
        yes.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                            QStringLiteral("APPLY template changes"),
                                            QStringLiteral("Yes")));
        win->show();
        run(yes, [this] { editor->okButton->click(); });
        QCOMPARE(editor->result, 0);
        QCOMPARE(file->findFieldByKey(QStringLiteral("code2")), -1);
        const int publ = file->findFieldByKey(QStringLiteral("publ"));
        QCOMPARE(file->fields.at(publ).cells[1], (60 << 8) | 1);
        const int p = file->findFieldByKey(QStringLiteral("pages"));
        QCOMPARE(file->fields.at(p).type, int(CDataFile::FT_STRING));
        QCOMPARE(*static_cast<QString *>(file->records.at(3)->values.at(p)), QStringLiteral("103"));
        for (CDataFile::slinedata *item : qAsConst(file->records))
            QCOMPARE(item->values.size(), file->fields.size());
    }
};

SK_TEST_MAIN(TestTmplEditor)
#include "tst_tmpleditor.moc"
