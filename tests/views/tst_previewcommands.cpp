#include "cappsettings.h"
#include "ccamwidget.h"
#include "ccategorylist.h"
#include "cfastsearch.h"
#include "cfakecamera.h"
#include "ccombobutton.h"
#include "cdatagrid.h"
#include "cdrawbutton.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cfastedit.h"
#include "citempreview.h"
#include "clistview.h"
#include "clistwidget.h"
#include "cpreviewview.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cstorage.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "sklookcheck.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "viewfixtures.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebElement>
#include <QWebPage>
#include <QPainter>

#include <functional>
#include <memory>

using SkTest::ModalScript;

namespace {

CEntryDlg *contentOf(QWidget *dialog)
{
    auto *window = qobject_cast<CEntryDlgWin *>(dialog);
    return window ? window->content : nullptr;
}

} // namespace

// The preview pane's commands on an opened collection: the current row drives the page, the
// Details and Statistic modes, fast edit with the embedded item editor, and the grid's edit,
// Enter and column-alignment commands. Pictures of the pane in two themes.
class TestPreviewCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    CDataGrid *grid = nullptr;

    QString writeFixture(const QString &name, int count)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.defaultTemplate("Shelf");
        const QStringList authors {"Jane Austen", "Leo Tolstoy", "Frank Herbert", "Ursula Le Guin"};
        const QStringList publishers {"Penguin", "Vintage", "Ace"};
        for (int n = 0; n < count; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", QStringLiteral("Book %1").arg(n, 4, 10, QLatin1Char('0')));
            b.set(item, "authors", QStringList {authors.at(n % authors.size())});
            b.set(item, "publ", publishers.at(n % publishers.size()));
            b.set(item, "rating", 1 + n % 5);
            b.set(item, "pages", 100 + n);
            b.set(item, "plot", QStringLiteral("A story of %1.\nMore at https://example.org/%1 today.").arg(n));
            item->uniqueId = 5000 + n;
        }
        const QString path = dir->filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    int field(const QString &key) const { return data->findFieldByKey(key); }

    QString titleOfRow(int row) const
    {
        const int record = shelf->gridRowRecord(row);
        return record < 0 ? QString()
                          : *static_cast<QString *>(data->records.at(record)->values.at(field("title")));
    }

    QLineEdit *titleEditor(CEntryDlg *dlg) const
    {
        const CEntryDlg::sfieldeditor *entry = dlg->editorOf(field("title"));
        return entry ? qobject_cast<QLineEdit *>(entry->widgets.at(1)) : nullptr;
    }

    QString pageText() const { return shelf->preview->view->page()->mainFrame()->toPlainText(); }

    void withEditor(const std::function<void()> &command,
                    const std::function<void(CEntryDlg *)> &step)
    {
        ModalScript script;
        script.then([step](QWidget *dialog) {
            CEntryDlg *dlg = contentOf(dialog);
            QVERIFY(dlg);
            step(dlg);
        });
        script.start();
        command();
        SkTest::verifyFinished(script);
    }

    void selectRow(int row)
    {
        grid->setCurrentCell(row, 0);
        grid->selectRow(row);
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
        grid = shelf->listWidget->grid;
    }

    void cleanup()
    {
        window.reset();
        dir.reset();
    }

    // The current row's item goes to the page; making the same item current again does not
    // render it again.
    void currentRowDrivesThePage()
    {
        open(writeFixture("rows.zfk", 5));
        QVERIFY(!shelf->preview->isFastEditActive());
        selectRow(2);
        QTRY_VERIFY(pageText().contains(titleOfRow(2)));
        QVERIFY(pageText().contains("Publisher"));
        shelf->preview->view->setHtml("<p>marker</p>");
        grid->setCurrentCell(2, 1);
        QCOMPARE(pageText(), QString("marker"));
        selectRow(3);
        QVERIFY(pageText().contains(titleOfRow(3)));
        // The grid's commands of the pane are on, and so is the statistics page.
        QVERIFY(!CShelfkeep::commandsToCome().contains("CShelfkeep::OnDetails"));
        QVERIFY(!CShelfkeep::commandsToCome().contains("CShelfkeep::OnFastEdit"));
        QVERIFY(!CShelfkeep::commandsToCome().contains("CShelfkeep::OnStat"));
    }

    // The page shows the grid's current item as it is stored, or nothing when no row is
    // current.
    void verifyPageIsCurrent(const char *step)
    {
        const int record = grid->currentRow() >= 0 ? shelf->gridRowRecord(grid->currentRow()) : -1;
        if (record < 0) {
            QVERIFY2(!shelf->preview->item, step);
            QVERIFY2(pageText().isEmpty(), step);
            return;
        }
        const CDataFile::slinedata *item = data->records.at(record);
        QVERIFY2(shelf->preview->item == item, step);
        const QString title = *static_cast<QString *>(item->values.at(field("title")));
        const QString publisher = *static_cast<QString *>(item->values.at(field("publ")));
        QVERIFY2(pageText().contains(title), qPrintable(QString("%1: %2").arg(step, title)));
        QVERIFY2(pageText().contains(publisher), qPrintable(QString("%1: %2").arg(step, publisher)));
    }

    // After a batch edit that includes the current item, a click in the category tree, a
    // quick search, and Copy or Add while the cards are shown, the page shows the current
    // item as it is stored and the cards mark the new item current.
    void pageFollowsEveryChange()
    {
        window->show();
        open(writeFixture("follow.zfk", 6));
        selectRow(1);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTRY_VERIFY(pageText().contains(titleOfRow(1)));
        withEditor([this] { shelf->OnEditItems(); },
                   [this](CEntryDlg *dlg) {
                       QVERIFY(dlg->massEdit);
                       auto *publisher = qobject_cast<QComboBox *>(
                               dlg->editorOf(field("publ"))->widgets.at(1));
                       QVERIFY(publisher);
                       publisher->lineEdit()->setFocus();
                       publisher->lineEdit()->selectAll();
                       QTest::keyClicks(publisher->lineEdit(), "Tor Books");
                       dlg->okButton->click();
                   });
        QCOMPARE(grid->item(grid->currentRow(), 0)->data(Qt::UserRole),
                 grid->item(1, 0)->data(Qt::UserRole));
        QVERIFY(pageText().contains("Tor Books"));
        verifyPageIsCurrent("batch edit");

        // The tree's first group narrows the grid; the item shown stays current while the grid
        // holds it.
        CCategoryList *tree = shelf->categoryList;
        QTreeWidgetItem *root = tree->tree->topLevelItem(0);
        QVERIFY(root && root->childCount() > 0);
        tree->OnItemChanged(root->child(0), 0);
        verifyPageIsCurrent("category group");
        tree->OnItemChanged(root, 0);
        QCOMPARE(grid->rowCount(), 6);
        verifyPageIsCurrent("whole tree");

        // A search that leaves the shown item out empties the page.
        selectRow(0);
        QLineEdit *box = shelf->ribbon->searchBox->lineEdit;
        QTest::keyClicks(box, "Book 0004");
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, 3000);
        verifyPageIsCurrent("quick search");
        shelf->ribbon->searchBox->OnClear();
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 6, 3000);
        verifyPageIsCurrent("search cleared");

        shelf->OnThumb();
        selectRow(3);
        shelf->OnCopyItem();
        const QString copy = titleOfRow(3) + " (Copy)";
        QCOMPARE(titleOfRow(grid->currentRow()), copy);
        QVERIFY(pageText().contains(copy));
        CListView *cards = shelf->listWidget->cardView;
        QCOMPARE(cards->currentIndex().row(), grid->currentRow());
        verifyPageIsCurrent("copy");

        withEditor([this] { shelf->addButton->click(); },
                   [this](CEntryDlg *dlg) {
                       titleEditor(dlg)->setText("Dune Messiah");
                       dlg->okButton->click();
                   });
        QCOMPARE(titleOfRow(grid->currentRow()), QString("Dune Messiah"));
        QCOMPARE(cards->currentIndex().row(), grid->currentRow());
        QVERIFY(pageText().contains("Dune Messiah"));
    }

    // Details, Statistic and Edit: one button checked, the choice between the first two kept
    // in the collection, each switch marking it modified.
    void modes()
    {
        open(writeFixture("modes.zfk", 3));
        CTab *r = shelf->ribbon;
        QCOMPARE(data->options.value("details"), QString("Details"));
        QVERIFY(r->detailsSplit->mainButton->isChecked());
        selectRow(0);
        for (const QString mode : {"Stat", "Details", "Edit", "Details"}) {
            data->modified = false;
            if (mode == "Stat")
                shelf->OnStat();
            else if (mode == "Edit")
                shelf->OnFastEdit();
            else
                shelf->OnDetails();
            QCOMPARE(r->statSplit->mainButton->isChecked(), mode == "Stat");
            QCOMPARE(r->detailsSplit->mainButton->isChecked(), mode == "Details");
            QCOMPARE(r->editButton->isChecked(), mode == "Edit");
            QCOMPARE(shelf->preview->isFastEditActive(), mode == "Edit");
            QCOMPARE(!shelf->preview->view->isHidden(), mode == "Details");
            if (mode != "Edit") {
                QCOMPARE(data->options.value("details"), mode);
                QVERIFY(data->modified);
            }
        }
        // Autosave runs again once fast edit is left.
        QVERIFY(!shelf->busy);
    }

    // The item editor's webcam goes off when the pane turns to the details or the statistics.
    void detailsAndStatStopTheEditorCamera()
    {
        open(writeFixture("camera.zfk", 2));
        CFakeCameraDevices devices;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::red);
        devices.setCamera(0, std::make_shared<CFakeCamera>(QList<QImage>{frame}));
        CEntryDlg *editor = shelf->itemEditor();
        QVERIFY(editor && shelf->entryDlgWin && shelf->entryDlgWin->content == editor);
        CCamWidget *camera = editor->camera;
        QVERIFY(camera);
        for (int turn = 0; turn < 2; ++turn) {
            camera->OnStartCam();
            QVERIFY(camera->cameraOn && camera->capture);
            if (turn == 0)
                shelf->OnDetails();
            else
                shelf->OnStat();
            QVERIFY(!camera->cameraOn);
            QVERIFY(!camera->capture);
        }
    }

    // The main window goes while the item editor is open with its camera on, or while the
    // editor sits in the fast-edit pane: the editor and its camera panel go while the settings
    // still exist, hand the open camera back to them, and it is released with them.
    void closingWithTheEditorOpen_data()
    {
        QTest::addColumn<bool>("fastEdit");
        QTest::newRow("editor window") << false;
        QTest::newRow("fast-edit pane") << true;
    }

    void closingWithTheEditorOpen()
    {
        QFETCH(bool, fastEdit);
        open(writeFixture("closing.zfk", 3));
        CFakeCameraDevices devices;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        auto fake = std::make_shared<CFakeCamera>(QList<QImage> {frame});
        const std::weak_ptr<CFakeCamera> held = fake;
        devices.setCamera(0, fake);
        fake.reset();
        selectRow(1);
        CEntryDlg *editor = nullptr;
        if (fastEdit) {
            shelf->OnFastEdit();
            QVERIFY(shelf->preview->isFastEditActive());
            editor = shelf->entryDlgWin->content;
            QCOMPARE(shelf->preview->currentFastEditor(), static_cast<QWidget *>(editor));
        } else {
            editor = shelf->itemEditor();
            shelf->entryDlgWin->show();
            QVERIFY(QTest::qWaitForWindowExposed(shelf->entryDlgWin));
        }
        QVERIFY(editor->camera);
        editor->camera->OnStartCam();
        QVERIFY(editor->camera->capture);
        QCOMPARE(held.use_count(), 2L);
        window.reset();
        // Only the test's camera list holds the camera now.
        QCOMPARE(held.use_count(), 1L);
    }

    // Browsing rows in fast edit writes nothing; a change is saved when the row changes, when
    // the pane goes back to Details and before the user is asked about the changes.
    void fastEditSavesOnlyChanges()
    {
        open(writeFixture("fast.zfk", 6));
        QHash<int, QByteArray> before;
        for (const CDataFile::slinedata *item : qAsConst(data->records))
            before.insert(item->itemId, QByteArray::number(item->uniqueId) + item->modified.toString().toLatin1());
        selectRow(0);
        shelf->OnFastEdit();
        CEntryDlg *editor = shelf->entryDlgWin->content;
        QCOMPARE(shelf->preview->currentFastEditor(), static_cast<QWidget *>(editor));
        QVERIFY(shelf->preview->fastEditLabel->isAncestorOf(editor));
        QVERIFY(!editor->okButton->isVisible() && !editor->cancelButton->isVisible());
        QVERIFY(shelf->busy);
        data->modified = false;
        grid->setFocus();
        for (int row = 1; row < 6; ++row) {
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->currentRow(), row);
            QCOMPARE(titleEditor(editor)->text(), titleOfRow(row));
        }
        QVERIFY(!data->modified);
        for (const CDataFile::slinedata *item : qAsConst(data->records))
            QCOMPARE(QByteArray::number(item->uniqueId) + item->modified.toString().toLatin1(),
                     before.value(item->itemId));

        // Changed, then another row: the change is in the item and its grid row.
        const int record = shelf->gridRowRecord(5);
        titleEditor(editor)->setText("Book 0005 changed");
        selectRow(2);
        QCOMPARE(*static_cast<QString *>(data->records.at(record)->values.at(field("title"))),
                 QString("Book 0005 changed"));
        QVERIFY(data->modified);
        bool rowShown = false;
        for (int row = 0; row < grid->rowCount(); ++row)
            rowShown |= grid->item(row, field("title"))->text() == "Book 0005 changed";
        QVERIFY(rowShown);
        QCOMPARE(titleEditor(editor)->text(), titleOfRow(grid->currentRow()));

        // Changed, then Details.
        const int second = shelf->gridRowRecord(grid->currentRow());
        titleEditor(editor)->setText("Left by Details");
        shelf->OnDetails();
        QCOMPARE(*static_cast<QString *>(data->records.at(second)->values.at(field("title"))),
                 QString("Left by Details"));
        QVERIFY(!shelf->busy);

        // Changed, then the question about saving (answered No): the change is in memory.
        shelf->OnFastEdit();
        const int third = shelf->gridRowRecord(grid->currentRow());
        titleEditor(editor)->setText("Kept before the question");
        data->modified = true;
        ModalScript script;
        script.then(ModalScript::click("No"));
        script.start();
        QVERIFY(shelf->offerToSave("Would you like to save changes?"));
        SkTest::verifyFinished(script);
        QCOMPARE(*static_cast<QString *>(data->records.at(third)->values.at(field("title"))),
                 QString("Kept before the question"));
    }

    // A change of look rebuilds the editor: what was typed into the pane is saved first, and
    // the new editor comes back into the pane on the same item.
    void fastEditThroughStyleChange()
    {
        open(writeFixture("style.zfk", 3));
        selectRow(1);
        shelf->OnFastEdit();
        const int record = shelf->gridRowRecord(1);
        titleEditor(shelf->entryDlgWin->content)->setText("Typed before the new look");
        shelf->OnApplyStyle(shelf->styleActions.size() - 1);
        QCOMPARE(*static_cast<QString *>(data->records.at(record)->values.at(field("title"))),
                 QString("Typed before the new look"));
        QVERIFY(shelf->preview->isFastEditActive());
        CEntryDlg *editor = shelf->entryDlgWin->content;
        QCOMPARE(shelf->preview->currentFastEditor(), static_cast<QWidget *>(editor));
        QCOMPARE(titleEditor(editor)->text(), QString("Typed before the new look"));
        shelf->OnApplyStyle(0);
    }

    // Escape and Control+Enter inside the embedded editor leave the main window open; the
    // editor saves with Control+Enter as it does in its own window.
    void keysInsideFastEdit()
    {
        open(writeFixture("keys.zfk", 3));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        selectRow(1);
        shelf->OnFastEdit();
        CEntryDlg *editor = shelf->entryDlgWin->content;
        QLineEdit *title = titleEditor(editor);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(window->isVisible());
        QVERIFY(shelf->preview->isFastEditActive());
        title->setText("Saved by keys");
        const int record = shelf->gridRowRecord(1);
        QTest::keyPress(editor, Qt::Key_Control);
        QTest::keyPress(editor, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyRelease(editor, Qt::Key_Return, Qt::ControlModifier);
        QTest::qWait(50);
        QVERIFY(window->isVisible());
        QCOMPARE(*static_cast<QString *>(data->records.at(record)->values.at(field("title"))),
                 QString("Saved by keys"));
    }

    // A double click while fast editing opens the editor window on the item of the pane;
    // after the window closes the editor is back in the pane.
    void doubleClickDuringFastEdit()
    {
        open(writeFixture("double.zfk", 4));
        selectRow(2);
        shelf->ribbon->editButton->click();
        QVERIFY(shelf->preview->isFastEditActive());
        CEntryDlg *editor = shelf->fastEditEditor();
        QVERIFY(editor);
        titleEditor(editor)->setText("Typed in the pane");
        // The item is in the pane's editor: no window opens with a second editor on it.
        ModalScript none;
        none.graceMs = 300;
        none.start();
        emit grid->itemDoubleClicked(grid->item(2, 0));
        QTest::qWait(500);
        QVERIFY2(none.seen.isEmpty() && none.problems.isEmpty(),
                 qPrintable((none.seen + none.problems).join(", ")));
        QVERIFY(!shelf->entryDlgWin->isVisible());
        QVERIFY(shelf->preview->fastEditLabel->isAncestorOf(editor));
        QCOMPARE(titleEditor(editor)->text(), QString("Typed in the pane"));

        // The Edit button switches fast edit off again: the typed title is saved and the
        // page shows it.
        shelf->ribbon->editButton->click();
        QVERIFY(!shelf->preview->isFastEditActive());
        QVERIFY(!shelf->ribbon->editButton->isChecked());
        QVERIFY(shelf->ribbon->detailsSplit->mainButton->isChecked());
        QVERIFY(!shelf->preview->view->isHidden());
        QCOMPARE(titleOfRow(grid->currentRow()), QString("Typed in the pane"));
        QTRY_VERIFY(pageText().contains("Typed in the pane"));
        // A window edit now opens on the saved item, wherever its row went.
        QString seen;
        withEditor([this] { emit grid->itemDoubleClicked(grid->item(grid->currentRow(), 0)); },
                   [this, &seen](CEntryDlg *dlg) {
                       seen = titleEditor(dlg)->text();
                       dlg->cancelButton->click();
                   });
        QCOMPARE(seen, QString("Typed in the pane"));

        // From the statistics page it goes back to the statistics page.
        shelf->OnStat();
        shelf->ribbon->editButton->click();
        QVERIFY(shelf->preview->isFastEditActive());
        shelf->ribbon->editButton->click();
        QVERIFY(shelf->ribbon->statSplit->mainButton->isChecked());
        QVERIFY(!shelf->preview->isFastEditActive());
    }

    // Enter on the grid edits the current row's item.
    void enterEdits()
    {
        open(writeFixture("enter.zfk", 3));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        selectRow(1);
        grid->setFocus();
        QString seen;
        withEditor([this] { QTest::keyClick(grid, Qt::Key_Return); },
                   [this, &seen](CEntryDlg *dlg) {
                       seen = titleEditor(dlg)->text();
                       dlg->cancelButton->click();
                   });
        QCOMPARE(seen, titleOfRow(1));
    }

    // An edit that takes the item out of the filter removes its row and keeps the scroll
    // positions of the grid and the cards.
    void editLeavingTheFilter()
    {
        open(writeFixture("filter.zfk", 300));
        window->resize(1200, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        CDataFile::sfiltercond condition;
        condition.fieldIndex = field("publ");
        condition.op = CDataFile::OP_EQUAL;
        condition.value = "Penguin";
        condition.link = CDataFile::LINK_OR;
        data->searchFilter.conditions = {condition};
        data->activeFilter = 1;
        shelf->refillGrid(true);
        QCOMPARE(grid->rowCount(), 100);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        const int scroll = grid->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        const int cards = shelf->listWidget->cardView->verticalScrollBar()->value();
        const int row = grid->rowAt(grid->viewport()->height() / 2);
        const QString title = titleOfRow(row);
        withEditor([this, row] { emit grid->itemDoubleClicked(grid->item(row, 0)); },
                   [this](CEntryDlg *dlg) {
                       auto *publisher = qobject_cast<QComboBox *>(dlg->editorOf(field("publ"))->widgets.at(1));
                       QVERIFY(publisher);
                       publisher->setEditText("Other");
                       dlg->okButton->click();
                   });
        QCOMPARE(grid->rowCount(), 99);
        for (int r = 0; r < grid->rowCount(); ++r)
            QVERIFY(titleOfRow(r) != title);
        QCOMPARE(grid->verticalScrollBar()->value(), scroll);
        QCOMPARE(shelf->listWidget->cardView->verticalScrollBar()->value(), cards);
    }

    // "Edit Template" in the editor writes nothing and ends in the template command.
    void editTemplateResult()
    {
        open(writeFixture("template.zfk", 2));
        data->modified = false;
        // The edit is dropped and the template editor is asked for; declining it changes nothing.
        ModalScript script;
        script.then([this](QWidget *dialog) {
                  CEntryDlg *dlg = contentOf(dialog);
                  QVERIFY(dlg);
                  titleEditor(dlg)->setText("Not written");
                  dlg->OnEditTemplate();
              })
                .then(ModalScript::expectMessage("Question", "Do You want to change template?", "No"));
        script.start();
        emit grid->itemDoubleClicked(grid->item(0, 0));
        SkTest::verifyFinished(script);
        QCOMPARE(titleOfRow(0), QString("Book 0000"));
        QVERIFY(!data->modified);
    }

    // The alignment menu changes the column and marks the collection modified, so the change
    // reaches the file; the Fields menu greys the first column.
    void alignmentIsKept()
    {
        const QString path = writeFixture("align.zfk", 3);
        open(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int column = 3;
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        shelf->OnGridMouseClick(&press);
        QVERIFY(shelf->fieldsMenu);
        QVERIFY(!shelf->fieldsActions.first()->isEnabled());
        QVERIFY(shelf->fieldsActions.at(1)->isEnabled());
        shelf->fieldsMenu->hide();
        data->modified = false;
        shelf->alignGroup->actions().at(1)->trigger();
        QVERIFY(data->modified);
        const int f = data->findFieldByKey(data->gridColumns.at(column).key);
        QCOMPARE(int(data->fields.at(f).gridAlignment), 1);
        QVERIFY(grid->item(0, column)->textAlignment() & Qt::AlignHCenter);
        shelf->writeCollection(false);
        open(path);
        QCOMPARE(int(data->fields.at(f).gridAlignment), 1);
    }

    // The pane as the user sees it: the built-in page of a full item with pictures, a user
    // template, a layout that hides empty fields, and fast edit, in two themes.
    void screenshots()
    {
        const QString folder = SkTest::outputPath("preview");
        const QString templates = shelf->preview->templateFolder();
        QDir().mkpath(templates + "card");
        {
            QImage logo(64, 64, QImage::Format_RGB32);
            logo.fill(QColor("#336699"));
            logo.save(templates + "card/logo.png");
            QFile page(templates + "card.html");
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<html><head><style>body{font-family:sans-serif;background:#fdf6e3}"
                       "h1{color:#6c3d0a} .box{border:2px solid #b58900;padding:8px;margin:8px}"
                       "</style></head><body><!-- WKSTYLE --><img src=\"card/logo.png\" "
                       "style=\"float:right\"><h1>%%%VARtitle,1%%%</h1><div class=\"box\">"
                       "%%POS0%%%%POS3%%</div><div class=\"box\">%%%VARplot,0%%%: "
                       "%%%VARplot,1%%%</div></body></html>");
        }
        open(writeFixture("pictures.zfk", 4));
        window->resize(1400, 820);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        shelf->innerSplitter->setSizes({500, 900});
        // Pictures of the first item, with captions.
        const int images = field("images");
        const int record = shelf->gridRowRecord(0);
        CDataFile::slinedata *item = data->records.at(record);
        auto *list = static_cast<CDataFile::ImageList *>(item->values[images]);
        const QList<QColor> colours = {QColor("#8b0000"), QColor("#1e6b52"), QColor("#2d4f9e")};
        for (int i = 0; i < colours.size(); ++i) {
            QImage picture(300, 420, QImage::Format_RGB32);
            picture.fill(colours.at(i));
            QPainter painter(&picture);
            painter.setPen(Qt::white);
            painter.setFont(QFont("DejaVu Sans", 40, QFont::Bold));
            painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i + 1));
            painter.end();
            *list << shelf->storage->addImage(picture, QStringLiteral("Cover %1").arg(i + 1));
        }
        shelf->storage->loadPreviews(record, *list, true, false);
        *static_cast<QString *>(item->values[field("links")]) = "https://example.org/dune";
        const QStringList themes = {"light", "dark"};
        for (int t = 0; t < 2; ++t) {
            shelf->OnApplyStyle(t == 0 ? 0 : shelf->styleActions.size() - 1);
            shelf->OnDetails();
            data->layouts[0].templateName = "default";
            data->hideEmptyFields = false;
            shelf->preview->OnTemplateChange(nullptr);
            selectRow(1);
            selectRow(0);
            QWebFrame *frame = shelf->preview->view->page()->mainFrame();
            QTRY_VERIFY(frame->findFirstElement("img[style]").geometry().width() > 50);
            QVERIFY(pageText().contains("Book 0000"));
            QTest::qWait(50);
            QVERIFY(window->grab().save(folder + "/builtin-page-" + themes.at(t) + ".png"));

            data->layouts[0].templateName = "card.html";
            shelf->preview->OnTemplateChange(nullptr);
            QTRY_VERIFY(frame->findFirstElement("img").geometry().width() == 64);
            QVERIFY(pageText().contains("Book 0000"));
            QTest::qWait(50);
            QVERIFY(shelf->preview->grab().save(folder + "/user-template-" + themes.at(t) + ".png"));

            data->layouts[0].templateName = "default";
            data->hideEmptyFields = true;
            shelf->preview->OnTemplateChange(nullptr);
            QVERIFY(!pageText().contains("ISBN"));
            QTest::qWait(50);
            QVERIFY(shelf->preview->grab().save(folder + "/empty-fields-hidden-" + themes.at(t) + ".png"));

            shelf->OnFastEdit();
            QVERIFY(shelf->preview->isFastEditActive());
            QTest::qWait(50);
            QStringList faults = SkLook::clippedTexts(shelf->preview);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
            QVERIFY(window->grab().save(folder + "/fast-edit-" + themes.at(t) + ".png"));
        }
        shelf->OnDetails();
    }
};

SK_TEST_MAIN(TestPreviewCommands)
#include "tst_previewcommands.moc"
