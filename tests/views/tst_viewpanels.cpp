/*
 * Runs the category tree, the tag filter window, the filter editor and the grid's cell painting
 * against small collections built in memory. Most tests build their own CDataFile, hand it to a
 * panel or window, drive that by calling its slots or widgets directly, and compare the resulting
 * widget texts or the state written back to the file. Slots ending in _data supply the rows that
 * Qt Test feeds one by one to the slot of the same name. A panel's sort actions depend on the
 * file's fields, so setDataFile comes before any use of them. What the tests share is the
 * process-wide default locale, which one of them changes and has to put back.
 */
#include "ccategorylist.h"
#include "cdatafilterdlg.h"
#include "cgriddelegate.h"
#include "ctagsdlg.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "viewfixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>

using SkTest::ModalScript;

// The category tree, the tag filter window, the filter editor and the grid's painters.
class TestViewPanels : public QObject
{
    Q_OBJECT

    // title, genre (Category), shelf (Fixed Category: Upper, Lower), tags (Art, Artists)
    static void fixture(CDataFile &file)
    {
        // Field indexes used throughout follow the order of these calls: 0 title, 1 genre, 2
        // shelf, 3 tags. The tree's sort actions skip the title, so action 2 stands for field 3.
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        // No item has the genre "x", and the expected rows do not list it: the value rows for this
        // field come from the items, not from this list.
        b.addField(CDataFile::FT_CATEGORY, "genre", {"x"});
        b.addField(CDataFile::FT_FIXEDCATEGORY, "shelf", {"Upper", "Lower"});
        b.addField(CDataFile::FT_TAGS, "tags", {"Art", "Artists"});
        // Tags are indexes into the field's value list, so {0, 1} means Art and Artists. "Three"
        // leaves shelf and tags empty, while "Four" holds values the template does not know: the
        // shelf "Odd" and the tag index 7. Tests rely on these exact values and on the order of
        // the rows, since they address records by position.
        const struct
        {
            const char *title, *genre, *shelf;
            QList<int> tags;
        } rows[] = {{"One", "b", "Upper", {0, 1}},
                    {"Two", "B", "Lower", {1}},
                    {"Three", "a", "", {}},
                    {"Four", "b", "Odd", {7}},
                    {"Five", "", "Upper", {0}}};
        for (const auto &row : rows) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", row.title);
            b.set(item, "genre", row.genre);
            b.set(item, "shelf", row.shelf);
            b.set(item, "tags", tagsValue(row.tags));
        }
    }

    // Every row of the tree with all four columns, item rows indented.
    static QStringList dump(const QTreeWidget *tree)
    {
        // Leaves out the root's own text and goes exactly two levels down, value rows and then
        // their items. The columns beyond the first matter because column 2 holds the item id,
        // which the first column would not reveal.
        QStringList out;
        const QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            const QTreeWidgetItem *row = root->child(i);
            out << QStringList({row->text(0), row->text(1), row->text(2), row->text(3)}).join('|');
            for (int k = 0; k < row->childCount(); ++k) {
                const QTreeWidgetItem *item = row->child(k);
                out << "  "
                               + QStringList({item->text(0), item->text(1), item->text(2),
                                              item->text(3)})
                                         .join('|');
            }
        }
        return out;
    }

    // Gives the root's text first and then the value rows in display order, without the item rows
    // below them.
    static QStringList rows(const QTreeWidget *tree)
    {
        QStringList out;
        const QTreeWidgetItem *root = tree->topLevelItem(0);
        out << root->text(0);
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }

private slots:
    // Value rows are ordered by the user's language; the tests read them in English.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The tree groups by the chosen list field with counts; a Tags item counts once in All.
    void treeGroups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("shown");
        // Rows compare as whole texts, counts included: "B (1)" comes before "b (2)".
        QTest::newRow("category")
                << 0 << QStringList {"All (5)", "a (1)", "B (1)", "b (2)", "Uncategorized (1)"};
        // These counts add up to 4 of the 5 items: of "Three" with an empty shelf and "Four" with
        // an unknown one, just one is expected under "Uncategorized".
        QTest::newRow("fixed category")
                << 1 << QStringList {"All (5)", "Lower (1)", "Uncategorized (1)", "Upper (2)"};
        // "One" stands under both tags, and one of "Three" and "Four" has no row, so the value
        // rows happen to add up to 5 as well. All counts items, not item rows.
        QTest::newRow("tags")
                << 2 << QStringList {"All (5)", "Art (2)", "Artists (2)", "Uncategorized (1)"};
    }
    void treeGroups()
    {
        QFETCH(int, group);
        QFETCH(QStringList, shown);
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        // There is one action for each list field, here genre, shelf and tags; the title gets
        // none.
        QCOMPARE(panel.sortActions.size(), 3);
        panel.sortActions.at(group)->trigger();
        QCOMPARE(panel.groupIndex, group);
        QCOMPARE(rows(panel.tree), shown);
        QVERIFY(file.modified);
    }

    // A rebuild writes the rows of the tree it replaces again: whatever tree came before,
    // every row and column reads as in a tree built from nothing.
    void rebuildReadsAsNew()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        // Tags hold more item rows than the others; a search then leaves fewer.
        for (const int group : {2, 0, 1, 2, 1, 0}) {
            for (const int active : {0, 1}) {
                CDataFile::sfiltercond condition;
                condition.fieldIndex = 0;
                condition.op = CDataFile::OP_CONTAINS;
                // "Three" and "Five" have no "o" in their titles, so the filtered pass leaves
                // fewer items than the unfiltered one before it.
                condition.value = "o";
                file.searchFilter.conditions = {condition};
                // Value 0 means no filter and 1 picks searchFilter, so the condition set above
                // takes effect in the second pass only.
                file.activeFilter = active;
                panel.sortActions.at(group)->trigger();
                CCategoryList fresh(nullptr, nullptr);
                fresh.setDataFile(&file, group);
                QCOMPARE(dump(panel.tree), dump(fresh.tree));
            }
        }
        file.activeFilter = 0;
    }

    // A rebuild after the items changed shows the change, whatever the tree before kept:
    // titles edited in place or replaced, items added or deleted, values moved.
    void rebuildFollowsEdits_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("group");
        const char *edits[] = {"title edited in place", "title replaced", "item deleted",
                               "item added", "value moved", "ids renumbered"};
        // The bound must match both the names above and the cases in the test's switch, as the
        // number is all that links them.
        for (int edit = 0; edit < 6; ++edit) {
            for (const int group : {0, 2})
                QTest::addRow("%s, group %d", edits[edit], group) << edit << group;
        }
    }
    void rebuildFollowsEdits()
    {
        QFETCH(int, edit);
        QFETCH(int, group);
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file, group);
        // Going through the shelf grouping and back makes the tree under test one that was itself
        // rebuilt over another, not a first build.
        panel.sortActions.at(1)->trigger();
        panel.sortActions.at(group)->trigger();
        const QStringList before = dump(panel.tree);
        // Returns a reference to the stored string, so an edit changes the record behind the
        // panel's back. This fits title and genre, whose values are QString; tags hold a
        // QList<int> and need their own cast, as in case 4.
        auto text = [&file](int item, int field) -> QString & {
            return *static_cast<QString *>(file.records.at(item)->values[field]);
        };
        switch (edit) {
        case 0:
            text(0, 0).append(QStringLiteral("teen")); // "Oneteen" now sorts after "Four"
            break;
        case 1:
            // "Two" shares the tag Artists with "One" and sorted after it; as "Alpha" it has to
            // move ahead.
            text(1, 0) = QStringLiteral("Alpha");
            break;
        case 2:
        {
            // The record leaves the list first, then its values are freed, and the record itself
            // goes last because the values are reached through it. "Three" is the one item of
            // genre "a", so grouped by genre its value row has to disappear too.
            CDataFile::slinedata *gone = file.records.takeAt(2);
            file.clearRecord(gone->values);
            delete gone;
            break;
        }
        case 3: {
            // The new item joins existing rows: "a" grows from 1 to 2 and Artists from 2 to 3. Its
            // shelf stays unset, which does not matter as the shelf grouping is not among the
            // tested ones.
            SkCollectionBuilder b(&file);
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", "Six");
            b.set(item, "genre", "a");
            b.set(item, "tags", tagsValue({1}));
            break;
        }
        case 4:
            // "Five" moves from no genre to "a" and, on the next line, from Art to Artists. The
            // number of items stays the same, so the total alone would not give the change away.
            text(4, 1) = QStringLiteral("a");
            *static_cast<QList<int> *>(file.records.at(4)->values[3]) = {1};
            break;
        case 5:
            // Titles, values and order stay as they were; what changes is the id in the item rows.
            // A rebuild that kept rows because their texts match would be caught here.
            for (CDataFile::slinedata *item : qAsConst(file.records))
                item->itemId += 100;
            break;
        }
        // The edits above bypass the panel, so the rebuild has to be asked for.
        panel.OnCatChange();
        CCategoryList fresh(nullptr, nullptr);
        fresh.setDataFile(&file, group);
        QCOMPARE(dump(panel.tree), dump(fresh.tree));
        // Guards the test itself: if an edit had no visible effect, the comparison above would
        // pass without proving anything.
        QVERIFY(dump(panel.tree) != before);
    }

    // Under a real locale the rows sort as that locale collates their texts (accents and case
    // as a reader expects, not by character codes), at both levels of the tree.
    void treeFollowsLocaleCollation()
    {
        // A default-constructed QLocale copies the current default, which makes this the value to
        // restore.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const struct
        {
            const char *title, *genre;
        } items[] = {{"zoo", "Öl"},
                     {"Zoë", "ol"},
                     {"émile", "Oz"},
                     {"Emil", "ol"},
                     {"apple", "Öl"},
                     {"Äpfel", "Öl"},
                     {"Apple", "Oz"},
                     {"b", "Äther"}};
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_CATEGORY, "genre");
        for (const auto &item : items) {
            CDataFile::slinedata *record = b.addItem();
            // The literals hold accented letters as UTF-8 bytes, so they are decoded explicitly.
            b.set(record, "title", QString::fromUtf8(item.title));
            b.set(record, "genre", QString::fromUtf8(item.genre));
        }
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        // Restored once the tree is built and before the first check, since a failing QCOMPARE
        // returns from the function at once and would leave German as the default for the tests
        // that follow.
        QLocale::setDefault(before);

        // By character codes the order would be Oz, ol, Äther, Öl, because capitals come before
        // small letters and accented letters after both.
        QCOMPARE(rows(panel.tree),
                 QStringList({"All (8)", "Äther (1)", "ol (2)", "Öl (3)", "Oz (2)"}));
        // Gives the titles under one value row, counted from 0 below the root, so row 0 is "Äther"
        // and row 1 is "ol".
        auto itemsOf = [&panel](int row) {
            QStringList out;
            const QTreeWidgetItem *value = panel.tree->topLevelItem(0)->child(row);
            for (int k = 0; k < value->childCount(); ++k)
                out << value->child(k)->text(0);
            return out;
        };
        QCOMPARE(itemsOf(1), QStringList({"Emil", "Zoë"}));
        QCOMPARE(itemsOf(2), QStringList({"Äpfel", "apple", "zoo"}));
        QCOMPARE(itemsOf(3), QStringList({"Apple", "émile"}));
    }

    // Clicking rows sets the category filter: a value row its value, "Uncategorized" the empty
    // value, an item row its value row's value and its item id, "All" nothing.
    void clicksChooseCategory()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        panel.sortActions.at(2)->trigger();
        // Created after the grouping is chosen, so that signals sent while setting up do not end
        // up in the list.
        QSignalSpy spy(&panel, &CCategoryList::itemSelected);
        QTreeWidgetItem *root = panel.tree->topLevelItem(0);
        QTreeWidgetItem *art = root->child(0);
        panel.OnItemChanged(art, 0);
        // The field's index in the file, not the number of the sort action, which was 2.
        QCOMPARE(panel.selectedField, 3);
        QCOMPARE(panel.selectedValue, QStringLiteral("Art"));
        // A value row stands for no single item and reports -1. Taking the entry out of the spy
        // leaves the next click's signal at the front.
        QCOMPARE(spy.takeFirst().at(0).toInt(), -1);
        panel.OnItemChanged(art->child(0), 0);
        QCOMPARE(spy.takeFirst().at(0).toInt(), art->child(0)->text(2).toInt());
        QVERIFY(art->child(0)->text(2).toInt() > 0);
        panel.OnItemChanged(root->child(2), 0);
        QCOMPARE(panel.selectedValue, QString());
        // The field stays chosen with an empty value. That is what tells "Uncategorized" apart
        // from "All", where the field becomes -1.
        QCOMPARE(panel.selectedField, 3);
        panel.OnItemChanged(root, 0);
        QCOMPARE(panel.selectedField, -1);
    }

    // Filtered-out items leave the counts; a collapsed row stays collapsed over a rebuild.
    void treeFollowsFiltersAndKeepsExpandState()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        panel.sortActions.at(0)->trigger();
        CDataFile::sfiltercond condition;
        condition.fieldIndex = 1;
        condition.op = CDataFile::OP_EQUAL;
        condition.value = "b";
        // Without this, "Two" with its genre "B" could pass as well; the expected result is "One"
        // and "Four" alone.
        condition.caseSensitive = true;
        file.searchFilter.conditions = {condition};
        file.activeFilter = 1;
        // Opens the rows of the tree as it stands; the filter set above shows only after the next
        // setDataFile, which has to carry the open state over to the new rows.
        panel.slotExpandAll();
        panel.setDataFile(&file);
        QCOMPARE(rows(panel.tree), QStringList({"All (2)", "b (2)"}));
        QTreeWidgetItem *b = panel.tree->topLevelItem(0)->child(0);
        QVERIFY(b->isExpanded());
        b->setExpanded(false);
        panel.setDataFile(&file);
        // The row is looked up again because the rebuild may have replaced the one that b points
        // to.
        QVERIFY(!panel.tree->topLevelItem(0)->child(0)->isExpanded());
    }

    // A collection whose first field is no text, or without list fields, still builds.
    void treeOverOtherTemplates()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_TAGS, "tags", {"a"});
        b.set(b.addItem(), "tags", tagsValue(QList<int> {0}));
        CCategoryList panel(nullptr, nullptr);
        panel.setDataFile(&file);
        QCOMPARE(rows(panel.tree), QStringList({"All (1)", "a (1)"}));
        // With a Tags field in first place, the item's label is that field's text, in which each
        // tag is followed by "; ".
        QCOMPARE(panel.tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("a; "));

        // The same panel now gets a file with a number as its sole field: the sort action of the
        // previous file must be gone, and the root shows no count.
        CDataFile plain(nullptr, nullptr);
        SkCollectionBuilder(&plain).emptyTemplate().addField(CDataFile::FT_NUMBER, "n");
        panel.setDataFile(&plain);
        QVERIFY(panel.sortActions.isEmpty());
        QCOMPARE(rows(panel.tree), QStringList({"All"}));
    }

    // Ticking some values makes a field filter; all or none leaves it off; the counts cover
    // every item.
    void tagWindowApplies()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        file.activeFilter = 1; // hides nothing from the window's counts
        CTagsDlgWin window(&file, nullptr, nullptr);
        QTreeWidget *tree = window.content->checkTree;
        QCOMPARE(tree->topLevelItemCount(), 3);
        QTreeWidgetItem *tags = tree->topLevelItem(2);
        QStringList shown;
        for (int i = 0; i < tags->childCount(); ++i)
            shown << tags->child(i)->text(0);
        QCOMPARE(shown, QStringList({"Art (2)", "Artists (2)", "Uncategorized (1)"}));
        // Row 2 of the tags is "Uncategorized", one of three values, so this field gets a filter.
        // Ticking all of genre below must leave that field without one.
        tags->child(2)->setCheckState(0, Qt::Checked);
        QTreeWidgetItem *genre = tree->topLevelItem(0);
        for (int i = 0; i < genre->childCount(); ++i)
            genre->child(i)->setCheckState(0, Qt::Checked);
        window.content->OnExit();
        QVERIFY(file.quickFilterOn);
        QVERIFY(file.fields[3].tagFilterOn);
        // The filter keeps the value's plain name, without the count shown in the window.
        QCOMPARE(file.fields[3].tagFilterValues, QStringList {"Uncategorized"});
        QVERIFY(!file.fields[1].tagFilterOn);
        // Switches the search filter off, so that the sum below reflects the ticked values alone.
        // Each passing item adds 1.
        file.activeFilter = 0;
        int passing = 0;
        for (CDataFile::slinedata *item : qAsConst(file.records))
            passing += file.passesFilters(item->values);
        QCOMPARE(passing, 1);

        // Opening again shows the choice; Clear and Done switch the filter off.
        CTagsDlgWin again(&file, nullptr, nullptr);
        QTreeWidgetItem *tagsAgain = again.content->checkTree->topLevelItem(2);
        // One of the three values is ticked, hence the partial state on the field's row.
        QCOMPARE(tagsAgain->checkState(0), Qt::PartiallyChecked);
        QVERIFY(tagsAgain->isExpanded());
        // Ticks everything and then nothing. The file's flags are checked right after, without a
        // call to OnExit, so these slots must write to the file themselves.
        again.content->OnAll();
        again.content->OnNone();
        QVERIFY(!file.quickFilterOn);
        QVERIFY(!file.fields[3].tagFilterOn);
    }

    // The filter editor writes filters and conditions into the collection at once; a value
    // with "#" and the list's row choice survive a save and reload.
    void filterEditorEdits()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        SkCollectionBuilder(&file).addField(CDataFile::FT_IMAGELIST, "images");
        CDataFilterDlgWin window(&file, nullptr, nullptr);
        CDataFilterDlg *dlg = window.content;
        QCOMPARE(window.size(), QSize(800, 600));
        QCOMPARE(dlg->fieldCombo->count(), 4); // the picture field is not offered
        // Two fixed rows stand before the collection's own filters, so the filter at index 0
        // appears in row 2.
        QCOMPARE(dlg->filterList->count(), 2);
        QVERIFY(!dlg->addButton->isEnabled());

        // The script is started before OnNew, as it has to be running while the dialog asking for
        // the name is open. The typed text becomes the new filter's name.
        ModalScript script;
        script.then(ModalScript::type(0, "Languages")).then(ModalScript::click("Ok"));
        script.start();
        dlg->OnNew();
        QTRY_VERIFY(script.finished());
        QCOMPARE(file.filters.size(), 1);
        QCOMPARE(dlg->filterList->currentRow(), 0);
        // Adding a filter left row 0 current. Conditions can be added only with the new filter's
        // row chosen, and applying one also needs a selected condition.
        dlg->filterList->setCurrentRow(2);
        QVERIFY(dlg->addButton->isEnabled());
        QVERIFY(!dlg->applyButton->isEnabled());

        dlg->fieldCombo->setCurrentIndex(1);
        dlg->valueEdit->setText("C#");
        dlg->OnAddElem();
        // Set after the first condition was added, whose text shows no link; the second one shows
        // "AND".
        dlg->linkCombo->setCurrentIndex(2);
        dlg->operatorCombo->setCurrentIndex(8);
        dlg->valueEdit->setText("F[|]#");
        dlg->OnAddElem();
        QCOMPARE(dlg->conditionTree->topLevelItemCount(), 2);
        QCOMPARE(dlg->conditionTree->topLevelItem(0)->text(0),
                 QStringLiteral("\"genre\" Contains \"C#\""));
        QCOMPARE(dlg->conditionTree->topLevelItem(1)->text(0),
                 QStringLiteral("AND \"genre\" Starts with \"F[|]#\""));

        // Selecting the first and adding inserts right after it.
        dlg->conditionTree->setCurrentItem(dlg->conditionTree->topLevelItem(0));
        QCOMPARE(dlg->valueEdit->text(), QStringLiteral("C#"));
        QVERIFY(dlg->applyButton->isEnabled());
        dlg->valueEdit->setText("middle");
        dlg->OnAddElem();
        // The insert pushes the "Starts with" condition from index 1 to 2, which is where the
        // checks after reloading look for it.
        QCOMPARE(file.filters[0].conditions.at(1).value, QStringLiteral("middle"));
        QVERIFY(!dlg->applyButton->isEnabled());

        // A second file object receives the saved data, so the values below can come from the
        // saved form alone. The brackets, bar and hash signs must return unchanged.
        CDataFile loaded(nullptr, nullptr);
        QCOMPARE(SkCollectionBuilder::load(loaded, SkCollectionBuilder::save(file)), 0);
        QCOMPARE(loaded.filters.size(), 1);
        QCOMPARE(loaded.filters[0].name, QStringLiteral("Languages"));
        QCOMPARE(loaded.filters[0].conditions.at(0).value, QStringLiteral("C#"));
        QCOMPARE(loaded.filters[0].conditions.at(2).value, QStringLiteral("F[|]#"));
        QCOMPARE(loaded.filters[0].conditions.at(2).op, int(CDataFile::OP_STARTSWITH));
        QCOMPARE(loaded.filters[0].conditions.at(2).link, int(CDataFile::LINK_AND));
    }

    // A stale condition (its field removed from the template) still shows, and loading it
    // leaves the field selector where it was.
    void filterEditorStaleCondition()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CDataFile::sfilter filter;
        filter.name = "old";
        CDataFile::sfiltercond condition;
        // Field 40 lies far beyond the fixture's four fields, and 77 is no known operator. They
        // are shown as "?" and "Equal".
        condition.fieldIndex = 40;
        condition.op = 77;
        condition.value = "v";
        filter.conditions << condition;
        file.filters << filter;
        CDataFilterDlgWin window(&file, nullptr, nullptr);
        CDataFilterDlg *dlg = window.content;
        // Set to something other than the first entry beforehand, so that a selector left alone
        // can be told from one that was reset to 0.
        dlg->fieldCombo->setCurrentIndex(2);
        dlg->filterList->setCurrentRow(2);
        QCOMPARE(dlg->conditionTree->topLevelItem(0)->text(0), QStringLiteral("\"?\" Equal \"v\""));
        dlg->conditionTree->setCurrentItem(dlg->conditionTree->topLevelItem(0));
        QCOMPARE(dlg->fieldCombo->currentIndex(), 2);
        QCOMPARE(dlg->operatorCombo->currentIndex(), 0);
    }

    // Codes start at 1 and list positions at 0, so operator 10 sits at position 9 and link 4 at
    // position 3. Unknown input falls back to the first entry: operator 11 gives position 0, and
    // position -1, which a combo box reports when nothing is selected, gives code 1.
    void codeMappings()
    {
        QCOMPARE(CDataFilterDlg::operatorToIndex(10), 9);
        QCOMPARE(CDataFilterDlg::operatorToIndex(1), 0);
        QCOMPARE(CDataFilterDlg::operatorToIndex(11), 0);
        QCOMPARE(CDataFilterDlg::indexToOperator(-1), 1);
        QCOMPARE(CDataFilterDlg::indexToOperator(9), 10);
        QCOMPARE(CDataFilterDlg::linkToIndex(4), 3);
        QCOMPARE(CDataFilterDlg::linkToIndex(6), 0);
        QCOMPARE(CDataFilterDlg::indexToLink(3), 4);
        QCOMPARE(CDataFilterDlg::indexToLink(7), 1);
    }

    // A row too low for two lines keeps one line, ending in an ellipsis.
    void cellTextFitsTheRow()
    {
        QFont font;
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        const QString text = "A long title that surely needs more than one line in a narrow cell";
        // The last argument is the height left for text: 16 has room for one line of 15, while the
        // 39 used further down has room for two. The width limit is 120.
        const QString one = CGridDelegate::fittedText(text, font, metrics, 15, 120, 22 - 6);
        QVERIFY(one.endsWith(QChar(0x2026)));
        QVERIFY(metrics.horizontalAdvance(one) <= 120);
        QCOMPARE(CGridDelegate::fittedText("short", font, metrics, 15, 120, 100),
                 QStringLiteral("short"));
        const QString two = CGridDelegate::fittedText(text, font, metrics, 15, 120, 45 - 6);
        QVERIFY(two.size() > one.size());
    }

    // The highlight goes to the chosen fields' columns; a stale field index highlights nothing.
    void highlightColumns()
    {
        CDataFile file(nullptr, nullptr);
        fixture(file);
        CDataFile::sfiltercond search;
        // The painter gets a pointer to search, so the changes below take effect without making a
        // new painter.
        CGridDelegate painter(&file, nullptr, &search, nullptr);
        search.fieldIndex = 1;
        QVERIFY(painter.highlighted("genre"));
        QVERIFY(!painter.highlighted("title"));
        // Named fields can highlight several columns at once: "tags" lights up although fieldIndex
        // points at the title.
        search.searchFields = QStringList {"tags", "title"};
        search.fieldIndex = 0;
        QVERIFY(painter.highlighted("tags"));
        QVERIFY(painter.highlighted("title"));
        QVERIFY(!painter.highlighted(""));
        // With the names gone the index decides again, and 99 matches no field.
        search.searchFields.clear();
        search.fieldIndex = 99;
        QVERIFY(!painter.highlighted("title"));
    }

    // The quick-search highlight as the grid paints it: the cell shows exactly its own text,
    // and the highlight covers exactly the matches, whatever markup characters either holds.
    void highlightedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("matches"); // start and length of each match, in order
        QTest::newRow("word") << "Joanne" << "ANN" << QList<int> {2, 3};
        // In markup this text reads "Rock &amp; Camp", so searching the escaped form would also
        // hit the entity. Positions count in the plain text, where "amp" starts at 8.
        QTest::newRow("ampersand in the text, search outside it")
                << "Rock & Camp" << "amp" << QList<int> {8, 3};
        QTest::newRow("quote in the text, search outside it")
                << "\"Dune\"" << "quot" << QList<int> {};
        QTest::newRow("search is a quote") << "\"Dune\"" << "\"" << QList<int> {0, 1, 5, 1};
        QTest::newRow("search is an ampersand") << "Tom & Jerry" << "&" << QList<int> {4, 1};
        QTest::newRow("search spans an ampersand") << "Rock & Roll" << "k & r" << QList<int> {3, 5};
        QTest::newRow("search looks like a tag") << "a<b>c" << "<b>" << QList<int> {1, 3};
        QTest::newRow("search is a greater-than sign") << "x > y" << ">" << QList<int> {2, 1};
        QTest::newRow("no quick search") << "Rock & Camp" << "" << QList<int> {};
    }
    void highlightedCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QList<int>, matches);

        CDataFile file(nullptr, nullptr);
        fixture(file);
        // An empty search leaves the file without a condition or active filter, which is the case
        // where nothing may be highlighted.
        if (!search.isEmpty()) {
            CDataFile::sfiltercond condition;
            condition.value = search;
            file.searchFilter.conditions.append(condition);
            file.activeFilter = 1;
        }
        // This condition picks the column to highlight, while the text to look for comes from the
        // file's active filter.
        CDataFile::sfiltercond quick;
        quick.fieldIndex = 0; // "title"
        QTableWidget table(1, 1);
        auto *cell = new QTableWidgetItem(text);
        cell->setData(44, QStringLiteral("title"));
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table.setItem(0, 0, cell);
        CGridDelegate painter(&file, &table, &quick, nullptr);

        // The markup shows the cell's own characters.
        const QString marked = CGridDelegate::highlightedText(text,
                                                              CGridDelegate::activeSearchText(&file),
                                                              QColor(QStringLiteral("#F6CA29")));
        QTextDocument document;
        // Parsing the markup undoes the escaping. If "<b>" in "a<b>c" were left as it is, it would
        // be read as a tag and the plain text would be "ac".
        document.setHtml(marked);
        QCOMPARE(document.toPlainText(), text);

        const QRect rect(0, 0, 300, 30);
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved and its pixels are read.
            QPainter p(&image);
            QStyleOptionViewItem option;
            option.rect = rect;
            painter.paint(&p, option, table.model()->index(0, 0));
        }
        QVERIFY(image.save(SkTest::outputPath(QStringLiteral("views"))
                           + QStringLiteral("/highlight-%1.png").arg(QTest::currentDataTag())
                                     .replace(QLatin1Char(' '), QLatin1Char('-'))));

        // The highlighted columns, as runs [start, end).
        const QRgb yellow = QColor(QStringLiteral("#F6CA29")).rgb();
        QList<QPair<int, int>> runs;
        // A column counts once a single pixel in it has the pure highlight colour, so letters
        // drawn on top do not break a run. Columns 20, 21 and 22 become the run [20, 23). Matches
        // that touch would merge into one run.
        for (int x = 0; x < image.width(); ++x) {
            bool hit = false;
            for (int y = 0; y < image.height() && !hit; ++y)
                hit = image.pixel(x, y) == yellow;
            if (!hit)
                continue;
            if (!runs.isEmpty() && runs.last().second == x)
                runs.last().second = x + 1;
            else
                runs.append(qMakePair(x, x + 1));
        }
        QFont font = cell->font();
        // The expected positions are measured at 12 pixels and hold only if the delegate paints at
        // the same size.
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        // The painted text is as wide as the cell's own text: no entity shows in its place.
        int inkEnd = 0;
        // Finds the column after the last dark pixel. The highlight colour has a grey value of
        // about 191, well above the limit of 100, so it is not taken for ink.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 100)
                    inkEnd = x + 1;
            }
        }
        QVERIFY2(qAbs(inkEnd - metrics.horizontalAdvance(text)) <= 3,
                 qPrintable(QStringLiteral("text ends at %1, expected %2")
                                    .arg(inkEnd)
                                    .arg(metrics.horizontalAdvance(text))));
        // The list holds two numbers for each match: {0, 1, 5, 1} stands for two runs.
        QCOMPARE(runs.size(), matches.size() / 2);
        for (int i = 0; i < runs.size(); ++i) {
            // A match starts where the text before it ends: for "Joanne" with {2, 3} the start is
            // the width of "Jo" and the run is as wide as "ann". Two pixels of difference are
            // allowed for rounding and glyph edges.
            const int start = metrics.horizontalAdvance(text.left(matches.at(2 * i)));
            const int width = metrics.horizontalAdvance(text.mid(matches.at(2 * i),
                                                                 matches.at(2 * i + 1)));
            QVERIFY2(qAbs(runs.at(i).first - start) <= 2
                             && qAbs(runs.at(i).second - runs.at(i).first - width) <= 2,
                     qPrintable(QStringLiteral("run %1: [%2, %3) for [%4, %5)")
                                        .arg(i)
                                        .arg(runs.at(i).first)
                                        .arg(runs.at(i).second)
                                        .arg(start)
                                        .arg(start + width)));
        }
    }

    // Joins the images side by side with clear pixels around and between them. The height is the
    // tallest image plus 2, and the width is 40 + 50 + 30 plus 5. The first image fills columns 1
    // to 40, column 41 is transparent and the second starts at 42, ending at 91.
    void imageStrip()
    {
        QImage a(40, 60, QImage::Format_ARGB32);
        QImage b(50, 80, QImage::Format_ARGB32);
        QImage c(30, 40, QImage::Format_ARGB32);
        a.fill(Qt::red);
        b.fill(Qt::green);
        c.fill(Qt::blue);
        const QImage strip = iconDelegate::strip({a, b, c});
        QCOMPARE(strip.size(), QSize(125, 82));
        QCOMPARE(strip.pixelColor(1, 41), QColor(Qt::red));
        QCOMPARE(strip.pixelColor(42, 1), QColor(Qt::green));
        QCOMPARE(strip.pixelColor(93, 41), QColor(Qt::blue));
        QCOMPARE(strip.pixelColor(41, 41).alpha(), 0);
    }
};

// As the Q_OBJECT class is defined in a .cpp file, the code moc generates for it has to be
// included here, after the class definition it refers to.
SK_TEST_MAIN(TestViewPanels)
#include "tst_viewpanels.moc"
