#include "cdatafile.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <limits>

class TestFormula : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void evaluate_data();
    void evaluate();
    void everyEvaluationStartsAfresh();
    void endlessFormulaIsStopped();
    void noSecondFormulaWhileOneRuns();
    void recalcIntoField_data();
    void recalcIntoField();
    void failingRecalcChangesNothing_data();
    void failingRecalcChangesNothing();
    void formulaFields();

private:
    std::unique_ptr<CDataFile> m_file;
    CDataFile::slinedata *m_item = nullptr;
    int m_price = 0, m_count = 0, m_stars = 0, m_pages = 0, m_cat = 0, m_when = 0, m_notes = 0,
        m_calc = 0, m_text = 0;
};

void TestFormula::init()
{
    m_file = std::make_unique<CDataFile>(nullptr, nullptr);
    SkCollectionBuilder b(m_file.get());
    m_price = b.addField(CDataFile::FT_NUMBER, "price");
    m_count = b.addField(CDataFile::FT_INTEGER, "count");
    m_stars = b.addField(CDataFile::FT_RATING, "stars");
    m_pages = b.addField(CDataFile::FT_STRING, "pages");
    m_cat = b.addField(CDataFile::FT_CATEGORY, "cat");
    m_when = b.addField(CDataFile::FT_DATE, "when");
    m_notes = b.addField(CDataFile::FT_TEXT, "notes");
    m_calc = b.addField(CDataFile::FT_FORMULA, "calc", {"f_price * 10"});
    m_text = b.addField(CDataFile::FT_FORMULA, "label", {"f_pages"});
    m_file->fields[m_text].flags = 2;
    b.addItem();
    b.addItem();
    m_item = b.addItem();
    SkCollectionBuilder::value<double>(m_item, m_price) = 4.5;
    SkCollectionBuilder::value<int>(m_item, m_count) = 3;
    SkCollectionBuilder::value<int>(m_item, m_stars) = 4;
    SkCollectionBuilder::value<QString>(m_item, m_pages) = "12";
    SkCollectionBuilder::value<QString>(m_item, m_cat) = "7.25";
    SkCollectionBuilder::value<int>(m_item, m_when) = 2020 << 16 | 3 << 8 | 15;
    SkCollectionBuilder::value<QString>(m_item, m_notes) = "99";
}

void TestFormula::cleanup()
{
    m_file.reset();
}

void TestFormula::evaluate_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << "f_price * 2" << 9.0;
    QTest::newRow("integer and rating") << "f_count + f_stars" << 7.0;
    QTest::newRow("string as number") << "f_pages * 2" << 24.0;
    QTest::newRow("category single precision") << "f_cat" << double(7.25f);
    QTest::newRow("date at midnight")
            << "f_when.getFullYear() * 10000 + (f_when.getMonth() + 1) * 100 + f_when.getDate()"
               " + f_when.getHours()"
            << 20200315.0;
    QTest::newRow("position") << "item_id + 1" << 3.0;
    QTest::newRow("item count") << "db_total * 10" << 30.0;
    QTest::newRow("text defines nothing") << "typeof f_notes == 'undefined' ? 1 : 0" << 1.0;
    QTest::newRow("script error") << "f_price +* 2" << qQNaN();
    QTest::newRow("unknown field") << "f_gone + 1" << qQNaN();
}

void TestFormula::evaluate()
{
    QFETCH(QString, formula);
    QFETCH(double, expected);
    bool nan = false;
    const double v = m_file->evaluateFormula(m_item->values, formula, 3, &nan, 2);
    QCOMPARE(nan, std::isnan(expected));
    if (!std::isnan(expected))
        QCOMPARE(v, expected);
}

void TestFormula::everyEvaluationStartsAfresh()
{
    bool nan = false;
    QCOMPARE(m_file->evaluateFormula(m_item->values, "leaked = 41; db_total", 3, &nan, 2), 3.0);
    // Neither a global the last formula made nor db_total of the last evaluation is seen.
    QCOMPARE(m_file->evaluateFormula(m_item->values,
                                     "(typeof leaked) + (typeof this['db_' + 'total']) == "
                                     "'undefinedundefined' ? 1 : 0",
                                     3,
                                     &nan,
                                     2),
             1.0);
    // Nothing but the standard objects and the item's variables.
    QCOMPARE(m_file->evaluateFormula(m_item->values,
                                     "typeof print + typeof gc + typeof version == "
                                     "'undefinedundefinedundefined' ? 1 : 0",
                                     3, &nan, 2),
             1.0);
    // A field variable of an earlier item or collection is never seen either.
    m_file->evaluateFormula(m_item->values, "f_price", 3, &nan, 2);
    CDataFile other(nullptr, nullptr);
    SkCollectionBuilder b(&other);
    b.addField(CDataFile::FT_INTEGER, "count");
    CDataFile::slinedata *item = b.addItem();
    other.evaluateFormula(item->values, "f_price", 1, &nan, 0);
    QVERIFY(nan);
    m_file->evaluateFormula(m_item->values, "typeof f_price", 3, &nan, 2);
    QVERIFY(nan); // "typeof f_price" is a text: its number is NaN, and no error was raised
    QCOMPARE(m_file->evaluateFormula(m_item->values,
                                     "typeof f_price == 'number' ? 1 : 0",
                                     3,
                                     &nan,
                                     2),
             1.0);
    QCOMPARE(m_file->evaluateFormula(m_item->values, "Math.max(2, 3)", 3, &nan, 2), 3.0);
}

void TestFormula::endlessFormulaIsStopped()
{
    QElapsedTimer clock;
    clock.start();
    bool nan = false;
    m_file->evaluateFormula(m_item->values, "while(1){}", 3, &nan, 2);
    QVERIFY(nan);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));

    m_file->fields[m_text].values[0] = "for(;;){}";
    clock.restart();
    m_file->computeFormulaField(m_item->values, m_text, 2);
    QVERIFY(clock.elapsed() < 2500);
    QVERIFY(SkCollectionBuilder::value<CDataFile::sformulavalue>(m_item, m_text)
                    .text.contains("stopped"));
    // The engine goes on working afterwards.
    QCOMPARE(m_file->evaluateFormula(m_item->values, "f_price + 1", 3, &nan, 2), 5.5);
}

void TestFormula::noSecondFormulaWhileOneRuns()
{
    bool innerFailed = false;
    double inner = 0;
    QTimer::singleShot(150, [&] {
        bool nan = false;
        inner = m_file->evaluateFormula(m_item->values, "f_price", 3, &nan, 2, &innerFailed);
    });
    bool nan = false;
    bool failed = true;
    const double outer = m_file->evaluateFormula(
            m_item->values, "var t = Date.now(); while (Date.now() - t < 600) {} f_price * 2", 3,
            &nan, 2, &failed);
    QVERIFY(innerFailed);
    QVERIFY(std::isnan(inner));
    QVERIFY(!failed);
    QCOMPARE(outer, 9.0);
}

void TestFormula::recalcIntoField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("stored");
    const double big = std::numeric_limits<int>::max();
    QTest::newRow("rating above") << "stars"
                                  << "7.9" << 5.0;
    QTest::newRow("rating below") << "stars"
                                  << "-2" << 0.0;
    QTest::newRow("rating cut") << "stars"
                                << "3.9" << 3.0;
    QTest::newRow("rating nan") << "stars"
                                << "0/0" << 0.0;
    QTest::newRow("integer cut toward zero") << "count"
                                             << "-2.7" << -2.0;
    QTest::newRow("integer nan") << "count"
                                 << "f_price / 'x'" << 0.0;
    QTest::newRow("integer too large") << "count"
                                       << "1e12" << big;
    QTest::newRow("number") << "price"
                            << "f_price * 2 + item_id" << 11.0;
}

void TestFormula::recalcIntoField()
{
    QFETCH(QString, key);
    QFETCH(QString, formula);
    QFETCH(double, stored);
    m_file->recalcField(formula, key);
    const int index = m_file->findFieldByKey(key);
    const double got = m_file->fields[index].type == CDataFile::FT_NUMBER
                               ? SkCollectionBuilder::value<double>(m_item, index)
                               : SkCollectionBuilder::value<int>(m_item, index);
    QCOMPARE(got, stored);
}

void TestFormula::failingRecalcChangesNothing_data()
{
    QTest::addColumn<QString>("formula");
    QTest::newRow("syntax error") << "f_price +* 2";
    QTest::newRow("fails for the last item only") << "item_id == 2 ? f_gone : 1";
    QTest::newRow("thrown value") << "if (item_id > 0) throw 3; 1";
    QTest::newRow("runs too long") << "if (item_id == 1) while (1) {} 1";
}

void TestFormula::failingRecalcChangesNothing()
{
    QFETCH(QString, formula);
    for (int i = 0; i < 3; ++i)
        SkCollectionBuilder::value<int>(m_file->records[i], m_count) = 10 + i;
    QVERIFY(!m_file->recalcField(formula, "count"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(SkCollectionBuilder::value<int>(m_file->records[i], m_count), 10 + i);
    // The same field takes a sound formula's results.
    QVERIFY(m_file->recalcField("item_id * 2", "count"));
    QCOMPARE(SkCollectionBuilder::value<int>(m_file->records[2], m_count), 4);
    QVERIFY(!m_file->recalcField("1", "pages")); // a String field takes no result
}

void TestFormula::formulaFields()
{
    auto &calc = SkCollectionBuilder::value<CDataFile::sformulavalue>(m_item, m_calc);
    auto &label = SkCollectionBuilder::value<CDataFile::sformulavalue>(m_item, m_text);
    QCOMPARE(m_file->updateFormulas(m_item->values, 2), 2);
    QCOMPARE(calc.number, 45.0); // the field's default expression
    QCOMPARE(label.text, QStringLiteral("12"));

    // An expression of its own; texts read in the standard form (a word reads as 0).
    calc.expression = "f_cat * 4 + item_id";
    SkCollectionBuilder::value<QString>(m_item, m_pages) = "many";
    m_file->updateFormulas(m_item->values, 2);
    QCOMPARE(calc.number, 31.0);
    QCOMPARE(label.text, QStringLiteral("0"));
    SkCollectionBuilder::value<QString>(m_item, m_pages) = "1,234.5";
    m_file->updateFormulas(m_item->values, 2);
    QCOMPARE(label.text, QStringLiteral("0"));

    // A formula field never sees another one's result.
    label.expression = "typeof f_calc";
    m_file->computeFormulaField(m_item->values, m_text, 2);
    QCOMPARE(label.text, QStringLiteral("undefined"));
    // A field of another type is left alone.
    m_file->computeFormulaField(m_item->values, m_price, 2);
    QCOMPARE(SkCollectionBuilder::value<double>(m_item, m_price), 4.5);
}

SK_TEST_MAIN_CORE(TestFormula)
#include "tst_formula.moc"
