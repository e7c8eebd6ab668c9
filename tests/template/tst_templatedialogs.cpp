/*
 * Tests the field properties dialog, the formula editor and the page dialog on their own, without
 * a main window, over a book collection that init() rebuilds before each test. fieldDialog()
 * prepares a field dialog with the types, field, template list and taken keys it needs; a test
 * then works the controls, calls OnOk() where that matters and reads back result (0 accepted, -1
 * not) and field. Modal children are answered by a ModalScript, which must be started before the
 * click that opens them. initTestCase() comes first, since it makes the shared settings and
 * registers the formula editor for CFormulaWidget.
 */
#include "cformuladlg.h"
#include "cformuladlgwin.h"
#include "cformulawidget.h"
#include "ctefielddlg.h"
#include "ctefielddlgwin.h"
#include "ctepagedlg.h"
#include "ctepagedlgwin.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "templatetestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using SkTest::ModalScript;

// The field properties dialog with its catalogue and style preview, the formula editor from
// both of its callers, and the page dialog.
class TestTemplateDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Replaced for each test, while settings live on for the whole run. Dialogs get raw pointers
    // to both, so a test's dialog must be gone before the next init(). Declared after settings, it
    // is also destroyed before them.
    std::unique_ptr<CDataFile> file;

    // The codes in the order of the type box, so a test picks a type by typeCodes.indexOf() and
    // not by a fixed row. FT_AUTHORS is left out here; fieldDialog() adds it for a field that
    // already has that type.
    QList<int> offered() const
    {
        return {CDataFile::FT_NUMBER,   CDataFile::FT_INTEGER,       CDataFile::FT_DATE,
                CDataFile::FT_STRING,   CDataFile::FT_TEXT,          CDataFile::FT_CATEGORY,
                CDataFile::FT_FIXEDCATEGORY, CDataFile::FT_TAGS,     CDataFile::FT_RATING,
                CDataFile::FT_LOCATION, CDataFile::FT_TIME,          CDataFile::FT_FORMULA,
                CDataFile::FT_IMAGELIST};
    }

    // A field dialog as the editor opens it for a new field (`adding`) or an existing one.
    std::unique_ptr<CTEFieldDlgWin> fieldDialog(const CDataFile::sfielddata &field, bool adding)
    {
        std::unique_ptr<CTEFieldDlgWin> win(new CTEFieldDlgWin(file.get(), settings.get(), nullptr));
        CTEFieldDlg *dlg = win->content;
        dlg->typeCodes = offered();
        if (field.type == CDataFile::FT_AUTHORS)
            dlg->typeCodes << CDataFile::FT_AUTHORS;
        dlg->field = field;
        // A borrowed pointer, not a copy: the dialog sees later changes of the list, and the list
        // must outlive it.
        dlg->templateFields = &file->fields;
        // Only a new field needs the keys in use. For an existing one nothing is added here and
        // the ID box is not enabled, since its key does not change.
        if (adding) {
            for (const CDataFile::sfielddata &f : qAsConst(file->fields))
                dlg->takenKeys << f.key;
        }
        dlg->initFromField();
        if (adding) {
            dlg->idEdit->setEnabled(true);
            dlg->applyPredefinedField();
        }
        return win;
    }

    static CDataFile::sfielddata newField()
    {
        CDataFile::sfielddata field;
        field.type = CDataFile::FT_STRING;
        field.key = QStringLiteral("custom");
        return field;
    }

private slots:
    void initTestCase()
    {
        settings = makeTemplateSettings();
        // Set once for all formula widgets; formulaButtonOfTheItemEditor() relies on it, because
        // its button then opens the real editor.
        CFormulaWidget::setFormulaEditor(&CFormulaDlgWin::editItemFormula);
    }

    void init()
    {
        // Tests add fields and change defaults in this file, so each gets a fresh one.
        file.reset(new CDataFile(nullptr, settings.get()));
        fillBookCollection(*file, 2);
    }

    // --- catalogue ---

    void catalogue()
    {
        auto win = fieldDialog(newField(), true);
        const QVector<CDataFile::sfielddata> &records = win->content->predefinedFields;
        QCOMPARE(records.size(), 34);
        // One row more than records, because row 0 is "Custom": row n stands for record n - 1, so
        // row 21 is record 20. predefinedRecords() counts rows in the same way.
        QCOMPARE(win->content->predefinedList->count(), 35);
        QCOMPARE(win->content->predefinedList->item(0)->text(), QStringLiteral("Custom"));
        QCOMPARE(win->content->predefinedList->item(21)->text(), QStringLiteral("Virtual Location"));
        QCOMPARE(records.at(20).title, QStringLiteral("Virt.Loc."));
        QCOMPARE(records.at(20).type, int(CDataFile::FT_TEXT));
        QCOMPARE(records.at(33).secondTitle, QStringLiteral("Custom Field"));
        QCOMPARE(records.at(33).title, QStringLiteral("Custom field"));
        // Bit 0 is the currency bit. Records 7 and 8 have it, which are rows 8 and 9 of the list.
        for (int i = 0; i < records.size(); ++i)
            QCOMPARE(bool(records.at(i).flags & 1), i == 7 || i == 8); // Price, Est.Value
        const CDataFile::sfielddata &year = records.at(1);
        QCOMPARE(year.key, QStringLiteral("date"));
        QCOMPARE(year.type, int(CDataFile::FT_CATEGORY));
        QCOMPARE(year.values.size(), 150);
        QCOMPARE(year.values.first(), QStringLiteral("1900"));
        QCOMPARE(year.values.last(), QStringLiteral("2049"));
        const QVector<QString> status = records.at(3).values;
        QCOMPARE(status.size(), 7);
        QCOMPARE(status.at(2), QStringLiteral("For sale"));
        QCOMPARE(status.last(), QStringLiteral("Sold"));
        const CDataFile::sfielddata &subject = records.at(15);
        QCOMPARE(subject.type, int(CDataFile::FT_CATEGORY));
        QCOMPARE(subject.values.size(), 60);
        // The same word stands twice in the list, at 6 and at 20, so removing duplicates would
        // shift the later entries and change the count of 60.
        QCOMPARE(subject.values.at(6), QStringLiteral("History"));
        QCOMPARE(subject.values.at(20), QStringLiteral("History"));
        QCOMPARE(records.at(24).values.size(), 257); // Country
        QCOMPARE(records.at(23).values.size(), 129); // Language
        QVERIFY(records.at(13).values.isEmpty()); // Formula without default
        // The template's own lists, entry for entry.
        QCOMPARE(records.at(14).values, file->fields.at(file->findFieldByKey("format")).values);
        QCOMPARE(records.at(16).values, file->fields.at(file->findFieldByKey("genre")).values);
    }

    // Choosing records: members replaced, key proposals unique, "Custom" keeps the field.
    void predefinedRecords()
    {
        CDataFile::sfielddata field = newField();
        // The field starts with an option, a page and a cell, to show which of them a chosen
        // record replaces: the options go, the placement stays.
        field.options.insert(QStringLiteral("Title/Font"), QStringLiteral("Serif,14,-1,5,50,0,0,0,0,0"));
        field.page = 2;
        field.cells[0] = 0x0305;
        auto win = fieldDialog(field, true);
        CTEFieldDlg *dlg = win->content;
        // Added to the template's keys that fieldDialog() has put there; they force the LoC
        // proposal on to code3.
        dlg->takenKeys << QStringLiteral("code1") << QStringLiteral("code2");
        dlg->predefinedList->setCurrentRow(8); // Price, taken by the template
        // The template has a price field already, so the proposed key gets a number.
        QCOMPARE(dlg->field.key, QStringLiteral("price2"));
        QCOMPARE(dlg->field.flags & 1, 1);
        QVERIFY(dlg->field.options.isEmpty());
        QCOMPARE(dlg->field.page, 2);
        QCOMPARE(dlg->field.cells[0], 0x0305);
        // Row 7 is record 6, whose bit 0 is clear. The flag is taken from the record, not added to
        // what Price left.
        dlg->predefinedList->setCurrentRow(7); // Quantity clears the currency bit
        QCOMPARE(dlg->field.flags & 1, 0);
        dlg->predefinedList->setCurrentRow(5); // LoC: code1 and code2 taken
        QCOMPARE(dlg->field.key, QStringLiteral("code3"));
        // Going back to "Custom" does not restore the first field: the title of the last chosen
        // record stays.
        dlg->predefinedList->setCurrentRow(0);
        QCOMPARE(dlg->field.title, QStringLiteral("LoC"));
        // Editing an existing field: the key stays whatever the record says.
        auto edit = fieldDialog(file->fields.at(file->findFieldByKey("publ")), false);
        // With the field opened as an existing one, the record still sets the type, here to
        // String, but not the key.
        edit->content->predefinedList->setCurrentRow(3); // ISBN / ID
        QCOMPARE(edit->content->field.key, QStringLiteral("publ"));
        QCOMPARE(edit->content->field.type, int(CDataFile::FT_STRING));
    }

    // --- checks of Ok ---

    void okChecks_data()
    {
        // Each row gives a title and an ID as typed, and either the error expected or the key
        // stored.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("key");
        QTest::newRow("blank title") << QStringLiteral("   ") << QStringLiteral("x")
                                     << QStringLiteral("Wrong name!") << QString();
        QTest::newRow("number id") << QStringLiteral("A") << QStringLiteral("123")
                                   << QStringLiteral("ID should not be a number!") << QString();
        QTest::newRow("negative id") << QStringLiteral("A") << QStringLiteral("-5")
                                     << QStringLiteral("ID should not be a number!") << QString();
        QTest::newRow("number with blanks") << QStringLiteral("A") << QStringLiteral(" 42 ")
                                            << QStringLiteral("ID should not be a number!")
                                            << QString();
        // Only text that is a number as a whole is refused; a letter at the end makes it a valid
        // key.
        QTest::newRow("12a") << QStringLiteral("A") << QStringLiteral("12a") << QString()
                             << QStringLiteral("12a");
        // Letters are lowered, and the blank and the exclamation mark are dropped.
        QTest::newRow("filtered") << QStringLiteral("A") << QStringLiteral("Book Price!")
                                  << QString() << QStringLiteral("bookprice");
        // The accented letter is removed and not replaced by a plain e: five letters become four.
        QTest::newRow("accents dropped") << QStringLiteral("A") << QStringLiteral("caf\u00e9s")
                                         << QString() << QStringLiteral("cafs");
        // Nothing is left after filtering, and an empty key is refused.
        QTest::newRow("punctuation only") << QStringLiteral("A") << QStringLiteral("?!-")
                                          << QStringLiteral("Wrong ID!") << QString();
        // Keys are cut to 32 characters without a message.
        QTest::newRow("40 letters") << QStringLiteral("A") << QString(40, QLatin1Char('k'))
                                    << QString() << QString(32, QLatin1Char('k'));
        // "Price" becomes "price", which the template has, so the comparison must come after the
        // filtering.
        QTest::newRow("taken after filtering") << QStringLiteral("A") << QStringLiteral("Price")
                                               << QStringLiteral("ID already exists!") << QString();
    }

    void okChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(QString, key);
        auto win = fieldDialog(newField(), true);
        CTEFieldDlg *dlg = win->content;
        dlg->titleEdit->setText(title);
        dlg->idEdit->setText(id);
        ModalScript script;
        if (!message.isEmpty())
            script.then(ModalScript::expectMessage(QStringLiteral("Error"), message,
                                                   QStringLiteral("Ok")));
        script.start();
        dlg->OnOk();
        SkTest::verifyFinished(script);
        QCOMPARE(dlg->result, message.isEmpty() ? 0 : -1);
        // A refusal must leave the field as it was, with the key from newField().
        if (message.isEmpty())
            QCOMPARE(dlg->field.key, key);
        else
            QCOMPARE(dlg->field.key, QStringLiteral("custom"));
    }

    // Titles are folded and cut; value lines are trimmed, empty ones dropped; the currency
    // bit follows the box only for number types.
    void okStoresTheField()
    {
        // A copy, so the template's own field is not touched and the second dialog below starts
        // from the same state.
        CDataFile::sfielddata field = file->fields.at(file->findFieldByKey("price"));
        auto win = fieldDialog(field, false);
        CTEFieldDlg *dlg = win->content;
        QVERIFY(!dlg->idEdit->isEnabled());
        QVERIFY(dlg->currencyBox->isChecked());
        // Runs of blanks become one and the ends are trimmed before the cut: the 11 characters of
        // "Price paid " plus 200 make 211, cut to 128.
        dlg->titleEdit->setText(QStringLiteral("  Price   paid ") + QString(200, QLatin1Char('x')));
        dlg->typeBox->setCurrentIndex(dlg->typeCodes.indexOf(CDataFile::FT_CATEGORY));
        // Four lines: "a", an empty one, "b" and two blanks. The empty one is dropped; the last is
        // not empty until it is trimmed, so it stays as an empty string and three values are left.
        dlg->valuesEdit->setPlainText(QStringLiteral("a\n\nb\r\n  "));
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->field.title.size(), 128);
        QVERIFY(dlg->field.title.startsWith(QStringLiteral("Price paid xx")));
        QCOMPARE(dlg->field.values, (QVector<QString> {QStringLiteral("a"), QStringLiteral("b"),
                                                       QString()}));
        QCOMPARE(dlg->field.flags & 1, 1); // left as it was for a non-number type
        QCOMPARE(dlg->field.key, QStringLiteral("price"));

        // Integer is a number type, so this time the cleared box does clear the bit.
        auto again = fieldDialog(field, false);
        again->content->typeBox->setCurrentIndex(again->content->typeCodes.indexOf(CDataFile::FT_INTEGER));
        again->content->currencyBox->setChecked(false);
        again->content->OnOk();
        QCOMPARE(again->content->field.flags & 1, 0);
    }

    // The controls each type has.
    void controlsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("values");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<bool>("align");
        QTest::addColumn<bool>("currency");
        QTest::addColumn<bool>("font");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("previewHeight");
        // The type is the raw code that controlsByType() looks up in typeCodes. Previews are 145
        // high for Text, Image List and Tags and 24 for the other rows.
        QTest::newRow("Number") << 0 << false << false << true << true << true << true << 24;
        QTest::newRow("Date") << 2 << false << false << true << false << true << true << 24;
        QTest::newRow("Text") << 4 << false << false << false << false << true << true << 145;
        QTest::newRow("Image List") << 6 << false << false << false << false << false << false << 145;
        QTest::newRow("Category") << 7 << true << false << true << false << true << true << 24;
        QTest::newRow("Fixed Category") << 8 << true << false << true << false << true << true << 24;
        QTest::newRow("Tags") << 9 << false << false << false << false << true << true << 145;
        // Colour without a font: the only row here where the two differ.
        QTest::newRow("Rating") << 10 << false << false << false << false << false << true << 24;
        QTest::newRow("Formula") << 14 << false << true << true << true << true << true << 24;
        QTest::newRow("Location") << 15 << false << false << false << false << true << true << 24;
        QTest::newRow("Time") << 16 << false << false << true << false << true << true << 24;
    }

    void controlsByType()
    {
        QFETCH(int, type);
        QFETCH(bool, values);
        QFETCH(bool, formula);
        QFETCH(bool, align);
        QFETCH(bool, currency);
        QFETCH(bool, font);
        QFETCH(bool, colour);
        QFETCH(int, previewHeight);
        auto win = fieldDialog(newField(), true);
        CTEFieldDlg *dlg = win->content;
        // isVisible() is false for a child of a hidden window, so the formula button can only be
        // checked once the dialog is shown.
        win->show();
        dlg->typeBox->setCurrentIndex(dlg->typeCodes.indexOf(type));
        QCOMPARE(dlg->valuesEdit->isEnabled(), values);
        QCOMPARE(dlg->formulaButton->isVisible(), formula);
        QCOMPARE(dlg->valueAlignBox->isEnabled(), align);
        QCOMPARE(dlg->currencyBox->isEnabled(), currency);
        QCOMPARE(dlg->valueFontButton->isEnabled(), font);
        QCOMPARE(dlg->valueColorButton->isEnabled(), colour);
        const QPixmap preview = dlg->previewBox->pixmap(Qt::ReturnByValue);
        QVERIFY(!preview.isNull());
        QCOMPARE(preview.height(), previewHeight);
    }

    // Image List, Authors and the title field keep their type.
    void fixedTypes()
    {
        // For "authors" the check of the type relies on fieldDialog() appending FT_AUTHORS to the
        // offered codes.
        for (const char *key : {"images", "authors", "title"}) {
            auto win = fieldDialog(file->fields.at(file->findFieldByKey(key)), false);
            QVERIFY2(!win->content->typeBox->isEnabled(), key);
            QVERIFY2(!win->content->predefinedList->isEnabled(), key);
            QCOMPARE(win->content->currentType(), file->fields.at(file->findFieldByKey(key)).type);
        }
    }

    // Alignment boxes write the option words; showing a field writes nothing.
    void alignmentOptions()
    {
        CDataFile::sfielddata field = newField();
        field.options.insert(QStringLiteral("Edit/Align"), QStringLiteral("right"));
        auto win = fieldDialog(field, false);
        CTEFieldDlg *dlg = win->content;
        // In these boxes 0 is "none", 2 is "right" and 3 is "center".
        QCOMPARE(dlg->valueAlignBox->currentIndex(), 2);
        QCOMPARE(dlg->titleAlignBox->currentIndex(), 0);
        // Filling the boxes from the field must not be taken for a user's change, or opening a
        // dialog would add options.
        QVERIFY(!dlg->field.options.contains(QStringLiteral("Title/Align")));
        dlg->titleAlignBox->setCurrentIndex(3);
        QCOMPARE(dlg->field.options.value(QStringLiteral("Title/Align")), QStringLiteral("center"));
        QVERIFY(dlg->previewCaption->alignment() & Qt::AlignHCenter);
        // Choosing none writes the word and does not remove the option.
        dlg->valueAlignBox->setCurrentIndex(0);
        QCOMPARE(dlg->field.options.value(QStringLiteral("Edit/Align")), QStringLiteral("none"));
    }

    // Cancelled font and colour choosers leave the options alone; Ok stores them.
    void fontAndColourChoosers()
    {
        auto win = fieldDialog(newField(), true);
        CTEFieldDlg *dlg = win->content;
        ModalScript cancel;
        // The steps answer the choosers in the order they open: font first, then colour.
        cancel.then(ModalScript::click(QStringLiteral("Cancel")))
                .then(ModalScript::click(QStringLiteral("Cancel")));
        cancel.start();
        dlg->titleFontButton->click();
        dlg->valueColorButton->click();
        SkTest::verifyFinished(cancel);
        QVERIFY(!dlg->field.options.contains(QStringLiteral("Title/Font")));
        QVERIFY(!dlg->field.options.contains(QStringLiteral("Edit/Color")));
        ModalScript ok;
        // The labels differ: the font chooser's button is "Ok", the colour chooser's is "OK".
        ok.then(ModalScript::click(QStringLiteral("Ok"))).then(ModalScript::click(QStringLiteral("OK")));
        ok.start();
        dlg->titleFontButton->click();
        dlg->valueColorButton->click();
        SkTest::verifyFinished(ok);
        // Both choosers store a value when accepted, even though nothing was changed in them.
        QVERIFY(dlg->field.options.value(QStringLiteral("Title/Font")).startsWith(QStringLiteral("Arial,12")));
        QVERIFY(dlg->field.options.value(QStringLiteral("Edit/Color")).startsWith(QLatin1Char('#')));
    }

    // --- formula editor ---

    // Fields of the six readable types by their "f_" names, an empty row and the item number;
    // the functions as the list gives them.
    void formulaLists()
    {
        CFormulaDlgWin win(file.get(), settings.get(), -1, nullptr);
        CFormulaDlg *dlg = win.content;
        QCOMPARE(dlg->functionList->count(), 26);
        QCOMPARE(dlg->functionList->item(16)->text(), QStringLiteral("Math.pow(,)"));
        QStringList names;
        for (int i = 0; i < dlg->fieldList->count(); ++i)
            names << dlg->fieldList->item(i)->data(Qt::UserRole).toString();
        QVERIFY(names.contains(QStringLiteral("f_price")));
        QVERIFY(names.contains(QStringLiteral("f_pages")));
        QVERIFY(names.contains(QStringLiteral("f_rating")));
        QVERIFY(!names.contains(QStringLiteral("f_plot")));    // Text
        QVERIFY(!names.contains(QStringLiteral("f_genre")));   // Tags
        QVERIFY(!names.contains(QStringLiteral("f_authors")));
        QVERIFY(!names.contains(QStringLiteral("f_stat")));    // Fixed Category
        QCOMPARE(names.last(), QStringLiteral("item_id"));
        QCOMPARE(dlg->fieldList->item(dlg->fieldList->count() - 2)->text(), QString());

        dlg->formulaEdit->setPlainText(QStringLiteral("2 x"));
        // textCursor() returns a copy, so the selection takes effect only with setTextCursor().
        QTextCursor cursor = dlg->formulaEdit->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(3, QTextCursor::KeepAnchor); // "x" selected
        dlg->formulaEdit->setTextCursor(cursor);
        dlg->OnOpsDoubleClicked(dlg->functionList->item(16));
        // The selected "x" is replaced, and the cursor ends after the inserted text: 2 + 11
        // characters = 13.
        QCOMPARE(dlg->formulaEdit->toPlainText(), QStringLiteral("2 Math.pow(,)"));
        QCOMPARE(dlg->formulaEdit->textCursor().position(), 13);
        // The function separator and the blank row insert nothing; only item_id is added, at the
        // cursor.
        dlg->OnOpsDoubleClicked(dlg->functionList->item(5)); // separator
        dlg->OnItemDoubleClicked(dlg->fieldList->item(dlg->fieldList->count() - 2));
        dlg->OnItemDoubleClicked(dlg->fieldList->item(dlg->fieldList->count() - 1));
        QCOMPARE(dlg->formulaEdit->toPlainText(), QStringLiteral("2 Math.pow(,)item_id"));
        // Without fields, the blank row and item_id remain.
        CDataFile empty(nullptr, nullptr);
        dlg->fillFieldList(empty.fields);
        QCOMPARE(dlg->fieldList->count(), 2);
    }

    // From the item editor: the default formula fills an empty expression, a text equal to the
    // default comes back empty, Set Default writes the field's list and asks for all items to
    // be computed again.
    void formulaFromTheItemEditor()
    {
        SkCollectionBuilder b(file.get());
        const int f = b.addField(CDataFile::FT_FORMULA, QStringLiteral("total"),
                                 {QStringLiteral("f_price * 2")});
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *dlg = qobject_cast<CFormulaDlgWin *>(dialog)->content;
            QCOMPARE(dlg->formulaEdit->toPlainText(), QStringLiteral("f_price * 2"));
            QVERIFY(dlg->setDefaultButton->isVisible());
            // Differs from the default only by blanks and a line break at the ends, which are
            // trimmed before the comparison.
            dlg->formulaEdit->setPlainText(QStringLiteral("  f_price * 2 \n"));
            dlg->okButton->click();
        });
        script.start();
        // Used in and out: empty stands for no formula of the item's own, so the editor shows the
        // default.
        QString expression;
        QVERIFY(CFormulaDlgWin::editItemFormula(file.get(), settings.get(), f, nullptr, &expression));
        SkTest::verifyFinished(script);
        QVERIFY(expression.isEmpty());

        ModalScript setDefault;
        setDefault.then([](QWidget *dialog) {
                      auto *dlg = qobject_cast<CFormulaDlgWin *>(dialog)->content;
                      // An item's own text is shown as it is, without lower-casing and not
                      // replaced by the default.
                      QCOMPARE(dlg->formulaEdit->toPlainText(), QStringLiteral("F_price"));
                      dlg->formulaEdit->setPlainText(QStringLiteral(" f_pages + 1 "));
                      dlg->setDefaultButton->click();
                  })
                .then(ModalScript::expectMessage(QStringLiteral("Warning"),
                                                 QStringLiteral("Set this formula as Default?"),
                                                 QStringLiteral("Yes")))
                .then(ModalScript::click(QStringLiteral("Cancel")));
        setDefault.start();
        expression = QStringLiteral("F_price");
        // Cancel returns false and leaves the expression alone, while the default set before it
        // stays, trimmed to "f_pages + 1".
        QVERIFY(!CFormulaDlgWin::editItemFormula(file.get(), settings.get(), f, nullptr, &expression));
        SkTest::verifyFinished(setDefault);
        QCOMPARE(expression, QStringLiteral("F_price"));
        QCOMPARE(file->fields.at(f).values, QVector<QString> {QStringLiteral("f_pages + 1")});
        QCOMPARE(file->recalcAllFormulas, uchar(1));

        // Not a Formula field: Set Default changes nothing even after Yes.
        const int price = file->findFieldByKey(QStringLiteral("price"));
        CFormulaDlgWin other(file.get(), settings.get(), price, nullptr);
        ModalScript yes;
        yes.then(ModalScript::click(QStringLiteral("Yes")));
        yes.start();
        other.content->OnApplyToDB();
        SkTest::verifyFinished(yes);
        QVERIFY(file->fields.at(price).values.isEmpty());
    }

    // The item editor's Formula button opens the formula editor and stores the item's own
    // expression.
    void formulaButtonOfTheItemEditor()
    {
        SkCollectionBuilder b(file.get());
        const int f = b.addField(CDataFile::FT_FORMULA, QStringLiteral("total"),
                                 {QStringLiteral("1")});
        // Declared before the widget, so the widget is destroyed first and the host it was given
        // outlives it.
        QWidget host;
        CFormulaWidget widget(nullptr, file.get(), settings.get(), &host, f);
        QVERIFY(widget.formulaButton->isEnabled());
        // The spy must be connected before the click, or the signal would be missed.
        QSignalSpy updated(&widget, &CFormulaWidget::formulaUpdated);
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *dlg = qobject_cast<CFormulaDlgWin *>(dialog)->content;
            dlg->formulaEdit->setPlainText(QStringLiteral("f_pages / 10"));
            dlg->okButton->click();
        });
        script.start();
        widget.formulaButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(widget.formula, QStringLiteral("f_pages / 10"));
        QCOMPARE(updated.count(), 1);
    }

    // From the field dialog: Set Default and Default are hidden, the working list is offered,
    // and Ok makes the text the single value; Cancel keeps the old formula.
    void formulaFromTheFieldDialog()
    {
        CDataFile::sfielddata field = newField();
        field.type = CDataFile::FT_FORMULA;
        field.title = QStringLiteral("Double weight");
        field.values = {QStringLiteral("1")};
        // A copy with one field more than the file. Finding f_weight in the editor shows that its
        // list came from here and not from the file.
        QVector<CDataFile::sfielddata> working = file->fields;
        CDataFile::sfielddata unapplied;
        unapplied.type = CDataFile::FT_NUMBER;
        unapplied.key = QStringLiteral("weight");
        unapplied.title = QStringLiteral("Weight");
        working.append(unapplied);
        auto win = fieldDialog(field, false);
        // Replaces the list set by fieldDialog() before the editor is opened. It is declared
        // before the dialog, so it outlives it.
        win->content->templateFields = &working;
        ModalScript script;
        // One step for each click: the first editor is accepted, the second cancelled.
        script.then([](QWidget *dialog) {
                  auto *dlg = qobject_cast<CFormulaDlgWin *>(dialog)->content;
                  QVERIFY(!dlg->setDefaultButton->isVisible());
                  QVERIFY(!dlg->defaultButton->isVisible());
                  QCOMPARE(dlg->formulaEdit->toPlainText(), QStringLiteral("1"));
                  bool found = false;
                  for (int i = 0; i < dlg->fieldList->count(); ++i)
                      found = found
                              || dlg->fieldList->item(i)->data(Qt::UserRole) == QStringLiteral("f_weight");
                  QVERIFY(found);
                  dlg->formulaEdit->setPlainText(QStringLiteral(" f_weight * 2 "));
                  dlg->okButton->click();
              })
                .then(ModalScript::click(QStringLiteral("Cancel")));
        script.start();
        win->content->formulaButton->click();
        // Checked between the clicks, to tell the effect of Ok from that of Cancel. The blanks
        // around the text are gone.
        QCOMPARE(win->content->field.values, QVector<QString> {QStringLiteral("f_weight * 2")});
        win->content->formulaButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(win->content->field.values, QVector<QString> {QStringLiteral("f_weight * 2")});
        // For a Formula field the values box is not read: Ok keeps the formula as the only value.
        win->content->valuesEdit->setPlainText(QStringLiteral("ignored"));
        win->content->OnOk();
        QCOMPARE(win->content->result, 0);
        QCOMPARE(win->content->field.values, QVector<QString> {QStringLiteral("f_weight * 2")});
    }

    // --- page dialog ---

    void pageDialog()
    {
        CTEPageDlgWin win(file.get(), settings.get(), nullptr);
        QCOMPARE(win.size(), QSize(250, 235));
        QCOMPARE(win.windowTitle(), QStringLiteral("Edit"));
        // Starts as not accepted, so a dialog closed without Ok reads as refused.
        QCOMPARE(win.content->result, -1);
        win.show();
        // Return must not close the dialog or count as Ok.
        QTest::keyClick(&win, Qt::Key_Return);
        QVERIFY(win.isVisible());
        // Escape leaves it as its close button does, without an answer.
        QTest::keyClick(&win, Qt::Key_Escape);
        QVERIFY(!win.isVisible());
        QCOMPARE(win.content->result, -1);
        win.show();
        win.content->okButton->click();
        QCOMPARE(win.content->result, 0);
        QVERIFY(!win.isVisible());
    }
};

SK_TEST_MAIN(TestTemplateDialogs)
#include "tst_templatedialogs.moc"
