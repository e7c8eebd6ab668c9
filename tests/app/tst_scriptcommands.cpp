/*
 * Drives the field calculator and the statistics commands of a real main window against small
 * collections written to a temporary folder. Each test gets a new window and folder, opens a
 * collection, and then calls the command slots directly. The calculator runs modal dialogs that
 * block the caller, so a test queues its dialog steps in a ModalScript and starts it before
 * calling the slot. Results are then read from the records in memory, the grid or the statistics
 * values rather than from the saved file.
 */
#include "appfixtures.h"
#include "appwindowfixtures.h"
#include "cdatagrid.h"
#include "cinterfacescriptdb.h"
#include "cprogressdialog.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cshelfkeep.h"
#include "cstats.h"
#include "cthemeresources.h"
#include "fs.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using SkTest::ModalScript;

// The field calculator with its formula editor, and statistics over the selected or the visible
// items.
class TestScriptCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Owns the window behind the two raw pointers below. They are set in init and dangle once
    // cleanup has reset the window, so only code that runs between the two may use them.
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    CDataFile *data = nullptr;

    // Three books: prices 4.5, 10.25 and 0.75, pages 100, 250 and 31, values 1, 2 and 3.
    void openBooks()
    {
        const QString path = dir->filePath("books.zfk");
        // The callback fills the records while the file is being written, so the window under test
        // meets these values only by loading them.
        writeCollectionFile(path, "Books", 3, {}, [](CDataFile &file) {
            SkCollectionBuilder b(&file);
            const double prices[] = {4.5, 10.25, 0.75};
            const int pages[] = {100, 250, 31};
            for (int i = 0; i < 3; ++i) {
                b.set(file.records.at(i), "price", prices[i]);
                b.set(file.records.at(i), "pages", pages[i]);
                // The starting values 1, 2, 3, the quantity 7 and the rating 1 differ from the
                // results the successful formulas give, so a field left unwritten shows up in the
                // comparison.
                b.set(file.records.at(i), "value", i + 1);
                b.set(file.records.at(i), "quantity", 7);
                b.set(file.records.at(i), "rating", 1);
            }
        });
        openCollectionDirectly(shelf, path);
        QCOMPARE(data->records.size(), 3);
        // Cleared so that a later check of the flag tells only what the calculator did, not what
        // opening the collection did.
        data->modified = false;
    }

    // The books with a statistic setting of two value lines: the item count and the sum of
    // the prices; shown on the preview's statistics page.
    void openBooksWithStatistics()
    {
        const QString path = dir->filePath("books.zfk");
        // The prices add up to 4.5 + 10.25 + 0.75 + 100 = 115.5, and with the count of 4 this
        // gives the whole-collection result the tests compare against. The fourth price is large,
        // so a sum that wrongly leaves it out or takes it in is plain to see.
        writeCollectionFile(path, "Books", 4, {}, [](CDataFile &file) {
            SkCollectionBuilder b(&file);
            const double prices[] = {4.5, 10.25, 0.75, 100};
            for (int i = 0; i < 4; ++i)
                b.set(file.records.at(i), "price", prices[i]);
            StatSetting setting;
            setting.name = "Books";
            StatDataSet count;
            count.name = "Items";
            count.kind = CStatsCalc::KIND_ITEMS;
            StatDataSet sum;
            sum.name = "Prices";
            sum.kind = CStatsCalc::KIND_SUMMATION;
            sum.quantityKey = "price";
            setting.dataSets << count << sum;
            file.statsVersion = "1";
            file.statsSettings = QStringList {"0", CStatsCalc::settingText(setting)};
        });
        // The window has to be on screen before the statistics page is opened, because a hidden
        // page computes nothing and would leave no values to read.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        openCollectionDirectly(shelf, path);
        shelf->OnStat();
        QVERIFY(shelf->preview->stats->isVisible());
    }

    // Gives the computed texts in the order of the data sets in the setting: first the item count,
    // then the price sum, for example "4", "115.5".
    QStringList statTexts() const
    {
        QStringList out;
        for (const StatValue &value : qAsConst(shelf->preview->stats->calc.values))
            out << value.text;
        return out;
    }

    // Selects the grid rows that show the items with these titles.
    void selectTitles(const QStringList &titles)
    {
        CDataGrid *grid = shelf->listWidget->grid;
        // Starting from an empty selection makes the result exactly the given titles. An empty
        // list therefore leaves nothing selected.
        grid->clearSelection();
        for (int row = 0; row < grid->rowCount(); ++row) {
            // A grid row need not have the same number as its record, since a search can hide
            // rows, so the title is looked up through the row's record.
            const int record = shelf->gridRowRecord(row);
            const QString title = SkCollectionBuilder::value<QString>(
                    data->records.at(record), data->findFieldByKey("title"));
            // Select adds to what earlier passes of the loop selected, and Rows extends the one
            // index to the whole row.
            if (titles.contains(title))
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select
                                                       | QItemSelectionModel::Rows);
        }
    }

    // Flattens the grid row by row. A cell without an item yields an empty string, so each text
    // keeps its position and two snapshots can be compared directly.
    QStringList gridTexts() const
    {
        const CDataGrid *grid = shelf->listWidget->grid;
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int c = 0; c < grid->columnCount(); ++c)
                out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
        }
        return out;
    }

    // Reads one field from the records in file order, whatever the grid shows. Number fields are
    // read as double and other types as int, so the key must name an existing field that holds one
    // of these.
    QList<double> column(const QString &key) const
    {
        const int index = data->findFieldByKey(key);
        QList<double> out;
        for (CDataFile::slinedata *item : data->records) {
            if (data->fields.at(index).type == CDataFile::FT_NUMBER)
                out << SkCollectionBuilder::value<double>(item, index);
            else
                out << SkCollectionBuilder::value<int>(item, index);
        }
        return out;
    }

    // Builds a step that picks a field in the dialog's combo box. It searches by the key kept as
    // item data, not by the visible label, and fails if the key is not offered.
    static ModalScript::Step chooseField(const QString &key)
    {
        return [key](QWidget *dialog) {
            QComboBox *combo = dialog->findChild<QComboBox *>();
            QVERIFY(combo);
            const int index = combo->findData(key);
            QVERIFY2(index >= 0, qPrintable(key));
            combo->setCurrentIndex(index);
        };
    }

private slots:
    void initTestCase()
    {
        // Windows drawn in the program's colour themes.
        CThemeResources::install();
        CProgressDialog::install();
    }

    // Qt Test calls this before each test function and again for each data row, so no options,
    // selection or records carry over from one row to the next.
    void init()
    {
        dir.reset(new QTemporaryDir);
        window.reset(new FS);
        shelf = window->mainWidget;
        data = shelf->dataFile;
        // The tests run event loops, in which a pending startup timer could fire and interfere, so
        // it is stopped before anything is opened.
        shelf->startupTimer->stop();
        shelf->settings->firstRun = false;
        // Ten seconds leave ample room for the deliberately slow formula, which takes about 150 ms
        // per item.
        CInterfaceScriptDB::standardTimeLimitMs = 10000;
    }
    void cleanup()
    {
        // The window goes first, while the folder that holds its open collection still exists.
        window.reset();
        dir.reset();
    }

    // Apply writes the formula's result into the chosen field of every item; a formula that
    // fails for any item, or Close, changes nothing.
    void calculatorWritesEveryItem_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<QString>("message");
        // item_id counts from 0: 4.5 * 2 + 0 = 9, 10.25 * 2 + 1 = 21.5 and 0.75 * 2 + 2 = 3.5.
        QTest::newRow("number") << "f_price * 2 + item_id"
                                << "value" << "Apply" << QList<double> {9, 21.5, 3.5}
                                << "Recalculation completed";
        // Fractions are dropped for an integer field: 33.3 becomes 33, 83.3 becomes 83 and 10.3
        // becomes 10.
        QTest::newRow("integer cut") << "f_pages / 3"
                                     << "quantity" << "Apply" << QList<double> {33, 83, 10}
                                     << "Recalculation completed";
        // The results 3.5, 9.25 and -0.25 are cut and held within 0 to 5, which gives 3, 5 and 0.
        QTest::newRow("rating bounded") << "f_price - 1"
                                        << "rating" << "Apply" << QList<double> {3, 5, 0}
                                        << "Recalculation completed";
        QTest::newRow("item count") << "db_total * 10"
                                    << "value" << "Apply" << QList<double> {30, 30, 30}
                                    << "Recalculation completed";
        QTest::newRow("syntax error") << "f_price +* 2"
                                      << "value" << "Apply" << QList<double> {1, 2, 3}
                                      << "No item was changed";
        // The first two items compute well, and only the third reaches the undefined name. That
        // all three keep their values shows that results are written only after the whole run has
        // succeeded.
        QTest::newRow("fails on the last item") << "item_id < 2 ? f_price : nothing"
                                                << "value" << "Apply" << QList<double> {1, 2, 3}
                                                << "No item was changed";
        // An empty message stands for no message box at all, so the test queues no step for one.
        QTest::newRow("close") << "f_price * 2"
                               << "value" << "Close" << QList<double> {1, 2, 3} << "";
    }
    void calculatorWritesEveryItem()
    {
        QFETCH(QString, formula);
        QFETCH(QString, key);
        QFETCH(QString, button);
        QFETCH(QList<double>, expected);
        QFETCH(QString, message);
        openBooks();
        data->options.insert("calcFieldScript", formula);
        const QList<double> prices = column("price");
        const QStringList gridBefore = gridTexts();

        ModalScript script;
        // Steps are queued in the order the dialogs appear: the warning, the calculator, then the
        // closing message if there is one.
        script.then(ModalScript::expectMessage(
                "Warning", "Recalculation makes irreversible actions.\nDo You want to continue?",
                "Yes"));
        script.then([&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Field Calculator"));
            QCOMPARE(dialog->findChild<QLineEdit *>()->text(), formula);
            chooseField(key)(dialog);
            ModalScript::click(button)(dialog);
        });
        if (!message.isEmpty())
            script.then([&](QWidget *dialog) {
                // The text's first word tells success from failure, and with it the expected title
                // of the box. The same test decides further down whether the collection should
                // count as modified.
                const bool done = message.startsWith("Recalculation");
                ModalScript::expectMessage(done ? "Message" : "Error", message, "Ok")(dialog);
            });
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);

        QCOMPARE(column(key), expected);
        QCOMPARE(column("price"), prices);
        const bool changed = message.startsWith("Recalculation");
        QCOMPARE(data->modified, changed);
        // Apply stores the chosen key even when the formula then fails, while Close leaves the
        // option empty.
        QCOMPARE(data->options.value("calcFieldId"), button == "Apply" ? key : QString());
        QCOMPARE(shelf->calcFormulaEdit, nullptr);
        // The count has to return to zero on the failing and the closed paths too, or autosave
        // would stay suspended.
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        if (key == "rating") // a column of the standard grid
            QCOMPARE(gridTexts() != gridBefore, changed);
    }

    // Autosave waits while the items are computed, and runs again afterwards.
    void autosaveWaitsDuringTheWork()
    {
        openBooks();
        // Each item takes a while, so that timers fire in the middle of the work.
        data->options.insert("calcFieldScript",
                             "var t = Date.now(); while (Date.now() - t < 150) {} f_price");
        // Both start with values that the checks below reject, so the test also fails if the timer
        // never fires during the work.
        int suspensionsSeen = -1;
        bool modifiedSeen = true;
        ModalScript script;
        script.then(ModalScript::click("Yes"));
        script.then([&](QWidget *dialog) {
            chooseField("value")(dialog);
            // The timer is started just before Apply. The three items take about 450 ms together,
            // so at 200 ms the second one is being computed, with the first result ready but not
            // yet written.
            QTimer::singleShot(200, shelf, [&] {
                suspensionsSeen = shelf->autoSaveSuspensions;
                modifiedSeen = data->modified;
            });
            ModalScript::click("Apply")(dialog);
        });
        script.then(ModalScript::click("Ok"));
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);
        QCOMPARE(suspensionsSeen, 1);
        QVERIFY(!modifiedSeen); // no item written yet while the formula runs
        QCOMPARE(shelf->autoSaveSuspensions, 0);
        // The value of the formula's last expression, f_price, is its result, so the prices end up
        // in the value field.
        QCOMPARE(column("value"), (QList<double> {4.5, 10.25, 0.75}));
    }

    // Only Number, Integer and Rating fields are offered, in template order; the stored key
    // is preselected, and reading the options stores both keys from then on.
    void offeredFields()
    {
        openBooks();
        data->options.remove("calcFieldScript");
        data->options.insert("calcFieldId", "pages");
        QStringList keys;
        QString current;
        ModalScript script;
        script.then(ModalScript::click("Yes"));
        script.then([&](QWidget *dialog) {
            const QComboBox *combo = dialog->findChild<QComboBox *>();
            for (int i = 0; i < combo->count(); ++i)
                keys << combo->itemData(i).toString();
            current = combo->currentData().toString();
            ModalScript::click("Close")(dialog);
        });
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);
        // The first comparison ties the offered keys to the order of the fields in the collection.
        // The literal list after it pins the concrete keys, so a change in the template is noticed
        // as well.
        QStringList expected;
        for (const CDataFile::sfielddata &field : qAsConst(data->fields)) {
            if (field.type == CDataFile::FT_NUMBER || field.type == CDataFile::FT_INTEGER
                || field.type == CDataFile::FT_RATING)
                expected << field.key;
        }
        QCOMPARE(keys, expected);
        QCOMPARE(keys, (QStringList {"rating", "pages", "length", "price", "value", "quantity"}));
        QCOMPARE(current, QStringLiteral("pages"));
        QVERIFY(data->options.contains("calcFieldScript"));
        // Filling in the missing option is not an edit of the collection, so it must not mark it
        // modified.
        QVERIFY(!data->modified);

        // A key that no offered field bears chooses the first entry.
        data->options.insert("calcFieldId", "title");
        // The finished script is used again: new steps are added and it is started a second time.
        // The "title" field exists but is not numeric, so the choice falls to the first entry,
        // "rating".
        script.then(ModalScript::click("Yes"));
        script.then([&](QWidget *dialog) {
            current = dialog->findChild<QComboBox *>()->currentData().toString();
            ModalScript::click("Close")(dialog);
        });
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);
        QCOMPARE(current, QStringLiteral("rating"));
    }

    // "Edit" opens the formula editor: its Ok stores the formula at once (also when the
    // calculator is closed afterwards) and shows it in the calculator; its Cancel keeps it.
    void formulaEditorFromTheCalculator_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ok") << "Ok" << "f_pages + 1";
        QTest::newRow("cancel") << "Cancel" << "f_price";
    }
    void formulaEditorFromTheCalculator()
    {
        QFETCH(QString, button);
        QFETCH(QString, stored);
        openBooks();
        data->options.insert("calcFieldScript", "f_price");
        QString shown;
        QString editorTitle;
        ModalScript script;
        script.then(ModalScript::click("Yes"));
        script.then(ModalScript::click("Edit"));
        script.then([&](QWidget *dialog) {
            editorTitle = dialog->windowTitle();
            auto *edit = dialog->findChild<QPlainTextEdit *>();
            QCOMPARE(edit->toPlainText(), QStringLiteral("f_price"));
            edit->setPlainText("f_pages + 1");
            ModalScript::click(button)(dialog);
        });
        // Once the editor closes, the calculator is the active dialog again, and this step reads
        // the formula it now shows before closing it without applying.
        script.then([&](QWidget *dialog) {
            shown = dialog->findChild<QLineEdit *>()->text();
            ModalScript::click("Close")(dialog);
        });
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);
        QCOMPARE(editorTitle, QStringLiteral("Edit Formula"));
        QCOMPARE(shown, stored);
        QCOMPARE(data->options.value("calcFieldScript"), stored);
        // Storing a formula computes nothing: the values stay 1, 2, 3 and the collection stays
        // unmodified.
        QCOMPARE(column("value"), (QList<double> {1, 2, 3}));
        QVERIFY(!data->modified);
    }

    // The statistics cover the selected rows, or the rows that pass the quick search, for one
    // computation; the next refresh covers every item again.
    void statisticsOverSomeItems_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // With no rows selected the command covers the whole collection instead of giving zero
        // items.
        QTest::newRow("nothing selected") << QStringList() << ""
                                          << QStringList {"4", "115.5"};
        // 4.5 + 10.25 + 100 = 114.75, the sum without Book 2.
        QTest::newRow("three selected") << QStringList {"Book 0", "Book 1", "Book 3"} << ""
                                        << QStringList {"3", "114.75"};
        QTest::newRow("one selected") << QStringList {"Book 2"} << ""
                                      << QStringList {"1", "0.75"};
        QTest::newRow("visible rows") << QStringList() << "Book 1"
                                      << QStringList {"1", "10.25"};
    }
    void statisticsOverSomeItems()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        openBooksWithStatistics();
        QCOMPARE(statTexts(), (QStringList {"4", "115.5"}));
        if (search.isEmpty()) {
            selectTitles(selected);
            shelf->OnCalcSelectedItemsStat();
        } else {
            shelf->slotOnSearch(search);
            // The rows may be filtered only after the event loop has run, so the test waits until
            // the one match is left before it asks for the visible items.
            QTRY_COMPARE(shelf->listWidget->grid->rowCount(), 1);
            selectTitles({"Book 1"});
            shelf->OnCalcVisibleItemsStat();
        }
        QCOMPARE(statTexts(), expected);
        // An empty subset means every item. It is emptied as soon as one computation has used it,
        // which is why the refresh below gives the full totals again.
        QVERIFY(shelf->preview->stats->itemSubset.isEmpty());
        // A later refresh, or a recomputation after a change, is over the whole collection.
        shelf->preview->slotStatsRefresh();
        QCOMPARE(statTexts(), (QStringList {"4", "115.5"}));
        // Sets a subset once more, to check that a recomputation caused by a data change drops it
        // just as the explicit refresh did.
        shelf->OnCalcSelectedItemsStat();
        shelf->statsDataChanged();
        QCOMPARE(statTexts(), (QStringList {"4", "115.5"}));
    }

    // On a hidden statistics page nothing is computed: the subset waits for the page's next
    // computation, which covers it alone; the one after that covers every item again.
    void hiddenStatisticsKeepTheSubset()
    {
        openBooksWithStatistics();
        shelf->OnDetails();
        QVERIFY(!shelf->preview->stats->isVisible());
        selectTitles({"Book 2"});
        shelf->OnCalcSelectedItemsStat();
        // The one selected record is still held here, because the hidden page has not computed
        // anything that would use it up.
        QCOMPARE(shelf->preview->stats->itemSubset.size(), 1);
        // Showing the page triggers the computation that takes the waiting subset, so the count is
        // 1 and the sum 0.75.
        shelf->OnStat();
        QCOMPARE(statTexts(), (QStringList {"1", "0.75"}));
        QVERIFY(shelf->preview->stats->itemSubset.isEmpty());
        shelf->preview->stats->recalc();
        QCOMPARE(statTexts(), (QStringList {"4", "115.5"}));
    }

    // The calculator's window in two colour themes.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void pictures()
    {
        QFETCH(int, theme);
        openBooks();
        // The theme is applied before the calculator opens, so the dialog is created and drawn in
        // it.
        shelf->OnApplyStyle(theme);
        // The theme's name, in lower case and without spaces, becomes part of the file name, so
        // the two rows do not overwrite each other's picture.
        const QString name = shelf->settings->theme->themeNames.at(theme).toLower().remove(' ');
        data->options.insert("calcFieldScript", "f_price * 1.2 + Math.round(f_pages / 100)");
        data->options.insert("calcFieldId", "value");
        ModalScript script;
        script.then(ModalScript::click("Yes"));
        script.then([&](QWidget *dialog) {
            const QString path = SkTest::outputPath("stats") + "/field-calculator-" + name + ".png";
            // The picture is saved before the look is checked, so it is there to be examined when
            // faults are reported.
            QVERIFY(dialog->grab().save(path));
            const QStringList faults = SkLook::faults(dialog);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            ModalScript::click("Close")(dialog);
        });
        script.start();
        shelf->OnFieldCalculator();
        SkTest::verifyFinished(script);
    }
};

SK_TEST_MAIN(TestScriptCommands)
#include "tst_scriptcommands.moc"
