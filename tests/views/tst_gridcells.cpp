/*
 * Tests how grid cells get their text and sort key, and how those keys order rows. The cell tests
 * build a small CDataFile in memory and pass its first record to the static CGridCells functions;
 * MyTableWidgetItem compares the keys such cells carry. The sorting tests fill a plain
 * QTableWidget and a CDataGrid through one shared lambda, sort both, and take the table's row
 * order as the expected result. The tag filter tests write filter states to an option map and read
 * them back. Each _data function supplies the rows that the test of the same name fetches by
 * column name.
 */
#include "cdatagrid.h"
#include "cgridcells.h"
#include "ctagfilterstate.h"
#include "mytablewidgetitem.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"
#include "viewfixtures.h"

#include <QHeaderView>
#include <QTableWidget>

// What a grid cell shows and sorts by, which items a category choice admits, the typed
// ordering of cells, and the tag filter's stored form.
class TestGridCells : public QObject
{
    Q_OBJECT

    // A collection with one field of the given type and one item holding `value`.
    static void oneField(CDataFile &file,
                         int type,
                         const QVariant &value,
                         const QStringList &list = {})
    {
        // The builder works on the caller's file, so the field and the item are still there after
        // this helper returns.
        SkCollectionBuilder builder(&file);
        builder.emptyTemplate();
        builder.addField(type, QStringLiteral("f"), list);
        CDataFile::slinedata *item = builder.addItem();
        // An invalid QVariant leaves the item as addItem() made it. The rows for types 11 and 12
        // use this to test a cell without a stored value.
        if (value.isValid())
            builder.set(item, QStringLiteral("f"), value);
        // The flag has to be set before the columns are rebuilt, because the tests go straight on
        // to read gridColumns.first().
        file.fields[0].gridFlag = 1;
        file.updateGridColumns();
    }

private slots:
    void cellTextAndKey_data()
    {
        // The types are written as plain numbers and handed to addField() as they are. The text
        // and the key have separate columns because a cell may show nothing and still carry a key,
        // or show a text that differs from its key.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("key");
        const QStringList none;
        const QStringList xyz {"x", "y", "z"};
        QTest::newRow("number") << 0 << QVariant(2.5) << none << "2.5" << QVariant(2.5);
        QTest::newRow("integer") << 1 << QVariant(42) << none << "42" << QVariant(42);
        // Dates show through the collection's mask ("MM/dd/yyyy"), missing parts as "-".
        const int date = SkCollectionBuilder::packDate(2020, 3, 0);
        // Day 0 means the day is unknown and shows as a dash. The sort key stays the packed
        // integer, not the text, so sorting does not depend on the date mask.
        QTest::newRow("partial date") << 2 << QVariant(date) << none << "03/-/2020" << QVariant(date);
        const int year = SkCollectionBuilder::packDate(2015, 0, 0);
        QTest::newRow("year only") << 2 << QVariant(year) << none << "-/-/2015" << QVariant(year);
        const int full = SkCollectionBuilder::packDate(1999, 7, 4);
        QTest::newRow("full date") << 2 << QVariant(full) << none << "07/04/1999" << QVariant(full);
        QTest::newRow("string") << 3 << QVariant("Dune") << none << "Dune" << QVariant("Dune");
        QTest::newRow("text") << 4 << QVariant("a\nb") << none << "a\nb" << QVariant("a\nb");
        QTest::newRow("category") << 7 << QVariant("Novel") << none << "Novel" << QVariant("Novel");
        QTest::newRow("fixed category") << 8 << QVariant("y") << xyz << "y" << QVariant("y");
        // Traced through the list x, y, z: index 2 gives z, 5 lies past the end, 0 gives x and -1
        // is below the start. Each tag that is kept is followed by a semicolon and a blank, the
        // last one included.
        QTest::newRow("tags, stored order, bad index skipped")
                << 9 << tagsValue(QList<int> {2, 5, 0, -1}) << xyz << "z; x; "
                << QVariant("z; x; ");
        // The text is the star character repeated as often as the rating says, while the key
        // remains the number 3.
        QTest::newRow("rating") << 10 << QVariant(3) << none << QString(3, QChar(0x2605))
                                << QVariant(3);
        // A rating of 0 shows no stars but still has the valid integer key 0, so it is ordered as
        // a number and not as a missing key.
        QTest::newRow("rating 0") << 10 << QVariant(0) << none << "" << QVariant(0);
        // The icon's key is a valid but empty string. The image list below has no key at all, and
        // the type check in the test tells the two apart.
        QTest::newRow("icon") << 11 << QVariant() << none << "" << QVariant(QString(""));
        // The text lists both authors as stored. The key uses the first author alone, last word
        // first and the middle word dropped, wrapped in a string list of one entry.
        QTest::newRow("authors") << 13 << QVariant(QStringList {"John Ronald Tolkien", "Anna"})
                                 << none << "John Ronald Tolkien; Anna"
                                 << QVariant(QStringList {"Tolkien John"});
        // Without authors the key is a list holding a single blank, so it keeps the string list
        // type and still has a first entry to compare.
        QTest::newRow("no authors")
                << 13 << QVariant(QStringList()) << none << "" << QVariant(QStringList {" "});
        QTest::newRow("formula") << 14 << QVariant(7.25) << none << "7.25" << QVariant(7.25);
        const int time = SkCollectionBuilder::packTime(9, 5);
        QTest::newRow("time") << 16 << QVariant(time) << none << "09:05" << QVariant(time);
        QTest::newRow("image list")
                << 6 << QVariant(QStringList {"3:cover"}) << none << "" << QVariant();
        // An invalid QVariant as the expected key means that the cell gets none; cellOrder shows
        // that two cells without keys are compared by their text.
        QTest::newRow("integer without editor") << 12 << QVariant() << none << "" << QVariant();
    }
    void cellTextAndKey()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QFETCH(QVariant, key);
        // Neither storage nor settings are needed here, since the cell is worked out from the
        // values in the collection alone.
        CDataFile file(nullptr, nullptr);
        oneField(file, type, value, list);
        QString shown;
        QVariant sortKey;
        CGridCells::cellContent(&file,
                                file.records.first()->values,
                                file.gridColumns.first(),
                                false,
                                &shown,
                                &sortKey);
        QCOMPARE(shown, text);
        // The types are compared first because QVariant's own equality converts between types: the
        // number 42 and the text "42" would count as equal, although they sort differently.
        QCOMPARE(sortKey.type(), key.type());
        QCOMPARE(sortKey, key);
    }

    void location()
    {
        CDataFile file(nullptr, nullptr);
        oneField(file, CDataFile::FT_LOCATION, QPointF(48.5, 2.25));
        QString shown;
        QVariant key;
        CGridCells::cellContent(&file,
                                file.records.first()->values,
                                file.gridColumns.first(),
                                false,
                                &shown,
                                &key);
        // The format of the coordinates is left open. The test only requires that something is
        // shown and that the key is exactly that text.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(key, QVariant(shown));
    }

    void reversedAuthors()
    {
        const QStringList names {"Anna  Maria Smith", "Tolkien"};
        // The last word of each name moves to the front and the others keep their order. The
        // double blank in the first name shrinks to one, and a name of a single word stays as it
        // is.
        QCOMPARE(CGridCells::authorsText(names, true), QStringLiteral("Smith Anna Maria; Tolkien"));
        // Of four words the third one leads, the first two follow it, and the fourth does not
        // appear.
        QCOMPARE(CGridCells::authorsText({"Ursula Le Guin Kroeber"}, true),
                 QStringLiteral("Guin Ursula Le"));
        // The sort key is shorter than the reversed text: it takes the first listed author only,
        // and of that name only the last and the first word.
        QCOMPARE(CGridCells::authorSortKey(names), QStringLiteral("Smith Anna"));
    }

    // A grid column whose field changed type, or a value list shorter than the fields, shows
    // an empty cell instead of reading a value as the wrong kind.
    void mismatchedTemplateIsHarmless()
    {
        CDataFile file(nullptr, nullptr);
        oneField(file, CDataFile::FT_STRING, QVariant("Dune"));
        // This is a copy, so changing its type and index below leaves the file's own column list
        // as it was.
        CDataFile::sgridcolumn column = file.gridColumns.first();
        QString shown;
        QVariant key;
        // The stored value stays a string while the column claims in turn to be a number, a date,
        // tags, an icon, authors or a formula. Each mismatch has to end in an empty text and an
        // invalid key.
        for (int type : {0, 2, 9, 11, 13, 14}) {
            column.type = type;
            CGridCells::cellContent(&file, file.records.first()->values, column, false, &shown, &key);
            QVERIFY(shown.isEmpty());
            QVERIFY(!key.isValid());
        }
        column.type = CDataFile::FT_STRING;
        // The type fits the value again, so now only the index is wrong: the collection has one
        // field, and 5 points past its end.
        column.fieldIndex = 5;
        CGridCells::cellContent(&file, file.records.first()->values, column, false, &shown, &key);
        QVERIFY(shown.isEmpty());
        QVERIFY(!CGridCells::categoryAdmits(&file, file.records.first()->values, 5, "x"));
    }

    // Which items a category choice admits: the empty value stands for items without a value,
    // and a Tags choice goes by the tag's position, never by a part of the text.
    void categoryAdmission_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("admitted");
        const auto tags = [](const QList<int> &list) { return tagsValue(list); };
        // The tag list is Art, Artists, so the item's index 1 means Artists and the choice Art
        // means index 0. The item does not hold 0 and is refused, although its tag's text begins
        // with the chosen word.
        QTest::newRow("tag Art, item tagged Artists") << 9 << tags({1}) << "Art" << false;
        // The item holds the indexes 1 and 0. One match is enough, and its place in the item's
        // list does not matter.
        QTest::newRow("tag Art, item tagged Art") << 9 << tags({1, 0}) << "Art" << true;
        QTest::newRow("tags, none chosen empty") << 9 << tags({}) << "" << true;
        // The empty choice asks for items without any tag, so an item holding even one tag is
        // refused.
        QTest::newRow("tags, uncategorized") << 9 << tags({1}) << "" << false;
        QTest::newRow("category equal") << 7 << QVariant("Art") << "Art" << true;
        // Categories are compared as whole texts: a value that merely starts with the choice does
        // not match.
        QTest::newRow("category longer") << 7 << QVariant("Artists") << "Art" << false;
        QTest::newRow("category empty row") << 7 << QVariant("") << "" << true;
        QTest::newRow("category empty row, valued") << 7 << QVariant("Art") << "" << false;
        QTest::newRow("fixed category") << 8 << QVariant("Artists") << "Artists" << true;
    }
    void categoryAdmission()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, chosen);
        QFETCH(bool, admitted);
        CDataFile file(nullptr, nullptr);
        // The two-entry list goes to each type, but only for tags does the stored value consist of
        // positions in it.
        oneField(file, type, value, {"Art", "Artists"});
        QCOMPARE(CGridCells::categoryAdmits(&file, file.records.first()->values, 0, chosen),
                 admitted);
        // A field index of -1 means that no category field is chosen, and then the item is
        // admitted whatever the chosen text is. An index past the fields, as in the test above,
        // refuses it instead.
        QVERIFY(CGridCells::categoryAdmits(&file, file.records.first()->values, -1, chosen));
    }

    // The typed ordering of cells; equal keys are never "less".
    void cellOrder_data()
    {
        QTest::addColumn<QString>("leftText");
        QTest::addColumn<QVariant>("leftKey");
        QTest::addColumn<QString>("rightText");
        QTest::addColumn<QVariant>("rightKey");
        QTest::addColumn<bool>("less");
        // With no key on either side the texts are compared character by character, so "10" comes
        // before "9" because '1' is smaller than '9'.
        QTest::newRow("no keys: text 10 before 9")
                << "10" << QVariant() << "9" << QVariant() << true;
        // The texts would give the opposite answer here, which shows that the keys decide when
        // both cells have one.
        QTest::newRow("doubles") << "b" << QVariant(9.5) << "a" << QVariant(10.0) << true;
        QTest::newRow("doubles reversed") << "a" << QVariant(10.0) << "b" << QVariant(9.5) << false;
        QTest::newRow("int against text 7") << "" << QVariant(5) << "" << QVariant("7") << true;
        // The left key sets the kind of comparison. It is a text, so 9.0 is compared as a text too
        // and "10" comes first; as numbers, 10 would not be less than 9.
        QTest::newRow("text against double") << "" << QVariant("10") << "" << QVariant(9.0) << true;
        // Text keys are compared by character code, where upper-case letters come before
        // lower-case ones.
        QTest::newRow("case-sensitive text") << "" << QVariant("B") << "" << QVariant("a") << true;
        // The differing texts must not break the tie. If they did, rows with equal keys would no
        // longer keep their order in a stable sort.
        QTest::newRow("equal keys") << "x" << QVariant(3) << "y" << QVariant(3) << false;
        QTest::newRow("dates") << "" << QVariant(QDate(2001, 1, 1)) << ""
                               << QVariant(QDate(2000, 1, 1)) << false;
        QTest::newRow("string list first entry") << "" << QVariant(QStringList {"Adams"}) << ""
                                                 << QVariant(QStringList {"Brown"}) << true;
        QTest::newRow("ratings by value, not text")
                << QString(2, QChar(0x2605)) << QVariant(2) << QString(10, QChar(0x2605))
                << QVariant(10) << true;
    }
    void cellOrder()
    {
        QFETCH(QString, leftText);
        QFETCH(QVariant, leftKey);
        QFETCH(QString, rightText);
        QFETCH(QVariant, rightKey);
        QFETCH(bool, less);
        MyTableWidgetItem left;
        MyTableWidgetItem right;
        left.setText(leftText);
        right.setText(rightText);
        // An invalid key set here counts as no key, which is how the first row gets to the
        // comparison by text.
        left.setData(MyTableWidgetItem::SortKeyRole, leftKey);
        right.setData(MyTableWidgetItem::SortKeyRole, rightKey);
        QCOMPARE(left < right, less);
    }

    // Sorting a table of such cells keeps the order of rows whose keys are equal.
    void tableSortIsStable()
    {
        QTableWidget table(6, 2);
        const int keys[] = {2, 1, 2, 1, 2, 1};
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto *cell = new MyTableWidgetItem;
                cell->setText(QString::number(row));
                // Column 0 holds the repeating keys. Column 1 holds the original row number, so
                // reading it after a sort shows where each row came from.
                cell->setData(MyTableWidgetItem::SortKeyRole, column == 0 ? keys[row] : row);
                table.setItem(row, column, cell);
            }
        }
        table.sortItems(0, Qt::AscendingOrder);
        QStringList order;
        for (int row = 0; row < 6; ++row)
            order << table.item(row, 1)->text();
        // The rows with key 1 were 1, 3 and 5, those with key 2 were 0, 2 and 4. Each group keeps
        // its original order.
        QCOMPARE(order.join(','), QStringLiteral("1,3,5,0,2,4"));
        table.sortItems(0, Qt::DescendingOrder);
        order.clear();
        for (int row = 0; row < 6; ++row)
            order << table.item(row, 1)->text();
        // Descending order swaps the groups but not the rows inside them. Simply reversing the
        // ascending result would give 4,2,0,5,3,1 instead.
        QCOMPARE(order.join(','), QStringLiteral("0,2,4,1,3,5"));
    }

    // The grid sorts its rows itself; it must order them exactly as the table's own sort
    // does (stable, rows without a cell in the column last, cells of every column moving
    // with their row, plain cells and empty places included) and carry the current cell and
    // the selection along.
    void gridSortsAsTheTable_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("keyType");
        // Texts that repeat and texts that all differ take different ways through the sort.
        QTest::addColumn<bool>("allDiffer");
        auto row = [](const char *name, int column, Qt::SortOrder order, int keyType,
                      bool allDiffer = false) {
            QTest::newRow(name) << column << int(order) << keyType << allDiffer;
        };
        row("ints ascending", 0, Qt::AscendingOrder, QVariant::Int);
        row("ints descending", 0, Qt::DescendingOrder, QVariant::Int);
        row("numbers", 0, Qt::DescendingOrder, QVariant::Double);
        row("texts", 0, Qt::AscendingOrder, QVariant::String);
        row("texts descending", 0, Qt::DescendingOrder, QVariant::String);
        row("texts that all differ", 0, Qt::AscendingOrder, QVariant::String, true);
        row("lists", 0, Qt::AscendingOrder, QVariant::StringList);
        row("lists descending", 0, Qt::DescendingOrder, QVariant::StringList);
        row("lists that all differ", 0, Qt::AscendingOrder, QVariant::StringList, true);
        // Invalid is no key type here. It makes the key lambda of the test alternate between
        // numbers and texts.
        row("mixed keys", 0, Qt::AscendingOrder, QVariant::Invalid);
        row("plain cells", 1, Qt::AscendingOrder, QVariant::Int);
        // Column 2 has cells in rows 1 and 4 only, so most of this sort is about where the rows
        // without a cell end up.
        row("sparse column", 2, Qt::DescendingOrder, QVariant::Int);
    }
    void gridSortsAsTheTable()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(int, keyType);
        QFETCH(bool, allDiffer);
        // A negative entry means that the row gets no cell in column 0, here row 2. The values 3,
        // 1 and 2 each occur twice, so the order of ties is tested as well.
        const int keys[] = {3, 1, -1, 3, 2, 1, 2};
        // Row 5 holds a list of two names, which other cells read as an empty text; with
        // mixed keys the rows alternate between numbers and texts.
        auto key = [keyType, allDiffer](int row, int value) -> QVariant {
            // The added letter runs backwards from 'f' as the row number grows. Rows 1 and 5 share
            // the value 1 and become "1e" and "1a", so the later row has to move ahead of the
            // earlier one.
            const QString text = QString::number(value)
                                 + (allDiffer ? QString(QChar('f' - row)) : QString());
            switch (keyType) {
            case QVariant::Double:
                return value + 0.5;
            case QVariant::String:
                return text;
            case QVariant::StringList:
                return row == 5 ? QStringList {"2", "9"} : QStringList {text};
            case QVariant::Invalid:
                return row % 2 ? QVariant(value) : QVariant(QString::number(value));
            default:
                return value;
            }
        };
        const char *plain[] = {"d", "b", "a", "c", "b", "e", "a"};
        // Taking the base class lets one lambda fill both the reference table and the grid, so the
        // two start from the same cells, current cell and selection.
        auto fill = [&](QTableWidget &table) {
            table.setSelectionBehavior(QAbstractItemView::SelectRows);
            table.setSelectionMode(QAbstractItemView::ExtendedSelection);
            table.setRowCount(7);
            table.setColumnCount(4);
            for (int row = 0; row < 7; ++row) {
                if (keys[row] >= 0) {
                    auto *cell = new MyTableWidgetItem;
                    cell->setText(QString::number(row));
                    cell->setData(MyTableWidgetItem::SortKeyRole, key(row, keys[row]));
                    table.setItem(row, 0, cell);
                }
                table.setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(plain[row])));
                if (row % 3 == 1)
                    table.setItem(row, 2, new QTableWidgetItem(QStringLiteral("s%1").arg(row)));
                table.setItem(row, 3, new QTableWidgetItem(QStringLiteral("r%1").arg(row)));
            }
            // The current cell is set first because moving it replaces the selection with its own
            // row. The plain Select that follows then adds row 1, leaving two selected rows to be
            // carried along.
            table.setCurrentCell(4, 1);
            table.selectionModel()->select(table.model()->index(1, 0),
                                           QItemSelectionModel::Select
                                                   | QItemSelectionModel::Rows);
        };
        // Turns a table into lines of text: one line per row with a dash for a missing cell, then
        // the current row, then the selected rows. One comparison thus covers the cells, the
        // current cell and the selection.
        auto read = [](const QTableWidget &table) {
            QStringList rows;
            for (int row = 0; row < table.rowCount(); ++row) {
                QString line;
                for (int c = 0; c < table.columnCount(); ++c)
                    line += (table.item(row, c) ? table.item(row, c)->text() : "-") + '|';
                rows << line;
            }
            rows << QString::number(table.currentRow());
            for (const QModelIndex &index : table.selectionModel()->selectedRows())
                rows << QString::number(index.row());
            return rows;
        };
        QTableWidget table;
        fill(table);
        table.sortItems(column, Qt::SortOrder(order));
        CDataGrid grid;
        fill(grid);
        grid.setSortingEnabled(true);
        // With sorting enabled, moving the header's indicator triggers the sort the same way a
        // click on the header does.
        grid.horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
        QCOMPARE(read(grid), read(table));
    }

    // A header click under a sub-sort orders the rows as the table does sorting by the
    // sub-sort column and then by the clicked one, in one move of the rows; a sub-sort naming
    // no column leaves the clicked column alone.
    void gridSortsUnderASubSort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("subColumn");
        QTest::addColumn<int>("subOrder");
        QTest::newRow("keys over texts") << 0 << int(Qt::AscendingOrder) << 1
                                         << int(Qt::DescendingOrder);
        QTest::newRow("texts over keys") << 1 << int(Qt::DescendingOrder) << 0
                                         << int(Qt::AscendingOrder);
        QTest::newRow("over a sparse column") << 0 << int(Qt::DescendingOrder) << 2
                                              << int(Qt::AscendingOrder);
        QTest::newRow("a sparse column over keys") << 2 << int(Qt::AscendingOrder) << 0
                                                   << int(Qt::DescendingOrder);
        // The clicked column is sorted last and so decides alone; the opposite order asked for by
        // the sub-sort must leave no trace.
        QTest::newRow("the same column") << 0 << int(Qt::DescendingOrder) << 0
                                         << int(Qt::AscendingOrder);
        QTest::newRow("no sub-sort") << 1 << int(Qt::AscendingOrder) << -1
                                     << int(Qt::AscendingOrder);
        QTest::newRow("a column past the last") << 1 << int(Qt::DescendingOrder) << 9
                                                << int(Qt::AscendingOrder);
    }
    void gridSortsUnderASubSort()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(int, subColumn);
        QFETCH(int, subOrder);
        const int keys[] = {2, 1, 2, 1, 2, 3, 1, 2};
        const char *texts[] = {"b", "a", "a", "b", "c", "a", "b", "b"};
        auto fill = [&](QTableWidget &table) {
            table.setRowCount(8);
            table.setColumnCount(3);
            for (int row = 0; row < 8; ++row) {
                auto *cell = new MyTableWidgetItem;
                cell->setText(QStringLiteral("r%1").arg(row));
                cell->setData(MyTableWidgetItem::SortKeyRole, keys[row]);
                table.setItem(row, 0, cell);
                auto *text = new MyTableWidgetItem;
                text->setText(QString::fromLatin1(texts[row]));
                text->setData(MyTableWidgetItem::SortKeyRole, QString::fromLatin1(texts[row]));
                table.setItem(row, 1, text);
                // Rows 1, 4 and 7 get no cell in column 2, and the others hold only "0" or "1", so
                // this column has both gaps and many ties.
                if (row % 3 != 1)
                    table.setItem(row, 2, new QTableWidgetItem(QString::number(row % 2)));
            }
        };
        auto read = [](const QTableWidget &table) {
            // The text in column 0 names the row's original position and takes no part in the
            // sorting, so the list read back is the new order itself.
            QStringList rows;
            for (int row = 0; row < table.rowCount(); ++row)
                rows << table.item(row, 0)->text();
            return rows;
        };
        QTableWidget table;
        fill(table);
        if (subColumn >= 0 && subColumn < table.columnCount())
            table.sortItems(subColumn, Qt::SortOrder(subOrder));
        // Sorting by the sub-sort column first works because this second sort is stable and leaves
        // ties as it finds them. For keys ascending over texts descending, the first sort gives
        // rows 4,0,3,6,7,1,2,5 and the second 3,6,1,4,0,7,2,5.
        table.sortItems(column, Qt::SortOrder(order));

        CDataGrid grid;
        fill(grid);
        // The callback has to be in place before the indicator moves. It captures the local
        // variables by reference, which holds because they outlive the grid.
        grid.setHeaderSubSort([&] {
            CDataGrid::SortKeys keys;
            keys.subColumn = subColumn;
            keys.subOrder = Qt::SortOrder(subOrder);
            return keys;
        });
        grid.setSortingEnabled(true);
        grid.horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
        QCOMPARE(read(grid), read(table));
        // Describes the finished sort for the question below. A sub-sort column outside the table
        // is left out, since it had no effect on the rows.
        CDataGrid::SortKeys done;
        done.column = column;
        done.order = Qt::SortOrder(order);
        if (subColumn >= 0 && subColumn < grid.columnCount()) {
            done.subColumn = subColumn;
            done.subOrder = Qt::SortOrder(subOrder);
        }
        QVERIFY(grid.headerSortDone(done));
        // It answers once, and any later sort makes it answer no.
        QVERIFY(!grid.headerSortDone(done));

        // sortRows() given both columns directly must reach the same order as the header click
        // did.
        CDataGrid direct;
        fill(direct);
        direct.sortRows(column, Qt::SortOrder(order), subColumn, Qt::SortOrder(subOrder));
        QCOMPARE(read(direct), read(table));
    }

    // The tag filter's stored form: every field's state, values with the form's own
    // separators kept whole, and the plain form of older files still read.
    void tagFilterRoundTrip_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("plain") << QStringList {"Novel", "Uncategorized"};
        QTest::newRow("hash") << QStringList {"C#", "F#"};
        // These values contain the form's separators, a bare percent sign and "%23", which already
        // looks like an escaped '#'. Each one has to come back unchanged and must not be split or
        // decoded.
        QTest::newRow("separators") << QStringList {"a[,]b", "x[|]y", "50%", "[", "%23"};
        QTest::newRow("one value") << QStringList {"only"};
    }
    void tagFilterRoundTrip()
    {
        QFETCH(QStringList, values);
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder builder(&file);
        builder.emptyTemplate();
        builder.addField(CDataFile::FT_STRING, "title");
        builder.addField(CDataFile::FT_CATEGORY, "genre");
        builder.addField(CDataFile::FT_TAGS, "tags", {"x"});
        file.quickFilterOn = true;
        file.fields[1].tagFilterOn = true;
        file.fields[1].tagFilterValues = values;
        QMap<QString, QString> options;
        CTagFilterState::store(&file, options);
        QCOMPARE(options.value("tagFilterEna"), QStringLiteral("true"));
        // Entries are separated by '#', one for each of the three fields. The count stays at 3
        // even for the value "C#", so a '#' inside a value must not be stored as it is.
        QCOMPARE(options.value("filterEnaAndVal").split('#').size(), 3);

        // Through the collection file and back.
        file.options = options;
        CDataFile loaded(nullptr, nullptr);
        // A result of 0 from load() stands for success.
        QCOMPARE(SkCollectionBuilder::load(loaded, SkCollectionBuilder::save(file)), 0);
        CTagFilterState::restore(&loaded, loaded.options);
        QVERIFY(loaded.quickFilterOn);
        // Only the second field's filter was switched on. The fields on either side must stay off,
        // which shows that the states return to their own positions.
        QVERIFY(!loaded.fields[0].tagFilterOn);
        QVERIFY(loaded.fields[1].tagFilterOn);
        QCOMPARE(loaded.fields[1].tagFilterValues, values);
        QVERIFY(!loaded.fields[2].tagFilterOn);
    }

    void tagFilterPlainForm()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder builder(&file);
        builder.emptyTemplate();
        builder.addField(CDataFile::FT_STRING, "title");
        builder.addField(CDataFile::FT_CATEGORY, "genre");
        builder.addField(CDataFile::FT_TAGS, "tags", {"x"});
        QMap<QString, QString> options;
        options.insert("tagFilterEna", "true");
        // Read by hand: '#' separates the three fields, "[|]" the state from the values, and "[,]"
        // the values from each other. The empty value between two "[,]" is dropped, and "50%25"
        // stays as written, so three values remain for the second field.
        options.insert("filterEnaAndVal",
                       "false[|]#true[|]Novel[,]50%25[,][,]Uncategorized#false[|]");
        CTagFilterState::restore(&file, options);
        QCOMPARE(file.fields[1].tagFilterValues, QStringList({"Novel", "50%25", "Uncategorized"}));
        // An entry count that does not match the fields leaves them alone.
        options.insert("filterEnaAndVal", "true[|]x#true[|]y");
        // Cleared so that the check below can tell whether the option text, with two entries for
        // three fields, was applied.
        file.fields[1].tagFilterValues.clear();
        CTagFilterState::restore(&file, options);
        QVERIFY(file.fields[1].tagFilterValues.isEmpty());
        // "false" switches the filter off and reads nothing further.
        options.insert("tagFilterEna", "false");
        CTagFilterState::restore(&file, options);
        QVERIFY(!file.quickFilterOn);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end of it.
SK_TEST_MAIN(TestGridCells)
#include "tst_gridcells.moc"
