/*
 * Builds small collections in memory and checks how the data model treats them: default values,
 * copying, freeing, item ids, grid columns, clearing, resolving of person names, and the default
 * book template. Each test makes its own CDataFile, fills it through SkCollectionBuilder or
 * CDefaultTemplate::build, and then reads the result from the object's fields, so the tests share
 * no state. Table-driven tests take their rows from the slot of the same name ending in _data. Two
 * tests have larger helpers: resolveAuthorMatchesPlainWalk runs a second, simpler resolver beside
 * the real one, and defaultTemplateFields compares every field with a written-out table.
 */
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QPointF>
#include <QRandomGenerator>
#include <QTemporaryDir>

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test:
// it runs first and fills the table, then the slot without the suffix runs once for each row.
// Renaming one of a pair without the other breaks that link.
class TestDataModel : public QObject
{
    Q_OBJECT
private slots:
    void newValueDefaults_data();
    void newValueDefaults();
    void copyRecordCopiesEveryType();
    void valuesFreedWhateverTheFieldList_data();
    void valuesFreedWhateverTheFieldList();
    void itemNumbering();
    void gridColumns();
    void clearKeepsNameAndIcon();
    void resolveAuthor_data();
    void resolveAuthor();
    void resolveAuthorKeepsPersonsSorted();
    void resolveAuthorMatchesPlainWalk_data();
    void resolveAuthorMatchesPlainWalk();
    void defaultTemplate();
    void defaultTemplateFields_data();
    void defaultTemplateFields();
    void defaultTemplateIcons();
};

// The types are written as raw numbers instead of enum names, so each row also ties a number to
// its type name. QCOMPARE treats a null QString and an empty one as equal, so the rows with ""
// accept either.
void TestDataModel::newValueDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("text");
    QTest::newRow("Number") << 0 << "Number"
                            << "0";
    QTest::newRow("Integer") << 1 << "Integer"
                             << "0";
    // Day and month are both 1, so this row holds whichever of the two the text puts first.
    QTest::newRow("Date 2000-01-01") << 2 << "Date"
                                     << "01/01/2000";
    QTest::newRow("String") << 3 << "String"
                            << "";
    QTest::newRow("Image List") << 6 << "Image List"
                                << "";
    QTest::newRow("Fixed Category") << 8 << "Fixed Category"
                                    << "";
    // A new rating already shows one star (U+2605), not an empty text, unlike the other types that
    // hold a choice.
    QTest::newRow("Rating one star") << 10 << "Rating" << QString(QChar(0x2605));
    QTest::newRow("Icon") << 11 << "Icon"
                          << "";
    // The empty text says nothing about the number behind it, which is why newValueDefaults looks
    // at the stored int of FT_NOEDITOR as well.
    QTest::newRow("type 12") << 12 << "-"
                             << "";
    QTest::newRow("Formula") << 14 << "Formula"
                             << "0";
    QTest::newRow("Location") << 15 << "Location"
                              << "0; 0";
    QTest::newRow("Time") << 16 << "Time"
                          << "00:00";
}

void TestDataModel::newValueDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, typeName);
    QFETCH(QString, text);
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    // The field is added before the item, because the item gets its values from the fields that
    // exist when it is made; values[0] below relies on that.
    builder.emptyTemplate();
    builder.addField(type, QStringLiteral("f"));
    CDataFile::slinedata *item = builder.addItem();
    QCOMPARE(CDataFile::getTypeName(type), typeName);
    QCOMPARE(file.getValueText(item->values, 0, true), text);
    // The values are untyped pointers, so the cast to int may only happen after the type check. A
    // new value of this type holds -1, not 0.
    if (type == CDataFile::FT_NOEDITOR)
        QCOMPARE(*static_cast<int *>(item->values[0]), -1);
}

// Fills one item with values that differ from the defaults, copies it over a second new item, and
// compares the two field by field. The text comparison covers the bulk; values whose text would
// not prove the copy are then read through their pointers.
void TestDataModel::copyRecordCopiesEveryType()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    // Type 6 is not in the list, so index and type number agree only up to type 5: f5 is at index
    // 5 but f7 is at index 6. That is why later fields are looked up by key.
    const int types[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Every field gets the same two list values; the "a" set for f7 and the "b" set for f8 below
    // come from this list.
    for (const int type : types)
        builder.addField(type,
                         QStringLiteral("f%1").arg(type),
                         {QStringLiteral("a"), QStringLiteral("b")});
    CDataFile::slinedata *source = builder.addItem();
    builder.set(source, QStringLiteral("f0"), 1.5);
    builder.set(source, QStringLiteral("f1"), 7);
    // Year, month and day are all different here, so a mix-up between them would change the date.
    builder.set(source, QStringLiteral("f2"), SkCollectionBuilder::packDate(1999, 7, 4));
    builder.set(source, QStringLiteral("f3"), QStringLiteral("s"));
    builder.set(source, QStringLiteral("f4"), QStringLiteral("t"));
    builder.set(source, QStringLiteral("f7"), QStringLiteral("a"));
    builder.set(source, QStringLiteral("f8"), QStringLiteral("b"));
    builder.set(source, QStringLiteral("f9"), QVariantList {1});
    builder.set(source, QStringLiteral("f10"), 3);
    builder.set(source, QStringLiteral("f12"), 4);
    builder.set(source, QStringLiteral("f13"), QStringList {QStringLiteral("A B")});
    builder.set(source, QStringLiteral("f14"), 2.5);
    builder.set(source, QStringLiteral("f15"), QPointF(1, 2));
    builder.set(source, QStringLiteral("f16"), SkCollectionBuilder::packTime(1, 2));
    // The icon value is written through its struct, with a key that is easy to recognise when it
    // turns up in the target.
    static_cast<CDataFile::siconvalue *>(source->values[file.findFieldByKey(QStringLiteral("f11"))])
            ->previewKey
            = 9;
    // The target starts as a complete item with default values. A value that copyRecord left out
    // would keep its default, for example 0 instead of 1.5 in f0, and the loop below would report
    // it.
    CDataFile::slinedata *target = builder.addItem();
    file.copyRecord(source->values, target->values);
    for (int i = 0; i < file.fields.size(); ++i)
        QCOMPARE(file.getValueText(target->values, i, true),
                 file.getValueText(source->values, i, true));
    // Equal texts do not prove that the key was carried over, so it is read from the value itself.
    // QCOMPARE needs both sides to have the same type, hence qint64(9).
    QCOMPARE(static_cast<CDataFile::siconvalue *>(
                     target->values[file.findFieldByKey(QStringLiteral("f11"))])
                     ->previewKey,
             qint64(9));
    QCOMPARE(*static_cast<int *>(target->values[file.findFieldByKey(QStringLiteral("f12"))]), 4);
    // The entry for type 5 is a null pointer, also after the copy. The loop above passed it to
    // getValueText, so both copying and reading have to accept null entries in the values.
    QVERIFY(!target->values[file.findFieldByKey(QStringLiteral("f5"))]);
    // Copies are independent.
    builder.set(source, QStringLiteral("f3"), QStringLiteral("changed"));
    // Index 3 is f3, since index and type number still agree there. If copyRecord had handed over
    // the pointer instead of the content, the target would now read "changed".
    QCOMPARE(file.getValueText(target->values, 3, false), QStringLiteral("s"));
}

void TestDataModel::valuesFreedWhateverTheFieldList_data()
{
    // The texts are keywords that the test branches on. "clear" and "cut" are compared by name and
    // any other text takes the retype branch, so a new kind of change needs a branch of its own.
    QTest::addColumn<QString>("change");
    QTest::newRow("fields cleared") << "clear";
    QTest::newRow("fields cut short") << "cut";
    QTest::newRow("fields retyped") << "retype";
}

// The items' values are freed as what they were made, whatever became of the field list while
// the items held them: none is left behind, none is freed as another type.
void TestDataModel::valuesFreedWhateverTheFieldList()
{
    QFETCH(QString, change);
    // Shared with the items' values: each is alone again once every item's value is freed.
    const QString title = QStringLiteral("Dune, part %1").arg(1);
    // The counts only work on data that is allocated and reference-counted. The title therefore
    // goes through arg(), because a bare QStringLiteral uses static data whose count does not
    // follow its copies; the two lists allocate their own.
    const QStringList authors {QStringLiteral("Frank Herbert")};
    const QList<int> tags {0, 1};
    {
        // The collection lives in an inner block, so it is destroyed at the closing brace while
        // title, authors and tags live on to be checked after it.
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder builder(&file);
        builder.emptyTemplate();
        builder.addField(CDataFile::FT_NUMBER, QStringLiteral("price"));
        builder.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        builder.addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"));
        builder.addField(CDataFile::FT_TAGS, QStringLiteral("tags"));
        for (int n = 0; n < 3; ++n) {
            CDataFile::slinedata *item = builder.addItem();
            // Assigning through the typed reference shares the data instead of duplicating it.
            // After three items each of the three originals has four owners: itself and one value
            // per item. The type given to value must match what the field at that index stores.
            SkCollectionBuilder::value<QString>(item, 1) = title;
            SkCollectionBuilder::value<QStringList>(item, 2) = authors;
            SkCollectionBuilder::value<QList<int>>(item, 3) = tags;
        }
        // Shows that the sharing really took place. Without it the checks at the end could pass
        // for values that had never been tied to the originals.
        QVERIFY(!title.isDetached() && !authors.isDetached() && !tags.isDetached());
        if (change == QLatin1String("clear")) {
            file.fields.clear();
        } else if (change == QLatin1String("cut")) {
            // Only the price field stays, while each item still holds four values. Freeing by
            // walking the field list would miss the last three.
            file.fields.resize(1);
        } else {
            // Starts at 1 because field 0 is a number already. If the values were freed by the
            // field's present type, the string and the lists would be deleted as numbers, and
            // their shared data would never be released.
            for (int i = 1; i < file.fields.size(); ++i)
                file.fields[i].type = CDataFile::FT_NUMBER;
        }
    }
    // isDetached is true only when the original is the sole owner again. One leaked copy in one
    // item is enough to keep the count above 1 and fail here.
    QVERIFY(title.isDetached());
    QVERIFY(authors.isDetached());
    QVERIFY(tags.isDetached());
}

// Item ids start at 1, because id 0 belongs to the default record. findRecordIndex turns an id
// into a position in records, so id 2 gives index 1, and an id that no item has gives -1.
void TestDataModel::itemNumbering()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    builder.addField(CDataFile::FT_STRING, QStringLiteral("t"));
    const int first = builder.addItem()->itemId;
    const int second = builder.addItem()->itemId;
    QCOMPARE(file.defaultRecord->itemId, 0);
    QCOMPARE(first, 1);
    QCOMPARE(second, 2);
    QCOMPARE(file.findRecordIndex(2), 1);
    QCOMPARE(file.findRecordIndex(5), -1);
    // An item made by the builder has no unique id yet, which is stored as 0, and its time of
    // change is kept in UTC instead of local time.
    QCOMPARE(file.records[0]->uniqueId, quint64(0));
    QCOMPARE(file.records[0]->modified.timeSpec(), Qt::UTC);
    QCOMPARE(file.findFieldByType(CDataFile::FT_STRING), 0);
    // No field of this type was added, so the search answers -1; callers must test for that before
    // using the result as an index.
    QCOMPARE(file.findFieldByType(CDataFile::FT_TAGS), -1);
}

// Checks which fields become grid columns. A field with gridFlag 1 does, a field with gridFlag 2
// does not, and the icon field does although its flag is not set here.
void TestDataModel::gridColumns()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    builder.addField(CDataFile::FT_STRING, QStringLiteral("a"));
    builder.addField(CDataFile::FT_ICON, QStringLiteral("icon"));
    builder.addField(CDataFile::FT_STRING, QStringLiteral("flag2"));
    builder.addField(CDataFile::FT_NUMBER, QStringLiteral("b"));
    file.fields[0].gridFlag = 1;
    file.fields[2].gridFlag = 2;
    file.fields[3].gridFlag = 1;
    file.fields[3].gridPosition = 1;
    // Any number other than -1 would do: it shows that updateGridColumns drops the shown record
    // when it rebuilds the columns.
    file.shownRecord = 5;
    file.updateGridColumns();
    QCOMPARE(file.shownRecord, -1);
    QStringList keys;
    for (const CDataFile::sgridcolumn &column : qAsConst(file.gridColumns))
        keys << column.key;
    QCOMPARE(keys, (QStringList {QStringLiteral("a"), QStringLiteral("icon"), QStringLiteral("b")}));
    // Left-out fields shift the numbering, so column 2 stands for field 3. Code that goes from a
    // column to an item's value must use fieldIndex, not the column's own position.
    QCOMPARE(file.gridColumns[2].fieldIndex, 3);
    QCOMPARE(file.gridColumns[2].gridPosition, 1);

    file.folder.clear(); // nothing open: no columns
    file.updateGridColumns();
    QVERIFY(file.gridColumns.isEmpty());
}

// Sets as many parts of the collection as it can to something other than their empty state, so
// that clear has something to remove, and then checks what remains: the name and the icon.
void TestDataModel::clearKeepsNameAndIcon()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Kept"));
    // The icon needs a size, because a default-constructed QImage is null and could not be told
    // from one that clear had removed.
    file.icon = QImage(4, 4, QImage::Format_RGB32);
    builder.addItem();
    file.passwordSet = 1;
    file.filters.append(CDataFile::sfilter());
    file.options.insert(QStringLiteral("k"), QStringLiteral("v"));
    file.clear();
    QCOMPARE(file.name, QStringLiteral("Kept"));
    QVERIFY(!file.icon.isNull());
    QVERIFY(file.records.isEmpty());
    QVERIFY(file.fields.isEmpty());
    QVERIFY(file.filters.isEmpty());
    QVERIFY(file.options.isEmpty());
    QCOMPARE(file.passwordSet, 0);
    // isNull answers true even though name and icon are still set, so those two do not count as
    // content.
    QVERIFY(file.isNull());
    // The default record itself outlives clear and only loses its values; code may go on
    // dereferencing the pointer, but must not expect an entry per field.
    QVERIFY(file.defaultRecord->values.isEmpty());
}

// The last column is the number of persons afterwards. The test starts with two, so 2 means that
// the name was matched or ignored and 3 that a person was added.
void TestDataModel::resolveAuthor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("persons");
    QTest::newRow("known, typed in another case") << "john tolkien"
                                                  << "John Tolkien" << 2;
    // The part before the comma is the last name, and blanks around both parts are dropped, giving
    // "john" and "tolkien". A known person comes back as first name, last name, although it was
    // typed the other way round.
    QTest::newRow("known, typed with a comma") << "tolkien ,  john"
                                               << "John Tolkien" << 2;
    // The answer is the pseudonym with its stored capitals, not the person's real name.
    QTest::newRow("pseudonym as stored") << "lewis carroll"
                                         << "Lewis Carroll" << 2;
    // Runs of blanks shrink to one, and the last word becomes the last name: "Ursula K." and
    // "Le_Guin". The underscore is no separator, so it stays within the word.
    QTest::newRow("new, first name first") << "  Ursula  K.   Le_Guin "
                                           << "Ursula K. Le_Guin" << 3;
    // A new name keeps the order it was typed in, so the comma form is returned as it is; only a
    // match with a known person turns it round.
    QTest::newRow("new, with comma") << "Herbert, Frank"
                                     << "Herbert, Frank" << 3;
    // A single word is taken as a last name with an empty first name, and the result carries no
    // blank or comma.
    QTest::newRow("one word") << "Homer"
                              << "Homer" << 3;
    // Nothing is left after trimming, so the result is empty and no person is added.
    QTest::newRow("blank") << "   "
                           << "" << 2;
}

// resolveAuthor both answers and changes the collection: a name it does not find is added to
// persons, which is why the size is checked after the call.
void TestDataModel::resolveAuthor()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, persons);
    CDataFile file(nullptr, nullptr);
    CPersonData tolkien;
    tolkien.firstName = QStringLiteral("John");
    tolkien.lastName = QStringLiteral("Tolkien");
    CPersonData dodgson;
    dodgson.firstName = QStringLiteral("Charles");
    dodgson.lastName = QStringLiteral("Dodgson");
    dodgson.pseudonym = QStringLiteral("Lewis Carroll");
    // The two persons are listed by last name, the order in which the collection keeps those it
    // adds.
    file.persons = {dodgson, tolkien};
    QCOMPARE(file.resolveAuthor(typed), result);
    QCOMPARE(file.persons.size(), persons);
}

// Starts with no persons and adds them out of order, so that a new one has to go to the end, to
// the front and in between. Tolkien is resolved twice but appears once in the final list, because
// the second call finds the person added by the first.
void TestDataModel::resolveAuthorKeepsPersonsSorted()
{
    CDataFile file(nullptr, nullptr);
    QCOMPARE(file.resolveAuthor(QStringLiteral("Tolkien, John")), QStringLiteral("Tolkien, John"));
    QCOMPARE(file.resolveAuthor(QStringLiteral("john tolkien")), QStringLiteral("John Tolkien"));
    file.resolveAuthor(QStringLiteral("Frank Herbert"));
    file.resolveAuthor(QStringLiteral("Zelazny, Roger"));
    file.resolveAuthor(QStringLiteral("Iain Banks"));
    QStringList order;
    for (const CPersonData &person : qAsConst(file.persons))
        order << person.lastName;
    QCOMPARE(order,
             (QStringList {QStringLiteral("Banks"),
                           QStringLiteral("Herbert"),
                           QStringLiteral("Tolkien"),
                           QStringLiteral("Zelazny")}));
    QCOMPARE(file.persons[1].firstName, QStringLiteral("Frank"));
    // A person made from a name alone has no country set: the text is null, which isNull tells
    // apart from an empty one.
    QVERIFY(file.persons[1].country.isNull());
}

namespace {

// A person of the reference walk below, with the two texts it compares names against made
// once, when the names are set: the walk then allocates nothing for each person it passes, so
// that its ten thousand walks stay affordable in the instrumented build too.
struct WalkedPerson : CPersonData
{
    // Both texts are kept as joined, without trimming. For a person with no first name full begins
    // with a blank and cannot equal a trimmed name, so that person is found through reversed
    // instead.
    QString full;
    QString reversed;
    // Must run after both names are set, and again if either changes, or the walk compares old
    // texts. Changing only the pseudonym needs no call, since it is not part of either text.
    void nameKeys()
    {
        full = firstName + QLatin1Char(' ') + lastName;
        reversed = lastName + QLatin1Char(',') + firstName;
    }
};

// The matching rules written out as a walk over every person, the way the collection resolved
// names before it kept an index: the reference the indexed lookup must agree with.
QString resolveByWalking(QVector<WalkedPerson> &persons, const QString &name)
{
    // The trimmed text serves the blank test and the split into words. The split at the comma uses
    // the raw name and trims each part by itself.
    const QString simple = name.simplified();
    if (simple.isEmpty())
        return QString();
    QString first;
    QString last;
    const QStringList parts = name.split(QLatin1Char(','));
    // Only the first two parts count: in "A, B, C" the last name is A, the first name is B, and C
    // is dropped.
    const bool hadComma = parts.size() >= 2;
    if (hadComma) {
        first = parts.at(1).simplified();
        last = parts.at(0).simplified();
    } else {
        // The text is not empty here, so there is at least one word to take. "J. R. R. Smith5"
        // gives last name "Smith5" and first name "J. R. R."; a single word leaves the first name
        // empty.
        QStringList words = simple.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        last = words.takeLast();
        first = words.join(QLatin1Char(' '));
    }
    // Trimming removes the blank that an empty first name would leave in front. In the reversed
    // form the comma stays, so a single word "Homer" is looked up as "Homer" and as "Homer,".
    const QString full = (first + QLatin1Char(' ') + last).simplified();
    const QString reversed = (last + QLatin1Char(',') + first).simplified();
    // The first person in list order that matches by any of the three rules wins. An earlier
    // person's pseudonym therefore beats a later person's real name, and an index has to keep that
    // priority.
    for (const WalkedPerson &person : qAsConst(persons)) {
        // Comparing the joined name makes the place of the split irrelevant. "Li de la Cruz7" is
        // split into "Li de la" and "Cruz7", yet it matches the person stored as "Li" and "de la
        // Cruz7".
        if (person.full.compare(full, Qt::CaseInsensitive) == 0)
            return person.full;
        if (full.compare(person.pseudonym, Qt::CaseInsensitive) != 0) {
            // Reached only when neither the full name nor the pseudonym fits, and answered in the
            // comma form. A person without a first name ends up here, and the result then finishes
            // with a comma and a blank.
            if (person.reversed.compare(reversed, Qt::CaseInsensitive) == 0)
                return person.lastName + QStringLiteral(", ") + person.firstName;
            continue;
        }
        return person.pseudonym;
    }
    WalkedPerson person;
    person.firstName = first;
    person.lastName = last;
    person.nameKeys();
    int at = 0;
    // Goes on past equal keys and stops at the first greater one. In an unsorted list that is not
    // where a binary search would land: with keys M, B, Z, a new C goes to the front because M is
    // already greater.
    while (at < persons.size() && persons.at(at).reversed.compare(reversed, Qt::CaseInsensitive) <= 0)
        ++at;
    persons.insert(at, person);
    // The person is in the list by now; the rest only shapes the answer. A lone last name is
    // returned bare, and otherwise the typed order is kept, so "Herbert, Frank" is not turned
    // round.
    if (first.isEmpty())
        return last;
    return hadComma ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}

// Puts the parts that matter for matching into one text per person, so that two lists can be
// compared in content and order at once. The bar keeps "A B" with "C" apart from "A" with "B C".
QStringList personNames(const CPersonList &persons)
{
    QStringList names;
    for (const CPersonData &person : persons)
        names << person.lastName + QLatin1Char('|') + person.firstName + QLatin1Char('|') + person.pseudonym;
    return names;
}

// Must build its texts exactly as the overload above does, since the results of the two are
// compared with each other.
QStringList personNames(const QVector<WalkedPerson> &persons)
{
    QStringList names;
    for (const WalkedPerson &person : persons)
        names << person.lastName + QLatin1Char('|') + person.firstName + QLatin1Char('|') + person.pseudonym;
    return names;
}

} // namespace

// The seed fixes the sequence of draws, so a failing row can be run again with the same names. A
// readEvery of 0 compares the persons only at the end; otherwise they are also compared, and one
// of them renamed, at names whose number is a multiple of it.
void TestDataModel::resolveAuthorMatchesPlainWalk_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("startPersons");
    QTest::addColumn<bool>("startSorted");
    QTest::addColumn<int>("readEvery");
    QTest::newRow("empty collection, read at the end") << 1 << 0 << true << 0;
    QTest::newRow("sorted persons, read now and then") << 2 << 400 << true << 997;
    QTest::newRow("unsorted persons with pseudonyms") << 3 << 400 << false << 0;
    QTest::newRow("unsorted persons, read every few names") << 4 << 150 << false << 29;
}

// 10,000 generated names (both orders, commas, stray blanks, case variants, names of several
// words, pseudonyms that are other persons' names, letters beyond ASCII) resolve to the same
// texts and leave the persons in the same order as the walk over every person.
void TestDataModel::resolveAuthorMatchesPlainWalk()
{
    QFETCH(int, seed);
    QFETCH(int, startPersons);
    QFETCH(bool, startSorted);
    QFETCH(int, readEvery);
    // The empty entry yields persons without a first name, and the entries of several words yield
    // names whose split depends on the comma.
    const QStringList firsts {"John", "Mary Ann", "Jean-Luc", "Ákos", "Σοφία", "O'Neil", "Anne", "Li", "J. R. R.", "ÉMILE", "Zoë", ""};
    // The letters are picked to make ignoring case harder: upper-casing "Straße" turns one letter
    // into two, so that variant is no longer the same name letter for letter.
    const QStringList lasts {"Tolkien", "Evans", "Lévy", "ΣΟΦΟΚΛΗΣ", "de la Cruz", "Straße", "O'Brien", "Ng", "Müller", "Ørsted", "Smith", "McDonald"};
    QRandomGenerator random {quint32(seed)};
    auto pick = [&random](const QStringList &from) { return from.at(int(random.bounded(from.size()))); };
    // A name from a few hundred thousand, drawn so that most repeat a few times.
    auto nameParts = [&](QString *first, QString *last) {
        *first = pick(firsts);
        *last = pick(lasts) + QString::number(random.bounded(2000));
        // One name in four gets a second first name. If one of the two is the empty entry, a blank
        // is left at the start or end, and it stays in the stored person because nothing trims it
        // here.
        if (random.bounded(4) == 0)
            *first += QLatin1Char(' ') + pick(firsts);
    };
    // A quarter of the texts become upper case, a quarter lower case, and half stay as they are.
    auto caseVariant = [&random](const QString &text) {
        switch (random.bounded(4)) {
        case 0: return text.toUpper();
        case 1: return text.toLower();
        default: return text;
        }
    };

    QVector<WalkedPerson> walked;
    for (int i = 0; i < startPersons; ++i) {
        WalkedPerson person;
        nameParts(&person.firstName, &person.lastName);
        // Needed as soon as the names are drawn: the sort below and the walk both read the joined
        // texts, not the names.
        person.nameKeys();
        if (random.bounded(3) == 0) {
            // Pseudonyms, some of them the name of another person.
            QString first;
            QString last;
            nameParts(&first, &last);
            // Trimmed, because the walk compares a pseudonym with a trimmed name, and one with a
            // double blank in it could never match.
            person.pseudonym = (first + QLatin1Char(' ') + last).simplified();
        }
        walked.append(person);
    }
    // Sorts by the same key and the same case-blind comparison that the walk uses to place new
    // persons, so later insertions keep the list sorted.
    if (startSorted)
        std::stable_sort(walked.begin(), walked.end(), [](const WalkedPerson &a, const WalkedPerson &b) {
            return a.reversed.compare(b.reversed, Qt::CaseInsensitive) < 0;
        });
    CDataFile file(nullptr, nullptr);
    // Copied after the sort, so that both lists start with the same persons in the same order.
    // Only the CPersonData part goes into the collection; the joined texts stay with the walk.
    for (const WalkedPerson &person : qAsConst(walked))
        file.persons.append(person);

    for (int n = 0; n < 10000; ++n) {
        QString first;
        QString last;
        // About one name in three is taken from a person already in the list, so that matches are
        // common. The empty check comes first because there is no person to pick from a list
        // without entries.
        if (!walked.isEmpty() && random.bounded(3) == 0) {
            // The reference points into walked, and resolveByWalking may insert there and move the
            // elements. What is needed is therefore copied into name, first or last before any
            // name is resolved.
            const WalkedPerson &known = walked.at(int(random.bounded(walked.size())));
            if (!known.pseudonym.isEmpty() && random.bounded(2) == 0) {
                const QString name = caseVariant(known.pseudonym);
                // Each name goes to both resolvers exactly once; given to one only, the two lists
                // would drift apart. The jump that follows also skips the periodic check for this
                // round.
                QCOMPARE(file.resolveAuthor(name), resolveByWalking(walked, name));
                continue;
            }
            first = known.firstName;
            last = known.lastName;
        } else {
            nameParts(&first, &last);
        }
        QString name;
        // Four ways to write one name. First and last name get their case drawn separately, so
        // "JOHN tolkien5" can occur.
        switch (random.bounded(4)) {
        case 0: name = caseVariant(first) + QLatin1Char(' ') + caseVariant(last); break;
        case 1: name = caseVariant(last) + QStringLiteral(", ") + caseVariant(first); break;
        // For "Li" and "Ng7" this gives "  Ng7 ,Li ": a blank before the comma, none after it, and
        // blanks at both ends.
        case 2: name = QStringLiteral("  ") + last + QStringLiteral(" ,") + first + QLatin1Char(' '); break;
        default: name = first + QStringLiteral("   ") + last; break;
        }
        const QString expected = resolveByWalking(walked, name);
        const QString got = file.resolveAuthor(name);
        // Fails by hand so that the message can include the name that was typed; QCOMPARE would
        // show only the two results.
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("%1 gave %2, not %3").arg(name, got, expected)));
        // The test for a positive readEvery has to come first, since a remainder by 0 is
        // undefined.
        if (readEvery > 0 && n % readEvery == 0) {
            QCOMPARE(personNames(file.persons), personNames(walked));
            // A person renamed in place is found under the new name from then on.
            const int at = int(random.bounded(walked.size()));
            // The round number makes each pen name different from those given earlier, so a match
            // can only come from this renaming.
            const QString pseudonym = QStringLiteral("Pen Name%1").arg(n);
            walked[at].pseudonym = pseudonym;
            // The pseudonym is written straight into the list, with no call that tells the
            // collection about it. The same index is the same person in both lists, as the
            // comparison just made has shown.
            file.persons[at].pseudonym = pseudonym;
            // Asked for in upper case, so the renamed person has to be found without regard to
            // case and to come back with the pseudonym as it was stored.
            QCOMPARE(file.resolveAuthor(pseudonym.toUpper()), resolveByWalking(walked, pseudonym.toUpper()));
        }
    }
    // Runs for every row and is the only look at the order of the persons where readEvery is 0.
    QCOMPARE(personNames(file.persons), personNames(walked));
}

// Checks the template as a whole: counts, pages, the default item, visible columns and a second
// build. The single fields are checked row by row in defaultTemplateFields.
void TestDataModel::defaultTemplate()
{
    CDataFile file(nullptr, nullptr);
    // The blanks around the name are deliberate: build must store it untrimmed. No icon is given,
    // and no directory to take icons from.
    CDefaultTemplate::build(&file, QStringLiteral(" My books "), QImage(), QString());
    QCOMPARE(file.name, QStringLiteral(" My books "));
    QCOMPARE(file.headerNumber, 100);
    QCOMPARE(file.fields.size(), 34);
    QCOMPARE(file.pages.size(), 2);
    QCOMPARE(file.pages[0].name, QStringLiteral("Main"));
    QCOMPARE(file.pages[1].name, QStringLiteral("Item details"));
    // The id is checked by its form and not by a value: one to four lower-case hex digits. The
    // next check rules out leading zeros, so "0" passes and "0a" does not.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{1,4}$")).match(file.idText).hasMatch());
    QVERIFY(!file.idText.startsWith(QLatin1Char('0')) || file.idText == QLatin1String("0"));

    // The default item.
    const QVector<void *> &defaults = file.defaultRecord->values;
    QCOMPARE(defaults.size(), 34);
    // A new integer value would read 0, so the 1 shows that the template gives its default item a
    // starting value. The same holds for the status below, as a new fixed category is empty.
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("quantity")), true),
             QStringLiteral("1"));
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("stat")), true),
             QStringLiteral("In collection"));
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("title")), true),
             QString());

    // Visible grid columns: Thumbnail, Title, Authors, R.Year, Format, Rating.
    file.folder = QStringLiteral("/x");
    // updateGridColumns yields nothing while the folder is empty, as gridColumns shows, so the
    // built collection gets a folder and file name before its columns are read.
    file.fileName = QStringLiteral("x.zfk");
    file.updateGridColumns();
    // The map sorts by grid position, so its values come out in display order whatever the order
    // of the fields. Columns at position 0 exist but are not counted as visible.
    QMap<int, QString> visible;
    QStringList columns;
    for (const CDataFile::sgridcolumn &column : qAsConst(file.gridColumns)) {
        columns << column.key;
        if (column.gridPosition > 0)
            visible.insert(column.gridPosition, column.title);
    }
    QCOMPARE(visible.values(),
             (QStringList {QStringLiteral("Thumbnail"),
                           QStringLiteral("Title"),
                           QStringLiteral("Authors"),
                           QStringLiteral("R.Year"),
                           QStringLiteral("Format"),
                           QStringLiteral("Rating")}));
    // The positions need not be consecutive: Format has 5 and Rating has 7, with nothing at 6.
    QCOMPARE(visible.keys(), (QList<int> {1, 2, 3, 4, 5, 7}));
    // Images and plot have gridFlag 3 in the field table, which keeps them out of the columns
    // altogether instead of merely hiding them.
    QVERIFY(!columns.contains(QStringLiteral("images")));
    QVERIFY(!columns.contains(QStringLiteral("plot")));

    // Built again: same fields, a fresh start.
    SkCollectionBuilder(&file).addItem();
    // Builds over a collection that already has fields and an item. The counts must stay at 34 and
    // 2 instead of doubling, and the added item must be gone.
    CDefaultTemplate::build(&file, QStringLiteral("Again"), QImage(), QString());
    QCOMPARE(file.fields.size(), 34);
    QCOMPARE(file.pages.size(), 2);
    QVERIFY(file.records.isEmpty());

    // Both start at a value that is not expected back, so the comparisons show that
    // previewPlacement wrote them.
    int area = -1;
    int order = -1;
    // The key is known to the placement table although the template makes no field custom9. Its
    // order, 49, continues the 41 and 42 of custom1 and custom2.
    QVERIFY(CDefaultTemplate::previewPlacement(QStringLiteral("custom9"), &area, &order));
    QCOMPARE(area, 2);
    QCOMPARE(order, 49);
    QVERIFY(!CDefaultTemplate::previewPlacement(QStringLiteral("thumb"), &area, &order));
}

namespace {

// The value lists of the default template, as the template table lists them.
// clang-format off
const QStringList kStatus {
        "In collection", "On loan", "For sale", "Wanted", "On order", "Missed"
};
// These lists are compared with the template's entry by entry, so spelling and order count here,
// not just the set of words.
const QStringList kFormat {
        "Audio Book", "Brochure", "EBook", "Hardcover", "Kindle", "Magazine", "Paperback",
        "Mini Hardcover", "Softcover", "Turtleback"
};
const QStringList kSubject {
        "Fiction", "Adventures", "Animals", "Pets", "Humanities", "Fine arts", "History", "Law",
        "Literature", "Performing arts", "Philosophy", "Religion", "Spiritual", "Social sciences",
        "Anthropology", "Business", "Economics", "Communication", "Education", "Geography",
        "Linguistics", "Languages", "Political science", "Psychology", "Sociology", "Curricula",
        "Professional licensing", "Examinations", "Science", "Health", "Lifestyle", "Agriculture",
        "Military", "Food", "Recreational", "Survival", "Self improvement", "Trades",
        "Transportation", "Computers", "Computer hardware", "Computer networking",
        "Computer programming", "Computer science", "Computer software",
        "Console game programming", "Information technology", "Internet", "Open source",
        "Mathematics", "Elementary arithmetic", "Engineering", "Biomedical engineering",
        "Chemical engineering", "Civil engineering", "Electrical engineering",
        "Mechanical engineering", "Nuclear engineering", "Systems engineering"
};
const QStringList kGenre {
        "Adventure", "Animals", "Autobiography", "Comedy", "Coocking", "Crime", "Epic", "Fantasy",
        "Fiction", "Health", "Horror", "Legal", "Mystery", "Nature", "Poetry", "Psychological",
        "Reference", "Religious", "Romantic", "School", "Science Fiction", "Scientific", "Tales",
        "Thriller", "Travel", "War"
};
const QStringList kSeries {
        "For Dummies", "For Professionals", "Series", "Classic", "Millenium", "Vintage"
};
// Some entries contain a comma, such as "Chinese, Mandarin". Each is one value, so the list cannot
// be kept as a single text split at commas.
const QStringList kLanguage {
        "Afrikaans", "Albanian", "Amharic", "Arabic", "Armenian", "Assamese", "Aymara",
        "Azerbaijani", "Basque", "Belarusian", "Bengali", "Bislama", "Bosnian", "Bulgarian",
        "Burmese", "Catalan", "Chinese, Mandarin", "Chinese, Cantonese", "Croatian", "Czech",
        "Danish", "Dhivehi", "Dutch", "Dzongkha", "English", "Estonian", "Fijian", "Filipino",
        "Finnish", "French", "Frisian", "Gagauz", "Galician", "Georgian", "German", "Greek",
        "Guarani", "Gujarati", "Haitian Creole", "Hebrew", "Hindi", "Hiri Motu", "Hungarian",
        "Icelandic", "Indonesian", "Inuinnaqtun", "Inuktitut", "Irish", "Italian", "Japanese",
        "Kannada", "Kashmiri", "Kazakh", "Khmer", "Korean", "Kurdish", "Kyrgyz", "Lao", "Latin",
        "Latvian", "Lithuanian", "Luxembourgish", "Macedonian", "Malagasy", "Malay", "Malayalam",
        "Maltese", "Manx Gaelic", "Maori", "Marathi", "Mayan", "Moldovan", "Mongolian",
        "Montenegrin", "Nahuatl", "Ndebele", "Nepali", "New Zealand SL", "Northern Sotho",
        "Norwegian", "Occitan", "Oriya", "Ossetian", "Papiamento", "Pashto", "Persian", "Polish",
        "Portuguese", "Punjabi", "Quechua", "Romanian", "Romansh", "Russian", "Sanskrit",
        "Sarikoli", "Scottish Gaelic", "Serbian", "Shona", "Sindhi", "Sinhala", "Slovak",
        "Slovene", "Somali", "Sotho", "Spanish", "Sranan Tongo", "Swahili", "Swati", "Swedish",
        "Tagalog", "Tamil", "Telugu", "Tetum", "Thai", "Tok Pisin", "Tsonga", "Tswana", "Turkish",
        "Turkmen", "Ukrainian", "Urdu", "Uzbek", "Venda", "Vietnamese", "Welsh", "Xhosa",
        "Yiddish", "Yoruba", "Zulu"
};
// As with the languages, a comma inside an entry belongs to the name: "Korea, North" is one
// country value.
const QStringList kCountry {
        "Afghanistan", "Akrotiri", "Albania", "Algeria", "American Samoa", "Andorra", "Angola",
        "Anguilla", "Antarctica", "Antigua and Barbuda", "Argentina", "Armenia", "Aruba",
        "Ashmore and Cartier Islands", "Australia", "Austria", "Azerbaijan", "Bahamas", "Bahrain",
        "Bangladesh", "Barbados", "Bassas da India", "Belarus", "Belgium", "Belize", "Benin",
        "Bermuda", "Bhutan", "Bolivia", "Bosnia and Herzegovina", "Botswana", "Bouvet Island",
        "Brazil", "British Indian Ocean Territory", "British Virgin Islands", "Brunei", "Bulgaria",
        "Burkina Faso", "Burma", "Burundi", "Cambodia", "Cameroon", "Canada", "Cape Verde",
        "Cayman Islands", "Central African Republic", "Chad", "Chile", "China", "Christmas Island",
        "Clipperton Island", "Cocos (Keeling) Islands", "Colombia", "Comoros",
        "Congo, Democratic Republic of the", "Congo, Republic of the", "Cook Islands",
        "Coral Sea Islands", "Costa Rica", "Cote d'Ivoire", "Croatia", "Cuba", "Cyprus",
        "Czech Republic", "Denmark", "Dhekelia", "Djibouti", "Dominica", "Dominican Republic",
        "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea", "Eritrea", "Estonia", "Ethiopia",
        "Europa Island", "Falkland Islands (Islas Malvinas)", "Faroe Islands", "Fiji", "Finland",
        "France", "French Guiana", "French Polynesia", "French Southern and Antarctic Lands",
        "Gabon", "Gambia", "Gaza Strip", "Georgia", "Germany", "Ghana", "Gibraltar",
        "Glorioso Islands", "Greece", "Greenland", "Grenada", "Guadeloupe", "Guam", "Guatemala",
        "Guernsey", "Guinea", "Guinea-Bissau", "Guyana", "Haiti",
        "Heard Island and McDonald Islands", "Holy See (Vatican City)", "Honduras", "Hong Kong",
        "Hungary", "Iceland", "India", "Indonesia", "Iran", "Iraq", "Ireland", "Isle of Man",
        "Israel", "Italy", "Jamaica", "Jan Mayen", "Japan", "Jersey", "Jordan",
        "Juan de Nova Island", "Kazakhstan", "Kenya", "Kiribati", "Korea, North", "Korea, South",
        "Kuwait", "Kyrgyzstan", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya",
        "Liechtenstein", "Lithuania", "Luxembourg", "Macau", "Macedonia", "Madagascar", "Malawi",
        "Malaysia", "Maldives", "Mali", "Malta", "Marshall Islands", "Martinique", "Mauritania",
        "Mauritius", "Mayotte", "Mexico", "Micronesia, Federated States of", "Moldova", "Monaco",
        "Mongolia", "Montserrat", "Morocco", "Mozambique", "Namibia", "Nauru", "Navassa Island",
        "Nepal", "Netherlands", "Netherlands Antilles", "New Caledonia", "New Zealand",
        "Nicaragua", "Niger", "Nigeria", "Niue", "Norfolk Island", "Northern Mariana Islands",
        "Norway", "Oman", "Pakistan", "Palau", "Panama", "Papua New Guinea", "Paracel Islands",
        "Paraguay", "Peru", "Philippines", "Pitcairn Islands", "Poland", "Portugal", "Puerto Rico",
        "Qatar", "Reunion", "Romania", "Russia", "Rwanda", "Saint Helena", "Saint Kitts and Nevis",
        "Saint Lucia", "Saint Pierre and Miquelon", "Saint Vincent and the Grenadines", "Samoa",
        "San Marino", "Sao Tome and Principe", "Saudi Arabia", "Senegal", "Serbia and Montenegro",
        "Seychelles", "Sierra Leone", "Singapore", "Slovakia", "Slovenia", "Solomon Islands",
        "Somalia", "South Africa", "South Georgia and the South Sandwich Islands", "Spain",
        "Spratly Islands", "Sri Lanka", "Sudan", "Suriname", "Svalbard", "Swaziland", "Sweden",
        "Switzerland", "Syria", "Taiwan", "Tajikistan", "Tanzania", "Thailand", "Timor-Leste",
        "Togo", "Tokelau", "Tonga", "Trinidad and Tobago", "Tromelin Island", "Tunisia", "Turkey",
        "Turkmenistan", "Turks and Caicos Islands", "Tuvalu", "Uganda", "Ukraine",
        "United Arab Emirates", "United Kingdom", "United States", "Uruguay", "Uzbekistan",
        "Vanuatu", "Venezuela", "Vietnam", "Virgin Islands", "Wake Island", "Wallis and Futuna",
        "West Bank", "Western Sahara", "Yemen", "Zambia", "Zimbabwe"
};
const QStringList kPaperSize {
        "15 x 12", "12 x 9 1/2", "9 x 6", "8 x 10", "7 3/8 x 5", "6 3/4 x 4", "6 1/2 x 4", "6 x 9",
        "3 7/8 x 2 13/16", "5 1/2 x 3 1/2", "3 x 2"
};
const QStringList kRarity {
        "Common", "Average", "Uncommon", "Scarce", "Rare", "Impossible"
};
const QStringList kCondition {
        "New", "As New", "Fine", "Very Good", "Good", "Fair", "Poor"
};
// clang-format on

QStringList years()
{
    QStringList list;
    // Both ends are included, which makes 150 entries. They are texts because the year field is a
    // category and not a number.
    for (int year = 1900; year <= 2049; ++year)
        list << QString::number(year);
    return list;
}

// A field's cell pair as the template table writes it: "row,column heightxwidth".
QString cellText(int position, int size)
{
    // Position and size both 0 mean that the field has no cell on a page, which the table writes
    // as an empty text. A position of 0 alone is not enough, as row 0 is a real row.
    if (position == 0 && size == 0)
        return QString();
    // Each number packs two: the part above the low byte is the row or height, the low byte the
    // column or width. Position 769 is 3 * 256 + 1 and size 1104 is 4 * 256 + 80, which gives "3,1
    // 4x80".
    return QStringLiteral("%1,%2 %3x%4")
            .arg(position / 256)
            .arg(position % 256)
            .arg(size / 256)
            .arg(size % 256);
}

} // namespace

// Every field of the default template, row by row as the template table gives it.
void TestDataModel::defaultTemplateFields_data()
{
    // The values of a row are matched to these columns by order, and their types are checked when
    // the test runs. That is why the type constants are wrapped in int(). The index counts from 0,
    // while the number in the row's name counts from 1.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("labelCell");
    QTest::addColumn<QString>("editorCell");
    QTest::addColumn<int>("gridPosition");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("gridFlag");
    QTest::addColumn<int>("previewArea");
    QTest::addColumn<int>("previewOrder");
    QTest::addColumn<int>("previewStyle");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("spareNumber");
    QTest::addColumn<QStringList>("values");
    // clang-format off
    QTest::newRow("1 title") << 0 << "Title" << "title" << int(CDataFile::FT_STRING) << 1 << "1,1 2x80" << "3,1 4x80" << 2 << 250 << 1 << 4 << 0 << 0x0001 << 0 << 1 << QStringList();
    // The only field without cells on a page: both cell texts are empty and the page is 0. It
    // still comes first in the grid.
    QTest::newRow("2 thumb") << 1 << "Thumbnail" << "thumb" << int(CDataFile::FT_ICON) << 0 << "" << "" << 1 << 70 << 0 << 0 << 100 << 0 << 0 << 0 << QStringList();
    QTest::newRow("3 images") << 2 << "Images" << "images" << int(CDataFile::FT_IMAGELIST) << 1 << "48,1 2x40" << "50,1 16x80" << 0 << 130 << 3 << 1 << 1 << 0x0001 << 0 << 4 << QStringList();
    QTest::newRow("4 publ") << 3 << "Publisher" << "publ" << int(CDataFile::FT_CATEGORY) << 1 << "8,1 2x40" << "10,1 3x40" << 0 << 80 << 1 << 3 << 4 << 0 << 0 << 2 << QStringList();
    // The values come from years(), so the field offers every year from 1900 to 2049 as text.
    QTest::newRow("5 date") << 4 << "R.Year" << "date" << int(CDataFile::FT_CATEGORY) << 1 << "8,43 2x18" << "10,43 3x18" << 4 << 60 << 1 << 3 << 3 << 0 << 0 << 2 << years();
    QTest::newRow("6 id") << 5 << "ISBN / ID" << "id" << int(CDataFile::FT_STRING) << 1 << "8,62 2x19" << "10,62 3x19" << 0 << 80 << 1 << 0 << 15 << 0x8001 << 0 << 6 << QStringList();
    QTest::newRow("7 stat") << 6 << "Status" << "stat" << int(CDataFile::FT_FIXEDCATEGORY) << 1 << "42,1 2x20" << "44,1 3x20" << 0 << 100 << 1 << 2 << 34 << 0 << 0 << 6 << kStatus;
    QTest::newRow("8 code1") << 7 << "LoC" << "code1" << int(CDataFile::FT_STRING) << 1 << "14,62 2x19" << "16,62 3x19" << 0 << 80 << 1 << 3 << 5 << 0 << 0 << 6 << QStringList();
    QTest::newRow("9 rating") << 8 << "Rating" << "rating" << int(CDataFile::FT_RATING) << 1 << "42,22 2x19" << "44,22 3x19" << 7 << 65 << 1 << 0 << 16 << 0 << 0 << 5 << QStringList();
    QTest::newRow("10 format") << 9 << "Format" << "format" << int(CDataFile::FT_CATEGORY) << 1 << "14,1 2x40" << "16,1 3x40" << 5 << 80 << 1 << 3 << 7 << 0 << 0 << 6 << kFormat;
    QTest::newRow("11 subj") << 10 << "Subject" << "subj" << int(CDataFile::FT_TAGS) << 1 << "20,66 2x15" << "22,66 21x15" << 0 << 120 << 1 << 3 << 8 << 0 << 0 << 6 << kSubject;
    QTest::newRow("12 genre") << 11 << "Genre" << "genre" << int(CDataFile::FT_TAGS) << 1 << "20,43 2x22" << "22,43 21x22" << 0 << 100 << 1 << 3 << 9 << 0 << 0 << 6 << kGenre;
    QTest::newRow("13 series") << 12 << "Series" << "series" << int(CDataFile::FT_CATEGORY) << 1 << "20,1 2x27" << "22,1 3x27" << 0 << 80 << 1 << 3 << 10 << 0 << 0 << 6 << kSeries;
    QTest::newRow("14 authors") << 13 << "Authors" << "authors" << int(CDataFile::FT_AUTHORS) << 1 << "26,1 2x40" << "28,1 13x40" << 3 << 150 << 1 << 3 << 2 << 0x8001 << 0 << 6 << QStringList();
    QTest::newRow("15 code2") << 14 << "Dewey" << "code2" << int(CDataFile::FT_STRING) << 1 << "14,43 2x18" << "16,43 3x18" << 0 << 80 << 1 << 3 << 6 << 0 << 0 << 6 << QStringList();
    QTest::newRow("16 vol") << 15 << "Volume" << "vol" << int(CDataFile::FT_STRING) << 1 << "20,29 2x12" << "22,29 3x12" << 0 << 60 << 1 << 3 << 11 << 0 << 0 << 6 << QStringList();
    QTest::newRow("17 loc") << 16 << "Location" << "loc" << int(CDataFile::FT_STRING) << 1 << "44,43 2x21" << "46,43 3x21" << 0 << 80 << 1 << 3 << 12 << 0 << 0 << 6 << QStringList();
    QTest::newRow("18 vloc") << 17 << "Virt.Loc." << "vloc" << int(CDataFile::FT_STRING) << 1 << "44,65 2x16" << "46,65 3x16" << 0 << 80 << 1 << 3 << 13 << 0 << 0 << 6 << QStringList();
    QTest::newRow("19 edition") << 18 << "Edition" << "edition" << int(CDataFile::FT_STRING) << 2 << "0,50 2x31" << "2,50 3x31" << 0 << 80 << 1 << 0 << 17 << 0 << 0 << 6 << QStringList();
    QTest::newRow("20 pages") << 19 << "Pages" << "pages" << int(CDataFile::FT_INTEGER) << 2 << "0,22 2x14" << "2,22 3x14" << 0 << 60 << 1 << 0 << 18 << 0 << 0 << 6 << QStringList();
    QTest::newRow("21 lang") << 20 << "Language" << "lang" << int(CDataFile::FT_CATEGORY) << 2 << "6,1 2x29" << "8,1 3x29" << 0 << 65 << 1 << 0 << 19 << 0 << 0 << 6 << kLanguage;
    QTest::newRow("22 country") << 21 << "Country" << "country" << int(CDataFile::FT_CATEGORY) << 2 << "6,31 2x29" << "8,31 3x29" << 0 << 80 << 1 << 0 << 20 << 0 << 0 << 3 << kCountry;
    QTest::newRow("23 plot") << 22 << "Plot" << "plot" << int(CDataFile::FT_TEXT) << 2 << "18,1 2x80" << "20,1 16x80" << 0 << 80 << 3 << 2 << 31 << 0 << 0 << 1 << QStringList();
    QTest::newRow("24 notes") << 23 << "Notes" << "notes" << int(CDataFile::FT_TEXT) << 2 << "49,1 2x80" << "51,1 9x80" << 0 << 80 << 1 << 2 << 32 << 0 << 0 << 6 << QStringList();
    QTest::newRow("25 links") << 24 << "Links" << "links" << int(CDataFile::FT_TEXT) << 2 << "37,1 2x80" << "39,1 9x80" << 0 << 80 << 3 << 2 << 33 << 0 << 0 << 1 << QStringList();
    QTest::newRow("26 psize") << 25 << "Paper Size" << "psize" << int(CDataFile::FT_CATEGORY) << 2 << "0,1 2x20" << "2,1 3x20" << 0 << 80 << 1 << 0 << 21 << 0 << 0 << 6 << kPaperSize;
    QTest::newRow("27 rar") << 26 << "Rarity" << "rar" << int(CDataFile::FT_CATEGORY) << 2 << "6,61 2x20" << "8,61 3x20" << 0 << 80 << 1 << 0 << 22 << 0 << 0 << 6 << kRarity;
    QTest::newRow("28 length") << 27 << "Length" << "length" << int(CDataFile::FT_NUMBER) << 2 << "0,37 2x11" << "2,37 3x11" << 0 << 60 << 1 << 0 << 23 << 0 << 0 << 3 << QStringList();
    QTest::newRow("29 condition") << 28 << "Condition" << "condition" << int(CDataFile::FT_CATEGORY) << 2 << "12,1 2x24" << "14,1 3x24" << 0 << 80 << 1 << 0 << 24 << 0 << 0 << 6 << kCondition;
    QTest::newRow("30 price") << 29 << "Price" << "price" << int(CDataFile::FT_NUMBER) << 2 << "12,27 2x16" << "14,27 3x16" << 0 << 60 << 1 << 0 << 25 << 0 << 1 << 3 << QStringList();
    QTest::newRow("31 value") << 30 << "Est.Value" << "value" << int(CDataFile::FT_NUMBER) << 2 << "12,45 2x16" << "14,45 3x16" << 0 << 80 << 1 << 0 << 26 << 0 << 1 << 3 << QStringList();
    QTest::newRow("32 quantity") << 31 << "Quantity" << "quantity" << int(CDataFile::FT_INTEGER) << 2 << "12,63 2x18" << "14,63 3x18" << 0 << 80 << 1 << 0 << 27 << 0 << 0 << 3 << QStringList();
    // The two custom fields have preview orders 41 and 42, in line with what defaultTemplate
    // expects of previewPlacement for custom9.
    QTest::newRow("33 custom1") << 32 << "Custom field 1" << "custom1" << int(CDataFile::FT_STRING) << 2 << "61,1 2x40" << "63,1 3x40" << 0 << 80 << 1 << 2 << 41 << 0x0101 << 0 << 2 << QStringList();
    QTest::newRow("34 custom2") << 33 << "Custom field 2" << "custom2" << int(CDataFile::FT_STRING) << 2 << "61,42 2x39" << "63,42 3x39" << 0 << 80 << 1 << 2 << 42 << 0x0101 << 0 << 2 << QStringList();
    // clang-format on
}

void TestDataModel::defaultTemplateFields()
{
    CDataFile file(nullptr, nullptr);
    CDefaultTemplate::build(&file, QStringLiteral("Books"), QImage(), QString());
    // Checked before the row's index is used, because at() does not allow an index outside the
    // list.
    QCOMPARE(file.fields.size(), 34);
    QFETCH(int, index);
    const CDataFile::sfielddata &field = file.fields.at(index);
    // QTEST compares a value with the current row's entry in the named column, so the name must
    // match an addColumn call letter for letter.
    QTEST(field.title, "title");
    QTEST(field.key, "key");
    QTEST(field.type, "type");
    QTEST(field.page, "page");
    QTEST(cellText(field.cells[0], field.cellSizes[0]), "labelCell");
    QTEST(cellText(field.cells[1], field.cellSizes[1]), "editorCell");
    // Only the first two cell pairs, label and editor, are in use. One sum covers the other four
    // numbers, as it is 0 only when each of them is, provided none is negative.
    QCOMPARE(field.cells[2] + field.cells[3] + field.cellSizes[2] + field.cellSizes[3], 0);
    QTEST(field.gridPosition, "gridPosition");
    QTEST(field.gridWidth, "gridWidth");
    QTEST(field.gridFlag, "gridFlag");
    QTEST(field.previewArea, "previewArea");
    QTEST(field.previewOrder, "previewOrder");
    QTEST(field.previewStyle, "previewStyle");
    QTEST(field.flags, "flags");
    QTEST(field.spareNumber, "spareNumber");
    // Converted because the column holds a QStringList, and the comparison needs the same type on
    // both sides.
    QTEST(QStringList(field.values.toList()), "values");
    // These four are empty in every field of the template, so they are checked here and take up no
    // columns in the table.
    QVERIFY(field.secondTitle.isEmpty());
    QVERIFY(field.style.isEmpty());
    QVERIFY(field.options.isEmpty());
    QVERIFY(field.tagFilterValues.isEmpty());
}

// Puts images under the file names that build looks for into a temporary directory, then checks
// which image ends up where. The directory is removed when the test returns.
void TestDataModel::defaultTemplateIcons()
{
    QTemporaryDir dir;
    QImage book(32, 32, QImage::Format_RGB32);
    book.fill(Qt::red);
    QVERIFY(book.save(dir.filePath(QStringLiteral("ctbook01.png"))));
    // Saved at half the size of the book image, so the 32 x 32 check below also shows that the
    // collection's icon was not taken from this file.
    QVERIFY(book.scaled(16, 16).save(dir.filePath(QStringLiteral("grp1.png"))));
    CDataFile file(nullptr, nullptr);
    CDefaultTemplate::build(&file, QStringLiteral("n"), QImage(), dir.path());
    QCOMPARE(file.icon.size(), QSize(32, 32));
    QVERIFY(!file.pages[0].icon.isNull());
    QVERIFY(file.pages[1].icon.isNull()); // grp2.png is missing
    // An icon passed by the caller goes before the one in the directory, where ctbook01.png is
    // still present. Size and colour both differ from it, so the two cannot be confused.
    QImage chosen(8, 8, QImage::Format_ARGB32);
    chosen.fill(Qt::blue);
    CDefaultTemplate::build(&file, QStringLiteral("n"), chosen, dir.path());
    QCOMPARE(file.icon, chosen);
}

// The class is declared in a source file and not in a header, so the moc output that defines its
// meta-object has to be included at the end.
SK_TEST_MAIN_CORE(TestDataModel)
#include "tst_datamodel.moc"
