#include "cappsettings.h"
#include "ccategorylist.h"
#include "cdatafilterdlg.h"
#include "cdatagrid.h"
#include "cfastsearch.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "viewfixtures.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

using SkTest::ModalScript;

// The central widget's view commands on an opened collection: the grid's columns, sorting,
// the category choice, the quick search, the filter editor and the tag filter, kept with the
// collection.
class TestViewCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;
    CDataGrid *grid = nullptr;

    enum { Title, Thumb, Year, Authors, Genre, Tags };

    // title, thumb, year, authors, genre (Category), tags (Art, Artists); all grid columns.
    static QString writeFixture(const QString &path,
                                const std::function<void(CDataFile &)> &adjust = nullptr)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate(QStringLiteral("Views"));
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_ICON, "thumb");
        b.addField(CDataFile::FT_INTEGER, "year");
        b.addField(CDataFile::FT_AUTHORS, "authors");
        b.addField(CDataFile::FT_CATEGORY, "genre");
        b.addField(CDataFile::FT_TAGS, "tags", {"Art", "Artists"});
        for (int i = 0; i < file.fields.size(); ++i) {
            file.fields[i].gridFlag = 1;
            file.fields[i].gridPosition = i + 1;
            file.fields[i].title = file.fields[i].key;
        }
        const struct
        {
            const char *title;
            int year;
            const char *author, *genre;
            QList<int> tags;
        } rows[] = {{"Dune", 1965, "Frank Herbert", "SF", {0}},
                    {"Emma", 1815, "Jane Austen", "C#", {1}},
                    {"Tolstoy", 1869, "Leo Tolstoy", "Novel", {}},
                    {"Persuasion", 1817, "Jane Austen", "Novel", {0, 1}},
                    {"Hyperion", 1965, "Dan Simmons", "SF", {1}},
                    {"Ubik", 1965, "Philip Dick", "SF", {}}};
        for (const auto &row : rows) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "title", row.title);
            b.set(item, "year", row.year);
            b.set(item, "authors", QStringList {row.author});
            b.set(item, "genre", row.genre);
            b.set(item, "tags", tagsValue(row.tags));
        }
        if (adjust)
            adjust(file);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(SkCollectionBuilder::save(file));
        return path;
    }

    void open(const QString &path) { QVERIFY(SkTest::openCollection(shelf, path)); }

    void saveAndReopen()
    {
        const QString path = data->folder + "/" + data->fileName;
        shelf->OnSaveDoc();
        QVERIFY(!data->modified);
        open(path);
    }

    QStringList column(int logical) const
    {
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row)
            out << (grid->item(row, logical) ? grid->item(row, logical)->text() : "-");
        return out;
    }

    int visualOrderOf(const QString &key) const
    {
        for (int k = 0; k < grid->columnCount(); ++k)
            if (grid->item(0, k) && grid->item(0, k)->data(44).toString() == key)
                return grid->horizontalHeader()->visualIndex(k);
        return -1;
    }

private slots:
    // The program's theme, as it starts with, so that the pictures show what a user sees.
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

    // Stored positions 3, 0, 1, 2 for the first four columns: column 1 hides and the others
    // take the visual order 2, 3, 0 in their own slots; positions are written back.
    void storedColumnOrder()
    {
        open(writeFixture(dir->filePath("order.zfk"), [](CDataFile &file) {
            const int positions[] = {3, 0, 1, 2};
            for (int i = 0; i < 4; ++i)
                file.fields[i].gridPosition = positions[i];
            for (int i = 4; i < file.fields.size(); ++i)
                file.fields[i].gridPosition = i + 1;
        }));
        const QHeaderView *header = grid->horizontalHeader();
        QVERIFY(header->isSectionHidden(1));
        QCOMPARE(header->logicalIndex(0), 2);
        QCOMPARE(header->logicalIndex(2), 3);
        QCOMPARE(header->logicalIndex(3), 0);
        QCOMPARE(data->fields[0].gridPosition, 4);
        QCOMPARE(data->fields[1].gridPosition, 0);
        QCOMPARE(data->fields[2].gridPosition, 1);
        QCOMPARE(data->fields[3].gridPosition, 3);
        // Every refill lays the columns out again from the stored positions.
        shelf->refillGrid(true);
        QCOMPARE(header->logicalIndex(0), 2);
        QCOMPARE(header->logicalIndex(3), 0);
        QVERIFY(header->isSectionHidden(1));
    }

    // Moving, resizing, hiding and showing columns writes the layout into the fields, and it
    // comes back after save and reopen.
    void columnLayoutSurvivesReopen()
    {
        open(writeFixture(dir->filePath("layout.zfk")));
        QHeaderView *header = grid->horizontalHeader();
        data->modified = false;
        header->moveSection(header->visualIndex(Genre), 0);
        QVERIFY(data->modified);
        QCOMPARE(data->fields[Genre].gridPosition, 1);
        QCOMPARE(data->fields[Title].gridPosition, 2);
        shelf->OnSectionResized(Year, 100, 3);
        QCOMPARE(data->fields[Year].gridWidth, 8);
        header->resizeSection(Year, 133);
        QCOMPARE(data->fields[Year].gridWidth, 133);

        // The "Fields" menu's actions: untick authors, then tick it again at the end.
        for (int j = 0; j < data->gridColumns.size(); ++j) {
            auto *action = new QAction(shelf);
            action->setCheckable(true);
            action->setChecked(j != Authors);
            shelf->fieldsActions << action;
        }
        shelf->OnGridRowListChange();
        QVERIFY(grid->isColumnHidden(Authors));
        QCOMPARE(data->fields[Authors].gridPosition, 0);
        header->resizeSection(Authors, 50); // a hidden column keeps its stored width
        QCOMPARE(data->fields[Authors].gridWidth, 80);

        saveAndReopen();
        header = grid->horizontalHeader();
        QCOMPARE(header->visualIndex(Genre), 0);
        QCOMPARE(grid->columnWidth(Year), 133);
        QVERIFY(grid->isColumnHidden(Authors));

        shelf->fieldsActions.clear();
        for (int j = 0; j < data->gridColumns.size(); ++j) {
            auto *action = new QAction(shelf);
            action->setCheckable(true);
            action->setChecked(true);
            shelf->fieldsActions << action;
        }
        shelf->OnGridRowListChange();
        QVERIFY(!grid->isColumnHidden(Authors));
        QCOMPARE(data->fields[Authors].gridPosition, 7);
        saveAndReopen();
        QCOMPARE(grid->horizontalHeader()->visualIndex(Authors), 5);
    }

    // Hidden columns hold no cells. A hidden column shown after a sort gets each row's own
    // value; sorting by a hidden column through the ribbon gives it cells for as long as the
    // grid is sorted by it, a refill included.
    void hiddenColumnsFillWhenNeeded()
    {
        open(writeFixture(dir->filePath("hidden.zfk"), [](CDataFile &file) {
            file.fields[Authors].gridPosition = 0;
            file.fields[Genre].gridPosition = 0;
        }));
        QVERIFY(grid->isColumnHidden(Authors));
        QVERIFY(!grid->item(0, Authors));
        QVERIFY(!grid->item(0, Genre));
        QVERIFY(grid->item(0, Year));

        grid->horizontalHeader()->setSortIndicator(Year, Qt::DescendingOrder);
        QCOMPARE(column(Title).mid(3),
                 QStringList({"Tolstoy", "Persuasion", "Emma"}));
        for (int j = 0; j < data->gridColumns.size(); ++j) {
            auto *action = new QAction(shelf);
            action->setCheckable(true);
            action->setChecked(j != Genre);
            shelf->fieldsActions << action;
        }
        shelf->OnGridRowListChange();
        QVERIFY(!grid->isColumnHidden(Authors));
        const QMap<QString, QString> authorOf {{"Dune", "Frank Herbert"},
                                               {"Emma", "Jane Austen"},
                                               {"Tolstoy", "Leo Tolstoy"},
                                               {"Persuasion", "Jane Austen"},
                                               {"Hyperion", "Dan Simmons"},
                                               {"Ubik", "Philip Dick"}};
        const QStringList titles = column(Title);
        const QStringList authors = column(Authors);
        for (int row = 0; row < titles.size(); ++row) {
            QCOMPARE(authors.at(row), authorOf.value(titles.at(row)));
            QCOMPARE(grid->item(row, Authors)->data(44).toString(), QStringLiteral("authors"));
        }

        // The sort combo's "genre (A-Z)": C#, Novel, SF, equal genres in their former order.
        const QStringList byGenre {"Emma", "Tolstoy", "Persuasion", "Dune", "Hyperion", "Ubik"};
        QComboBox *sort = shelf->ribbon->sortCombo;
        sort->setCurrentIndex(sort->findData(Genre + 1));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), int(Genre));
        QCOMPARE(column(Title), byGenre);
        QVERIFY(grid->isColumnHidden(Genre));
        QCOMPARE(column(Genre), QStringList({"C#", "Novel", "Novel", "SF", "SF", "SF"}));
        shelf->refillGrid(true);
        QCOMPARE(column(Title), byGenre);
        QVERIFY(grid->item(0, Genre));

        // Sorting by a shown column lets the hidden column's cells go again.
        grid->horizontalHeader()->setSortIndicator(Title, Qt::AscendingOrder);
        QCOMPARE(column(Title),
                 QStringList({"Dune", "Emma", "Hyperion", "Persuasion", "Tolstoy", "Ubik"}));
        QVERIFY(!grid->item(0, Genre));
        // The indicator put on the hidden column from outside the ribbon sorts as well.
        grid->horizontalHeader()->setSortIndicator(Genre, Qt::DescendingOrder);
        QCOMPARE(column(Title),
                 QStringList({"Dune", "Hyperion", "Ubik", "Persuasion", "Tolstoy", "Emma"}));
    }

    // A right click on the header opens "Fields": alignment of the clicked column, and one
    // action per column to show or hide it (never the first).
    void headerMenu()
    {
        open(writeFixture(dir->filePath("menu.zfk")));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QHeaderView *header = grid->horizontalHeader();
        const QPoint genre(header->sectionViewportPosition(Genre) + 5, 5);
        QTest::mousePress(header->viewport(), Qt::RightButton, Qt::NoModifier, genre);
        QVERIFY(shelf->fieldsMenu);
        QCOMPARE(shelf->fieldsActions.size(), data->gridColumns.size());
        QVERIFY(!shelf->fieldsActions.at(0)->isEnabled());
        shelf->fieldsMenu->hide();
        QList<QAction *> alignments = shelf->alignGroup->actions();
        QCOMPARE(alignments.size(), 3);
        QVERIFY(alignments.at(0)->isChecked());
        alignments.at(1)->trigger();
        QCOMPARE(int(data->fields[Genre].gridAlignment), 1);
        QCOMPARE(int(grid->item(0, Genre)->textAlignment()),
                 int(Qt::AlignHCenter | Qt::AlignVCenter));

        // Hiding a column from the menu; the next menu shows it unticked.
        QTest::mousePress(header->viewport(), Qt::RightButton, Qt::NoModifier, genre);
        shelf->fieldsMenu->hide();
        shelf->fieldsActions.at(Authors)->trigger();
        QVERIFY(grid->isColumnHidden(Authors));
        QCOMPARE(data->fields[Authors].gridPosition, 0);
        QTest::mousePress(header->viewport(), Qt::RightButton, Qt::NoModifier, genre);
        shelf->fieldsMenu->hide();
        QVERIFY(!shelf->fieldsActions.at(Authors)->isChecked());
        // A left click builds no menu.
        QMenu *menu = shelf->fieldsMenu;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, genre);
        QCOMPARE(shelf->fieldsMenu, menu);
    }

    // A header click sorts by the sub-sort column first and then the clicked one; the choice
    // is kept in the collection and chosen again when it opens.
    void sortingAndSubSorting()
    {
        open(writeFixture(dir->filePath("sort.zfk")));
        QComboBox *sub = shelf->ribbon->subSortCombo;
        QComboBox *sort = shelf->ribbon->sortCombo;
        QCOMPARE(sub->itemText(0), QStringLiteral("sub sorting"));
        QCOMPARE(sort->count(), 2 * data->gridColumns.size());
        QCOMPARE(sort->itemData(2 * Year + 1).toInt(), ~Year);

        sub->setCurrentIndex(2 * Authors + 1); // authors ascending
        QCOMPARE(data->options.value("subSortingId"), QStringLiteral("authors"));
        QCOMPARE(data->options.value("subSortingIdAZ"), QStringLiteral("true"));
        grid->horizontalHeader()->setSortIndicator(Year, Qt::AscendingOrder);
        QCOMPARE(column(Title),
                 QStringList({"Emma", "Persuasion", "Tolstoy", "Ubik", "Dune", "Hyperion"}));
        QCOMPARE(sort->currentIndex(), 2 * Year);
        grid->horizontalHeader()->setSortIndicator(Year, Qt::DescendingOrder);
        QCOMPARE(column(Title),
                 QStringList({"Ubik", "Dune", "Hyperion", "Tolstoy", "Persuasion", "Emma"}));

        // A descending sub-sort stores an empty "subSortingIdAZ" and survives reopening.
        sub->setCurrentIndex(2 * Authors + 2);
        QCOMPARE(data->options.value("subSortingIdAZ"), QString());
        QCOMPARE(column(Title),
                 QStringList({"Hyperion", "Dune", "Ubik", "Tolstoy", "Persuasion", "Emma"}));
        saveAndReopen();
        sub = shelf->ribbon->subSortCombo;
        QCOMPARE(sub->currentIndex(), 2 * Authors + 2);
        QCOMPARE(shelf->ribbon->sortCombo->currentIndex(), 2 * Year + 1);
        QCOMPARE(column(Title),
                 QStringList({"Hyperion", "Dune", "Ubik", "Tolstoy", "Persuasion", "Emma"}));

        // "sub sorting" empties both options: a plain, stable one-column sort.
        sub->setCurrentIndex(0);
        QCOMPARE(data->options.value("subSortingId"), QString());
        QCOMPARE(data->options.value("subSortingIdAZ"), QString());
    }

    // Clicking a category narrows the grid; a Tags row for "Art" leaves out "Artists" items.
    void categoryNarrowsGrid()
    {
        open(writeFixture(dir->filePath("cat.zfk")));
        CCategoryList *panel = shelf->categoryList;
        panel->sortActions.at(1)->trigger(); // tags
        QTreeWidgetItem *root = panel->tree->topLevelItem(0);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Art (2)"));
        panel->OnItemChanged(root->child(0), 0);
        QCOMPARE(grid->rowCount(), 2);
        QVERIFY(!column(Title).contains("Emma"));
        panel->OnItemChanged(root->child(2), 0); // Uncategorized
        QCOMPARE(column(Title).size(), 2);
        // An item row selects its item in the grid.
        QTreeWidgetItem *item = root->child(1)->child(0);
        panel->OnItemChanged(item, 0);
        QCOMPARE(grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toInt(),
                 item->text(2).toInt());
        panel->OnItemChanged(root, 0);
        QCOMPARE(grid->rowCount(), 6);
    }

    // Three letters typed within the pause refill the grid once, after 500 ms.
    void quickSearchWaitsForThePause()
    {
        open(writeFixture(dir->filePath("search.zfk")));
        QSignalSpy refills(grid->model(), &QAbstractItemModel::columnsInserted);
        QLineEdit *box = shelf->ribbon->searchBox->lineEdit;
        QTest::keyClicks(box, "tol");
        QCOMPARE(refills.count(), 0);
        QCOMPARE(data->activeFilter, 1);
        QTRY_COMPARE_WITH_TIMEOUT(refills.count(), 1, 2000);
        QTest::qWait(700);
        QCOMPARE(refills.count(), 1);
        QCOMPARE(column(Title), QStringList {"Tolstoy"});
        QVERIFY(shelf->ribbon->searchBox->clearButton->isVisibleTo(shelf->ribbon->searchBox));

        // The clear button switches every filter off again.
        shelf->ribbon->searchBox->OnClear();
        QCOMPARE(data->activeFilter, 0);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 6, 2000);
    }

    // Every cell as the views read it: its text, each role it carries and its flags, by row.
    QStringList gridSnapshot() const
    {
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QString line;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QModelIndex index = grid->model()->index(row, c);
                const QMap<int, QVariant> roles = grid->model()->itemData(index);
                line += QString("|%1").arg(int(grid->model()->flags(index)));
                for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                    line += QString(" %1=%2:%3")
                                    .arg(it.key())
                                    .arg(it.value().typeName())
                                    .arg(it.value().type() == QVariant::StringList
                                                 ? it.value().toStringList().join('/')
                                                 : it.value().toString());
            }
            out << line;
        }
        return out;
    }

    // A refill reuses the cells of the grid it replaces: whatever the cells held before, the
    // grid must read exactly as one built from new cells.
    void refillReusesCells_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("thenSearch");
        QTest::addColumn<int>("change");
        enum { None, Align, DropColumn, SortYear };
        QTest::newRow("narrowed") << "e" << QString() << int(None);
        QTest::newRow("widened again") << "tol"
                                       << "" << int(None);
        QTest::newRow("alignment changed") << "" << QString() << int(Align);
        QTest::newRow("column dropped") << "e"
                                        << "" << int(DropColumn);
        QTest::newRow("sorted by year") << "o"
                                        << "" << int(SortYear);
    }

    void refillReusesCells()
    {
        QFETCH(QString, search);
        QFETCH(QString, thenSearch);
        QFETCH(int, change);
        open(writeFixture(dir->filePath("reuse.zfk")));
        shelf->slotOnSearch(search);
        shelf->refillGrid(true);
        if (!thenSearch.isNull()) {
            shelf->slotOnSearch(thenSearch);
            shelf->refillGrid(true);
        }
        if (change == 1) {
            data->fields[Title].gridAlignment = 1;
            data->fields[Year].gridAlignment = 2;
            data->updateGridColumns();
        } else if (change == 2) {
            data->fields[Title].gridFlag = 0;
            data->updateGridColumns();
        } else if (change == 3) {
            grid->horizontalHeader()->setSortIndicator(Year, Qt::DescendingOrder);
        }
        shelf->refillGrid(true);
        const QStringList reused = gridSnapshot();
        QVERIFY(!reused.isEmpty());
        // Spares are kept only for the rows the collection could still show.
        QVERIFY(grid->spareCellCount()
                <= qint64(data->records.size() - grid->rowCount()) * grid->columnCount());

        grid->setRowCount(0);
        grid->trimSpareCells(0);
        shelf->refillGrid(true);
        QCOMPARE(grid->spareCellCount(), qint64(0));
        QCOMPARE(reused, gridSnapshot());
    }

    // The Search Settings dialog stores the chosen fields and operator in the options.
    void searchSettingsStored_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("operatorRow");
        QTest::addColumn<QString>("fieldOption");
        QTest::addColumn<QString>("opOption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("title and authors, contains")
                << QList<int> {0, 2} << 2 << "title[,]authors"
                << "3"
                << "austen" << QStringList {"Emma", "Persuasion"};
        QTest::newRow("one field, starts with") << QList<int> {3} << 8 << "4"
                                                << "9"
                                                << "n" << QStringList {"Tolstoy", "Persuasion"};
    }
    void searchSettingsStored()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, operatorRow);
        QFETCH(QString, fieldOption);
        QFETCH(QString, opOption);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        open(writeFixture(dir->filePath("settings.zfk")));
        ModalScript script;
        script.then([&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Search Settings"));
            auto *list = dialog->findChild<QListWidget *>();
            QVERIFY(list);
            // Searchable fields only: title, year, authors, genre, tags.
            QCOMPARE(list->count(), 5);
            QCOMPARE(list->item(0)->checkState(), Qt::Checked);
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(ticked.contains(i) ? Qt::Checked : Qt::Unchecked);
            dialog->findChild<QComboBox *>()->setCurrentIndex(operatorRow);
            ModalScript::click("Ok")(dialog);
        });
        script.start();
        shelf->ribbon->searchBox->lineEdit->setText(text);
        shelf->slotOnSearchSetting();
        QTRY_VERIFY(script.finished());
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
        QCOMPARE(data->options.value("fastSearchParam.fieldid"), fieldOption);
        QCOMPARE(data->options.value("fastSearchParam.op"), opOption);
        QTRY_COMPARE_WITH_TIMEOUT(column(Title).size(), found.size(), 2000);
        QStringList shown = column(Title);
        shown.sort();
        found.sort();
        QCOMPARE(shown, found);

        // Reopening the dialog ticks the same fields.
        ModalScript again;
        again.then([&](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>();
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState() == Qt::Checked, ticked.contains(i));
            ModalScript::click("Cancel")(dialog);
        });
        again.start();
        shelf->slotOnSearchSetting();
        QTRY_VERIFY(again.finished());
    }

    // A stored field index beyond the template (fields were removed) does no harm: the
    // search goes to the first searchable field and the dialog ticks it.
    void staleSearchFieldIndex()
    {
        open(writeFixture(dir->filePath("stale.zfk"), [](CDataFile &file) {
            file.options.insert("fastSearchParam.fieldid", "99");
            file.options.insert("fastSearchParam.op", "3");
        }));
        QCOMPARE(shelf->fastSearchParam.fieldIndex, 0);
        shelf->slotOnSearch("ubi");
        QTRY_COMPARE_WITH_TIMEOUT(column(Title), QStringList {"Ubik"}, 2000);
        grid->viewport()->repaint(); // the painters read the search settings
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>();
            QCOMPARE(list->item(0)->checkState(), Qt::Checked);
            ModalScript::click("Cancel")(dialog);
        });
        script.start();
        data->options.insert("fastSearchParam.fieldid", "-4");
        shelf->slotOnSearchSetting();
        QTRY_VERIFY(script.finished());
    }

    // The filter editor's choice is kept in "filterId" and "lastFilterId"; the toggle switches
    // it off and back on.
    void filterEditorAndToggle()
    {
        open(writeFixture(dir->filePath("filter.zfk"), [](CDataFile &file) {
            CDataFile::sfilter filter;
            filter.name = "Sharp";
            CDataFile::sfiltercond condition;
            condition.fieldIndex = Genre;
            condition.op = CDataFile::OP_EQUAL;
            condition.value = "C#";
            filter.conditions << condition;
            file.filters << filter;
        }));
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *content = dialog->findChild<CDataFilterDlg *>();
            QCOMPARE(content->filterList->currentRow(), 0);
            content->filterList->setCurrentRow(2);
            QCOMPARE(content->conditionTree->topLevelItemCount(), 1);
            ModalScript::click("Done")(dialog);
        });
        script.start();
        shelf->OnFilter();
        QTRY_VERIFY(script.finished());
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join("; ")));
        QCOMPARE(data->activeFilter, 2);
        QCOMPARE(data->options.value("filterId"), QStringLiteral("2"));
        QCOMPARE(data->options.value("lastFilterId"), QStringLiteral("2"));
        QCOMPARE(column(Title), QStringList {"Emma"});

        shelf->OnFilterTrig();
        QCOMPARE(data->options.value("filterId"), QStringLiteral("0"));
        QCOMPARE(grid->rowCount(), 6);
        saveAndReopen();
        QCOMPARE(data->activeFilter, 0);
        QCOMPARE(data->lastFilter, 2);
        shelf->OnFilterTrig();
        QCOMPARE(column(Title), QStringList {"Emma"});
        QCOMPARE(data->filters.at(0).conditions.at(0).value, QStringLiteral("C#"));
    }

    // The tag filter's choice, with a value holding "#", comes back when the collection opens.
    void tagFilterSurvivesReopen()
    {
        open(writeFixture(dir->filePath("tags.zfk")));
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            QTreeWidgetItem *genre = tree->topLevelItem(0);
            for (int i = 0; i < genre->childCount(); ++i)
                if (genre->child(i)->text(0).startsWith("C#")
                    || genre->child(i)->text(0).startsWith("Novel"))
                    genre->child(i)->setCheckState(0, Qt::Checked);
            ModalScript::click("Done")(dialog);
        });
        script.start();
        shelf->OnTagsTrig();
        QTRY_VERIFY(script.finished());
        QCOMPARE(data->options.value("tagFilterEna"), QStringLiteral("true"));
        QCOMPARE(grid->rowCount(), 3);
        saveAndReopen();
        QVERIFY(data->quickFilterOn);
        QCOMPARE(data->fields[Genre].tagFilterValues, QStringList({"C#", "Novel"}));
        QCOMPARE(grid->rowCount(), 3);
    }

    // A template whose first fields are not the usual text and thumbnail fields still shows in
    // the grid and the tree, and paints.
    void otherTemplateDoesNotCrash()
    {
        const QString path = dir->filePath("other.zfk");
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate("Other");
        b.addField(CDataFile::FT_NUMBER, "n");
        b.addField(CDataFile::FT_TAGS, "t", {"a"});
        b.addField(CDataFile::FT_ICON, "icon");
        for (int i = 0; i < file.fields.size(); ++i) {
            file.fields[i].gridFlag = 1;
            file.fields[i].gridPosition = i + 1;
        }
        for (int i = 0; i < 3; ++i) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, "n", 1.5 * i);
            b.set(item, "t", tagsValue(QList<int> {0, 3}));
        }
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(SkCollectionBuilder::save(file));
        out.close();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        open(path);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("a; "));
        grid->selectAll();
        grid->viewport()->repaint();
        QCOMPARE(shelf->categoryList->tree->topLevelItem(0)->child(0)->text(0),
                 QStringLiteral("a (3)"));
    }

    // Pictures of the main window for review: a large collection in the grid with the
    // category tree, a highlighted search, and the filter editor open.
    void screenshots()
    {
        const QString path = dir->filePath("large.zfk");
        {
            CDataFile file(nullptr, nullptr);
            SkCollectionBuilder b(&file);
            b.defaultTemplate("Large");
            const QStringList authors {"Jane Austen",
                                       "Leo Tolstoy",
                                       "Frank Herbert",
                                       "Ursula Le Guin",
                                       "Philip Dick"};
            for (int i = 0; i < 1000; ++i) {
                CDataFile::slinedata *item = b.addItem();
                b.set(item,
                      "title",
                      QStringLiteral("Book %1 of the shelf").arg(i, 4, 10, QChar('0')));
                b.set(item, "authors", QStringList {authors.at(i % authors.size())});
                b.set(item, "publ", QStringLiteral("Publisher %1").arg(i % 7));
                b.set(item, "rating", i % 6);
                b.set(item, "pages", 100 + i);
            }
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(SkCollectionBuilder::save(file));
        }
        window->resize(1400, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        open(path);
        QCOMPARE(grid->rowCount(), 1000);
        shelf->layoutActions.at(0)->trigger(); // the category tree beside the grid
        shelf->categoryList->sortActions.at(0)->trigger(); // by publisher
        shelf->categoryList->slotExpandAll();
        const QString folder = SkTest::outputPath("views");
        QTest::qWait(50);
        QVERIFY(window->grab().save(folder + "/grid-1000-items.png"));

        shelf->ribbon->searchBox->lineEdit->setText("book 01");
        shelf->slotOnSearch("book 01");
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 100, 3000);
        QTest::qWait(50);
        QVERIFY(window->grab().save(folder + "/quick-search-highlight.png"));

        ModalScript script;
        QWidget *main = window.get();
        script.then([folder, main](QWidget *dialog) {
            auto *content = dialog->findChild<CDataFilterDlg *>();
            content->valueEdit->setText("C#");
            QTest::qWait(50);
            // The editor is a window of its own: draw it over the main window where it sits.
            QPixmap picture = main->grab();
            QPainter painter(&picture);
            painter.drawPixmap(dialog->geometry().topLeft() - main->geometry().topLeft(),
                               dialog->grab());
            painter.end();
            QVERIFY(picture.save(folder + "/filter-editor.png"));
            ModalScript::click("Done")(dialog);
        });
        script.start();
        shelf->OnFilter();
        QTRY_VERIFY(script.finished());
    }
};

SK_TEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
