/*
 * Drives a collection through the template editor with simulated input and checks what is left of
 * it after a save and a reload. The fixture is written to a temporary directory and opened in a
 * main window; a ModalScript is then loaded with answers, and OnEditTemplate() starts the chain of
 * dialogs that uses them up. Checks inside the script look at the editor's working fields, while
 * those at the end look at the collection read back from disk. The shelf and data pointers are
 * reached through the current window, so they must be fetched again when that window is replaced.
 */
#include "cappsettings.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "ctefielddlg.h"
#include "ctefielddlgwin.h"
#include "ctepage.h"
#include "ctepagedlgwin.h"
#include "ctepageitem.h"
#include "ctepageitemhandle.h"
#include "cthemeresources.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using SkTest::ModalScript;

// The template editor in the running program on a real display, worked through its own
// buttons, lists and mouse: a field from the catalogue, resized and moved to another page, a
// type change, a page deleted; then the collection is saved and opened again.
class TestTemplateEditorX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    // Builds eight items in memory and saves them as a collection file. The numbered titles and
    // publishers let the final checks tell the items apart, and "pages" starts as a whole number
    // so that its type can be changed later.
    QString writeFixture()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate(QStringLiteral("Shelf"));
        for (int n = 0; n < 8; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(n));
            b.set(item, QStringLiteral("pages"), 200 + n);
            b.set(item, QStringLiteral("publ"), QStringLiteral("Press %1").arg(n));
        }
        const QString path = dir->filePath(QStringLiteral("shelf.zfk"));
        // The file is flushed and closed when this object goes out of scope, so the returned path
        // is ready to be opened.
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    // Activation is up to the window manager and takes time, so this waits for it. It is called
    // again after a nested dialog closes, before input goes on in the window below.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Scrolls before clicking because visualItemRect() gives viewport coordinates, and a row out
    // of view would lie outside the area that can be clicked. The click goes to the viewport,
    // which is the widget that receives an item view's mouse input.
    static void clickRow(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(found.first()).center());
        QTRY_COMPARE(list->currentItem(), found.first());
    }

    static void click(QWidget *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        window->show();
        activate(window.get());
    }

    // The window goes before the directory that holds its open collection.
    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // The steps stand in the order in which dialogs open, not in which they finish. The editor's
    // step is still running, inside one of its click() calls, while the later steps answer the
    // page dialog, the two field dialogs and the questions. A new click that opens a dialog
    // therefore needs its own step at the matching place below.
    void wholeRoad()
    {
        const QString path = writeFixture();
        open(path);

        ModalScript script;
        script.graceMs = 20000;
        script.then(ModalScript::expectMessage(QStringLiteral("Question"),
                                               QStringLiteral("change template"),
                                               QStringLiteral("Yes")))
                .then([this](QWidget *dialog) {
                    auto *win = qobject_cast<CTmplEditorWin *>(dialog);
                    QVERIFY(win);
                    activate(win);
                    CTmplEditor *editor = win->content;

                    // A page of its own for the new field.
                    click(editor->pageAddButton);
                    // The default template has two pages, so the added one is the third, at index
                    // 2.
                    QTRY_COMPARE(editor->pageBox->count(), 3);
                    QCOMPARE(editor->pageBox->currentIndex(), 2);
                    activate(win);

                    // The field from the catalogue lands at the top left of the empty page.
                    click(editor->fieldAddButton);
                    activate(win);
                    // This index is used again after the move to another page; it stays right
                    // because no field is removed in between.
                    const int field = CDataFile::findKeyInFields(editor->workingFields,
                                                                 QStringLiteral("myrating"));
                    QVERIFY(field >= 0);
                    CTEPageItem *box = nullptr;
                    // A field has two boxes with the same key, one for its name and one for its
                    // value; this picks the value box.
                    for (CTEPageItem *b : qAsConst(editor->boxes)) {
                        if (!b->isNameBox() && b->key == QLatin1String("myrating"))
                            box = b;
                    }
                    QVERIFY(box);
                    // The value box starts two cells of 8 pixels below the top, leaving that room
                    // for the name box.
                    QCOMPARE(box->pos(), QPoint(0, 16));
                    QVERIFY(box->isSelected());

                    // Wider by its right handle: 35 pixels give four cells.
                    CTEPageItemHandle *right = box->handles[3];
                    // The handles show on a selected box, and the press needs a visible one.
                    QTRY_VERIFY(right->isVisible());
                    const QPoint grip(4, 4);
                    QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, grip);
                    // The handle follows the box's edge, so the pointer is reckoned from
                    // where the press happened on the screen.
                    const QPoint pressed = right->mapToGlobal(grip);
                    // Both distances count from the press, so the second replaces the first: 35
                    // pixels hold four whole cells, 32 pixels, and the remaining 3 are dropped.
                    for (const int dx : {20, 35}) {
                        const QPoint global = pressed + QPoint(dx, 0);
                        // The local position is worked out afresh for each move, since the handle
                        // has shifted under the pointer. A move has no button of its own; the left
                        // one is passed as held down, which makes it a drag.
                        QMouseEvent move(QEvent::MouseMove, right->mapFromGlobal(global), global,
                                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(right, &move);
                    }
                    QTest::mouseRelease(right, Qt::LeftButton, Qt::NoModifier,
                                        right->mapFromGlobal(pressed + QPoint(35, 0)));
                    QCOMPARE(box->width(), 128 + 32);

                    // To the first page through the box's context menu.
                    const QPoint at = box->mapTo(editor, QPoint(box->width() / 2, box->height() / 2));
                    // The click is sent to the editor, not to the box, hence the position mapped
                    // to the editor's coordinates.
                    QTest::mouseClick(editor, Qt::RightButton, Qt::NoModifier, at);
                    QTRY_VERIFY(editor->contextMenu->isVisible());
                    editor->contextMenu->close();
                    editor->pageActions.at(0)->trigger();
                    QTRY_COMPARE(editor->pageBox->currentIndex(), 0);
                    // A field's page counts from 1 while the page list counts from 0, so index 0
                    // is page 1.
                    QCOMPARE(editor->workingFields.at(field).page, 1);
                    activate(win);

                    // Pages becomes a String field in the field dialog.
                    clickRow(editor->fieldList, QStringLiteral("Pages"));
                    // Choosing a field in the list also shows the page it lies on, here the
                    // second.
                    QTRY_COMPARE(editor->pageBox->currentIndex(), 1);
                    // This click returns after the field dialog has closed, so the new type can be
                    // read straight away.
                    click(editor->fieldEditButton);
                    activate(win);
                    QCOMPARE(editor->workingFields.at(CDataFile::findKeyInFields(
                                                              editor->workingFields,
                                                              QStringLiteral("pages")))
                                     .type,
                             int(CDataFile::FT_STRING));

                    // The second page goes, with its fields.
                    editor->pageBox->setFocus();
                    QCOMPARE(editor->pageBox->currentIndex(), 1);
                    QVERIFY(editor->pageDelButton->isEnabled());
                    // Three pages become two, and the page added above moves down from index 2 to
                    // index 1.
                    click(editor->pageDelButton);
                    QTRY_COMPARE(editor->pageBox->count(), 2);
                    activate(win);
                    click(editor->okButton);
                })
                .then([](QWidget *dialog) {
                    // The proposed page name is accepted as it is; "Add On" is looked for after
                    // the reload.
                    QVERIFY(qobject_cast<CTEPageDlgWin *>(dialog));
                    activate(dialog);
                    ModalScript::click(QStringLiteral("Ok"))(dialog);
                })
                .then([](QWidget *dialog) {
                    auto *win = qobject_cast<CTEFieldDlgWin *>(dialog);
                    QVERIFY(win);
                    activate(win);
                    clickRow(win->content->predefinedList, QStringLiteral("My Rating"));
                    QCOMPARE(win->content->typeBox->currentText(), QStringLiteral("Rating"));
                    click(win->content->okButton);
                })
                .then([](QWidget *dialog) {
                    auto *win = qobject_cast<CTEFieldDlgWin *>(dialog);
                    QVERIFY(win);
                    activate(win);
                    CTEFieldDlg *dlg = win->content;
                    QCOMPARE(dlg->typeBox->currentText(), QStringLiteral("Integer"));
                    dlg->typeBox->setFocus();
                    QTest::keyClick(dlg->typeBox, Qt::Key_Down); // Date
                    QTest::keyClick(dlg->typeBox, Qt::Key_Down); // String
                    QCOMPARE(dlg->typeBox->currentText(), QStringLiteral("String"));
                    click(dlg->okButton);
                })
                .then(ModalScript::expectMessage(QStringLiteral("Question"),
                                                 QStringLiteral("delete selected item"),
                                                 QStringLiteral("Yes")))
                .then(ModalScript::expectMessage(QStringLiteral("Question"),
                                                 QStringLiteral("APPLY template changes"),
                                                 QStringLiteral("Yes")));
        // The script has to be running before the next call, which does not return until the
        // editor and its dialogs are done.
        script.start();
        shelf->OnEditTemplate();
        SkTest::verifyFinished(script, 30000);

        shelf->OnSaveDoc();
        // A fresh window reads the file again, so the checks below prove what was saved and not
        // what was still in memory. The old window is destroyed by this assignment, and shelf and
        // data must follow at once.
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        data = shelf->dataFile;
        open(path);

        QCOMPARE(data->pages.size(), 2);
        QCOMPARE(data->pages.at(1).name, QStringLiteral("Add On"));
        const int rating = data->findFieldByKey(QStringLiteral("myrating"));
        QVERIFY(rating >= 0);
        QCOMPARE(data->fields.at(rating).type, int(CDataFile::FT_RATING));
        QCOMPARE(data->fields.at(rating).page, 1);
        // The low byte of cellSizes[1] is the value box's width in cells: the 160 pixels reached
        // by dragging make 20.
        QCOMPARE(data->fields.at(rating).cellSizes[1] & 0xff, 20);
        const int pages = data->findFieldByKey(QStringLiteral("pages"));
        QCOMPARE(pages, -1); // it lived on the deleted page
        QCOMPARE(data->findFieldByKey(QStringLiteral("edition")), -1);
        QVERIFY(data->findFieldByKey(QStringLiteral("id")) >= 0);
        const int title = data->findFieldByKey(QStringLiteral("title"));
        const int publ = data->findFieldByKey(QStringLiteral("publ"));
        QCOMPARE(data->records.size(), 8);
        for (int n = 0; n < 8; ++n) {
            CDataFile::slinedata *item = data->records.at(n);
            // Values are found by their field's index, so an item must hold exactly one for each
            // field after fields were added and removed.
            QCOMPARE(item->values.size(), data->fields.size());
            QCOMPARE(SkCollectionBuilder::value<QString>(item, title), QStringLiteral("Book %1").arg(n));
            QCOMPARE(SkCollectionBuilder::value<QString>(item, publ), QStringLiteral("Press %1").arg(n));
            // The items are older than this field, and they all received the value 1 when it was
            // added.
            QCOMPARE(SkCollectionBuilder::value<int>(item, rating), 1);
        }
    }
};

SK_TEST_MAIN(TestTemplateEditorX11)
#include "tst_templateeditor_x11.moc"
