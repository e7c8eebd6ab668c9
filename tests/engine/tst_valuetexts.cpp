#include "cdatafile.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QTemporaryDir>

class TestValueTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void displayText_data();
    void displayText();
    void outsideTheTemplate();
    void partialDate_data();
    void partialDate();
    void parseNumber_data();
    void parseNumber();
    void unicodeEscapes();
    void highlight_data();
    void highlight();
    void highlightFollowsQuickSearch();
    void htmlText();
    void uniqueFileName();
    void waitKeepsEventsRunning();
};

void TestValueTexts::displayText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("currencyField");
    QTest::addColumn<bool>("currencyForm");
    QTest::addColumn<int>("position"); // currency symbol: 1 before, 2 after
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("authorsReversed");
    QTest::addColumn<QString>("expected");
    const QString usual = QStringLiteral("MM/dd/yyyy");
    const QString star(QChar(0x2605));
    const int n = CDataFile::FT_NUMBER;
    const int i = CDataFile::FT_INTEGER;
    const int d = CDataFile::FT_DATE;
    auto date = [](int y, int m, int dd) {
        return QVariant(SkCollectionBuilder::packDate(y, m, dd));
    };
    QTest::newRow("number") << n << QVariant(3.14159) << true << false << 1 << 1 << usual << ""
                            << "3.14159";
    QTest::newRow("number, symbol before, two decimals")
            << n << QVariant(3.14159) << true << true << 1 << 1 << usual << ""
            << "$3.14";
    QTest::newRow("number, symbol before, general")
            << n << QVariant(3.14159) << true << true << 1 << 0 << usual << ""
            << "$3.14159";
    QTest::newRow("number, not a currency field")
            << n << QVariant(3.14159) << false << true << 1 << 1 << usual << ""
            << "3.14159";
    QTest::newRow("number, no symbol position")
            << n << QVariant(2.5) << true << true << 0 << 1 << usual << ""
            << "2.50";
    QTest::newRow("number, six digits")
            << n << QVariant(1234567.0) << false << false << 0 << 0 << usual << ""
            << "1.23457e+06";
    QTest::newRow("integer, symbol after, two decimals")
            << i << QVariant(12) << true << true << 2 << 1 << usual << ""
            << "12.00$";
    QTest::newRow("integer, symbol after, general")
            << i << QVariant(12) << true << true << 2 << 0 << usual << ""
            << "12$";
    QTest::newRow("integer plain") << i << QVariant(-7) << true << false << 2 << 1 << usual << ""
                                   << "-7";
    QTest::newRow("formula number in currency")
            << int(CDataFile::FT_FORMULA) << QVariant(0.5) << true << true << 1 << 1 << usual << ""
            << "$0.50";
    QTest::newRow("date MM/dd/yyyy")
            << d << date(1999, 7, 4) << false << false << 0 << 0 << usual << ""
            << "07/04/1999";
    QTest::newRow("date dd/MM/yyyy")
            << d << date(1999, 7, 4) << false << false << 0 << 0 << "dd/MM/yyyy"
            << ""
            << "04/07/1999";
    QTest::newRow("date yyyy/MM/dd")
            << d << date(1999, 7, 4) << false << false << 0 << 0 << "yyyy/MM/dd"
            << ""
            << "1999/07/04";
    QTest::newRow("date yyyy/dd/MM")
            << d << date(1999, 7, 4) << false << false << 0 << 0 << "yyyy/dd/MM"
            << ""
            << "1999/04/07";
    QTest::newRow("date without day")
            << d << date(2015, 3, 0) << false << false << 0 << 0 << usual << ""
            << "";
    QTest::newRow("year alone") << d << date(2015, 0, 0) << false << false << 0 << 0 << usual << ""
                                << "";
    QTest::newRow("impossible date")
            << d << date(2015, 2, 30) << false << false << 0 << 0 << usual << ""
            << "";
    QTest::newRow("string") << int(CDataFile::FT_STRING) << QVariant("  as typed ") << false
                            << false << 0 << 0 << usual << ""
                            << "  as typed ";
    QTest::newRow("tags, index outside skipped")
            << int(CDataFile::FT_TAGS) << QVariant(QVariantList {0, 7}) << false << false << 0 << 0
            << usual << ""
            << "a; ";
    QTest::newRow("tags in stored order")
            << int(CDataFile::FT_TAGS) << QVariant(QVariantList {2, -1, 0}) << false << false << 0
            << 0 << usual << ""
            << "c; a; ";
    QTest::newRow("rating 3") << int(CDataFile::FT_RATING) << QVariant(3) << false << false << 0
                              << 0 << usual << "" << QString(3, star[0]);
    QTest::newRow("rating 0") << int(CDataFile::FT_RATING) << QVariant(0) << false << false << 0
                              << 0 << usual << ""
                              << "";
    QTest::newRow("rating negative")
            << int(CDataFile::FT_RATING) << QVariant(-2) << false << false << 0 << 0 << usual << ""
            << "";
    const QVariant names(QStringList {QStringLiteral(" Ronald  Reuel Tolkien Junior"),
                                      QStringLiteral("Frank Herbert"),
                                      QStringLiteral("Homer")});
    QTest::newRow("authors") << int(CDataFile::FT_AUTHORS) << names << false << false << 0 << 0
                             << usual << "false"
                             << "Ronald Reuel Tolkien Junior; Frank Herbert; Homer";
    QTest::newRow("authors reversed")
            << int(CDataFile::FT_AUTHORS) << names << false << false << 0 << 0 << usual << "true"
            << "Tolkien Ronald Reuel; Herbert Frank; Homer";
    QTest::newRow("location") << int(CDataFile::FT_LOCATION) << QVariant(QPointF(51.5, -0.125))
                              << false << false << 0 << 0 << usual << ""
                              << "51.5; -0.125";
    QTest::newRow("time") << int(CDataFile::FT_TIME)
                          << QVariant(SkCollectionBuilder::packTime(13, 45, 10)) << false << false
                          << 0 << 0 << usual << ""
                          << "13:45";
    QTest::newRow("invalid time") << int(CDataFile::FT_TIME)
                                  << QVariant(SkCollectionBuilder::packTime(25, 0)) << false
                                  << false << 0 << 0 << usual << ""
                                  << "";
    QTest::newRow("image list") << int(CDataFile::FT_IMAGELIST)
                                << QVariant(QStringList {QStringLiteral("1:a")}) << false << true
                                << 0 << 0 << usual << ""
                                << "";
    QTest::newRow("type 12") << int(CDataFile::FT_NOEDITOR) << QVariant(5) << false << true << 0
                             << 0 << usual << ""
                             << "";
}

void TestValueTexts::displayText()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, currencyField);
    QFETCH(bool, currencyForm);
    QFETCH(int, position);
    QFETCH(int, decimals);
    QFETCH(QString, dateFormat);
    QFETCH(QString, authorsReversed);
    QFETCH(QString, expected);
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    builder.addField(type,
                     QStringLiteral("f"),
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                     currencyField ? 1 : 0);
    file.currencyPosition = position;
    file.currencySymbol = QStringLiteral("$");
    file.decimalsMode = decimals;
    file.dateFormat = dateFormat;
    file.options.insert(QStringLiteral("rew_author_name"), authorsReversed);
    CDataFile::slinedata *item = builder.addItem();
    builder.set(item, QStringLiteral("f"), value);
    QCOMPARE(file.getValueText(item->values, 0, currencyForm), expected);
}

void TestValueTexts::outsideTheTemplate()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    builder.addField(CDataFile::FT_STRING, QStringLiteral("f"));
    CDataFile::slinedata *item = builder.addItem();
    QVERIFY(file.getValueText(item->values, -1, false).isNull());
    QVERIFY(file.getValueText(item->values, 1, false).isNull());
    QVERIFY(file.getValueText(QVector<void *>(), 0, false).isNull());
}

void TestValueTexts::partialDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("year alone") << 2015 << 0 << 0 << "MM/dd/yyyy"
                                << "-/-/2015";
    QTest::newRow("full MM/dd/yyyy") << 1999 << 7 << 4 << "MM/dd/yyyy"
                                     << "07/04/1999";
    QTest::newRow("no day dd/MM/yyyy") << 2015 << 3 << 0 << "dd/MM/yyyy"
                                       << "-/03/2015";
    QTest::newRow("no month yyyy/MM/dd") << 2015 << 0 << 9 << "yyyy/MM/dd"
                                         << "2015/-/09";
    QTest::newRow("yyyy/dd/MM") << 2015 << 3 << 4 << "yyyy/dd/MM"
                                << "2015/04/03";
    QTest::newRow("mask without slashes") << 2015 << 3 << 0 << "ddMMyyyy"
                                          << "2015/03/-";
    QTest::newRow("no year") << 0 << 5 << 6 << "yyyy/MM/dd"
                             << "-/05/06";
    QTest::newRow("negative year") << -44 << 3 << 15 << "dd/MM/yyyy"
                                   << "15/03/-0044";
    QTest::newRow("short year padded") << 5 << 1 << 1 << "yyyy/MM/dd"
                                       << "0005/01/01";
    QTest::newRow("unknown part keeps its separator") << 1999 << 7 << 4 << "MM/xx/yyyy"
                                                      << "07//1999";
    QTest::newRow("one-letter part adds nothing") << 1999 << 7 << 4 << "M/dd/yyyy"
                                                  << "/04/1999";
}

void TestValueTexts::partialDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(CDataFile::formatPartialDate(year, month, day, mask), expected);
}

void TestValueTexts::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("locale form") << "1,234.5" << 1234.5;
    QTest::newRow("other grouping") << "1.234,5" << 1234.5;
    QTest::newRow("blank groups") << "1 234" << 1234.0;
    QTest::newRow("comma decimal") << "12,5" << 12.5;
    QTest::newRow("apostrophe groups") << "1'000'000" << 1000000.0;
    QTest::newRow("many groups then decimal") << "1.234.567,5" << 1234567.5;
    QTest::newRow("number inside text") << "price: 42 EUR" << 42.0;
    QTest::newRow("two same, not groups") << "1.2.3" << 0.0;
    QTest::newRow("mixed separators") << "1,2.3'4" << 0.0;
    QTest::newRow("decimal after short group") << "1.23,4" << 0.0;
    QTest::newRow("no digits") << "abc" << 0.0;
    QTest::newRow("negative in locale form") << "-3.5" << -3.5;
}

void TestValueTexts::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    CDataFile file(nullptr, nullptr);
    QCOMPARE(file.parseNumber(text), double(float(expected)));
    QCOMPARE(CDataFile::parseNumberExact(text), expected);
}

void TestValueTexts::unicodeEscapes()
{
    QCOMPARE(CDataFile::decodeUnicodeEscapes(QStringLiteral("a\\u0041b")), QStringLiteral("aAb"));
    QCOMPARE(CDataFile::decodeUnicodeEscapes(QStringLiteral("\\u00e9t\\u00E9")),
             QString::fromUtf8("été"));
    QCOMPARE(CDataFile::decodeUnicodeEscapes(QStringLiteral("\\u005cu0042")), QStringLiteral("B"));
    QCOMPARE(CDataFile::decodeUnicodeEscapes(QStringLiteral("x\\uzzzzy")),
             QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    QCOMPARE(CDataFile::decodeUnicodeEscapes(QStringLiteral("plain \\n")),
             QStringLiteral("plain \\n"));
}

void TestValueTexts::highlight_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    const QString on = QStringLiteral("<span style=\"background-color: #ff0000\">");
    QTest::newRow("every match, case kept")
            << "<p>Dune, dune</p>"
            << "dune"
            << "<p>" + on + "Dune</span>, " + on + "dune</span></p>";
    QTest::newRow("anchor tags intact") << "<a href=\"href.html\">href</a>"
                                        << "href"
                                        << "<a href=\"href.html\">" + on + "href</span></a>";
    QTest::newRow("image tags intact") << "<img src=\"x.png\">x"
                                       << "x"
                                       << "<img src=\"x.png\">" + on + "x</span>";
    QTest::newRow("empty search") << "<p>x</p>"
                                  << ""
                                  << "<p>x</p>";
}

void TestValueTexts::highlight()
{
    QFETCH(QString, html);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    QCOMPARE(CDataFile::highlightMatches(html, search, QColor(Qt::red)), expected);
}

void TestValueTexts::highlightFollowsQuickSearch()
{
    CDataFile file(nullptr, nullptr);
    CDataFile::sfiltercond condition;
    condition.value = QStringLiteral("b");
    file.searchFilter.conditions.append(condition);
    QCOMPARE(CDataFile::highlightText(&file, QStringLiteral("abc"), Qt::red), QStringLiteral("abc"));
    file.activeFilter = 1;
    QCOMPARE(CDataFile::highlightText(&file, QStringLiteral("abc"), Qt::red),
             QStringLiteral("a<span style=\"background-color: #ff0000\">b</span>c"));
}

void TestValueTexts::htmlText()
{
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(true);
    font.setUnderline(true);
    QCOMPARE(CDataFile::makeHtmlText(QStringLiteral("a\nb"),
                                     Qt::AlignHCenter,
                                     QColor(0x10, 0x20, 0x30),
                                     font),
             QStringLiteral("<div align=\"center\"><font color=\"#102030\" style=\"font-size: "
                            "12pt; font-family='Arial'\">"
                            "<b><u>a<br>b</b></u></font></div>"));
    QFont pixels(QStringLiteral("Sans"));
    pixels.setPixelSize(9);
    pixels.setItalic(true);
    QCOMPARE(CDataFile::makeHtmlText(QStringLiteral("t"), Qt::AlignRight, Qt::black, pixels),
             QStringLiteral("<div align=\"right\"><font color=\"#000000\" style=\"font-size: 9px; "
                            "font-family='Sans'\">"
                            "<i>t</i></font></div>"));
}

void TestValueTexts::uniqueFileName()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("books"));
    QCOMPARE(CDataFile::uniqueFileName(base), base);
    QFile(base + QStringLiteral(".zfk")).open(QIODevice::WriteOnly);
    QCOMPARE(CDataFile::uniqueFileName(base), base + QStringLiteral("1"));
    QVERIFY(QDir().mkdir(base + QStringLiteral("1")));
    QCOMPARE(CDataFile::uniqueFileName(base), base + QStringLiteral("2"));
}

void TestValueTexts::waitKeepsEventsRunning()
{
    bool served = false;
    QTimer::singleShot(0, this, [&served] { served = true; });
    QElapsedTimer clock;
    clock.start();
    CDataFile::waitMs(30);
    QVERIFY(served);
    QVERIFY(clock.elapsed() >= 25);
}

SK_TEST_MAIN_CORE(TestValueTexts)
#include "tst_valuetexts.moc"
