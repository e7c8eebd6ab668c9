#include "cdatafile.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

namespace {

// One item over most field types, for conditions to test.
struct Fixture
{
    CDataFile file {nullptr, nullptr};
    CDataFile::slinedata *item = nullptr;

    Fixture()
    {
        SkCollectionBuilder builder(&file);
        builder.emptyTemplate();
        builder.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        builder.addField(CDataFile::FT_INTEGER, QStringLiteral("pages"));
        builder.addField(CDataFile::FT_NUMBER, QStringLiteral("price"), {}, 1);
        builder.addField(CDataFile::FT_DATE, QStringLiteral("date"));
        builder.addField(CDataFile::FT_RATING, QStringLiteral("rating"));
        builder.addField(CDataFile::FT_TAGS,
                         QStringLiteral("tags"),
                         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        builder.addField(CDataFile::FT_CATEGORY, QStringLiteral("cat"));
        builder.addField(CDataFile::FT_TIME, QStringLiteral("time"));
        builder.addField(CDataFile::FT_FORMULA, QStringLiteral("calc"));
        builder.addField(CDataFile::FT_NUMBER, QStringLiteral("tenth"));
        file.currencyPosition = 1;
        file.currencySymbol = QStringLiteral("$");
        item = builder.addItem();
        builder.set(item, QStringLiteral("title"), QStringLiteral("The Hobbit"));
        builder.set(item, QStringLiteral("pages"), 10);
        builder.set(item, QStringLiteral("price"), 12.5);
        builder.set(item, QStringLiteral("date"), SkCollectionBuilder::packDate(1999, 0, 0));
        builder.set(item, QStringLiteral("rating"), 3);
        builder.set(item, QStringLiteral("tags"), QVariantList {0, 2});
        builder.set(item, QStringLiteral("cat"), QStringLiteral("Fantasy"));
        builder.set(item, QStringLiteral("time"), SkCollectionBuilder::packTime(13, 45));
        builder.set(item, QStringLiteral("calc"), 0.1 + 0.2);
        builder.set(item, QStringLiteral("tenth"), 0.1);
    }

    CDataFile::sfiltercond condition(const QString &key,
                                     int op,
                                     const QString &value,
                                     bool caseSensitive = false)
    {
        CDataFile::sfiltercond c;
        c.fieldIndex = file.findFieldByKey(key);
        c.op = op;
        c.value = value;
        c.caseSensitive = caseSensitive;
        return c;
    }

    // A condition on the title that is true or false for the item.
    CDataFile::sfiltercond truth(bool value, int link)
    {
        CDataFile::sfiltercond c = condition(QStringLiteral("title"),
                                             CDataFile::OP_EQUAL,
                                             value ? QStringLiteral("The Hobbit")
                                                   : QStringLiteral("x"));
        c.link = link;
        return c;
    }
};

} // namespace

class TestFilters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void condition_data();
    void condition();
    void fieldOutsideTemplate();
    void links_data();
    void links();
    void groups();
    void quickFilter();
    void activeFilter();
};

void TestFilters::condition_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");
    QTest::newRow("equal ignoring case") << "title" << 1 << "the hobbit" << false << true;
    QTest::newRow("equal with case") << "title" << 1 << "the hobbit" << true << false;
    QTest::newRow("not equal") << "title" << 2 << "x" << false << true;
    QTest::newRow("contains") << "title" << 3 << "HOB" << false << true;
    QTest::newRow("contains with case") << "title" << 3 << "HOB" << true << false;
    QTest::newRow("does not contain") << "title" << 4 << "dragon" << false << true;
    QTest::newRow("text greater") << "title" << 5 << "Tha" << false << true;
    QTest::newRow("text greater or equal") << "title" << 6 << "the hobbit" << false << true;
    QTest::newRow("text less") << "title" << 7 << "Tha" << false << false;
    QTest::newRow("text less or equal") << "title" << 8 << "Zz" << false << true;
    QTest::newRow("starts with") << "title" << 9 << "the" << false << true;
    QTest::newRow("ends with, case") << "title" << 10 << "BIT" << true << false;
    QTest::newRow("integer compared as number") << "pages" << 5 << "9" << false << true;
    QTest::newRow("integer equal to 10.0") << "pages" << 1 << "10.0" << false << true;
    QTest::newRow("integer less") << "pages" << 7 << "9" << false << false;
    QTest::newRow("number, comma decimal") << "price" << 1 << "12,50" << false << true;
    QTest::newRow("number text has no currency") << "price" << 9 << "12.5" << false << true;
    QTest::newRow("double precision equal") << "tenth" << 1 << "0.1" << false << true;
    QTest::newRow("formula 0.1 + 0.2 is not 0.3") << "calc" << 1 << "0.3" << false << false;
    QTest::newRow("formula above 0.3") << "calc" << 5 << "0.3" << false << true;
    QTest::newRow("year alone before a full date") << "date" << 7 << "07/04/1999" << false << true;
    QTest::newRow("year alone not equal to a day") << "date" << 1 << "07/04/1999" << false << false;
    QTest::newRow("unreadable date is 0") << "date" << 5 << "someday" << false << true;
    QTest::newRow("rating compared as number") << "rating" << 6 << "3" << false << true;
    QTest::newRow("rating contains stars")
            << "rating" << 3 << QString(2, QChar(0x2605)) << false << true;
    QTest::newRow("rating text is not its number") << "rating" << 3 << "3" << false << false;
    QTest::newRow("tags by text") << "tags" << 1 << "a; c; " << false << true;
    QTest::newRow("tags contain") << "tags" << 3 << "c;" << false << true;
    QTest::newRow("category") << "cat" << 1 << "fantasy" << false << true;
    QTest::newRow("time equal") << "time" << 1 << "13:45" << false << true;
    QTest::newRow("time less") << "time" << 7 << "14:00" << false << true;
    QTest::newRow("operator 0 is true") << "title" << 0 << "x" << false << true;
    QTest::newRow("operator 11 is true") << "title" << 11 << "x" << false << true;
}

void TestFilters::condition()
{
    QFETCH(QString, key);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    Fixture f;
    CDataFile::sfiltercond c = f.condition(key, op, value, caseSensitive);
    QVERIFY(c.fieldIndex >= 0);
    QCOMPARE(f.file.checkCondition(c, f.item->values), expected);
}

void TestFilters::fieldOutsideTemplate()
{
    Fixture f;
    CDataFile::sfiltercond c = f.condition(QStringLiteral("title"),
                                           CDataFile::OP_NOTCONTAINS,
                                           QStringLiteral("zz"));
    c.fieldIndex = f.file.fields.size();
    QVERIFY(!f.file.checkCondition(c, f.item->values));
    c.fieldIndex = 1000000;
    QVERIFY(!f.file.checkCondition(c, f.item->values));
    // A field the item has no value for (values shorter than the template).
    c.fieldIndex = 1;
    QVERIFY(!f.file.checkCondition(c, f.item->values.mid(0, 1)));
    // Below 0: the empty text.
    c.fieldIndex = -1;
    c.op = CDataFile::OP_EQUAL;
    c.value.clear();
    QVERIFY(f.file.checkCondition(c, f.item->values));
}

void TestFilters::links_data()
{
    QTest::addColumn<QList<bool>>("truths");
    QTest::addColumn<QList<int>>("links");
    QTest::addColumn<bool>("expected");
    QTest::newRow("P or (Q and R): only P")
            << QList<bool> {true, false, false} << QList<int> {0, 1, 3} << true;
    QTest::newRow("(P and Q) or R: only R")
            << QList<bool> {false, false, true} << QList<int> {0, 3, 1} << true;
    QTest::newRow("(P and Q) or R: only P")
            << QList<bool> {true, false, false} << QList<int> {0, 3, 1} << false;
    QTest::newRow("P or not Q") << QList<bool> {false, false} << QList<int> {0, 2} << true;
    QTest::newRow("P and not Q") << QList<bool> {true, true} << QList<int> {0, 4} << false;
    QTest::newRow("P and not Q, Q false") << QList<bool> {true, false} << QList<int> {0, 4} << true;
    QTest::newRow("unknown link leaves Q out")
            << QList<bool> {false, true} << QList<int> {0, 9} << false;
    QTest::newRow("first link 6 negates")
            << QList<bool> {true, false, false} << QList<int> {6, 1, 3} << false;
    QTest::newRow("first link 6 negates a false filter")
            << QList<bool> {false, false} << QList<int> {6, 1} << true;
}

void TestFilters::links()
{
    QFETCH(QList<bool>, truths);
    QFETCH(QList<int>, links);
    QFETCH(bool, expected);
    Fixture f;
    QVector<CDataFile::sfiltercond> conditions;
    for (int i = 0; i < truths.size(); ++i)
        conditions.append(f.truth(truths[i], links[i]));
    QCOMPARE(f.file.checkFilter(f.item->values, conditions), expected);
}

void TestFilters::groups()
{
    Fixture f;
    // Inside a group P, Q (or), R (and) is (P or Q) and R; at the top level P or (Q and R).
    CDataFile::sfiltercond group;
    group.subConditions = {f.truth(true, 0), f.truth(false, 1), f.truth(false, 3)};
    QVector<CDataFile::sfiltercond> grouped {group};
    QVERIFY(!f.file.checkFilter(f.item->values, grouped));
    QVector<CDataFile::sfiltercond> flat = group.subConditions;
    QVERIFY(f.file.checkFilter(f.item->values, flat));
    // A group's own operator and value are ignored; or-not inside a group.
    group.op = CDataFile::OP_EQUAL;
    group.value = QStringLiteral("never");
    group.subConditions = {f.truth(false, 0), f.truth(false, 2)};
    QVector<CDataFile::sfiltercond> orNot {group};
    QVERIFY(f.file.checkFilter(f.item->values, orNot));
    // A group joined at the top level.
    CDataFile::sfiltercond second = group;
    second.link = CDataFile::LINK_AND;
    second.subConditions = {f.truth(false, 0)};
    QVector<CDataFile::sfiltercond> joined {group, second};
    QVERIFY(!f.file.checkFilter(f.item->values, joined));
    // Nothing to test.
    QVector<CDataFile::sfiltercond> none;
    QVERIFY(f.file.checkFilter(f.item->values, none));
    QVERIFY(f.file.checkFilter(QVector<void *>(), joined));
}

void TestFilters::quickFilter()
{
    Fixture f;
    SkCollectionBuilder builder(&f.file);
    CDataFile::slinedata *empty = builder.addItem();
    CDataFile::slinedata *other = builder.addItem();
    builder.set(other, QStringLiteral("cat"), QStringLiteral("Science Fiction"));
    builder.set(other, QStringLiteral("tags"), QVariantList {1});
    CDataFile::sfielddata &cat = f.file.fields[f.file.findFieldByKey(QStringLiteral("cat"))];
    cat.tagFilterOn = true;
    cat.tagFilterValues = QStringList {QStringLiteral("Uncategorized"), QStringLiteral("Fantasy")};
    QVERIFY(f.file.passesFilters(other->values)); // quick filter off
    f.file.quickFilterOn = true;
    QVERIFY(f.file.passesFilters(f.item->values));
    QVERIFY(f.file.passesFilters(empty->values));
    QVERIFY(!f.file.passesFilters(other->values));

    cat.tagFilterOn = false;
    CDataFile::sfielddata &tags = f.file.fields[f.file.findFieldByKey(QStringLiteral("tags"))];
    tags.tagFilterOn = true;
    tags.tagFilterValues = QStringList {QStringLiteral("b")};
    QVERIFY(!f.file.passesFilters(f.item->values));
    QVERIFY(f.file.passesFilters(other->values));
    QVERIFY(!f.file.passesFilters(empty->values));
    tags.tagFilterValues = QStringList {QStringLiteral("Uncategorized")};
    QVERIFY(f.file.passesFilters(empty->values));
    QVERIFY(!f.file.passesFilters(other->values));
    tags.tagFilterValues = QStringList {QStringLiteral("not a value")};
    QVERIFY(!f.file.passesFilters(other->values));
}

void TestFilters::activeFilter()
{
    Fixture f;
    CDataFile::sfilter saved;
    saved.conditions.append(f.truth(false, 0));
    f.file.filters.append(saved);
    f.file.searchFilter.conditions.append(f.truth(false, 0));
    QVERIFY(f.file.passesFilters(f.item->values));
    f.file.activeFilter = 1;
    QVERIFY(!f.file.passesFilters(f.item->values));
    f.file.searchFilter.conditions.first().value = QStringLiteral("The Hobbit");
    QVERIFY(f.file.passesFilters(f.item->values));
    f.file.activeFilter = 2;
    QVERIFY(!f.file.passesFilters(f.item->values));
    f.file.activeFilter = 3; // past the last saved filter
    QVERIFY(f.file.passesFilters(f.item->values));
    f.file.activeFilter = -4;
    QVERIFY(f.file.passesFilters(f.item->values));
}

SK_TEST_MAIN_CORE(TestFilters)
#include "tst_filters.moc"
