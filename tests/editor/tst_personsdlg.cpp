/*
 * Checks the authors window on a collection held in memory: how persons are sorted, shown in the
 * form, written back, added and deleted. open() builds the window on the shared data, storage and
 * settings, so the persons a test wants listed go into data first. The test then picks a row,
 * edits the widgets, calls the command slots directly and compares data->persons, the row texts
 * and the modified flag. Row 0 of the list is blank, so row n shows person n - 1. Commands that
 * ask or warn are answered by a ModalScript started beforehand.
 */
#include "cappsettings.h"
#include "cdatafile.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "cimagemanager.h"
#include "cpersonsdlg.h"
#include "cpersonsdlgwin.h"
#include "cprogressdialog.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using SkTest::ModalScript;

Q_DECLARE_METATYPE(QVector<int>)

namespace {

// The arguments come first name first, while the list shows the last name first: person("Ray",
// "Bradbury") is listed as "Bradbury, Ray".
CPersonData person(const QString &first, const QString &last)
{
    CPersonData p;
    p.firstName = first;
    p.lastName = last;
    return p;
}

// Includes the blank row 0, so the expected lists begin with an empty string.
QStringList rowTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it must be filled before use.
    image.fill(colour);
    return image;
}

} // namespace

// The authors manager: the person list sorted by last name, the form, and the commands that
// change the collection's persons.
class TestPersonsDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // data is built on storage and settings, and window on all three; declared in this order, they
    // are destroyed users first.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> data;
    std::unique_ptr<CPersonsDlgWin> window;

    // Replaces the window of an earlier call. The returned panel is reached through window and
    // must not be used once that is reset. Nothing is shown on screen here; tests that need a
    // visible window call show() themselves.
    CPersonsDlg *open()
    {
        window.reset(new CPersonsDlgWin(nullptr, storage.get(), settings.get(), data.get()));
        return window->content;
    }

    // Works through the list's row change, which fills the form from the person at row - 1.
    // Setting the row that is already current signals no change.
    static void select(CPersonsDlg *dlg, int row) { dlg->personList->setCurrentRow(row); }

    // Gives the id of a new picture in the store. No person refers to it until a test puts the id
    // into a CImageItem.
    int storePhoto(QColor colour)
    {
        return storage->addImage(picture(60, 90, colour), QString()).id;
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
        settings.reset(new CAppSettings);
        CStorage::settings s;
        // Both folders lie inside the temporary folder, so each test starts with an empty image
        // store; addPhotoRefusesNonPictures() counts on that.
        s.imageFolder = dir->path() + QStringLiteral("/books/");
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        storage.reset(new CStorage(nullptr, s));
        data.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate();
        // The expected date texts, such as "1950/05/01", depend on this format, so it is set
        // before any window is built.
        data->dateFormat = QStringLiteral("YYYY/MM/DD");
        // Cleared last, after the template and the format are in place, so that a flag found set
        // later comes from the test's own actions.
        data->modified = false;
    }

    void cleanup()
    {
        // Resets in the reverse order of init(): the window before the data it edits, and the data
        // before the storage and settings it was given.
        window.reset();
        data.reset();
        storage.reset();
        settings.reset();
        dir.reset();
    }

    // Without persons only the blank row shows; nothing is selected, the form is empty and
    // the country selector has no entries yet. The window is a fixed 800 x 600.
    void opensEmpty()
    {
        CPersonsDlg *dlg = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Authors Manager"));
        QCOMPARE(window->size(), QSize(800, 600));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(rowTexts(dlg->personList), QStringList {QString()});
        // No row is current, not even the blank one; the disabled Apply and Delete buttons below
        // go with that.
        QCOMPARE(dlg->personList->currentRow(), -1);
        QCOMPARE(dlg->countryCombo->count(), 0);
        QVERIFY(!dlg->applyButton->isEnabled());
        QVERIFY(!dlg->deleteButton->isEnabled());
        QVERIFY(dlg->addButton->isEnabled());
        QVERIFY(dlg->pseudonymEdit->isHidden());
        // The list ends at 10 + 200 = 210 and the form runs from 220 to 220 + 580 = 800, the full
        // width of the window.
        QCOMPARE(dlg->form->geometry(), QRect(220, 5, 580, 540));
        QCOMPARE(dlg->personList->geometry(), QRect(10, 10, 200, 530));
        QCOMPARE(dlg->closeButton->pos(), QPoint(710, 570));
        QVERIFY(!data->modified);
        // Return and Enter do not close the window; its Close button and Escape do.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Return is the key of the main keyboard and Enter that of the number pad; Qt reports them
        // as different keys, so both are tried.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(window.get(), key);
        QVERIFY(window->isVisible());
        dlg->closeButton->click();
        QVERIFY(!window->isVisible());
        // Closing has only hidden the window; the object is still held by the test and can be
        // shown again.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // Opening sorts the collection's persons themselves by last name, ignoring case; persons
    // with the same key keep their order.
    void sortsByLastName_data()
    {
        QTest::addColumn<QStringList>("lastNames");
        QTest::addColumn<QStringList>("sorted");
        // A plain comparison of code units would put "de Vries" last, since a small d comes after
        // a capital D. With case ignored the second letters decide: a, e, u.
        QTest::newRow("lower-case particle") << QStringList {"Dumas", "de Vries", "Dahl"}
                                             << QStringList {"Dahl", "de Vries", "Dumas"};
        QTest::newRow("case ignored")
                << QStringList {"zola", "Adams", "baker"} << QStringList {"Adams", "baker", "zola"};
        // An empty string compares less than any other, so a person without a last name comes
        // first.
        QTest::newRow("empty last name first")
                << QStringList {"Brown", ""} << QStringList {"", "Brown"};
    }
    void sortsByLastName()
    {
        QFETCH(QStringList, lastNames);
        QFETCH(QStringList, sorted);
        for (const QString &last : lastNames)
            data->persons << person(QStringLiteral("A"), last);
        CPersonsDlg *dlg = open();
        // stored starts empty, while rows starts with one empty text for the blank row.
        QStringList stored, rows {QString()};
        for (const CPersonData &p : qAsConst(data->persons))
            stored << p.lastName;
        // The comma is there even without a last name: an empty one gives the row ", A".
        for (const QString &last : sorted)
            rows << last + QStringLiteral(", A");
        QCOMPARE(stored, sorted);
        QCOMPARE(rowTexts(dlg->personList), rows);
        // Opening has reordered data->persons, but that alone must not mark the collection as
        // changed.
        QVERIFY(!data->modified);
    }

    void equalKeysKeepTheirOrder()
    {
        // With case ignored the three Smith keys are equal and Adams is smaller, so First moves to
        // the front and the other three follow as they were added.
        data->persons << person("Second", "smith") << person("First", "Adams")
                      << person("Third", "SMITH") << person("Fourth", "Smith");
        open();
        QStringList firsts;
        for (const CPersonData &p : qAsConst(data->persons))
            firsts << p.firstName;
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(firsts, (QStringList {"First", "Second", "Third", "Fourth"}));
    }

    // A person's members reach the form and come back through Apply; gender values the
    // program never writes show as not given.
    void genderRoundTrip_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("applied");
        // The selector row is the stored value plus one: -1 gives row 0, 0 gives row 1 and 1 gives
        // row 2. Values outside that range, such as 5 and -7, fall back to row 0, which Apply
        // writes as -1.
        QTest::newRow("not given") << -1 << 0 << -1;
        QTest::newRow("female") << 0 << 1 << 0;
        QTest::newRow("male") << 1 << 2 << 1;
        QTest::newRow("out of range") << 5 << 0 << -1;
        QTest::newRow("below range") << -7 << 0 << -1;
    }
    void genderRoundTrip()
    {
        QFETCH(int, stored);
        QFETCH(int, row);
        QFETCH(int, applied);
        CPersonData p = person("Jane", "Austen");
        p.gender = stored;
        data->persons << p;
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        QCOMPARE(dlg->genderCombo->currentIndex(), row);
        QCOMPARE(dlg->genderCombo->itemText(0), QStringLiteral("-"));
        dlg->OnApply();
        QCOMPARE(data->persons.at(0).gender, applied);
        // The form was not edited between selecting and applying; Apply marks the collection as
        // changed all the same.
        QVERIFY(data->modified);
    }

    // Every text member, the hidden pseudonym and the two extra texts survive an Apply; the
    // row text follows the names at once but the row keeps its place.
    void applyWritesFormInPlace()
    {
        CPersonData adams = person("Douglas", "Adams");
        adams.pseudonym = QStringLiteral("DNA");
        adams.extra1 = QStringLiteral("x1");
        adams.extra2 = QStringLiteral("x2");
        adams.links = QStringLiteral("a\nb");
        adams.biography = QStringLiteral("bio");
        adams.additionalInfo = QStringLiteral("info");
        // Adams sorts before Bradbury, so he is person 0 and stands in row 1.
        data->persons << adams << person("Ray", "Bradbury");
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        QVERIFY(dlg->applyButton->isEnabled());
        QVERIFY(dlg->deleteButton->isEnabled());
        QCOMPARE(dlg->firstNameEdit->text(), QStringLiteral("Douglas"));
        // The field is hidden, yet it must be filled, because a value missing from the form could
        // be lost on Apply.
        QCOMPARE(dlg->pseudonymEdit->text(), QStringLiteral("DNA"));
        QCOMPARE(dlg->linksEdit->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(dlg->bioEdit->toPlainText(), QStringLiteral("bio"));
        QCOMPARE(dlg->infoEdit->toPlainText(), QStringLiteral("info"));

        // Zeta would sort after Bradbury, so the row order checked below shows that Apply does not
        // sort again.
        dlg->lastNameEdit->setText(QStringLiteral("Zeta"));
        // The blanks at both ends show that Apply stores the text untrimmed.
        dlg->bioEdit->setPlainText(QStringLiteral(" new bio "));
        dlg->OnApply();
        // Refers into the list instead of copying, so it holds only as long as no person is added
        // or removed.
        const CPersonData &after = data->persons.at(0);
        QCOMPARE(after.lastName, QStringLiteral("Zeta"));
        QCOMPARE(after.biography, QStringLiteral(" new bio "));
        QCOMPARE(after.pseudonym, QStringLiteral("DNA"));
        QCOMPARE(after.extra1, QStringLiteral("x1"));
        QCOMPARE(after.extra2, QStringLiteral("x2"));
        QCOMPARE(after.links, QStringLiteral("a\nb"));
        QCOMPARE(rowTexts(dlg->personList),
                 (QStringList {QString(), "Zeta, Douglas", "Bradbury, Ray"}));
        QCOMPARE(dlg->personList->currentRow(), 1);
    }

    // Stored dates show in the partial-date editor and come back unchanged; years before
    // the common era keep their year, month and day.
    void datesRoundTrip_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("shown");
        // A part stored as 0 counts as missing and shows as "-"; a year of 0 therefore means that
        // no year is known.
        QTest::newRow("no date") << 0 << 0 << 0 << "-/-/-";
        QTest::newRow("year alone") << 1950 << 0 << 0 << "1950/-/-";
        QTest::newRow("year and month") << 1812 << 6 << 0 << "1812/06/-";
        QTest::newRow("full date") << 1950 << 5 << 1 << "1950/05/01";
        QTest::newRow("before the common era") << -500 << 3 << 1 << "-0500/03/01";
        QTest::newRow("year before the common era") << -44 << 0 << 0 << "-0044/-/-";
        // Packs to -65536 + 12 * 256 + 31 = -62433. Division by 65536 that rounds toward zero
        // would give year 0, so unpacking has to round down to get -1.
        QTest::newRow("last day of a year bc") << -1 << 12 << 31 << "-0001/12/31";
    }
    void datesRoundTrip()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, shown);
        // For 1950/05/01 this is 127,795,200 + 1,280 + 1 = 127,796,481. It multiplies instead of
        // shifting because the year can be negative. Month and day are added even then, so
        // -500/03/01 gives -32,768,000 + 769 = -32,767,231.
        const int packed = year * 65536 + month * 256 + day;
        CPersonData p = person("Ann", "Old");
        p.born = packed;
        p.died = packed;
        data->persons << p;
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        QCOMPARE(dlg->bornEdit->text(), shown);
        QCOMPARE(dlg->diedEdit->text(), shown);
        QCOMPARE(dlg->bornEdit->yearMissing, year == 0);
        QCOMPARE(dlg->bornEdit->monthMissing, month == 0);
        QCOMPARE(dlg->bornEdit->dayMissing, day == 0);
        // Both dates are overwritten behind the form's back, so the packed value can only return
        // if Apply really writes the dates.
        data->persons[0].born = 1;
        data->persons[0].died = 1;
        dlg->OnApply();
        QCOMPARE(data->persons.at(0).born, packed);
        QCOMPARE(data->persons.at(0).died, packed);
    }

    // A date on screen that its editor did not accept (30 February) is neither applied nor
    // added as the older date the editor still holds: the user is told and nothing changes.
    void unacceptedDateRefused_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("born");
        QTest::newRow("apply, born") << false << true;
        QTest::newRow("apply, died") << false << false;
        QTest::newRow("add, born") << true << true;
        QTest::newRow("add, died") << true << false;
    }
    void unacceptedDateRefused()
    {
        QFETCH(bool, add);
        QFETCH(bool, born);
        CPersonData p = person("Ann", "Old");
        p.born = (1950 << 16) | (2 << 8) | 1;
        // Both dates start equal, so the same test body serves whichever editor the data row
        // picks.
        p.died = p.born;
        data->persons << p;
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        CDateEdit *edit = born ? dlg->bornEdit : dlg->diedEdit;
        // Changes just the text on screen; the editor keeps the date it was filled with,
        // 1950/02/01.
        edit->setText(QStringLiteral("1950/02/30"));
        // A second, valid change shows that a refused date holds back the whole form and not just
        // its own field.
        dlg->lastNameEdit->setText(QStringLiteral("New"));
        ModalScript script;
        script.then(ModalScript::expectMessage(
                "Error",
                QStringLiteral("The date in the field \"%1\" is not a valid date.")
                        .arg(born ? "Born" : "Died"),
                "Ok"));
        // Started before the command, because the message keeps OnAdd() or OnApply() from
        // returning until the script has answered it.
        script.start();
        if (add)
            dlg->OnAdd();
        else
            dlg->OnApply();
        SkTest::verifyFinished(script);
        QCOMPARE(data->persons.size(), 1);
        QCOMPARE(data->persons.at(0).lastName, QStringLiteral("Old"));
        // The row text is checked too, since a successful Apply would have changed it to the new
        // name.
        QCOMPARE(dlg->personList->item(1)->text(), QStringLiteral("Old, Ann"));
        QVERIFY(!data->modified);

        // Once the text is a real date again, the form goes through.
        edit->setDate(1950, 2, 28);
        // The add cases finish with Apply as well: the refused Add left the same person shown.
        dlg->OnApply();
        // 1950/02/28 packs to 127,795,200 + 512 + 28 = 127,795,740.
        QCOMPARE(born ? data->persons.at(0).born : data->persons.at(0).died,
                 (1950 << 16) | (2 << 8) | 28);
    }

    // A year typed alone is stored as the year with month and day 0 (1950 -> 127,795,200).
    void bornYearAloneThroughAdd()
    {
        CPersonsDlg *dlg = open();
        dlg->lastNameEdit->setText(QStringLiteral("Born"));
        // Month and day 0 mark those parts as missing, as in a stored date.
        dlg->bornEdit->setDate(1950, 0, 0);
        dlg->OnAdd();
        QCOMPARE(data->persons.size(), 1);
        QCOMPARE(data->persons.at(0).born, 127795200);
        // The other date editor was left alone, and an empty date is stored as 0.
        QCOMPARE(data->persons.at(0).died, 0);
        // The text must still be that of a year alone after Add, which goes on to show the person
        // it added.
        QCOMPARE(dlg->bornEdit->text(), QStringLiteral("1950/-/-"));
    }

    // The selector offers the 257 built-in countries in code-unit order, plus every country
    // a person names; an entry typed for one person disappears once no person has it.
    void countries()
    {
        const QStringList &builtIn = CPersonsDlg::builtInCountries();
        QCOMPARE(builtIn.size(), 257);
        QStringList sorted = builtIn;
        // Sorting a copy and comparing it proves the order of the whole list. The case-sensitive
        // sort goes by character value, so capitals come before small letters.
        sorted.sort(Qt::CaseSensitive);
        QCOMPARE(sorted, builtIn);
        QCOMPARE(builtIn.first(), QStringLiteral("Afghanistan"));
        QCOMPARE(builtIn.last(), QStringLiteral("Zimbabwe"));
        QVERIFY(builtIn.contains(QStringLiteral("Cote d'Ivoire")));
        QVERIFY(builtIn.contains(QStringLiteral("Congo, Democratic Republic of the")));

        CPersonData atlantean = person("Kleito", "Atlas");
        atlantean.country = QStringLiteral("Atlantis");
        CPersonData french = person("Victor", "Hugo");
        french.country = QStringLiteral("France");
        CPersonData lower = person("Emile", "Zola");
        lower.country = QStringLiteral("france");
        // By last name these become Atlas, Country, Hugo and Zola, in rows 1 to 4.
        data->persons << atlantean << french << lower << person("No", "Country");
        CPersonsDlg *dlg = open();
        // Opening alone leaves the selector empty; it is filled when a row is first chosen.
        QCOMPARE(dlg->countryCombo->count(), 0);

        select(dlg, 1); // Atlas
        QStringList entries;
        for (int i = 0; i < dlg->countryCombo->count(); ++i)
            entries << dlg->countryCombo->itemText(i);
        QCOMPARE(entries.size(), 259); // Atlantis and france join; France is built in
        // "Ashmore" and "Atlantis" differ at the second letter, and s comes before t.
        QCOMPARE(entries.indexOf("Atlantis"), entries.indexOf("Ashmore and Cartier Islands") + 1);
        QCOMPARE(entries.last(), QStringLiteral("france")); // after every capital letter
        QCOMPARE(dlg->countryCombo->currentText(), QStringLiteral("Atlantis"));

        select(dlg, 2); // Country, No: an empty country leaves the text empty
        QCOMPARE(dlg->countryCombo->currentText(), QString());
        select(dlg, 4); // Zola
        // The small f is kept: the entry is not matched with the built-in "France".
        QCOMPARE(dlg->countryCombo->currentText(), QStringLiteral("france"));

        // The typed country goes once its last person changes it.
        select(dlg, 1);
        // Sets the text of the editable selector without adding an entry to its list.
        dlg->countryCombo->setEditText(QStringLiteral("Greece"));
        dlg->OnApply();
        QCOMPARE(data->persons.at(0).country, QStringLiteral("Greece"));
        QVERIFY(dlg->countryCombo->findText("Atlantis") >= 0); // not rebuilt before a row change
        select(dlg, 2);
        QCOMPARE(dlg->countryCombo->findText("Atlantis"), -1);
        // The 257 built-in countries and "france". "Greece" is built in already and adds nothing.
        QCOMPARE(dlg->countryCombo->count(), 258);
    }

    // Add with another last name typed over a shown person adds a new person at its sorted
    // place and shows it; the shown person stays as it was.
    void addInsertsSortedAndShowsNew()
    {
        CPersonData adams = person("Douglas", "Adams");
        // A year alone, with month and day 0: 1952 * 65536 = 127,926,272.
        adams.born = 1952 << 16;
        data->persons << adams << person("Ray", "Bradbury");
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        dlg->lastNameEdit->setText(QStringLiteral("Zola"));
        dlg->OnAdd();
        QCOMPARE(data->persons.size(), 3);
        QCOMPARE(data->persons.at(0).lastName, QStringLiteral("Adams"));
        QCOMPARE(data->persons.at(2).lastName, QStringLiteral("Zola"));
        // Add takes the whole form, so the new person also gets the birth year that was on screen
        // for Adams.
        QCOMPARE(data->persons.at(2).born, 1952 << 16);
        // No person may still carry isNew once Add has finished.
        for (const CPersonData &p : qAsConst(data->persons))
            QVERIFY(!p.isNew);
        // Zola is person 2 after sorting, and the blank row shifts him to row 3.
        QCOMPARE(dlg->personList->currentRow(), 3);
        QCOMPARE(dlg->lastNameEdit->text(), QStringLiteral("Zola"));
        QVERIFY(dlg->applyButton->isEnabled());
        QVERIFY(data->modified);
    }

    // Add shows the person it added, even among persons with the same last name.
    void addFindsTheNewPersonAmongDuplicates()
    {
        data->persons << person("One", "Smith") << person("Two", "Smith");
        CPersonsDlg *dlg = open();
        dlg->firstNameEdit->setText(QStringLiteral("Three"));
        // With case ignored this equals the key of both stored persons, so the last name alone
        // cannot tell which one is new.
        dlg->lastNameEdit->setText(QStringLiteral("smith"));
        dlg->OnAdd();
        QCOMPARE(data->persons.size(), 3);
        QCOMPARE(dlg->firstNameEdit->text(), QStringLiteral("Three"));
        // Where the new person lands among the equal names is left open; the current row, less one
        // for the blank row, must lead to it.
        QCOMPARE(data->persons.at(dlg->personList->currentRow() - 1).firstName,
                 QStringLiteral("Three"));
    }

    // Delete asks first; only Yes removes the shown person, after which no row is current
    // and the form is empty.
    void deleteAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << "Yes" << 1;
        QTest::newRow("no") << "No" << 2;
        // An empty answer means closing the question window without pressing a button, which must
        // count as No.
        QTest::newRow("closed") << "" << 2;
    }
    void deleteAsks()
    {
        QFETCH(QString, answer);
        QFETCH(int, left);
        data->persons << person("Douglas", "Adams") << person("Ray", "Bradbury");
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        ModalScript script;
        script.then([answer](QWidget *question) {
            QCOMPARE(question->windowTitle(), QStringLiteral("Question"));
            bool found = false;
            // The text is searched for in every label, so the test does not depend on how the
            // message is laid out.
            for (QLabel *label : question->findChildren<QLabel *>()) {
                const QString text = label->text();
                if (text.contains(QStringLiteral("Do You want to DELETE selected person?"))) {
                    found = true;
                    // Compares positions in the text: the request for confirmation has to come
                    // before the word DELETE.
                    QVERIFY(text.indexOf(QStringLiteral("Are You sure?"))
                            < text.indexOf(QStringLiteral("DELETE")));
                }
            }
            QVERIFY(found);
            // The question may hold a check box, as long as the user does not see it.
            QVERIFY(question->findChildren<QCheckBox *>().isEmpty()
                    || !question->findChild<QCheckBox *>()->isVisible());
            if (answer.isEmpty())
                ModalScript::closeWindow()(question);
            else
                ModalScript::click(answer)(question);
        });
        script.start();
        dlg->OnDelete();
        SkTest::verifyFinished(script);
        QCOMPARE(data->persons.size(), left);
        if (left == 1) {
            QCOMPARE(data->persons.at(0).lastName, QStringLiteral("Bradbury"));
            // Bradbury has moved up to row 1, but is not selected in place of the deleted person.
            QCOMPARE(dlg->personList->currentRow(), -1);
            QCOMPARE(dlg->lastNameEdit->text(), QString());
            QVERIFY(!dlg->deleteButton->isEnabled());
            QCOMPARE(rowTexts(dlg->personList), (QStringList {QString(), "Bradbury, Ray"}));
            QVERIFY(data->modified);
        } else {
            // After a refusal the same person stays selected, and the collection still counts as
            // unchanged.
            QCOMPARE(dlg->personList->currentRow(), 1);
            QVERIFY(!data->modified);
        }
    }

    // Clear empties the form (the country text stays) and starts a new person: the shown
    // one is left alone by the Add that follows.
    void clearThenAdd()
    {
        CPersonData hugo = person("Victor", "Hugo");
        hugo.country = QStringLiteral("France");
        hugo.gender = 1;
        hugo.born = (1802 << 16) | (2 << 8) | 26;
        // Uses a picture that is really in the store, so the form has a photo to lose when it is
        // cleared.
        hugo.photos << CImageItem {storePhoto(Qt::red), QStringLiteral("portrait")};
        data->persons << hugo;
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        QCOMPARE(dlg->photoManager->images.size(), 1);
        dlg->OnClear();
        QCOMPARE(dlg->firstNameEdit->text(), QString());
        QCOMPARE(dlg->lastNameEdit->text(), QString());
        QCOMPARE(dlg->genderCombo->currentIndex(), 0);
        QCOMPARE(dlg->bornEdit->text(), QStringLiteral("-/-/-"));
        QCOMPARE(dlg->countryCombo->currentText(), QStringLiteral("France"));
        QVERIFY(dlg->photoManager->images.isEmpty());
        QVERIFY(!dlg->applyButton->isEnabled());
        QVERIFY(!dlg->deleteButton->isEnabled());
        // The list keeps its current row although the form has let go of that person. The current
        // row alone therefore does not tell whether Apply has a target; the disabled buttons do.
        QCOMPARE(dlg->personList->currentRow(), 1);
        // Clear marks the collection as changed by itself, before any person has been added.
        QVERIFY(data->modified);

        dlg->lastNameEdit->setText(QStringLiteral("Dumas"));
        dlg->OnAdd();
        QCOMPARE(data->persons.size(), 2);
        // Dumas sorts before Hugo, so the new person takes index 0 and Hugo moves to 1.
        QCOMPARE(data->persons.at(0).lastName, QStringLiteral("Dumas"));
        // The country text left by Clear is part of the form and goes to the new person.
        QCOMPARE(data->persons.at(0).country, QStringLiteral("France"));
        QVERIFY(data->persons.at(0).photos.isEmpty());
        QCOMPARE(data->persons.at(1).firstName, QStringLiteral("Victor"));
        // Emptying the photo list of the form must not empty the list stored with Hugo.
        QCOMPARE(data->persons.at(1).photos.size(), 1);
        QCOMPARE(data->persons.at(1).born, hugo.born);
    }

    // Photo entries without a picture are not shown, so Apply writes the list without them.
    void photosSkipEmptyIds()
    {
        const int a = storePhoto(Qt::blue);
        const int b = storePhoto(Qt::green);
        CPersonData p = person("Mary", "Shelley");
        // Id 0 marks an entry without a picture, while the ids given by the store are above 0. The
        // empty entry comes first, so skipping it also shifts the others.
        p.photos << CImageItem {0, QStringLiteral("none")} << CImageItem {a, QStringLiteral("a")}
                 << CImageItem {b, QStringLiteral("b")};
        data->persons << p;
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        QCOMPARE(dlg->photoManager->images.size(), 2);
        QCOMPARE(dlg->photoManager->imageList->count(), 2);
        // The first photo shown becomes current, although it was the second entry stored.
        QCOMPARE(dlg->photoManager->imageList->currentRow(), 0);
        dlg->OnApply();
        const QList<CImageItem> &photos = data->persons.at(0).photos;
        QCOMPARE(photos.size(), 2);
        // After Apply the stored list has closed up: a moves from index 1 to 0 and b from 2 to 1.
        QCOMPARE(photos.at(0).id, a);
        QCOMPARE(photos.at(0).caption, QStringLiteral("a"));
        QCOMPARE(photos.at(1).id, b);
    }

    // A picture file chosen with the photo list's own Add button is stored in the collection's
    // image store at once and becomes a photo of the form, captioned with the file's base
    // name; three is the most, after which Add is greyed out.
    void addPhotoFromFile()
    {
        // Two dots in the name show that the caption ends at the first one: "portrait.small.png"
        // gives "portrait".
        const QString file = dir->filePath(QStringLiteral("portrait.small.png"));
        QVERIFY(picture(120, 160, Qt::darkYellow).save(file));
        data->persons << person("Mary", "Shelley");
        CPersonsDlg *dlg = open();
        select(dlg, 1);
        // The same file is chosen three times, and each choice counts as a photo of its own.
        for (int n = 1; n <= 3; ++n) {
            QVERIFY(dlg->photoManager->addButton->isEnabled());
            ModalScript script;
            script.then(ModalScript::choosePath(file));
            script.start();
            dlg->photoManager->addButton->click();
            SkTest::verifyFinished(script);
            QCOMPARE(dlg->photoManager->images.size(), n);
        }
        QVERIFY(!dlg->photoManager->addButton->isEnabled());
        const CImageItem photo = dlg->photoManager->images.at(0);
        QCOMPARE(photo.caption, QStringLiteral("portrait"));
        // The picture file is in the store already, while the person's own list stays empty until
        // Apply.
        QVERIFY(QFile::exists(storage->getImagePath(photo.id)));
        QVERIFY(data->persons.at(0).photos.isEmpty()); // not before Apply
        // The folder of the chosen file is remembered under its own key, with a slash at the end.
        QCOMPARE(settings->folderMemory.value("openImage"), dir->path() + QLatin1Char('/'));
        dlg->OnApply();
        QCOMPARE(data->persons.at(0).photos.size(), 3);
        QCOMPARE(data->persons.at(0).photos.at(0).id, photo.id);
        // No button of its own stands beside the list any more.
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            QVERIFY(b->text() != QStringLiteral("Add Photo..."));
    }

    // A file that is no picture is refused with a message and adds nothing; a cancelled
    // chooser adds nothing either.
    void addPhotoRefusesNonPictures()
    {
        // The name ends in .png but the content is plain text, so the refusal has to come from
        // reading the file and not from its name.
        const QString file = dir->filePath(QStringLiteral("notes.png"));
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        CPersonsDlg *dlg = open();
        ModalScript script;
        script.then(ModalScript::choosePath(file));
        script.then([file](QWidget *message) {
            bool found = false;
            // Keeps a match once found, so the order of the labels does not matter.
            for (QLabel *label : message->findChildren<QLabel *>())
                found = found || label->text().contains(file + " corrupted or is too large!");
            QVERIFY(found);
            ModalScript::click("Ok")(message);
        });
        // An empty path stands for a cancelled chooser.
        script.then(ModalScript::choosePath(QString()));
        script.start();
        // The first call uses up two steps, the chooser and the message; the second uses the
        // cancelled chooser.
        dlg->photoManager->OnAddImage();
        dlg->photoManager->OnAddImage();
        SkTest::verifyFinished(script);
        QVERIFY(dlg->photoManager->images.isEmpty());
        // The refused file must not leave anything behind in the image store either.
        QVERIFY(QDir(storage->storageSettings.imageFolder).entryList(QDir::Files).isEmpty());
    }

    // Pictures of the window in two colour themes, with a person shown, for review.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 3") << 3;
        QTest::newRow("theme 6") << 6;
    }
    void pictures()
    {
        QFETCH(int, theme);
        QVERIFY(settings->theme);
        // Guards the index, since the theme numbers are fixed in the data rows and are used to
        // look up a name below.
        QVERIFY(theme < settings->theme->themeNames.size());
        // Set before open(), so that the window is built with the theme already chosen.
        settings->theme->setTheme(theme);
        CPersonData hugo = person("Victor", "Hugo");
        hugo.country = QStringLiteral("France");
        hugo.gender = 1;
        hugo.born = (1802 << 16) | (2 << 8) | 26;
        hugo.died = 1885 << 16;
        hugo.biography = QStringLiteral("French poet, novelist and dramatist.");
        hugo.links = QStringLiteral("https://example.org/hugo");
        hugo.photos << CImageItem {storePhoto(QColor(150, 90, 40)), QStringLiteral("portrait")};
        // Sorted by last name these stand as Austen, Bradbury, Dumas, Hugo and the Elder, which
        // puts Hugo in row 4.
        data->persons << hugo << person("Jane", "Austen") << person("Ray", "Bradbury")
                      << person("Alexandre", "Dumas") << person("Pliny", "the Elder");
        // Done before open() sorts the list, while last() is still the person added last. The year
        // is negative, so it is multiplied and not shifted.
        data->persons.last().born = -23 * 65536;
        CPersonsDlg *dlg = open();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        select(dlg, 4); // Hugo
        QCOMPARE(dlg->lastNameEdit->text(), QStringLiteral("Hugo"));
        // Runs the event loop for a moment, so that pending paint work is done before the picture
        // is taken.
        QTest::qWait(50);
        const QImage shot = window->grab().toImage();
        // Lower case and without spaces, because the theme's name becomes part of the file name.
        const QString name = settings->theme->themeNames.at(theme).toLower().remove(' ');
        const QString path = SkTest::outputPath(QStringLiteral("itemeditor"))
                             + QStringLiteral("/authorsmanager-") + name + QStringLiteral(".png");
        QVERIFY(shot.save(path));
        QCOMPARE(shot.size(), QSize(800, 600));
        // No band of the picture is left unpainted (black).
        for (int y = 0; y < shot.height(); y += 4) {
            // Counts the pixels of one line with a grey value below 16. Every fourth line is
            // tested, and one fails when 400 or more of its 800 pixels are that dark.
            int dark = 0;
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 16;
            QVERIFY2(dark < shot.width() / 2, qPrintable(QStringLiteral("black row %1").arg(y)));
        }
        // Every label's text fits its place.
        for (QLabel *label : qAsConst(dlg->labels)) {
            // Labels that are not on screen are skipped, as their width says nothing about what
            // the user sees.
            if (label->isVisible())
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
        }
        for (QPushButton *button : dlg->findChildren<QPushButton *>()) {
            // Buttons without text have nothing to measure. The others must be wider than their
            // text, where a label may be exactly as wide.
            if (button->isVisible() && !button->text().isEmpty())
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                         qPrintable(button->text()));
        }
    }
};

SK_TEST_MAIN(TestPersonsDlg)
#include "tst_personsdlg.moc"
