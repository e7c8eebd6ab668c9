#include "cappsettings.h"
#include "ccategorylist.h"
#include "cdatagrid.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "citempreview.h"
#include "clineedit.h"
#include "clistwidget.h"
#include "cratingwidget.h"
#include "cshelfkeep.h"
#include "cstreamformat.h"
#include "fs.h"
#include "mytablewidgetitem.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

using SkTest::ModalScript;

namespace {

QByteArray valueBytes(const CDataFile &file, CDataFile::slinedata *item)
{
    const QDateTime modified = item->modified;
    item->modified = QDateTime();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    CStreamFormat::apply(stream);
    file.writeRecord(stream, item);
    item->modified = modified;
    return bytes;
}

CEntryDlg *contentOf(QWidget *dialog)
{
    auto *window = qobject_cast<CEntryDlgWin *>(dialog);
    return window ? window->content : nullptr;
}

} // namespace

// The central widget's item commands on an opened collection: add, edit by double click,
// stepping through the grid from the editor, batch edit, copy, delete and unique ids.
class TestItemCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    CDataGrid *grid = nullptr;

    enum { Title, Thumb, Year, Rating, Genre, Hidden, Counter, Notes };

    // Title, thumb (no page), year, rating, genre, a field on no page, a field without an
    // editor and notes; `count` items with varied values.
    QString writeFixture(const QString &name, int count)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate(QStringLiteral("Items"));
        CDataFile::spage page;
        page.name = QStringLiteral("Main");
        file.pages.append(page);
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_ICON, "thumb");
        b.addField(CDataFile::FT_INTEGER, "year");
        b.addField(CDataFile::FT_RATING, "rating");
        b.addField(CDataFile::FT_CATEGORY, "genre");
        b.addField(CDataFile::FT_STRING, "hidden");
        b.addField(CDataFile::FT_NOEDITOR, "counter");
        b.addField(CDataFile::FT_TEXT, "notes");
        for (int i = 0; i < file.fields.size(); ++i) {
            CDataFile::sfielddata &field = file.fields[i];
            field.title = field.key;
            field.gridFlag = i < Hidden ? 1 : 0;
            field.gridPosition = i + 1;
            field.page = (i == Thumb || i == Hidden || i == Counter) ? 0 : 1;
            field.cells[0] = ((1 + 5 * i) << 8) | 1;
            field.cellSizes[0] = (2 << 8) | 30;
            field.cells[1] = ((3 + 5 * i) << 8) | 1;
            field.cellSizes[1] = (3 << 8) | 40;
        }
        const QStringList genres = {"SF", "Novel", "Poetry"};
        for (int n = 0; n < count; ++n) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", QStringLiteral("Book %1").arg(n, 4, 10, QLatin1Char('0')));
            b.set(item, "year", 1900 + n % 120);
            b.set(item, "rating", 1 + n % 5);
            b.set(item, "genre", genres.at(n % 3));
            b.set(item, "hidden", QStringLiteral("kept %1").arg(n));
            b.set(item, "counter", n * 7);
            b.set(item, "notes", QStringLiteral("Line one\nline two of %1").arg(n));
            item->uniqueId = 1000 + n;
        }
        const QString path = dir->filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    int rowOfTitle(const QString &title) const
    {
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, Title) && grid->item(row, Title)->text() == title)
                return row;
        }
        return -1;
    }

    QString titleOf(int record) const
    {
        return *static_cast<QString *>(data->records.at(record)->values.at(Title));
    }

    QWidget *fieldEditor(CEntryDlg *dlg, int field)
    {
        const CEntryDlg::sfieldeditor *entry = dlg->editorOf(field);
        return entry ? entry->widgets.at(1) : nullptr;
    }

    // Runs `command` with the editor window answered by `step`.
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

private slots:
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

    // Add: the typed item is appended with a unique id, its row appears and is selected, and
    // the collection is marked modified. Cancel adds nothing.
    void addItem()
    {
        open(writeFixture("add.zfk", 5));
        QVERIFY(!data->modified);
        withEditor([this] { shelf->OnAddItemNoWeb(); },
                   [this](CEntryDlg *dlg) {
                       static_cast<QLineEdit *>(fieldEditor(dlg, Title))->setText("Neuromancer");
                       static_cast<QLineEdit *>(fieldEditor(dlg, Year))->setText("1984");
                       dlg->okButton->click();
                   });
        QCOMPARE(data->records.size(), 6);
        QCOMPARE(titleOf(5), QStringLiteral("Neuromancer"));
        QCOMPARE(*static_cast<int *>(data->records.at(5)->values.at(Year)), 1984);
        QVERIFY(data->records.at(5)->uniqueId != 0);
        QVERIFY(data->modified);
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->item(grid->currentRow(), Title)->text(), QStringLiteral("Neuromancer"));
        QVERIFY(grid->item(grid->currentRow(), Title)->isSelected());

        withEditor([this] { shelf->OnAddItemNoWeb(); },
                   [](CEntryDlg *dlg) { dlg->cancelButton->click(); });
        QCOMPARE(data->records.size(), 6);
        QCOMPARE(grid->rowCount(), 6);
    }

    // A double click edits the row's item; after OK the row shows the new values, moves to
    // where it now sorts and stays current and selected.
    void editByDoubleClick()
    {
        open(writeFixture("edit.zfk", 5));
        grid->sortByColumn(Title, Qt::DescendingOrder);
        const int row = rowOfTitle("Book 0003");
        QCOMPARE(row, 1);
        QVERIFY(row >= 0);
        grid->setCurrentCell(row, 0);
        data->modified = false;
        withEditor([this, row] { emit grid->itemDoubleClicked(grid->item(row, 0)); },
                   [this](CEntryDlg *dlg) {
                       QCOMPARE(static_cast<QLineEdit *>(fieldEditor(dlg, Title))->text(),
                                QStringLiteral("Book 0003"));
                       static_cast<QLineEdit *>(fieldEditor(dlg, Title))->setText("Book 0003 bis");
                       dlg->okButton->click();
                   });
        QCOMPARE(titleOf(3), QStringLiteral("Book 0003 bis"));
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->item(grid->currentRow(), Title)->text(), QStringLiteral("Book 0003 bis"));
        // A title that sorts first takes the row to the top.
        withEditor([this] { emit grid->itemDoubleClicked(grid->item(1, 0)); },
                   [this](CEntryDlg *dlg) {
                       static_cast<QLineEdit *>(fieldEditor(dlg, Title))->setText("Zebra");
                       dlg->okButton->click();
                   });
        QCOMPARE(grid->item(0, Title)->text(), QStringLiteral("Zebra"));
        QCOMPARE(grid->currentRow(), 0);
        QStringList order;
        for (int r = 0; r < grid->rowCount(); ++r)
            order << grid->item(r, Title)->text();
        QCOMPARE(order, QStringList({"Zebra", "Book 0004", "Book 0002", "Book 0001", "Book 0000"}));
        QVERIFY(grid->item(grid->currentRow(), Title)->isSelected());
        QVERIFY(data->modified);
    }

    // Previous and next follow the grid as it shows: sorted, and only the items the filter
    // admits; on the last row "next" does nothing.
    void stepFollowsGridOrder()
    {
        open(writeFixture("step.zfk", 9));
        // Sort by title, descending; keep only the SF items.
        grid->sortItems(Title, Qt::DescendingOrder);
        CDataFile::sfiltercond condition;
        condition.fieldIndex = Genre;
        condition.op = CDataFile::OP_EQUAL;
        condition.value = QStringLiteral("SF");
        condition.link = CDataFile::LINK_OR;
        data->searchFilter.conditions = {condition};
        data->activeFilter = 1;
        shelf->refillGrid(true);
        QCOMPARE(grid->rowCount(), 3);
        QStringList order;
        for (int row = 0; row < grid->rowCount(); ++row)
            order << grid->item(row, Title)->text();
        QCOMPARE(order, QStringList({"Book 0006", "Book 0003", "Book 0000"}));

        QStringList seen;
        withEditor([this] { emit grid->itemDoubleClicked(grid->item(0, 0)); },
                   [this, &seen](CEntryDlg *dlg) {
                       auto *title = static_cast<QLineEdit *>(fieldEditor(dlg, Title));
                       seen << title->text();
                       dlg->rightButton->click();
                       seen << title->text();
                       dlg->rightButton->click();
                       seen << title->text();
                       dlg->rightButton->click(); // the last row: nothing happens
                       seen << title->text();
                       dlg->leftButton->click();
                       seen << title->text();
                       dlg->cancelButton->click();
                   });
        QCOMPARE(seen,
                 QStringList({"Book 0006", "Book 0003", "Book 0000", "Book 0000", "Book 0003"}));
        QCOMPARE(grid->item(grid->currentRow(), Title)->text(), QStringLiteral("Book 0003"));
    }

    // With 1,000 items selected, changing only the rating writes the rating into every item
    // and leaves every other value of every item as it was, also fields without an editor.
    void batchEditOfThousandItems()
    {
        open(writeFixture("batch.zfk", 1000));
        QList<QByteArray> before;
        for (CDataFile::slinedata *item : qAsConst(data->records))
            before << valueBytes(*data, item);
        grid->selectAll();
        int chosen = 0;
        withEditor([this] { shelf->OnEditItems(); },
                   [this, &chosen](CEntryDlg *dlg) {
                       QVERIFY(dlg->massEdit);
                       // Titles differ: the batch shows an empty title.
                       QCOMPARE(static_cast<QLineEdit *>(fieldEditor(dlg, Title))->text(), QString());
                       auto *stars = static_cast<CRatingWidget *>(fieldEditor(dlg, Rating));
                       const QPoint at(stars->width() - 4, stars->height() / 2);
                       QTest::mouseMove(stars, at);
                       QTest::mouseClick(stars, Qt::LeftButton, Qt::NoModifier, at);
                       chosen = stars->value();
                       dlg->okButton->click();
                   });
        QVERIFY(chosen > 0);
        QCOMPARE(data->records.size(), 1000);
        for (int i = 0; i < data->records.size(); ++i) {
            CDataFile::slinedata *item = data->records.at(i);
            QCOMPARE(*static_cast<int *>(item->values.at(Rating)), chosen);
            *static_cast<int *>(item->values.at(Rating)) = 1 + i % 5;
            QCOMPARE(valueBytes(*data, item), before.at(i));
        }
        QVERIFY(data->modified);
        QVERIFY(!shelf->entryDlgWin->content->massEdit);
        // The rows show the new rating.
        QCOMPARE(grid->rowCount(), 1000);
        for (int row = 0; row < grid->rowCount(); row += 97)
            QCOMPARE(grid->item(row, Rating)->data(MyTableWidgetItem::SortKeyRole).toInt(), chosen);
    }

    // A batch edit that takes items out of the active filter rebuilds the grid: their rows go.
    void batchEditLeavingTheFilter()
    {
        open(writeFixture("filtered.zfk", 9));
        CDataFile::sfiltercond condition;
        condition.fieldIndex = Genre;
        condition.op = CDataFile::OP_EQUAL;
        condition.value = QStringLiteral("SF");
        condition.link = CDataFile::LINK_OR;
        data->searchFilter.conditions = {condition};
        data->activeFilter = 1;
        shelf->refillGrid(true);
        QCOMPARE(grid->rowCount(), 3);
        grid->setCurrentCell(0, 0);
        grid->selectionModel()->select(grid->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        withEditor([this] { shelf->OnEditItems(); },
                   [this](CEntryDlg *dlg) {
                       auto *genre = static_cast<QComboBox *>(fieldEditor(dlg, Genre));
                       genre->lineEdit()->selectAll();
                       QTest::keyClicks(genre->lineEdit(), "Essay");
                       dlg->okButton->click();
                   });
        QCOMPARE(grid->rowCount(), 1);
        int essays = 0;
        for (int i = 0; i < data->records.size(); ++i)
            essays += *static_cast<QString *>(data->records.at(i)->values.at(Genre)) == QLatin1String("Essay");
        QCOMPARE(essays, 2);
    }

    // The category tree follows an edit of its grouping field or of an item's first field.
    void categoryTreeFollowsEdits()
    {
        open(writeFixture("tree.zfk", 6));
        CCategoryList *panel = shelf->categoryList;
        int genre = -1;
        for (int j = 0; j < panel->groupKeys.size(); ++j) {
            if (panel->groupKeys.at(j) == QLatin1String("genre"))
                genre = j;
        }
        QVERIFY(genre >= 0);
        panel->sortActions.at(genre)->trigger();
        auto treeTexts = [panel] {
            QStringList texts;
            QTreeWidgetItemIterator it(panel->tree);
            for (; *it; ++it)
                texts << (*it)->text(0);
            return texts;
        };
        QVERIFY(treeTexts().contains("SF (2)"));
        auto edit = [this](int field, const QString &text) {
            const int row = rowOfTitle("Book 0003");
            withEditor([this, row] { emit grid->itemDoubleClicked(grid->item(row, 0)); },
                       [this, field, text](CEntryDlg *dlg) {
                           QWidget *e = fieldEditor(dlg, field);
                           if (auto *combo = qobject_cast<QComboBox *>(e))
                               combo->setEditText(text);
                           else
                               static_cast<QLineEdit *>(e)->setText(text);
                           dlg->okButton->click();
                       });
        };
        edit(Genre, "Essay");
        QVERIFY(treeTexts().contains("Essay (1)"));
        QVERIFY(treeTexts().contains("SF (1)"));
        edit(Title, "Renamed");
        QVERIFY(treeTexts().contains("Renamed"));
    }

    // A right click on selected rows opens the item menu; without a selection it does not.
    void itemMenu()
    {
        open(writeFixture("menu.zfk", 3));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint at = grid->visualItemRect(grid->item(1, Title)).center();
        grid->clearSelection();
        QMouseEvent none(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                         Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        shelf->OnGridListMouseClick(&none);
        QVERIFY(!shelf->itemMenu->isVisible());
        grid->setCurrentCell(1, 0);
        QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(shelf->itemMenu->isVisible());
        QStringList captions;
        for (QAction *action : shelf->itemMenu->actions())
            captions << action->text();
        QVERIFY(captions.contains("Edit Selected"));
        shelf->itemMenu->hide();
    }

    // Delete asks first unless the collection says not to; "do not ask again" is kept. The
    // editor and the preview let go of a deleted item, and the new last row is selected.
    void deleteItems()
    {
        open(writeFixture("delete.zfk", 6));
        grid->sortItems(Title, Qt::AscendingOrder);
        grid->setCurrentCell(5, 0);

        ModalScript no;
        no.then(ModalScript::expectMessage("Question", "delete selected item", "No"));
        no.start();
        shelf->OnDelItem();
        SkTest::verifyFinished(no);
        QCOMPARE(data->records.size(), 6);

        // The editor holds the item (as fast editing leaves it) while it is deleted.
        const int record = shelf->gridRowRecord(5);
        shelf->itemEditor();
        shelf->entryDlgWin->content->item = data->records.at(record);
        shelf->preview->item = data->records.at(record);
        ModalScript yes;
        yes.then([](QWidget *dialog) {
            ModalScript::tick(0, true)(dialog);
            ModalScript::click("Yes")(dialog);
        });
        yes.start();
        shelf->OnDelItem();
        SkTest::verifyFinished(yes);
        QCOMPARE(data->records.size(), 5);
        QCOMPARE(data->options.value("askDeleteItemDB"), QStringLiteral("skip_ask"));
        QVERIFY(!shelf->entryDlgWin->content->item);
        QVERIFY(!shelf->preview->item);
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->currentRow(), 4);
        QCOMPARE(grid->item(4, Title)->text(), QStringLiteral("Book 0004"));
        QVERIFY(data->modified);

        // No question now; the editor is not left with anything to write into.
        grid->setCurrentCell(0, 0);
        shelf->OnDelItem();
        QCOMPARE(data->records.size(), 4);
        shelf->entryDlgWin->content->OnOk(true);
        QCOMPARE(data->records.size(), 4);

        // Deleting every item leaves an empty grid and nothing selected.
        grid->selectAll();
        shelf->OnDelItem();
        QCOMPARE(data->records.size(), 0);
        QCOMPARE(grid->rowCount(), 0);
    }

    // Copies get the first field's text with " (Copy)", unique ids of their own and the first
    // copy is selected.
    void copyItems()
    {
        open(writeFixture("copy.zfk", 4));
        grid->sortItems(Title, Qt::AscendingOrder);
        grid->setCurrentCell(1, 0);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        shelf->OnCopyItem();
        QCOMPARE(data->records.size(), 6);
        QCOMPARE(titleOf(4), QStringLiteral("Book 0001 (Copy)"));
        QCOMPARE(titleOf(5), QStringLiteral("Book 0002 (Copy)"));
        QSet<quint64> ids;
        for (const CDataFile::slinedata *item : qAsConst(data->records))
            ids.insert(item->uniqueId);
        QCOMPARE(ids.size(), 6);
        QVERIFY(!ids.contains(0));
        QCOMPARE(grid->item(grid->currentRow(), Title)->text(), QStringLiteral("Book 0001 (Copy)"));
        QCOMPARE(*static_cast<QString *>(data->records.at(4)->values.at(Hidden)),
                 QStringLiteral("kept 1"));
    }

    // Unique ids: items without one get distinct ids that are never 0 and never one already
    // in use; ids already given stay.
    void uniqueIds()
    {
        open(writeFixture("ids.zfk", 200));
        for (int i = 0; i < 200; i += 2)
            data->records[i]->uniqueId = 0;
        shelf->OnChectDBToUStaticID();
        QSet<quint64> ids;
        for (int i = 0; i < 200; ++i) {
            const quint64 id = data->records.at(i)->uniqueId;
            QVERIFY(id != 0);
            if (i % 2)
                QCOMPARE(id, quint64(1000 + i));
            ids.insert(id);
        }
        QCOMPARE(ids.size(), 200);

        for (int k : {0, -5, 2, 7}) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 id = qint64(shelf->OnGenerateStaticID(k));
            QVERIFY(qAbs(id - now) < (qint64(1) << 31) + 1000);
        }
    }
};

SK_TEST_MAIN(TestItemCommands)
#include "tst_itemcommands.moc"
