/*
 * Opens the editor window for formulas and scripts on a small collection and checks its lists, its
 * buttons and the output of Run. editor() makes a fresh chip and a window that edits it, and the
 * tests then work on the dialog inside, win->content. init() rebuilds the collection before each
 * test function or data row, while the settings are made once and shared. The kind of the chip
 * decides what the dialog offers: Run and the console exist for scripts but are null for formulas.
 */
#include "cappsettings.h"
#include "cinterfacescriptdb.h"
#include "cprogressdialog.h"
#include "cscriptdlg.h"
#include "cscriptdlgwin.h"
#include "csdlitem.h"
#include "cstatscalc.h"
#include "cthemeresources.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using SkTest::ModalScript;

// The formula and script editor: its lists, what Ok, Cancel and Clear do to the edited chip,
// and the Run console.
class TestScriptEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Made anew by init(). It is given the settings' pointer, and as the settings are declared
    // first they are destroyed after it.
    std::unique_ptr<CDataFile> file;
    std::unique_ptr<CSDLItem> chip;

    // Opens a window on a new chip with the given kind and text. The chip is stored in the member,
    // so a test can read chip->script after the window has closed; a further call replaces it.
    std::unique_ptr<CScriptDlgWin> editor(int kind, const QString &text = QString())
    {
        chip.reset(new CSDLItem(settings.get(), nullptr));
        chip->kind = kind;
        chip->script = text;
        return std::unique_ptr<CScriptDlgWin>(
                new CScriptDlgWin(file.get(), settings.get(), chip.get(), nullptr));
    }

    // Collects one role of the rows as text, top to bottom. A row without data in that role gives
    // an empty string, which is how separators appear in the expected lists.
    static QStringList column(const QListWidget *list, int role)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->data(role).toString();
        return out;
    }

    // Returns the first row with exactly this text, or null. The double-click handlers ignore
    // null, so a missing entry shows up as a text that did not change.
    static QListWidgetItem *entry(QListWidget *list, const QString &text)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text() == text)
                return list->item(i);
        }
        return nullptr;
    }

    // Turns the current theme's name into lower case without spaces for use in a file name.
    QString themeName() const
    {
        return settings->theme->themeNames.at(settings->theme->currentTheme())
                .toLower()
                .remove(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        settings.reset(new CAppSettings);
    }

    void init()
    {
        // Sets the limit back for each test, because runPrintsToTheConsole() lowers this static
        // value and would otherwise affect what runs after it.
        CInterfaceScriptDB::standardTimeLimitMs = 10000;
        file.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder b(file.get());
        b.emptyTemplate();
        // The order of the fields is the order in which the lists show them. Text and tag fields
        // are here to check that neither editor offers them.
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_NUMBER, "price");
        b.addField(CDataFile::FT_FIXEDCATEGORY, "shelf", {"A", "B"});
        b.addField(CDataFile::FT_TEXT, "notes");
        b.addField(CDataFile::FT_RATING, "stars");
        b.addField(CDataFile::FT_DATE, "bought");
        b.addField(CDataFile::FT_INTEGER, "pages");
        b.addField(CDataFile::FT_CATEGORY, "genre");
        b.addField(CDataFile::FT_TAGS, "tags", {"x"});
        // The prices add up to 4.5 + 10.25 + 0.75 = 15.5, the sum that the console test expects.
        // The three can be held exactly in binary, so no rounding creeps in.
        const double prices[] = {4.5, 10.25, 0.75};
        for (double price : prices)
            b.set(b.addItem(), "price", price);
    }

    void listsFollowTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fieldData");
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        // The formula list leaves out the fixed category f_shelf and ends with item_id; the script
        // list has f_shelf and no item_id. The empty string is the row between the fields and the
        // general values.
        QTest::newRow("formula") << int(CStatsCalc::KIND_FORMULA)
                                 << QStringList {"f_title", "f_price", "f_stars", "f_bought",
                                                 "f_pages", "f_genre", "", "db_total", "item_id"}
                                 << "Item ID"
                                 << "Edit Formula" << QSize(500, 380);
        QTest::newRow("script") << int(CStatsCalc::KIND_SCRIPT)
                                << QStringList {"f_title", "f_price", "f_shelf", "f_stars",
                                                "f_bought", "f_pages", "f_genre", "", "db_total"}
                                << "Total"
                                << "Edit Script" << QSize(500, 580);
    }
    void listsFollowTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, fieldData);
        QFETCH(QString, lastText);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        auto win = editor(kind, "f_price * 2");
        CScriptDlg *dlg = win->content;
        QCOMPARE(column(dlg->fieldList, Qt::UserRole), fieldData);
        QCOMPARE(dlg->fieldList->item(dlg->fieldList->count() - 1)->text(), lastText);
        QCOMPARE(win->windowTitle(), title);
        QCOMPARE(dlg->size(), size);
        // Equal minimum and maximum sizes mean that the user can't resize the window.
        QCOMPARE(win->minimumSize(), size);
        QCOMPARE(win->maximumSize(), size);
        QCOMPARE(dlg->textEdit->toPlainText(), QStringLiteral("f_price * 2"));

        const bool script = kind == CStatsCalc::KIND_SCRIPT;
        const QStringList functions = column(dlg->functionList, Qt::DisplayRole);
        QCOMPARE(functions.contains("DB.outRes()"), script);
        QCOMPARE(functions.first(), QStringLiteral("+"));
        QCOMPARE(functions.last(), QStringLiteral("Math.SQRT2"));
        // A script has four more entries than a formula, DB.outRes() among them.
        QCOMPARE(functions.size(), script ? 30 : 26);
        // Code that works on both kinds of editor has to test these two pointers before it uses
        // them.
        QCOMPARE(dlg->runButton != nullptr, script);
        QCOMPARE(dlg->console != nullptr, script);
        QCOMPARE(dlg->result, 0);
    }

    // Without fields the list begins with the empty row, and the general values are still there.
    void noFieldsStillOffersTotal()
    {
        file.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder(file.get()).emptyTemplate();
        auto win = editor(CStatsCalc::KIND_FORMULA);
        QCOMPARE(column(win->content->fieldList, Qt::UserRole),
                 (QStringList {"", "db_total", "item_id"}));
    }

    void doubleClicksInsertAtTheCursor()
    {
        auto win = editor(CStatsCalc::KIND_SCRIPT, "DB.outRes()");
        CScriptDlg *dlg = win->content;
        QTextCursor cursor = dlg->textEdit->textCursor();
        // "DB.outRes(" is ten characters long, so position 10 lies just before the closing
        // bracket.
        cursor.setPosition(10); // inside the brackets
        dlg->textEdit->setTextCursor(cursor);

        // Total is the last row of the script list, and the empty row comes two places before the
        // last position counted from the end. A double click on it must insert nothing.
        dlg->OnItemDoubleClicked(dlg->fieldList->item(dlg->fieldList->count() - 2)); // empty row
        QCOMPARE(dlg->textEdit->toPlainText(), QStringLiteral("DB.outRes()"));
        dlg->OnItemDoubleClicked(entry(dlg->fieldList, "Total"));
        QCOMPARE(dlg->textEdit->toPlainText(), QStringLiteral("DB.outRes(db_total)"));
        dlg->OnOpsDoubleClicked(entry(dlg->functionList, "*"));
        dlg->OnItemDoubleClicked(entry(dlg->fieldList, "price"));
        QCOMPARE(dlg->textEdit->toPlainText(), QStringLiteral("DB.outRes(db_total*f_price)"));
        // The cursor moves behind what was inserted: 10 plus 8 for db_total, 1 for the asterisk
        // and 7 for f_price makes 26.
        QCOMPARE(dlg->textEdit->textCursor().position(), 26);
        dlg->OnOpsDoubleClicked(dlg->functionList->item(5)); // separator
        dlg->OnOpsDoubleClicked(nullptr);
        dlg->OnItemDoubleClicked(nullptr);
        QCOMPARE(dlg->textEdit->toPlainText(), QStringLiteral("DB.outRes(db_total*f_price)"));
    }

    // Only Ok writes the text into the chip; the result code stays 0 whatever closes it.
    void onlyOkChangesTheChip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ok") << "Ok" << false << "f_price + 1";
        QTest::newRow("clear and ok") << "Ok" << true << "";
        QTest::newRow("cancel") << "Cancel" << false << "old";
        // An empty button name makes the test close the window itself. The text has been cleared
        // by then, yet the chip must keep the old one.
        QTest::newRow("close button") << "" << true << "old";
    }
    void onlyOkChangesTheChip()
    {
        QFETCH(QString, button);
        QFETCH(bool, clearFirst);
        QFETCH(QString, stored);
        auto win = editor(CStatsCalc::KIND_FORMULA, "old");
        CScriptDlg *dlg = win->content;
        ModalScript script;
        // The steps are queued first and started before exec(), because exec() doesn't return
        // until the window is closed.
        script.then([dlg, clearFirst](QWidget *) {
            dlg->textEdit->setPlainText("f_price + 1");
            if (clearFirst)
                dlg->clearButton->click();
        });
        script.then(button.isEmpty() ? ModalScript::closeWindow() : ModalScript::click(button));
        script.start();
        win->exec();
        SkTest::verifyFinished(script);
        QCOMPARE(chip->script, stored);
        QCOMPARE(dlg->result, 0);
    }

    // Every Run adds one line: the time, then the reported number or the error.
    void runPrintsToTheConsole_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty text") << "" << " -> out value: 0";
        // The console prints eleven significant digits; the large number further down is rounded
        // the same way and switches to an exponent.
        QTest::newRow("eleven digits") << "DB.outRes(1 / 3)" << " -> out value: 0.33333333333";
        QTest::newRow("sum over the items")
                << "var s = 0; for (var i = 0; i < db_total; i++) s += DB.getItemNumber(f_price, i);"
                   " DB.outRes(s)"
                << " -> out value: 15.5";
        QTest::newRow("large") << "DB.outRes(123456789012345)" << " -> out value: 1.2345678901e+14";
        QTest::newRow("syntax error") << "DB.outRes(1 +* 2)" << " -> SyntaxError: Parse error";
        // item_id is offered for formulas and is unknown to a script run from here, so using it
        // ends in an error.
        QTest::newRow("unknown name") << "DB.outRes(item_id)"
                                      << " -> ReferenceError: Can't find variable: item_id";
        QTest::newRow("endless") << "while (true) {}"
                                 << " -> Error: The script was stopped: it ran longer than 0.5 s";
    }
    void runPrintsToTheConsole()
    {
        QFETCH(QString, script);
        QFETCH(QString, line);
        // Shortens the wait for the endless script. The expected message names this limit, 500 ms
        // as 0.5 s, so the two must change together.
        CInterfaceScriptDB::standardTimeLimitMs = 500;
        auto win = editor(CStatsCalc::KIND_SCRIPT, script);
        CScriptDlg *dlg = win->content;
        // A line already there shows that Run adds to the console and does not replace it: with
        // two clicks there must be three lines.
        dlg->console->setPlainText("earlier line");
        dlg->runButton->click();
        dlg->runButton->click();
        const QStringList lines = dlg->console->toPlainText().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), QStringLiteral("earlier line"));
        const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
        for (const QString &printed : lines.mid(1)) {
            // The first eight characters are the time, hh:mm:ss. Its form alone is checked, as the
            // value changes from run to run.
            QVERIFY2(time.match(printed.left(8)).hasMatch(), qPrintable(printed));
            QCOMPARE(printed.mid(8), line);
        }
        // Running changes neither the text nor the chip.
        QCOMPARE(dlg->textEdit->toPlainText(), script);
        QCOMPARE(chip->script, script);
    }

    // The editor after a Run, and the formula editor, in two colour themes.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void pictures()
    {
        QFETCH(int, theme);
        // Set before the windows are made. The settings outlive the test row, so the chosen theme
        // stays in force afterwards.
        settings->theme->setTheme(theme);
        const QString folder = SkTest::outputPath(QStringLiteral("stats")) + QLatin1Char('/');

        auto script = editor(CStatsCalc::KIND_SCRIPT,
                             "var sum = 0;\nfor (var i = 0; i < db_total; i++)\n"
                             "    sum += DB.getItemNumber(f_price, i);\nDB.outRes(sum);");
        script->content->runButton->click();
        // Adds a call that is not finished, so the second Run prints an error and the picture
        // shows a result and an error together.
        script->content->textEdit->setPlainText(script->content->textEdit->toPlainText()
                                                + "\nDB.outRes(");
        script->content->runButton->click();
        script->show();
        // Grabs the window only once it is on screen. The file name contains the theme, so the two
        // rows do not overwrite each other's pictures.
        QVERIFY(QTest::qWaitForWindowExposed(script.get()));
        QVERIFY(script->grab().save(folder + "script-editor-" + themeName() + ".png"));
        QStringList faults = SkLook::faults(script.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));

        auto formula = editor(CStatsCalc::KIND_FORMULA, "f_price * 1.2");
        formula->show();
        QVERIFY(QTest::qWaitForWindowExposed(formula.get()));
        QVERIFY(formula->grab().save(folder + "formula-editor-" + themeName() + ".png"));
        faults = SkLook::faults(formula.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

SK_TEST_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
