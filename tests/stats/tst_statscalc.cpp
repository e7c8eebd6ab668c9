/*
 * Checks the statistics computation on collections built in memory, mostly against known numbers.
 * The larger fixture comes from a CSV file and its results from a text file of key=value lines, so
 * the expected figures do not depend on the code under test. The tests either call single steps
 * such as fixedTotals() and computeDataSet(), or fill in settings and call recalc(), which works
 * out one value for each data set and goes through a cache. Others write settings to the file's
 * text list and load them back, including old and damaged texts. Helpers build data sets and turn
 * categories into comparable text.
 */
#include "cappsettings.h"
#include "cdatafile.h"
#include "cstatscalc.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

// The fixture collection of tests/data/stats/items.csv, made through the engine.
void buildFixture(CDataFile *file)
{
    SkCollectionBuilder b(file);
    b.emptyTemplate();
    b.addField(CDataFile::FT_STRING, "title");
    b.addField(CDataFile::FT_FIXEDCATEGORY, "stat",
               {"In collection", "On loan", "Wanted", "Sold", "Missed"});
    b.addField(CDataFile::FT_INTEGER, "quantity");
    b.addField(CDataFile::FT_NUMBER, "price");
    b.addField(CDataFile::FT_NUMBER, "value");
    b.addField(CDataFile::FT_CATEGORY, "genre", {"Science", "Fiction", "History", "Poetry"});
    b.addField(CDataFile::FT_TAGS, "tags", {"red", "green", "blue"});
    b.addField(CDataFile::FT_INTEGER, "pages");
    b.addField(CDataFile::FT_IMAGELIST, "images");
    b.addField(CDataFile::FT_TIME, "length");
    QFile csv(SkTest::dataPath("stats/items.csv"));
    // A failing QVERIFY returns from this helper only, and the caller goes on with a collection
    // without items; fixtureFigures() notices that by its record count.
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&csv);
    // The first line holds the column headings.
    in.readLine();
    while (!in.atEnd()) {
        const QStringList v = in.readLine().split(QLatin1Char(';'));
        // Only lines with exactly nine columns become items; a blank line splits into a single
        // part and is passed over.
        if (v.size() != 9)
            continue;
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "stat", v.at(0));
        b.set(item, "quantity", v.at(1).toInt());
        b.set(item, "price", v.at(2).toDouble());
        b.set(item, "value", v.at(3).toDouble());
        b.set(item, "genre", v.at(4));
        QVariantList tags;
        // Empty parts are skipped because an empty column would otherwise give one part, and
        // toInt() would read it as tag 0.
        for (const QString &t : v.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts))
            tags.append(t.toInt());
        b.set(item, "tags", tags);
        b.set(item, "pages", v.at(6).toInt());
        QStringList images;
        // The column holds a count: 2 gives the entries "1:picture" and "2:picture".
        for (int i = 0; i < v.at(7).toInt(); ++i)
            images.append(QStringLiteral("%1:picture").arg(i + 1));
        b.set(item, "images", images);
        const int s = v.at(8).toInt();
        // Seconds are split into hours, minutes and seconds: 3725 becomes 1, 62 % 60 = 2 and 5.
        b.set(item, "length", SkCollectionBuilder::packTime(s / 3600, s / 60 % 60, s % 60));
    }
}

// Reads key=value lines, splitting at the first "=" only, so a value may contain the sign itself.
// A file that does not open gives an empty map, which the caller has to check.
QMap<QString, QString> expectedFigures()
{
    QMap<QString, QString> map;
    QFile file(SkTest::dataPath("stats/expected.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        map.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return map;
}

// Gives "name:value|name:value" in list order, so a comparison covers the order of the categories
// as well as their counts.
QString categoriesText(const QList<StatCategory> &list)
{
    QStringList parts;
    for (const StatCategory &c : list)
        parts.append(c.name + QLatin1Char(':') + QString::number(c.value));
    return parts.join(QLatin1Char('|'));
}

// In these tests kinds 0 to 7 are the fixed totals, 8 to 10 the charts, 11 a sum, 12 an average,
// 13 a formula and 14 a script. Charts still need a sourceKey, and formulas and scripts their
// text, from the caller.
StatDataSet dataSet(int kind, const QString &first = QString(), const QString &second = QString())
{
    StatDataSet d;
    d.name = QStringLiteral("set %1").arg(kind);
    d.kind = kind;
    d.chartFlag = kind >= 8 && kind <= 10 ? 1 : 0;
    d.width = 30;
    d.quantityKey = first;
    d.secondQuantityKey = second;
    d.sorting = 9; // charts keep the order they were collected in
    return d;
}

// The tolerance grows with the expected value b: 0.001 at 1000, but never less than 0.000001, so
// that an expected 0 can be matched. A result that is not a number compares as false and fails.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * qMax(1.0, std::fabs(b));
}

} // namespace

// The statistics computation: totals, sums, averages, formulas and chart categories checked
// against figures worked out outside the program, the cache, and the stored settings text.
class TestStatsCalc : public QObject
{
    Q_OBJECT

private slots:
    void fixtureFigures_data()
    {
        // The scope is also the prefix of the expected keys, as in "all.total0" and
        // "subset.total0".
        QTest::addColumn<QString>("scope");
        QTest::newRow("all items") << "all";
        QTest::newRow("a subset of items") << "subset";
    }

    void fixtureFigures()
    {
        QFETCH(QString, scope);
        const QMap<QString, QString> expected = expectedFigures();
        // Without this check a missing file would look like expected zeros and empty texts, since
        // value() returns an empty string for an unknown key.
        QVERIFY(!expected.isEmpty());
        CDataFile file(nullptr, nullptr);
        buildFixture(&file);
        QCOMPARE(file.records.size(), 60);
        CStatsCalc calc(&file);
        // Appends the record numbers listed under "subset"; for the other scope it adds nothing,
        // and an empty list stands for all items. It does not clear the list first, so calling it
        // twice in a row would enter each record twice.
        auto subset = [&] {
            if (scope == QLatin1String("subset"))
                for (const QString &i : expected.value("subset").split(','))
                    calc.itemSubset.append(i.toInt());
        };
        const QString p = scope + QLatin1Char('.');

        subset();
        const QVector<double> t = calc.fixedTotals();
        for (int k = 0; k < 8; ++k)
            QVERIFY2(near(t.at(k), expected.value(p + "total" + QString::number(k)).toDouble()),
                     qPrintable(QStringLiteral("kind %1: %2").arg(k).arg(t.at(k))));

        // Pairs a data set with the name of its expected figure. With "quantity" as second field
        // the figures are weighted by it; without it they are plain sums over the items.
        struct Check
        {
            StatDataSet set;
            const char *figure;
        } checks[] = {{dataSet(11, "pages", "quantity"), "sum_pages_by_quantity"},
                      {dataSet(11, "pages"), "sum_pages"},
                      {dataSet(12, "price", "quantity"), "avg_price_by_quantity"},
                      {dataSet(11, "length"), "sum_seconds"}};
        for (Check &c : checks) {
            StatValue out;
            calc.computeDataSet(&c.set, &out);
            // After computeDataSet() barLength holds the computed number itself, such as the sum
            // of pages, and not yet a length limited to 150.
            QVERIFY2(near(out.barLength, expected.value(p + c.figure).toDouble()), c.figure);
        }
        StatDataSet formula = dataSet(13);
        formula.script = QStringLiteral("f_price * 2");
        // The formula is worked out for each item and the results are added up, as
        // failingFormulaGivesZero() shows with small numbers.
        StatValue out;
        calc.computeDataSet(&formula, &out);
        QVERIFY(near(out.barLength, expected.value(p + "formula_price_twice").toDouble()));

        struct ChartCheck
        {
            QString source;
            QString weight;
            const char *figure;
        } charts[] = {{"genre", "", "genre_counts"},
                      {"genre", "quantity", "genre_by_quantity"},
                      {"tags", "", "tag_counts"}};
        for (const ChartCheck &c : charts) {
            QList<StatCategory> list;
            int total = 0, maximum = 0;
            calc.collectCategories(c.source, c.weight, &list, &total, &maximum);
            QCOMPARE(categoriesText(list), expected.value(p + c.figure));
            // Total and maximum are worked out again from the list, so both must agree with the
            // categories returned beside them.
            int sum = 0, max = 0;
            for (const StatCategory &cat : list) {
                sum += cat.value;
                max = qMax(max, cat.value);
            }
            QCOMPARE(total, sum);
            QCOMPARE(maximum, max);
        }

        // The whole computation of a setting, over the subset, then over all items: what was
        // worked out for some items must not stand in for the whole collection afterwards.
        StatSetting setting;
        setting.name = "Fixture";
        setting.dataSets = {dataSet(0), dataSet(11, "pages", "quantity"), dataSet(10)};
        setting.dataSets[2].sourceKey = "genre";
        calc.settings = {setting};
        calc.selectedIndex = 0;
        // The checks above have used the same object, so cached results and the subset are dropped
        // before the full computation.
        calc.cache.clear();
        calc.itemSubset.clear();
        subset();
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.size(), 3);
        QCOMPARE(calc.values.at(1).text, expected.value(p + "sum_pages_by_quantity"));
        QCOMPARE(categoriesText(calc.values.at(2).categories), expected.value(p + "genre_counts"));
        // recalc() uses up the subset: the list is empty afterwards, so the next call covers the
        // whole collection. This is why the figures below use the "all." keys in both rows.
        QVERIFY(calc.itemSubset.isEmpty());
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(0).text, expected.value("all.total0"));
        QCOMPARE(calc.values.at(1).text, expected.value("all.sum_pages_by_quantity"));
        QCOMPARE(categoriesText(calc.values.at(2).categories), expected.value("all.genre_counts"));
    }

    void cacheIsSharedByChartsOverTheSameFields()
    {
        CDataFile file(nullptr, nullptr);
        buildFixture(&file);
        CStatsCalc calc(&file);
        StatSetting setting;
        // Three chart kinds over two source fields, genre twice and tags once, so only two
        // computations are expected.
        setting.dataSets = {dataSet(8), dataSet(10), dataSet(9)};
        for (StatDataSet &d : setting.dataSets)
            d.sourceKey = "genre";
        setting.dataSets[2].sourceKey = "tags";
        calc.settings = {setting};
        QVERIFY(calc.recalc());
        QCOMPARE(calc.computeCount, 2);
        // Another order needs no new count: the cached categories are sorted for the data set, and
        // computeCount stays at 2.
        calc.settings[0].dataSets[1].sorting = 3;
        QVERIFY(calc.recalc());
        QCOMPARE(calc.computeCount, 2);
        const QList<StatCategory> &bars = calc.values.at(1).categories;
        for (int i = 1; i < bars.size(); ++i)
            QVERIFY(bars.at(i - 1).value >= bars.at(i).value);
        // Up to 5000 items an ordinary refresh drops everything; Refresh always does.
        calc.clearCache(false);
        QVERIFY(calc.cache.isEmpty());
    }

    void largeCollectionKeepsChartsUntilRefresh()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_FIXEDCATEGORY, "shelf", {"A", "B"});
        // Every third item, starting with item 0, goes to "B", which gives 4000 items in "A" and
        // 2000 in "B". The number has to be above 5000 for an ordinary refresh to keep charts.
        for (int i = 0; i < 6000; ++i)
            b.set(b.addItem(), "shelf", i % 3 ? "A" : "B");
        CStatsCalc calc(&file);
        StatSetting setting;
        // One chart and one sum, so that clearCache(false) has something to keep and something to
        // drop.
        setting.dataSets = {dataSet(8), dataSet(11)};
        calc.settings = {setting};
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(0).total, 6000);
        // Item 1 was in "A", so the true count falls to 3999. The kept chart still says 4000 until
        // clearCache(true) forces a new count.
        b.set(file.records.at(1), "shelf", "B");
        calc.clearCache(false);
        QCOMPARE(calc.cache.size(), 1);
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(0).categories.at(0).value, 4000);
        calc.clearCache(true);
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(0).categories.at(0).value, 3999);
    }

    void valueTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // 125 is 2 * 60 + 5.
        QTest::newRow("minutes") << 11 << 3 << 125.0 << "02:05";
        QTest::newRow("seconds") << 12 << 2 << 3725.0 << "01:02:05";
        // Hours are not wrapped into days and may take more than two digits.
        QTest::newRow("long hours") << 11 << 2 << 3600.0 * 1234 << "1234:00:00";
        // 61 seconds are split as a positive time and the sign goes in front of the whole text,
        // not onto one of its parts.
        QTest::newRow("negative time keeps its sign") << 11 << 2 << -61.0 << "-00:01:01";
        QTest::newRow("not a number has no time") << 12 << 2 << double(NAN) << "";
        // A sum keeps all its digits here, while the fixed kind in the last row is cut to six
        // significant digits and switches to an exponent.
        QTest::newRow("summation") << 11 << 0 << 1234567.5 << "1234567.5";
        // Averages are rounded to two decimals, but a whole number such as 42 is shown without
        // any.
        QTest::newRow("average with decimals") << 12 << 0 << 2.0 / 3 << "0.67";
        QTest::newRow("average whole") << 12 << 0 << 42.0 << "42";
        QTest::newRow("currency") << 13 << 1 << 12.5 << "$12.50";
        QTest::newRow("unknown format") << 13 << 7 << 12.5 << "";
        QTest::newRow("fixed kind") << 0 << 0 << 1234567.0 << "1.23457e+06";
    }

    void valueTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        CDataFile file(nullptr, nullptr);
        // The currency row takes its symbol, the place of the symbol and the decimals from these
        // members of the file: 12.5 becomes "$12.50".
        file.currencyPosition = 1;
        file.currencySymbol = "$";
        file.decimalsMode = 1;
        CStatsCalc calc(&file);
        QCOMPARE(calc.formatValue(value, kind, format), text);
    }

    void barLengths_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("length");
        QTest::newRow("zero") << 0.0 << 0.0;
        // The logarithm of 0.5 is negative, so values under 1 have to be held at 0 to avoid a
        // negative length.
        QTest::newRow("below one") << 0.5 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        // The scale is logarithmic: ln 10 * 6.5144 is about 15, a tenth of the full length of 150.
        QTest::newRow("ten") << 10.0 << std::log(10.0) * 6.5144;
        QTest::newRow("ten to the tenth") << 1e10 << 150.0;
        // Without the limit this would be about 450.
        QTest::newRow("beyond") << 1e30 << 150.0;
        // A result that is not a number would fail the comparison in barLengths(), so it has to be
        // turned into 0.
        QTest::newRow("not a number") << double(NAN) << 0.0;
    }

    void barLengths()
    {
        QFETCH(double, value);
        QFETCH(double, length);
        // 6.5144 rounds 150 / ln 10^10: a value of 10^10 falls short of the limit by 0.0004.
        QVERIFY(std::fabs(CStatsCalc::barLength(value) - length) < 1e-3);
    }

    void failingFormulaGivesZero()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_NUMBER, "price");
        // The prices are 3, 3, -1, 3, 3; only the third item makes the first formula reach the
        // undefined name.
        for (int i = 0; i < 5; ++i)
            b.set(b.addItem(), "price", i == 2 ? -1.0 : 3.0);
        CStatsCalc calc(&file);
        StatDataSet d = dataSet(13);
        d.script = "f_price < 0 ? undefined_name : f_price";
        StatValue out;
        calc.computeDataSet(&d, &out);
        // One failing item voids the whole result: it is 0, not the 12 that the other four items
        // would add up to.
        QCOMPARE(out.barLength, 0.0);
        d.script = "f_price";
        calc.computeDataSet(&d, &out);
        // 3 + 3 - 1 + 3 + 3 = 11. Using the same object again shows that the earlier failure
        // leaves nothing behind.
        QCOMPARE(out.barLength, 11.0);
    }

    void averageWithoutWeightHasNoBar()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_NUMBER, "price");
        CStatsCalc calc(&file);
        StatSetting setting;
        // No second quantity field is given and the collection has no items. A division of 0 by 0
        // would give a value that is not a number and fail the comparison with 0.
        setting.dataSets = {dataSet(12, "price")};
        calc.settings = {setting};
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(0).barLength, 0.0);
    }

    void pieGroupsTheRest_data()
    {
        // The limit of 15 slices is divided by the scale, and "Other" takes one of them: 15 / 1.5
        // = 10 leaves 9 categories, and 15 / 2 = 7.5, cut to 7, leaves 6.
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("kept");
        QTest::newRow("scale 1") << 1.0 << 14;
        QTest::newRow("scale 1.5") << 1.5 << 9;
        QTest::newRow("scale 2") << 2.0 << 6;
    }

    void pieGroupsTheRest()
    {
        QFETCH(double, scale);
        QFETCH(int, kept);
        // Declared before the file, which receives a pointer to it, so that it is destroyed after
        // the file.
        CAppSettings settings;
        settings.uiScale = scale;
        CDataFile file(nullptr, &settings);
        CStatsCalc calc(&file);
        StatValue v;
        // Added in rising order, while the check below expects 20 in front: grouping also sorts
        // the largest values to the start.
        for (int i = 1; i <= 20; ++i)
            v.categories.append({QString::number(i), i});
        calc.groupOther(&v, 15);
        QCOMPARE(v.categories.size(), kept + 1);
        QCOMPARE(v.categories.first().value, 20);
        QCOMPARE(v.categories.last().name, QStringLiteral("Other"));
        int rest = 0;
        // The smallest values end up in "Other": with 14 kept these are 1 to 6, which add up to
        // 21.
        for (int i = 1; i <= 20 - kept; ++i)
            rest += i;
        QCOMPARE(v.categories.last().value, rest);
    }

    void statusWithoutStatField()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_INTEGER, "quantity");
        b.addField(CDataFile::FT_STRING, "stat"); // not a Fixed Category: no status
        for (int q : {2, 3, 0})
            b.set(b.addItem(), "quantity", q);
        CStatsCalc calc(&file);
        const QVector<double> t = calc.fixedTotals();
        QCOMPARE(t.at(3), 3.0);
        // 2 + 3 + 0: the item with quantity 0 adds nothing.
        QCOMPARE(t.at(2), 5.0);
    }

    // --- stored settings ---------------------------------------------------------------------

    void storedTextRoundTrip()
    {
        CDataFile file(nullptr, nullptr);
        CStatsCalc calc(&file);
        StatSetting books;
        books.name = "Books";
        StatDataSet pie = dataSet(8);
        pie.name = "Pie Chart";
        pie.sourceKey = "genre";
        pie.sorting = 0;
        StatDataSet items = calc.templates.at(0);
        books.dataSets = {items, pie};
        calc.settings = {books};
        calc.saveSettings();
        QCOMPARE(file.statsVersion, QStringLiteral("1"));
        // The first entry is the selected index, and each further entry is one setting. [NAM] ends
        // its name, [|] separates data sets and [,] separates the twelve values of a set, which
        // keep their places even when empty.
        QCOMPARE(file.statsSettings,
                 QStringList({"0", "Books[NAM]Items in DB[,]0[,]0[,]0[,][,]30[,][,][,]0[,][,]0[,]0[|]"
                                   "Pie Chart[,]8[,]1[,]0[,]genre[,]30[,][,][,]0[,][,]0[,]0"}));

        StatSetting full;
        full.name = "Everything";
        StatDataSet script = dataSet(14, "a", "b");
        // The line break has to survive storing, because the script must come back exactly as it
        // was written.
        script.script = "var x = 1;\nDB.outRes(x);";
        script.colorScheme = 17;
        script.style = 3;
        script.outputFormat = 2;
        script.sorting = 3;
        script.width = -0;
        full.dataSets = {script};
        StatSetting empty;
        empty.name = "Empty";
        calc.settings = {books, full, empty};
        calc.selectedIndex = 2;
        calc.saveSettings();
        QCOMPARE(file.statsSettings.at(3), QStringLiteral("Empty[NAM]"));
        // A second object reads what the first one wrote, so nothing can come from memory.
        CStatsCalc again(&file);
        again.loadSettings();
        QCOMPARE(again.settings.size(), 3);
        QCOMPARE(again.selectedIndex, 2);
        QCOMPARE(again.settings.at(2).dataSets.size(), 0);
        // Comparing the stored form covers all saved values at once. The script is compared
        // directly as well, since a change made alike in both texts would not show here.
        QCOMPARE(CStatsCalc::settingText(again.settings.at(1)), CStatsCalc::settingText(full));
        QCOMPARE(again.settings.at(1).dataSets.at(0).script, script.script);
    }

    void emptyListGivesDefault()
    {
        CDataFile file(nullptr, nullptr);
        CStatsCalc calc(&file);
        // Loading from an empty list creates the "Default" setting and also writes it to the file,
        // as the two entries checked below show: the selected index and the setting.
        calc.loadSettings();
        QCOMPARE(calc.settings.size(), 1);
        QCOMPARE(calc.settings.at(0).name, QStringLiteral("Default"));
        QCOMPARE(calc.settings.at(0).dataSets.size(), 8);
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(calc.settings.at(0).dataSets.at(k).kind, k);
            QCOMPARE(calc.settings.at(0).dataSets.at(k).width, 15);
        }
        QCOMPARE(file.statsSettings.size(), 2);
        QCOMPARE(file.statsSettings.at(0), QStringLiteral("0"));
        QCOMPARE(file.statsVersion, QStringLiteral("1"));
        // Saving with no settings leaves the list empty.
        calc.settings.clear();
        calc.saveSettings();
        QVERIFY(file.statsSettings.isEmpty());
    }

    void oldIndexesBecomeKeys()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_NUMBER, "price");
        b.addField(CDataFile::FT_CATEGORY, "genre");
        file.statsVersion = "0";
        // In version "0" fields are stored by position: 2 is genre, and 99 lies beyond the three
        // fields and gives an empty key.
        file.statsSettings = QStringList{"0", "Old[NAM]Pie[,]8[,]1[,]0[,]2[,]30[,]99[,]x[,]0[,][,]0[,]0"};
        CStatsCalc calc(&file);
        calc.loadSettings();
        const StatDataSet &d = calc.settings.at(0).dataSets.at(0);
        QCOMPARE(d.sourceKey, QStringLiteral("genre"));
        QCOMPARE(d.quantityKey, QString());
        QCOMPARE(d.secondQuantityKey, QStringLiteral("title")); // "x" reads as index 0
        QCOMPARE(file.statsVersion, QStringLiteral("1"));
        // Loading also rewrites the stored text with keys and raises the version, so the positions
        // are not converted a second time.
        QVERIFY(file.statsSettings.at(1).contains("[,]genre[,]"));
    }

    void damagedTextsReadSafely_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected"); // settings: name:sets, kinds and schemes of set 0
        // A complete set of twelve values with kind 3 and color scheme 2; the rows below damage it
        // or put something broken beside it.
        const QString good = "A[,]3[,]0[,]2[,][,]30[,][,][,]0[,][,]0[,]0";
        // Set B has only two values. Reading the setting stops there, so the complete set after it
        // is lost as well and one set remains.
        QTest::newRow("short data set ends its setting")
                << QStringList{"0", "S[NAM]" + good + "[|]B[,]1[|]" + good} << 0 << "S:1 k3 c2";
        // 99 is brought down to 14, the script kind, and -4 up to 0.
        QTest::newRow("kind and scheme out of range are clamped")
                << QStringList{"0", "S[NAM]A[,]99[,]0[,]-4[,][,]30[,][,][,]0[,][,]0[,]0"} << 0
                << "S:1 k14 c0";
        // An index of 7 with two settings becomes 1, the last one. A setting without data sets is
        // kept.
        QTest::newRow("selected index beyond the list")
                << QStringList{"7", "S[NAM]" + good, "T[NAM]"} << 1 << "S:1 k3 c2|T:0";
        QTest::newRow("negative selected index") << QStringList{"-3", "S[NAM]" + good} << 0
                                                 << "S:1 k3 c2";
        // An index that is not a number reads as 0, and a text without [NAM] becomes a name with
        // no data sets.
        QTest::newRow("no name marker") << QStringList{"x", "Broken"} << 0 << "Broken:0";
        // The marker inside the name moves all later values by one place, so "name" stands where
        // the kind should be. containsMarker() can find such names before they are stored.
        QTest::newRow("name with a value marker no longer reads back")
                << QStringList{"0", "S[NAM]Bad[,]name[,]3[,]0[,]2[,][,]30[,][,][,]0[,][,]0[,]0"} << 0
                << "S:0";
    }

    void damagedTextsReadSafely()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        CDataFile file(nullptr, nullptr);
        file.statsVersion = "1";
        file.statsSettings = stored;
        CStatsCalc calc(&file);
        calc.loadSettings();
        QStringList parts;
        for (const StatSetting &s : calc.settings) {
            QString text = s.name + ':' + QString::number(s.dataSets.size());
            if (!s.dataSets.isEmpty())
                text += QStringLiteral(" k%1 c%2").arg(s.dataSets.at(0).kind).arg(s.dataSets.at(0).colorScheme);
            parts.append(text);
        }
        QCOMPARE(parts.join('|'), expected);
        QCOMPARE(calc.selectedIndex, selected);
    }

    void markersAreRecognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marker");
        // Brackets and commas alone are allowed; only the three exact sequences count, and in
        // capital letters.
        QTest::newRow("plain") << "Books [1], [2]" << false;
        QTest::newRow("name marker") << "a[NAM]b" << true;
        QTest::newRow("set marker") << "x[|]" << true;
        QTest::newRow("value marker") << "[,]" << true;
        QTest::newRow("other case") << "[nam]" << false;
    }

    void markersAreRecognised()
    {
        QFETCH(QString, text);
        QFETCH(bool, marker);
        QCOMPARE(CStatsCalc::containsMarker(text), marker);
    }

    // A script that lets events run may start another computation: it is refused, and the
    // running one finishes with its own values.
    void computationIsNotReentered()
    {
        CDataFile file(nullptr, nullptr);
        buildFixture(&file);
        CStatsCalc calc(&file);
        StatSetting setting;
        StatDataSet script = dataSet(14);
        script.script = "DB.outRes(5);";
        // The script stands between two other sets, so the outer computation still has work to do
        // after the nested call.
        setting.dataSets = {dataSet(0), script, dataSet(0)};
        calc.settings = {setting};
        // Starts at -1 to tell a runner that was never called from a nested call that was refused,
        // which sets 0.
        int nested = -1;
        calc.scriptRunner = [&](const QString &, bool *error) {
            nested = calc.recalc() ? 1 : 0;
            *error = false;
            return 5.0;
        };
        QVERIFY(calc.recalc());
        QCOMPARE(nested, 0);
        // Three values show that the refused call did not clear or replace the results of the
        // running one.
        QCOMPARE(calc.values.size(), 3);
        QCOMPARE(calc.values.at(1).text, QStringLiteral("5"));
        // The flag must be down again, or each later recalc() would be refused.
        QVERIFY(!calc.busy);
        // A failing script shows 0.
        calc.cache.clear();
        calc.scriptRunner = [](const QString &, bool *error) {
            *error = true;
            // The 7 has to be ignored because the error flag is set. This differs from the script
            // host, which returns what was reported before a failure.
            return 7.0;
        };
        QVERIFY(calc.recalc());
        QCOMPARE(calc.values.at(1).text, QStringLiteral("0"));
    }

    void sourceKeyFallsBackToFirstCategory()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_TAGS, "tags", {"a"});
        b.set(b.addItem(), "tags", QVariantList{0});
        CStatsCalc calc(&file);
        StatSetting setting;
        setting.dataSets = {dataSet(8)};
        // No field has this key. recalc() replaces it in the setting itself, not just for the one
        // computation, and passes over "title" because a plain string field has no categories.
        setting.dataSets[0].sourceKey = "gone";
        calc.settings = {setting};
        QVERIFY(calc.recalc());
        QCOMPARE(calc.settings.at(0).dataSets.at(0).sourceKey, QStringLiteral("tags"));
        QCOMPARE(calc.values.at(0).total, 1);
    }
};

SK_TEST_MAIN_CORE(TestStatsCalc)
#include "tst_statscalc.moc"
