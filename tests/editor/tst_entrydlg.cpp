/*
 * Runs the item editor on small collections built in memory and compares what ends up in the
 * item's value slots. A test calls newFile(), places its fields, adds items and calls build(); it
 * then loads an item with updateLayout(), acts on the field editors and saves with OnOk(). The
 * slots are untyped pointers indexed by field number, so each read casts to the type that the
 * field stores. The collection and the window are shared members, and the window must go before
 * the collection whose items it points to. Merging is tested without the editor, on the records
 * alone.
 */
#include "cappsettings.h"
#include "cbatchedit.h"
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdatafile.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cimagemanager.h"
#include "clineedit.h"
#include "clocationwidget.h"
#include "cratingwidget.h"
#include "cslmanager.h"
#include "cstreamformat.h"
#include "ctextedit.h"
#include "editortestsettings.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QListWidget>
#include <QPointF>
#include <QPushButton>

#include <memory>

using SkTest::ModalScript;

namespace {

// The bytes the collection file keeps for an item's values (its modified time left out).
QByteArray valueBytes(const CDataFile &file, CDataFile::slinedata *item)
{
    // The modified time is cleared for the writing and put back afterwards. Two snapshots then
    // differ just when a value differs, and taking one leaves the item as it was.
    const QDateTime modified = item->modified;
    item->modified = QDateTime();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The stream settings are applied before anything is written, so both snapshots of an item are
    // encoded in the same way.
    CStreamFormat::apply(stream);
    file.writeRecord(stream, item);
    item->modified = modified;
    return bytes;
}

QStringList names(int count)
{
    // One arg() call fills both places with the same number: "Writer0 Surname0", "Writer1
    // Surname1" and so on, which makes every author distinct.
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Writer%1 Surname%1").arg(i);
    return out;
}

} // namespace

// The item editor content and window on its own: building pages from a template, loading an
// item into the field editors and writing it back, batch marking and the window's keys.
class TestEntryDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Declared before the window on purpose of order: members are destroyed in reverse, so the
    // window goes first and does not outlive the collection.
    std::unique_ptr<CDataFile> file;
    std::unique_ptr<CEntryDlgWin> window;
    // Points into the window and owns nothing. It is stale once the window is reset, until build()
    // sets it again.
    CEntryDlg *dlg = nullptr;

    // A one-page template; each field added with place() gets a row of its own.
    void newFile()
    {
        // The old window still points to the old collection, so it is destroyed first. This
        // matters when a test calls newFile() a second time.
        window.reset();
        file.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder(file.get()).emptyTemplate();
        CDataFile::spage page;
        page.name = QStringLiteral("Main");
        file->pages.append(page);
    }

    // Returns the field number, which is also the index of its slot in an item's values. Pages
    // count from 1: page 0 means not placed, and a number above the page count names a page that
    // does not exist.
    int place(int type, const QString &key, const QStringList &values = {}, int page = 1)
    {
        SkCollectionBuilder b(file.get());
        const int f = b.addField(type, key, values);
        // A field takes five rows, two for the label and three for the editor. Field 0 starts at
        // row 1 and field 1 at row 6; field 12 would start at row 1 again, on top of field 0.
        const int row = 1 + 5 * (f % 12);
        file->fields[f].page = page;
        file->fields[f].title = key;
        // A cell packs the row in the high byte and the column in the low byte, a size packs
        // height and width in the same way. Index 0 is the label, index 1 the editor. For field 1
        // the label cell is (6 << 8) | 1 = 1537.
        file->fields[f].cells[0] = (row << 8) | 1;
        file->fields[f].cellSizes[0] = (2 << 8) | 30;
        file->fields[f].cells[1] = ((row + 2) << 8) | 1;
        file->fields[f].cellSizes[1] = (3 << 8) | 60;
        return f;
    }

    // Builds the pages from the template with no item loaded. Fields have to be placed before
    // this, and a test loads its item with a second updateLayout() call.
    void build()
    {
        window.reset(new CEntryDlgWin(nullptr, nullptr, settings.get()));
        dlg = window->content;
        dlg->updateLayout(file.get());
    }

    // Widget 0 of an entry is the label and widget 1 the editor. The result is null when the field
    // has no editor and also when the editor is not a T.
    template<class T>
    T *editor(int field)
    {
        const CEntryDlg::sfieldeditor *entry = dlg->editorOf(field);
        return entry ? qobject_cast<T *>(entry->widgets.at(1)) : nullptr;
    }

private slots:
    void initTestCase() { settings = makeEditorSettings(); }

    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // no window or collection is carried over to the next.
    void cleanup()
    {
        window.reset();
        file.reset();
    }

    // Loading an item and pressing OK without touching anything leaves every stored value as
    // it was, byte for byte, also where the editor cannot show the value exactly.
    void untouchedItemKeepsEveryValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");

        // A null text means that the screen is not checked in that row. An empty text is
        // different: the row "fixed category empty" does expect an empty editor.
        const QString none;
        // The int parameter converts the field type constants. Streaming them directly would not
        // match the int column, which is why other data functions here cast them.
        auto row = [](const char *name, int type, const QStringList &list, const QVariant &value,
                      const QString &shown) {
            QTest::newRow(name) << type << list << value << shown;
        };
        row("number 1e-7", CDataFile::FT_NUMBER, {}, 1e-7, "0.0000001");
        row("number 1234567.0000001", CDataFile::FT_NUMBER, {}, 1234567.0000001, "1234567.0000001");
        row("number 12.5", CDataFile::FT_NUMBER, {}, 12.5, "12.5");
        row("number 3.0", CDataFile::FT_NUMBER, {}, 3.0, "3");
        row("number 0", CDataFile::FT_NUMBER, {}, 0.0, "0");
        // Negative zero equals zero in a comparison of doubles. Its lost sign would show just in
        // the bytes, which is what this test compares.
        row("number -0", CDataFile::FT_NUMBER, {}, -0.0, none);
        // The sum is not exactly 0.3, and all 17 digits are needed to get the same double back
        // from the text.
        row("number 0.1+0.2", CDataFile::FT_NUMBER, {}, 0.1 + 0.2, "0.30000000000000004");
        row("number -2.5e-12", CDataFile::FT_NUMBER, {}, -2.5e-12, "-2.5e-12");
        row("number 1e300", CDataFile::FT_NUMBER, {}, 1e300, "1e+300");
        row("integer", CDataFile::FT_INTEGER, {}, -42, "-42");
        // These lengths lie beyond what typing allows (1000 for a string, 4000 for a text, 200 for
        // a category). The limits must not cut a value that is already stored.
        row("string of 1500", CDataFile::FT_STRING, {}, QString(1500, 'S'), QString(1500, 'S'));
        row("text of 5000", CDataFile::FT_TEXT, {}, QString(5000, 'T'), QString(5000, 'T'));
        row("category of 300", CDataFile::FT_CATEGORY, {"Novel"}, QString(300, 'C'), QString(300, 'C'));
        row("fixed category off its list", CDataFile::FT_FIXEDCATEGORY, {"Read", "Unread"},
            "Lent out", "Lent out");
        row("fixed category empty", CDataFile::FT_FIXEDCATEGORY, {"Read", "Unread"}, "", "");
        row("fixed category on its list", CDataFile::FT_FIXEDCATEGORY, {"Read", "Unread"},
            "Unread", "Unread");
        row("date without month", CDataFile::FT_DATE, {}, SkCollectionBuilder::packDate(2010, 0, 5),
            none);
        row("date of a negative year", CDataFile::FT_DATE, {},
            SkCollectionBuilder::packDate(-44, 3, 15), none);
        row("date year only", CDataFile::FT_DATE, {}, SkCollectionBuilder::packDate(1998, 0, 0), none);
        row("tags empty", CDataFile::FT_TAGS, {"a", "b", "c"}, QVariantList(), none);
        // Position 9 has no entry in a list of three, and 2 stands before 0. Both the unknown
        // position and the order have to survive.
        row("tags unordered, one beyond the list", CDataFile::FT_TAGS, {"a", "b", "c"},
            QVariantList {2, 0, 9}, none);
        row("authors, 16 of them", CDataFile::FT_AUTHORS, {}, names(16), none);
        row("rating", CDataFile::FT_RATING, {}, 4, none);
        row("time", CDataFile::FT_TIME, {}, SkCollectionBuilder::packTime(13, 45, 7), none);
        row("location", CDataFile::FT_LOCATION, {}, QPointF(48.8566139, 2.3522219), "48.8566139");
        // The entry with number 0 in the middle must keep its place and its caption.
        row("image list", CDataFile::FT_IMAGELIST, {}, QStringList {"5:front", "0:none", "7:back"},
            none);
    }

    void untouchedItemKeepsEveryValue()
    {
        QFETCH(int, type);
        QFETCH(QStringList, list);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);

        newFile();
        SkCollectionBuilder b(file.get());
        place(CDataFile::FT_STRING, "title");
        const int f = place(type, "field", list);
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "title", "Dune");
        b.set(item, "field", value);
        // Counted before the item is loaded, so that persons added while loading or saving would
        // be noticed.
        const int persons = file->persons.size();
        const QByteArray before = valueBytes(*file, item);

        build();
        // In these tests the third argument is true for a new item and the fifth for a batch
        // record; the fourth is the item's position in the collection.
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        if (!shown.isNull()) {
            // The widget class depends on the field type, so the text is fetched through the first
            // cast that fits. For a location this is the first of its edits, the latitude. If no
            // cast fits, the text stays empty and the comparison fails for a row that expects some
            // text.
            QWidget *e = dlg->editorOf(f)->widgets.at(1);
            QString text;
            if (auto *line = qobject_cast<QLineEdit *>(e))
                text = line->text();
            else if (auto *combo = qobject_cast<QComboBox *>(e))
                text = combo->currentText();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(e))
                text = plain->toPlainText();
            else if (auto *location = qobject_cast<CLocationWidget *>(e))
                text = location->firstEdit->text();
            QCOMPARE(text, shown);
        }
        dlg->OnOk(true);
        // A result of 0 means that the values were saved; it is -1 before any save.
        QCOMPARE(dlg->result, 0);
        QCOMPARE(valueBytes(*file, item), before);
        // Authors that stayed as they were make no new persons.
        QCOMPARE(file->persons.size(), persons);
    }

    // What the user types is stored as its field type keeps it; the length limits hold for
    // typing, so nothing typed is cut later without a word.
    void typedValuesAreStored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");

        QTest::newRow("number with exponent") << int(CDataFile::FT_NUMBER) << "2.5e3" << QVariant(2500.0);
        // Text that is no number is stored as 0. The integer row "12x" shows that the leading
        // digits are not used either: it gives 0 and not 12.
        QTest::newRow("number of letters") << int(CDataFile::FT_NUMBER) << "abc" << QVariant(0.0);
        QTest::newRow("integer") << int(CDataFile::FT_INTEGER) << "1969" << QVariant(1969);
        QTest::newRow("integer with letters") << int(CDataFile::FT_INTEGER) << "12x" << QVariant(0);
        // Three characters more than the limit are typed, and the surplus is dropped at the end,
        // so the first 1000 are what is stored.
        QTest::newRow("string beyond 1000") << int(CDataFile::FT_STRING) << QString(1003, 'x')
                                            << QVariant(QString(1000, 'x'));
        QTest::newRow("category beyond 200") << int(CDataFile::FT_CATEGORY) << QString(205, 'c')
                                             << QVariant(QString(200, 'c'));
    }

    void typedValuesAreStored()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);

        newFile();
        const int f = place(type, "field");
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        build();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        QWidget *e = dlg->editorOf(f)->widgets.at(1);
        QLineEdit *line = qobject_cast<QLineEdit *>(e);
        // A category editor is a combo box, and the keys have to go to the line edit inside it.
        if (auto *combo = qobject_cast<QComboBox *>(e))
            line = combo->lineEdit();
        QVERIFY(line);
        // Typing must replace what the editor shows for a fresh item; otherwise the new digits
        // would join the text already there.
        line->selectAll();
        QTest::keyClicks(line, typed);
        dlg->OnOk(true);
        // The slot is read after the save. The cast has to match the field type, as a void pointer
        // gives no warning when it is read as the wrong type.
        const void *v = item->values.at(f);
        switch (type) {
        case CDataFile::FT_NUMBER:
            QCOMPARE(*static_cast<const double *>(v), stored.toDouble());
            break;
        case CDataFile::FT_INTEGER:
            QCOMPARE(*static_cast<const int *>(v), stored.toInt());
            break;
        default:
            QCOMPARE(*static_cast<const QString *>(v), stored.toString());
        }
    }

    // A Text field takes 4000 characters by typing or pasting; a longer stored text is shown
    // whole and cannot grow.
    void textTypingLimit()
    {
        newFile();
        const int f = place(CDataFile::FT_TEXT, "notes");
        SkCollectionBuilder b(file.get());
        CDataFile::slinedata *longItem = b.addItem();
        b.set(longItem, "notes", QString(4500, 'L'));
        CDataFile::slinedata *shortItem = b.addItem();
        build();
        // Fetched once after build() and used for both items: loading another item refills the
        // same widgets and does not create new ones.
        auto *text = editor<CTextEdit>(f);

        dlg->updateLayout(file.get(), longItem, false, 0, false, true);
        // The text already holds 4500 characters, more than the 4000 that typing allows, so
        // inserting at its end must add nothing and must cut nothing.
        text->moveCursor(QTextCursor::End);
        text->insertPlainText(QStringLiteral("more"));
        QCOMPARE(text->toPlainText().size(), 4500);

        dlg->updateLayout(file.get(), shortItem, false, 1, false, true);
        // Inserted in one go, as a paste would be. The part that fits is kept and the last 100
        // characters are dropped; the insertion is not refused as a whole.
        text->insertPlainText(QString(4100, 'p'));
        dlg->OnOk(true);
        QCOMPARE(*static_cast<QString *>(shortItem->values.at(f)), QString(4000, 'p'));
    }

    // A Fixed Category value outside the list stays until the user picks a list entry.
    void fixedCategoryPick()
    {
        newFile();
        const int f = place(CDataFile::FT_FIXEDCATEGORY, "stat", {"Read", "Unread"});
        SkCollectionBuilder b(file.get());
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "stat", "Lent out");
        build();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        auto *combo = editor<CComboBox>(f);
        // The stored value is shown but not added to the list, so the user can leave it but cannot
        // pick it again.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Lent out"));
        combo->setCurrentIndex(0);
        dlg->OnOk(true);
        QCOMPARE(*static_cast<QString *>(item->values.at(f)), QStringLiteral("Read"));
    }

    // The Category list offers the template's values and those of every item, sorted, once.
    void categoryListFromItems()
    {
        newFile();
        const int f = place(CDataFile::FT_CATEGORY, "genre", {"c"});
        SkCollectionBuilder b(file.get());
        // The template brings "c", the items bring "b" twice, "a" and an empty text. Expected is
        // a, b, c: the duplicate is merged and the empty value is not offered.
        for (const char *value : {"b", "a", "b", ""})
            b.set(b.addItem(), "genre", value);
        // A value of 128 characters is left out of the list, although the item itself holds it.
        b.set(b.addItem(), "genre", QString(128, 'z'));
        build();
        dlg->updateLayout(file.get(), file->records.first(), false, 0, false, true);
        auto *combo = editor<CComboBox>(f);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        QCOMPARE(offered, QStringList({"a", "b", "c"}));
        QCOMPARE(combo->currentText(), QStringLiteral("b"));
    }

    // A date the editor cannot store (30 February) is refused on OK with a message; the item
    // keeps its date and the window stays open for the correction.
    void invalidDateRefused()
    {
        newFile();
        // Set before build(), as the texts that the test puts in below are written in this order
        // of parts.
        file->dateFormat = QStringLiteral("yyyy/MM/dd");
        const int f = place(CDataFile::FT_DATE, "bought");
        SkCollectionBuilder b(file.get());
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "bought", SkCollectionBuilder::packDate(2001, 2, 3));
        build();
        // The window is shown here so that the later check that it is still visible proves
        // something.
        window->show();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        auto *date = editor<CDateEdit>(f);
        // This replaces the text alone. The date behind it is still 2001/02/03, so the test shows
        // that OK looks at the text and does not quietly save the old date.
        date->setText(QStringLiteral("2001/02/30"));
        QVERIFY(!date->textIsValid());

        // The message box blocks inside OnOk(), so the script that answers it has to be running
        // before the call. verifyFinished() then fails if the message did not appear.
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "is not a valid date", "Ok"));
        script.start();
        dlg->OnOk(false);
        SkTest::verifyFinished(script);
        QVERIFY(dlg->refused());
        QCOMPARE(dlg->result, -1);
        QVERIFY(window->isVisible());
        QCOMPARE(*static_cast<int *>(item->values.at(f)), SkCollectionBuilder::packDate(2001, 2, 3));

        date->setText(QStringLiteral("2001/02/28"));
        QVERIFY(date->textIsValid());
        // After setText() the editor has to take the new text over as its date, which typing would
        // have done; the save below is expected to store that date.
        date->calcInput();
        dlg->OnOk(false);
        QVERIFY(!dlg->refused());
        QCOMPARE(*static_cast<int *>(item->values.at(f)), SkCollectionBuilder::packDate(2001, 2, 28));
    }

    // Typed dates and times are stored in their packed forms.
    void packedDateAndTime()
    {
        newFile();
        file->dateFormat = QStringLiteral("yyyy/MM/dd");
        const int d = place(CDataFile::FT_DATE, "date");
        const int t = place(CDataFile::FT_TIME, "time");
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        build();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        // A date without a month packs to 2010 * 65536 + 0 * 256 + 5 = 131727365, with the day in
        // the low byte.
        editor<CDateEdit>(d)->setDate(2010, 0, 5);
        editor<QTimeEdit>(t)->setTime(QTime(13, 45, 7));
        dlg->OnOk(true);
        QCOMPARE(*static_cast<int *>(item->values.at(d)), 2010 * 65536 + 5);
        // Hours take the highest place and seconds the lowest: 13 * 65536 + 45 * 256 + 7 = 863495.
        // The sums are written out here, so a mistake in the packing helpers could not hide on
        // both sides.
        QCOMPARE(*static_cast<int *>(item->values.at(t)), 7 + 45 * 256 + 13 * 65536);
    }

    // A new item takes the default values; a default date of -1 is today.
    void newItemShowsDefaults()
    {
        newFile();
        const int title = place(CDataFile::FT_STRING, "title");
        const int date = place(CDataFile::FT_DATE, "date");
        *static_cast<QString *>(file->defaultRecord->values[title]) = QStringLiteral("Untitled");
        *static_cast<int *>(file->defaultRecord->values[date]) = -1;
        // This record is not added to the collection, so the test has to release it itself: first
        // its values through the collection, then the record.
        auto *fresh = new CDataFile::slinedata;
        file->initRecord(fresh);
        build();
        // The third argument marks the item as new, and that is where a default date of -1 turns
        // into today's date. In the default values themselves it stays -1, as the next test shows.
        dlg->updateLayout(file.get(), fresh, true, 0, false, true);
        dlg->OnOk(true);
        const QDate today = QDate::currentDate();
        QCOMPARE(*static_cast<QString *>(fresh->values.at(title)), QStringLiteral("Untitled"));
        QCOMPARE(*static_cast<int *>(fresh->values.at(date)),
                 SkCollectionBuilder::packDate(today.year(), today.month(), today.day()));
        file->clearRecord(fresh->values);
        delete fresh;
    }

    // The default values: a date of -1 shows today with "Current date" ticked and stays -1;
    // with the box cleared, the date on screen is stored.
    void defaultValuesCurrentDate()
    {
        newFile();
        const int date = place(CDataFile::FT_DATE, "date");
        // The default record is loaded like an item. It belongs to the collection, so the test
        // does not free it, and it resets the flag at the end.
        CDataFile::slinedata *defaults = file->defaultRecord;
        defaults->flag = true;
        *static_cast<int *>(defaults->values[date]) = -1;
        build();
        auto *e = editor<CDateEdit>(date);
        dlg->updateLayout(file.get(), defaults, false, 0, false, true);
        QVERIFY(e->currentDateChecked);
        QCOMPARE(e->date(), QDate::currentDate());
        dlg->OnOk(true);
        // Today's date is on screen, but storing it would freeze the default at the day of this
        // save.
        QCOMPARE(*static_cast<int *>(defaults->values.at(date)), -1);

        dlg->updateLayout(file.get(), defaults, false, 0, false, true);
        // The tick is cleared before the save, because while it is set the save keeps -1 and
        // ignores the date on screen. The missing day of July 2003 must be kept as well.
        e->currentDateChecked = false;
        e->setDate(2003, 7, 0);
        dlg->OnOk(true);
        QCOMPARE(*static_cast<int *>(defaults->values.at(date)), SkCollectionBuilder::packDate(2003, 7, 0));
        defaults->flag = false;
    }

    // Saving the "images" list moves the Icon at field 1 to its first picture with a new
    // preview key; another list leaves the Icon alone.
    void mainPictureFollowsImages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("icon");
        QTest::newRow("images, three pictures") << "images" << QStringList {"11:a", "12:b", "13:c"} << 11;
        QTest::newRow("images, none") << "images" << QStringList() << 0;
        QTest::newRow("another list") << "scans" << QStringList {"11:a"} << 99;
    }

    void mainPictureFollowsImages()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, pictures);
        QFETCH(int, icon);
        newFile();
        place(CDataFile::FT_STRING, "title");
        // Placed second, which makes it field 1, and on page 0, so it has no editor. Its value can
        // then change just through the saving of the picture list.
        place(CDataFile::FT_ICON, "thumb", {}, 0);
        const int list = place(CDataFile::FT_IMAGELIST, key);
        SkCollectionBuilder b(file.get());
        CDataFile::slinedata *item = b.addItem();
        b.set(item, key, QStringList {"40:old"});
        auto *thumb = static_cast<CDataFile::siconvalue *>(item->values[1]);
        // The pointer is kept and read again after OnOk(), so the save has to change this value in
        // place. 99 and 5 are marks that reveal whether it was touched.
        thumb->number = 99;
        thumb->previewKey = 5;
        build();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        auto *images = editor<CImageManager>(list);
        images->clearImages();
        for (const QString &entry : pictures) {
            CDataFile::simageitem image;
            // The entry "11:a" gives number 11 and caption "a". The caption is the rest after the
            // first colon, so it may hold colons itself.
            image.id = entry.section(':', 0, 0).toInt();
            image.caption = entry.section(':', 1);
            images->addImageItem(image, false);
        }
        dlg->OnOk(true);
        QCOMPARE(thumb->number, icon);
        // The key changes when there is a new first picture. For an emptied "images" list the
        // number falls to 0 while the key stays 5.
        QCOMPARE(thumb->previewKey != 5, key == QLatin1String("images") && !pictures.isEmpty());
        QCOMPARE(static_cast<CDataFile::ImageList *>(item->values.at(list))->size(), pictures.size());
    }

    // A batch record comes back with only the touched fields set: every other slot, with or
    // without an editor, is empty, so nothing else reaches the selected items. Picture editors
    // are greyed out and the web pages hidden.
    void batchKeepsOnlyTouchedFields()
    {
        newFile();
        const int title = place(CDataFile::FT_STRING, "title");
        const int rating = place(CDataFile::FT_RATING, "rating");
        const int images = place(CDataFile::FT_IMAGELIST, "images");
        const int thumb = place(CDataFile::FT_ICON, "thumb");
        // These two fields get no editor, one for its page and one for its type. Their slots must
        // be empty after the save all the same.
        const int hidden = place(CDataFile::FT_STRING, "hidden", {}, 0);
        const int noEditor = place(CDataFile::FT_NOEDITOR, "counter");
        auto *batch = new CDataFile::slinedata;
        file->initRecord(batch);
        build();
        window->show();
        dlg->updateLayout(file.get(), batch, false, 0, true, true);
        QVERIFY(!editor<CImageManager>(images)->isEnabled());
        QVERIFY(!editor<CImageManager>(thumb)->isEnabled());
        // The web search and webcam pages follow the template's pages, so they are the last two
        // rows of the list.
        const int pages = dlg->pageList->count();
        QVERIFY(dlg->pageList->isRowHidden(pages - 1));
        QVERIFY(dlg->pageList->isRowHidden(pages - 2));
        for (const CEntryDlg::sfieldeditor &entry : qAsConst(dlg->editors))
            QCOMPARE(entry.widgets.at(1)->property("isMassEdit").toString(), QStringLiteral("true"));

        auto *stars = editor<CRatingWidget>(rating);
        // A point at seven tenths of the width gives more than one star. The exact count depends
        // on the widget's size, so it is read back below and not assumed.
        const int x = stars->width() * 7 / 10;
        QTest::mouseMove(stars, QPoint(x, stars->height() / 2));
        QTest::mouseClick(stars, Qt::LeftButton, Qt::NoModifier, QPoint(x, stars->height() / 2));
        QCOMPARE(stars->property("isMassEdit").toString(), QStringLiteral("true|edited"));
        const int chosen = stars->value();
        // A rating of 1 is what the merge uses for differing values, so the click has to choose
        // something higher to be told apart from it.
        QVERIFY(chosen > 1);

        dlg->OnOk(false);
        QCOMPARE(dlg->result, 0);
        // An untouched field is a null slot and not an empty or zero value, since such a value
        // could be meant as a real one.
        for (int f = 0; f < file->fields.size(); ++f) {
            if (f == rating)
                QCOMPARE(*static_cast<int *>(batch->values.at(f)), chosen);
            else
                QVERIFY2(!batch->values.at(f), qPrintable(file->fields.at(f).key));
        }
        // These fields are checked by the loop above and not by their names.
        Q_UNUSED(title)
        Q_UNUSED(hidden)
        Q_UNUSED(noEditor)
        file->clearRecord(batch->values);
        delete batch;

        // A single item shows every page and button again.
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        // The same window and editors are used again, so what the batch record disabled or hid has
        // to be undone by loading a single item.
        window->show();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        QVERIFY(!dlg->pageList->isRowHidden(pages - 1));
        QVERIFY(editor<CImageManager>(images)->isEnabled());
    }

    // Merging selected items: equal values stay, differing ones become neutral; each item is
    // compared with what was merged so far.
    void mergeOfSelectedItems_data()
    {
        // The neutral values differ by type: an empty text, 0 for numbers, 1 for a rating and
        // 2000/01/01 for a date.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("merged");
        QTest::newRow("titles differ") << int(CDataFile::FT_STRING) << QVariantList {"A", "B"} << QVariant("");
        QTest::newRow("years equal") << int(CDataFile::FT_INTEGER) << QVariantList {1965, 1965} << QVariant(1965);
        QTest::newRow("ratings 3 3 5") << int(CDataFile::FT_RATING) << QVariantList {3, 3, 5} << QVariant(1);
        QTest::newRow("dates differ") << int(CDataFile::FT_DATE)
                                      << QVariantList {SkCollectionBuilder::packDate(2001, 5, 1),
                                                       SkCollectionBuilder::packDate(2001, 5, 2)}
                                      << QVariant(SkCollectionBuilder::packDate(2000, 1, 1));
        // The pair is treated as a whole: while one coordinate agrees, the first item's pair
        // stays, so 10/20 and 10/25 give 10/20. It falls to 0/0 when both differ.
        QTest::newRow("one coordinate agrees") << int(CDataFile::FT_LOCATION)
                                               << QVariantList {QPointF(10, 20), QPointF(10, 25)}
                                               << QVariant(QPointF(10, 20));
        QTest::newRow("both coordinates differ") << int(CDataFile::FT_LOCATION)
                                                 << QVariantList {QPointF(10, 20), QPointF(11, 25)}
                                                 << QVariant(QPointF(0, 0));
        // By the rules of floating point NaN is not equal to itself, so even two such items count
        // as different and give 0.
        QTest::newRow("NaN differs from itself") << int(CDataFile::FT_NUMBER)
                                                 << QVariantList {qQNaN(), qQNaN()} << QVariant(0.0);
        // 1 and 2 differ, so the merged value becomes 0. The third item is compared with that 0
        // and agrees, and the result stays neutral.
        QTest::newRow("back to equal is still different") << int(CDataFile::FT_INTEGER)
                                                          << QVariantList {1, 2, 0} << QVariant(0);
    }

    void mergeOfSelectedItems()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, merged);
        newFile();
        SkCollectionBuilder b(file.get());
        const int f = place(type, "field");
        for (const QVariant &value : values)
            b.set(b.addItem(), "field", value);
        CDataFile::slinedata record;
        file->initRecord(&record);
        // The last argument is true for the first item, whose values start the merge. Without it
        // they would be compared with the defaults that initRecord() put in.
        for (int i = 0; i < file->records.size(); ++i)
            CBatchEdit::merge(file.get(), &record, file->records.at(i), i == 0);
        const void *v = record.values.at(f);
        // The kind tells how a type is stored, so integer, rating and date share the int case. A
        // type of another kind fails the test instead of passing unchecked.
        switch (CDataFile::valueKind(type)) {
        case CDataFile::VK_DOUBLE:
            QCOMPARE(*static_cast<const double *>(v), merged.toDouble());
            break;
        case CDataFile::VK_INT:
            QCOMPARE(*static_cast<const int *>(v), merged.toInt());
            break;
        case CDataFile::VK_TEXT:
            QCOMPARE(*static_cast<const QString *>(v), merged.toString());
            break;
        case CDataFile::VK_LOCATION: {
            const auto *l = static_cast<const CDataFile::slocationvalue *>(v);
            QCOMPARE(QPointF(l->latitude, l->longitude), merged.toPointF());
            break;
        }
        default:
            QFAIL("type not covered");
        }
        file->clearRecord(record.values);
    }

    // Control with Enter saves and closes in either order; Enter alone does nothing; a key
    // released between the two cancels; Escape closes without writing.
    void keys_data()
    {
        // The result is 0 after a save and -1 without one. Escape differs from Enter alone in that
        // it closes the window, yet both leave -1.
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<bool>("releaseBetween");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("open");
        QTest::newRow("control, enter") << QList<int> {Qt::Key_Control, Qt::Key_Return} << false << 0 << false;
        QTest::newRow("enter, control") << QList<int> {Qt::Key_Enter, Qt::Key_Control} << false << 0 << false;
        QTest::newRow("enter alone") << QList<int> {Qt::Key_Return} << false << -1 << true;
        QTest::newRow("released between") << QList<int> {Qt::Key_Control, Qt::Key_Return} << true << -1 << true;
        QTest::newRow("escape") << QList<int> {Qt::Key_Escape} << false << -1 << false;
    }

    void keys()
    {
        QFETCH(QList<int>, presses);
        QFETCH(bool, releaseBetween);
        QFETCH(int, result);
        QFETCH(bool, open);
        newFile();
        const int f = place(CDataFile::FT_STRING, "title");
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        build();
        window->show();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        editor<QLineEdit>(f)->setText(QStringLiteral("Typed"));
        for (int i = 0; i < presses.size(); ++i) {
            // The key is pressed and not clicked, because a click would release it again and the
            // two keys could not be held together.
            QTest::keyPress(dlg, Qt::Key(presses.at(i)));
            if (releaseBetween && i == 0)
                QTest::keyRelease(dlg, Qt::Key(presses.at(i)));
        }
        QCOMPARE(dlg->result, result);
        QCOMPARE(window->isVisible(), open);
        // The typed text must be in the item exactly when the result is 0, so a cancelled or
        // ignored key combination is also checked for a silent write.
        QCOMPARE(*static_cast<QString *>(item->values.at(f)) == QLatin1String("Typed"), result == 0);
    }

    // Apply writes and keeps the window open; a Cancel after it leaves the result at 0. Closing
    // the window lets go of the item, so a later save from elsewhere writes nothing.
    void applyThenCancel()
    {
        newFile();
        const int f = place(CDataFile::FT_STRING, "title");
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        build();
        window->show();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        editor<QLineEdit>(f)->setText(QStringLiteral("Applied"));
        // Apply runs before Cancel here: the 0 it sets has to survive, as it tells the caller that
        // something was saved.
        dlg->applyButton->click();
        QVERIFY(window->isVisible());
        QCOMPARE(dlg->result, 0);
        editor<QLineEdit>(f)->setText(QStringLiteral("Dropped"));
        dlg->cancelButton->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(dlg->result, 0);
        QVERIFY(!dlg->item);
        // No item is loaded any more, so this save must neither fail nor write "Dropped" into the
        // item that was shown before.
        dlg->OnOk(true);
        QCOMPARE(*static_cast<QString *>(item->values.at(f)), QStringLiteral("Applied"));
    }

    // Only fields on the template's own pages get editors; labels and editors sit at their
    // cells times the scale.
    void builderPlacesFields()
    {
        newFile();
        const int onPage = place(CDataFile::FT_STRING, "title");
        // Three reasons for having no editor: no page, a page number above the single page there
        // is, and a type that has none although its page exists.
        const int unplaced = place(CDataFile::FT_STRING, "unplaced", {}, 0);
        const int beyond = place(CDataFile::FT_STRING, "beyond", {}, 3);
        const int noEditor = place(CDataFile::FT_NOEDITOR, "counter");
        // Replaces the label cell from place() with row 3, column 2, and its size with height 2,
        // width 10.
        file->fields[onPage].cells[0] = 0x0302;
        file->fields[onPage].cellSizes[0] = 0x020A;
        build();
        QCOMPARE(dlg->result, -1);
        QVERIFY(dlg->editorOf(onPage));
        QVERIFY(!dlg->editorOf(unplaced));
        QVERIFY(!dlg->editorOf(beyond));
        QVERIFY(!dlg->editorOf(noEditor));
        // One template page, then the web search and the webcam pages.
        QCOMPARE(dlg->pageList->count(), 3);
        QCOMPARE(dlg->pageWidgets.size(), 3);
        QCOMPARE(dlg->pageList->item(1)->text(), QStringLiteral("Web search"));
        QCOMPARE(dlg->pageList->item(2)->text(), QStringLiteral("Manage images"));
        QVERIFY(dlg->pageList->item(1)->flags() & Qt::ItemIsEnabled);
        QVERIFY(dlg->pageList->item(2)->flags() & Qt::ItemIsEnabled);
        QVERIFY(dlg->phraseEdit && dlg->webView && dlg->camera);
        QVERIFY(dlg->editTemplateButton->isEnabled());
        const double s = dlg->scale;
        const QWidget *label = dlg->editorOf(onPage)->widgets.at(0);
        // A cell is 8 units wide and high before scaling, so column 2 and row 3 give 16 and 24,
        // and the size gives 80 by 16. At a scale of 1.25 the label would lie at 20, 30 with a
        // size of 100 by 20.
        QCOMPARE(label->pos(), QPoint(qRound(16 * s), qRound(24 * s)));
        QCOMPARE(label->size(), QSize(qRound(80 * s), qRound(16 * s)));

        // Without pages nothing is built.
        newFile();
        // The field below still asks for page 1, which no longer exists. Without template pages
        // the web search and webcam pages are left out as well.
        file->pages.clear();
        place(CDataFile::FT_STRING, "title");
        build();
        QCOMPARE(dlg->pageList->count(), 0);
        QVERIFY(dlg->editors.isEmpty());
        QVERIFY(!dlg->webView && !dlg->camera);
        QCOMPARE(dlg->result, -1);
    }

    // The window opens at its minimum size the first time and at the user's size later.
    void windowRemembersItsSize()
    {
        newFile();
        place(CDataFile::FT_STRING, "title");
        CDataFile::slinedata *item = SkCollectionBuilder(file.get()).addItem();
        build();
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        window->show();
        QCOMPARE(window->size(), window->minimumSize());
        // The added width and height are different, so a mix-up of the two would be noticed.
        window->resize(window->minimumWidth() + 120, window->minimumHeight() + 40);
        window->close();
        // Closing let go of the item, so it is loaded again before the window is shown a second
        // time. That load must not bring back the minimum size.
        dlg->updateLayout(file.get(), item, false, 0, false, true);
        window->show();
        QCOMPARE(window->size(),
                 QSize(window->minimumWidth() + 120, window->minimumHeight() + 40));
        // The content has to follow the window to the remembered size and fill it completely.
        QCOMPARE(dlg->size(), window->size());
    }
};

// The moc include has to follow the class, since its generated code needs the full declaration
// from this source file.
SK_TEST_MAIN(TestEntryDlg)
#include "tst_entrydlg.moc"
