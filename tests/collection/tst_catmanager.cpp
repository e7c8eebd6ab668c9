/*
 * Exercises the category manager window against an in-memory collection whose items store Tags
 * values as positions in their field's value list. init() rebuilds the same three items and
 * defaults before each test function and data row, so a test may change them freely. The tests
 * drive the window's dialog, or the Tags editor that opens it, then compare item positions, the
 * names behind them and the values of the grid column. Questions and prompts hold up the slot that
 * raises them, so a ModalScript is started before the call and verified after it.
 */
#include "ccatmanagerdlg.h"
#include "ccatmanagerdlgwin.h"
#include "ccategorymanager.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using SkTest::ModalScript;

// The category manager: every change of a Tags field's value list renumbers the Tags values of
// all items, of the defaults of new items and of the opening editor's selection, and the grid
// columns follow the list.
class TestCatManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Declared after settings, so it is destroyed first when the test object goes; it was given
    // the raw settings pointer.
    std::unique_ptr<CDataFile> data;
    int genre = -1;
    int subject = -1;
    int title = -1;

    // Returns a reference into the record, so callers can assign the list in place, as init()
    // does. A negative item means the defaults of new items, a negative field means genre. The
    // cast is unchecked: the field must be a Tags field.
    QList<int> &tags(int item, int field = -1)
    {
        CDataFile::slinedata *record = item < 0 ? data->defaultRecord : data->records.at(item);
        return *static_cast<QList<int> *>(record->values[field < 0 ? genre : field]);
    }
    // The names an item shows for its Tags value.
    QStringList names(int item)
    {
        // A position beyond the list yields "?" instead of failing, so an item that missed its
        // renumbering shows up as a wrong name in the comparisons.
        QStringList list;
        for (int position : tags(item))
            list << data->fields.at(genre).values.value(position, QStringLiteral("?"));
        return list;
    }
    // The column's values are read apart from the field's list, because the two agree only after
    // the columns were updated. Without a genre column the result is empty, which matches none of
    // the lists compared with it.
    QVector<QString> gridValues()
    {
        for (const CDataFile::sgridcolumn &column : data->gridColumns) {
            if (column.fieldIndex == genre)
                return column.values;
        }
        return {};
    }
    void setValues(const QStringList &values)
    {
        data->fields[genre].values = values.toVector();
        data->updateGridColumns();
    }

private slots:
    void init()
    {
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder b(data.get());
        b.emptyTemplate();
        title = b.addField(CDataFile::FT_STRING, "title");
        genre = b.addField(CDataFile::FT_TAGS, "genre",
                           {"Fiction", "Travel", "Poetry", "History", "Science"});
        subject = b.addField(CDataFile::FT_TAGS, "subj", {"One", "Two"});
        for (CDataFile::sfielddata &field : data->fields)
            field.gridFlag = 1;
        data->fields[genre].title = QStringLiteral("Genre");
        // The second item holds Poetry before Fiction, out of list order, so that a renumbering
        // which sorted the positions would be noticed; the third covers an item without tags.
        b.set(b.addItem(), "genre", QVariantList {0, 1, 3, 4});
        b.set(b.addItem(), "genre", QVariantList {2, 0});
        b.set(b.addItem(), "genre", QVariantList {});
        tags(-1) = {1, 3};
        tags(0, subject) = {1};
        // Comes last, once flags and value lists are set, since gridValues() reads the columns
        // built here.
        data->updateGridColumns();
    }

    // A kept position drops by the number of deleted positions below it. For {0, 1, 3, 4} less {1,
    // 3}: 0 stays, 1 and 3 go, and 4 becomes 2. The same rule turns 9 into 7 although the list has
    // no such entry, and repeated copies of a deleted position all go.
    void renumbering_data()
    {
        QTest::addColumn<QList<int>>("value");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("1 and 3 of five") << QList<int> {0, 1, 3, 4} << QList<int> {1, 3} << QList<int> {0, 2};
        QTest::newRow("order kept") << QList<int> {4, 0, 2} << QList<int> {1} << QList<int> {3, 0, 1};
        QTest::newRow("outside the list") << QList<int> {9} << QList<int> {1, 3} << QList<int> {7};
        QTest::newRow("twice") << QList<int> {2, 2, 3} << QList<int> {2} << QList<int> {2};
    }
    void renumbering()
    {
        QFETCH(QList<int>, value);
        QFETCH(QList<int>, deleted);
        QFETCH(QList<int>, expected);
        CCatManagerDlg::dropPositions(value, deleted);
        QCOMPARE(value, expected);
    }

    // Only Tags fields are offered; the entries show how many items use each value.
    void listing()
    {
        CCatManagerDlgWin window(data.get(), settings.get(), nullptr);
        CCatManagerDlg *dlg = window.content;
        QCOMPARE(dlg->fieldBox->count(), 2);
        QCOMPARE(dlg->fieldBox->itemData(0).toInt(), genre);
        // Items are counted, not the defaults: position 1 is held by the first item and by the
        // defaults, yet Travel shows 1. Fiction is in the first two items.
        QCOMPARE(dlg->valueList->item(0)->text(), QStringLiteral("Fiction(2)"));
        QCOMPARE(dlg->valueList->item(1)->text(), QStringLiteral("Travel(1)"));
        QVERIFY(!dlg->deleteButton->isEnabled());
        // A text field has no entry in the box, so asking for it clears the choice and the value
        // list with it.
        dlg->selectField(title);
        QCOMPARE(dlg->fieldBox->currentIndex(), -1);
        QCOMPARE(dlg->valueList->count(), 0);
        dlg->selectField(subject);
        QCOMPARE(dlg->valueList->item(1)->text(), QStringLiteral("Two(1)"));
        QCOMPARE(window.size(), QSize(250, 510));
    }

    // Delete: the checked rows (or the current one alone) leave the list, every item and the
    // defaults are renumbered, and so is the editor's selection.
    void deleting_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("first");
        // The column "first" is what both the first item and the editor's selection must become,
        // as they start out equal. Here row 0 is current but not checked, and it stays: checked
        // rows take precedence. In the next row, deleting position 2 moves 3 and 4 down to 2 and
        // 3.
        QTest::newRow("checked 1 and 3") << QList<int> {1, 3} << 0 << QStringList {"Fiction", "Poetry", "Science"}
                                         << QList<int> {0, 2};
        QTest::newRow("current only") << QList<int> {} << 2 << QStringList {"Fiction", "Travel", "History", "Science"}
                                      << QList<int> {0, 1, 2, 3};
    }
    void deleting()
    {
        QFETCH(QList<int>, checked);
        QFETCH(int, current);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, first);
        CCatManagerDlgWin window(data.get(), settings.get(), nullptr);
        CCatManagerDlg *dlg = window.content;
        dlg->handedPositions = {0, 1, 3, 4};
        dlg->valueList->setCurrentRow(current);
        for (int row : checked)
            dlg->valueList->item(row)->setCheckState(Qt::Checked);
        const QStringList before = names(1);

        ModalScript no;
        no.then(ModalScript::click(QStringLiteral("No")));
        no.start();
        dlg->OnDelCat();
        SkTest::verifyFinished(no);
        QCOMPARE(data->fields.at(genre).values.size(), 5);

        ModalScript yes;
        yes.then([](QWidget *question) {
            QCOMPARE(question->windowTitle(), QStringLiteral("Question"));
            ModalScript::click(QStringLiteral("Yes"))(question);
        });
        yes.start();
        dlg->OnDelCat();
        SkTest::verifyFinished(yes);
        QCOMPARE(QStringList(data->fields.at(genre).values.toList()), values);
        QCOMPARE(tags(0), first);
        QCOMPARE(dlg->handedPositions, first);
        QCOMPARE(gridValues(), data->fields.at(genre).values);
        // The second item keeps the names it had, less the deleted ones.
        for (const QString &name : names(1))
            QVERIFY(before.contains(name));
        QStringList defaults;
        for (int position : tags(-1))
            defaults << values.at(position);
        // The defaults start as Travel and History, at positions 1 and 3. Deleting exactly those
        // leaves nothing; deleting Poetry at 2 keeps both, now at 1 and 2.
        QCOMPARE(defaults, checked.isEmpty() ? QStringList({"Travel", "History"}) : QStringList());
        // The other Tags field has its own numbering. Had the deletion of genre positions 1 and 3
        // reached it, this 1 would be gone.
        QCOMPARE(tags(0, subject), QList<int> {1});
    }

    // Up, Down, A-Z and Z-A reorder the list; every item, the defaults and the editor's
    // selection keep their names; moves act on the current row even when a name repeats; the
    // grid columns follow.
    void reordering_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        // Sorting goes by character code, so capitals come before small letters and "Zed" stands
        // ahead of "alpha". A row of -1 means that no current row is set before the click.
        QTest::newRow("sort a-z") << QStringList {"beta", "Alpha", "alpha", "Zed", "x"} << "az" << -1
                                  << QStringList {"Alpha", "Zed", "alpha", "beta", "x"};
        QTest::newRow("sort z-a") << QStringList {"beta", "Alpha", "alpha", "Zed", "x"} << "za" << -1
                                  << QStringList {"x", "beta", "alpha", "Zed", "Alpha"};
        QTest::newRow("down first") << QStringList {"a", "b", "c", "d", "e"} << "down" << 0
                                    << QStringList {"b", "a", "c", "d", "e"};
        QTest::newRow("up first") << QStringList {"a", "b", "c", "d", "e"} << "up" << 0
                                  << QStringList {"a", "b", "c", "d", "e"};
        QTest::newRow("down last") << QStringList {"a", "b", "c", "d", "e"} << "down" << 4
                                   << QStringList {"a", "b", "c", "d", "e"};
        QTest::newRow("up a repeated name") << QStringList {"X", "Y", "X", "Z", "W"} << "up" << 2
                                            << QStringList {"X", "X", "Y", "Z", "W"};
    }
    void reordering()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        setValues(values);
        tags(1) = {2, 1};
        const QStringList before0 = names(0);
        const QStringList before1 = names(1);
        CCatManagerDlgWin window(data.get(), settings.get(), nullptr);
        CCatManagerDlg *dlg = window.content;
        // The selection must keep its order as well as its names. In the Z-A row "alpha" stays at
        // 2 while "x" goes from 4 to 0, so {2, 4} has to become {2, 0}.
        dlg->handedPositions = {2, 4};
        const QStringList handedNames {values.at(2), values.at(4)};
        if (row >= 0)
            dlg->valueList->setCurrentRow(row);
        if (action == "az")
            dlg->ascendingButton->click();
        else if (action == "za")
            dlg->descendingButton->click();
        else if (action == "up")
            dlg->upButton->click();
        else
            dlg->downButton->click();
        QCOMPARE(QStringList(data->fields.at(genre).values.toList()), expected);
        QCOMPARE(names(0), before0);
        // Names cannot tell one "X" from the other, so this case compares positions: rows 1 and 2
        // change places, which turns {2, 1} into {1, 2}. The moved entry stays the current one.
        if (action == "up" && row == 2) {
            // The third entry moved, not the first "X": the item that held it follows.
            QCOMPARE(tags(1), QList<int>({1, 2}));
            QCOMPARE(dlg->valueList->currentRow(), 1);
        } else {
            QCOMPARE(names(1), before1);
        }
        QStringList handed;
        for (int position : dlg->handedPositions)
            handed << expected.at(position);
        QCOMPARE(handed, handedNames);
        QCOMPARE(gridValues(), data->fields.at(genre).values);
    }

    // Names: empty and longer than 22 characters are refused, as is an exact duplicate; the
    // prompt that follows can be cancelled; rename acts on the current row.
    void naming()
    {
        CCatManagerDlgWin window(data.get(), settings.get(), nullptr);
        CCatManagerDlg *dlg = window.content;
        dlg->nameEdit->setText(QString(22, 'n'));
        dlg->OnAddCat();
        QCOMPARE(data->fields.at(genre).values.last(), QString(22, 'n'));
        QCOMPARE(gridValues().size(), 6);
        // Differs from "Fiction" in case alone and is accepted, because duplicates are compared
        // exactly; the list grows from six to seven.
        dlg->nameEdit->setText(QStringLiteral("fiction"));
        dlg->OnAddCat();
        QCOMPARE(data->fields.at(genre).values.size(), 7);

        for (const QString &refused : {QString(23, 'n'), QString(), QStringLiteral("Fiction")}) {
            ModalScript script;
            script.then([](QWidget *prompt) {
                QCOMPARE(prompt->windowTitle(), QStringLiteral("Edit name"));
                ModalScript::click(QStringLiteral("Cancel"))(prompt);
            });
            script.start();
            dlg->nameEdit->setText(refused);
            dlg->OnAddCat();
            SkTest::verifyFinished(script);
            QCOMPARE(data->fields.at(genre).values.size(), 7);
        }

        // A refused name in the prompt brings the message, then the prompt again.
        ModalScript retry;
        // The cleared name field brings up the first prompt. "Travel" is already on the list and
        // is refused there, and "Maps" goes in through the second prompt.
        retry.then(ModalScript::type(0, QStringLiteral("Travel")))
                .then(ModalScript::click(QStringLiteral("Ok")))
                .then(ModalScript::expectMessage(QStringLiteral("Error"),
                                                 QStringLiteral("Wrong category name!"),
                                                 QStringLiteral("Ok")))
                .then(ModalScript::type(0, QStringLiteral("Maps")))
                .then(ModalScript::click(QStringLiteral("Ok")));
        retry.start();
        dlg->nameEdit->clear();
        dlg->OnAddCat();
        SkTest::verifyFinished(retry);
        QCOMPARE(data->fields.at(genre).values.last(), QStringLiteral("Maps"));

        setValues({"X", "Y", "X"});
        dlg->selectField(genre);
        // Row 2 is the second "X". A rename that looked up the name instead of the row would give
        // Z, Y, X.
        dlg->valueList->setCurrentRow(2);
        dlg->nameEdit->setText(QStringLiteral("Z"));
        dlg->renameButton->click();
        QCOMPARE(QStringList(data->fields.at(genre).values.toList()), QStringList({"X", "Y", "Z"}));
        QCOMPARE(gridValues().last(), QStringLiteral("Z"));
    }

    // The Tags editor's "Manager" button opens the window on its own field (the field box
    // disabled); the editor's ticks follow their names afterwards; in a batch edit it does
    // nothing.
    void fromTagsEditor()
    {
        QWidget page;
        bool flag = false;
        CCategoryManager editor(&flag, data.get(), settings.get(), genre, &page, 1.0);
        QStringList values;
        for (const QString &value : data->fields.at(genre).values)
            values << value;
        editor.setValues(values, {0, 3});
        QVERIFY(editor.managerButton->isEnabled());
        // Cleared here so that the check after the window closes can only see a change made
        // through the window.
        data->modified = false;

        ModalScript script;
        script.then([this](QWidget *window) {
            auto *dlg = window->findChild<CCatManagerDlg *>();
            QVERIFY(dlg);
            QVERIFY(!dlg->fieldBox->isEnabled());
            QCOMPARE(dlg->fieldBox->currentData().toInt(), genre);
            dlg->OnZASelCat();
            dlg->OnOk();
        });
        script.start();
        editor.managerButton->click();
        SkTest::verifyFinished(script);
        QVERIFY(data->modified);
        QCOMPARE(editor.list->count(), 5);
        // Z-A gives Travel, Science, Poetry, History, Fiction. The ticks handed in as positions 0
        // and 3 now sit at 4 and 3, and the loop below collects them in list order, hence History
        // before Fiction.
        QCOMPARE(editor.list->item(0)->text(), QStringLiteral("Travel"));
        QStringList ticked;
        for (int i = 0; i < editor.list->count(); ++i) {
            if (editor.list->item(i)->checkState() == Qt::Checked)
                ticked << editor.list->item(i)->text();
        }
        QCOMPARE(ticked, QStringList({"History", "Fiction"}));

        // The untouched marker puts the editor in the state of a batch edit. The slot is then
        // called directly while a script without steps is running; the 400 ms wait outlasts its
        // 300 ms, so its problems are read after its time is up.
        CEditMarker::set(&editor, CEditMarker::untouched());
        ModalScript none;
        none.graceMs = 300;
        none.start();
        editor.OnDeleteCat();
        QTest::qWait(400);
        QVERIFY(none.problems.isEmpty());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without that the program would not link.
SK_TEST_MAIN(TestCatManager)
#include "tst_catmanager.moc"
