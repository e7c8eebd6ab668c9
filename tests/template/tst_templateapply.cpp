#include "ctemplateapply.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QVector<int>)

// Applying an edited template: type changes convert every stored value, new fields get
// defaults, removed fields leave every item.
class TestTemplateApply : public QObject
{
    Q_OBJECT

    // One value of each source type, with the text and number a conversion should keep.
    struct Sample
    {
        int type;
        QVariant value;
        QString text;
        bool hasNumber;
        double number;
    };

    static QList<Sample> samples()
    {
        return {
                {CDataFile::FT_NUMBER, 1234567.125, QStringLiteral("1234567.125"), true, 1234567.125},
                {CDataFile::FT_INTEGER, 42, QStringLiteral("42"), true, 42},
                {CDataFile::FT_DATE, SkCollectionBuilder::packDate(2015, 3, 7),
                 QStringLiteral("07/03/2015"), false, 0},
                {CDataFile::FT_STRING, QStringLiteral("12.5"), QStringLiteral("12.5"), true, 12.5},
                {CDataFile::FT_TEXT, QStringLiteral("line one\nline two"),
                 QStringLiteral("line one\nline two"), false, 0},
                {CDataFile::FT_CATEGORY, QStringLiteral("Hardcover"), QStringLiteral("Hardcover"),
                 false, 0},
                {CDataFile::FT_FIXEDCATEGORY, QStringLiteral("3"), QStringLiteral("3"), true, 3},
                {CDataFile::FT_TAGS, QVariantList {0, 2},
                 QStringLiteral("Space; Mind"), false, 0},
                {CDataFile::FT_RATING, 4, QStringLiteral("4"), true, 4},
                {CDataFile::FT_LOCATION, QPointF(48.1375, 11.575), QStringLiteral("48.1375 11.575"),
                 false, 0},
                {CDataFile::FT_TIME, SkCollectionBuilder::packTime(14, 5, 30),
                 QStringLiteral("14:05:30"), false, 0},
                {CDataFile::FT_FORMULA, 2.5, QStringLiteral("2.5"), true, 2.5},
                {CDataFile::FT_IMAGELIST, QStringList {QStringLiteral("7:Cover")}, QString(), false, 0},
                {CDataFile::FT_AUTHORS, QStringList {QStringLiteral("Ann Lee"), QStringLiteral("Bo Yu")},
                 QStringLiteral("Ann Lee; Bo Yu"), false, 0},
        };
    }

    static QList<int> offeredTypes()
    {
        return {CDataFile::FT_NUMBER, CDataFile::FT_INTEGER, CDataFile::FT_DATE,
                CDataFile::FT_STRING, CDataFile::FT_TEXT, CDataFile::FT_CATEGORY,
                CDataFile::FT_FIXEDCATEGORY, CDataFile::FT_TAGS, CDataFile::FT_RATING,
                CDataFile::FT_LOCATION, CDataFile::FT_TIME, CDataFile::FT_FORMULA,
                CDataFile::FT_IMAGELIST};
    }

    // A collection of `count` items whose field "f" (after "title") holds `value`.
    static void build(CDataFile &file, int type, const QVariant &value, int count)
    {
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        file.dateFormat = QStringLiteral("dd/MM/yyyy");
        b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        const QStringList tags = {QStringLiteral("Space"), QStringLiteral("Ocean"),
                                  QStringLiteral("Mind")};
        b.addField(type, QStringLiteral("f"), type == CDataFile::FT_TAGS ? tags : QStringList());
        for (int i = 0; i < count; ++i) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), QStringLiteral("Item %1").arg(i));
            if (type == CDataFile::FT_FORMULA)
                SkCollectionBuilder::value<CDataFile::sformulavalue>(item, 1).number = value.toDouble();
            else
                b.set(item, QStringLiteral("f"), value);
        }
    }

    static QVector<CDataFile::sfielddata> retyped(const CDataFile &file, int index, int type)
    {
        QVector<CDataFile::sfielddata> working = file.fields;
        working[index].type = type;
        if (type != CDataFile::FT_TAGS)
            working[index].values.clear();
        return working;
    }

private slots:
    // Every pair of types the editor offers, over 1,000 items: each stored value is what the
    // new type can hold of the old one.
    void conversionTable_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (const Sample &s : samples()) {
            for (const int to : offeredTypes()) {
                if (to != s.type)
                    QTest::addRow("%s to %s", qPrintable(CDataFile::getTypeName(s.type)),
                                  qPrintable(CDataFile::getTypeName(to)))
                            << s.type << to;
            }
        }
    }

    void conversionTable()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Sample s;
        for (const Sample &candidate : samples()) {
            if (candidate.type == from)
                s = candidate;
        }
        CDataFile file(nullptr, nullptr);
        build(file, from, s.value, 1000);
        const CTemplateApply::Outcome outcome = CTemplateApply::apply(&file, retyped(file, 1, to),
                                                                      file.pages);
        QCOMPARE(outcome.convertedFields, 1);
        QCOMPARE(file.fields.at(1).type, to);
        QVERIFY(file.defaultRecord);
        QCOMPARE(file.defaultRecord->values.size(), 2);

        for (CDataFile::slinedata *item : qAsConst(file.records)) {
            QCOMPARE(item->values.size(), 2);
            void *v = item->values.at(1);
            QVERIFY(v);
            switch (to) {
            case CDataFile::FT_NUMBER:
                QCOMPARE(*static_cast<double *>(v), s.hasNumber ? s.number : 0.0);
                break;
            case CDataFile::FT_INTEGER:
                QCOMPARE(*static_cast<int *>(v), s.hasNumber ? int(std::floor(s.number + 0.5)) : 0);
                break;
            case CDataFile::FT_DATE:
                QCOMPARE(*static_cast<int *>(v),
                         from == CDataFile::FT_DATE ? s.value.toInt() : 0);
                break;
            case CDataFile::FT_STRING:
            case CDataFile::FT_TEXT:
            case CDataFile::FT_CATEGORY:
            case CDataFile::FT_FIXEDCATEGORY:
                QCOMPARE(*static_cast<QString *>(v), s.text);
                break;
            case CDataFile::FT_RATING: {
                const bool stars = s.hasNumber && s.number >= 0 && s.number <= 5;
                QCOMPARE(*static_cast<int *>(v), stars ? int(std::floor(s.number + 0.5)) : 1);
                break;
            }
            case CDataFile::FT_LOCATION: {
                const auto *l = static_cast<CDataFile::slocationvalue *>(v);
                const QPointF expected = from == CDataFile::FT_LOCATION ? s.value.toPointF()
                                                                         : QPointF();
                QCOMPARE(l->latitude, expected.x());
                QCOMPARE(l->longitude, expected.y());
                break;
            }
            case CDataFile::FT_TIME:
                QCOMPARE(*static_cast<int *>(v), from == CDataFile::FT_TIME ? s.value.toInt() : 0);
                break;
            case CDataFile::FT_TAGS:
                QVERIFY(static_cast<QList<int> *>(v)->isEmpty());
                break;
            case CDataFile::FT_FORMULA:
                QVERIFY(static_cast<CDataFile::sformulavalue *>(v)->expression.isEmpty());
                break;
            case CDataFile::FT_IMAGELIST:
                QVERIFY(static_cast<CDataFile::ImageList *>(v)->isEmpty());
                break;
            default:
                QFAIL("type not covered");
            }
        }
        // The title beside it is untouched.
        QCOMPARE(SkCollectionBuilder::value<QString>(file.records.at(999), 0),
                 QStringLiteral("Item 999"));
    }

    // Values that go to a text type and back come back whole.
    void roundTripThroughText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        const QString dmy = QStringLiteral("dd/MM/yyyy");
        QTest::newRow("number, full precision") << int(CDataFile::FT_NUMBER)
                                                << QVariant(1234567.0) << dmy
                                                << QStringLiteral("1234567");
        QTest::newRow("number 0.1") << int(CDataFile::FT_NUMBER) << QVariant(0.1) << dmy
                                    << QStringLiteral("0.1");
        QTest::newRow("number, many digits") << int(CDataFile::FT_NUMBER)
                                             << QVariant(3.141592653589793) << dmy
                                             << QStringLiteral("3.141592653589793");
        QTest::newRow("integer negative") << int(CDataFile::FT_INTEGER) << QVariant(-17) << dmy
                                          << QStringLiteral("-17");
        QTest::newRow("date full") << int(CDataFile::FT_DATE)
                                   << QVariant(SkCollectionBuilder::packDate(2015, 3, 7)) << dmy
                                   << QStringLiteral("07/03/2015");
        QTest::newRow("date year only") << int(CDataFile::FT_DATE)
                                        << QVariant(SkCollectionBuilder::packDate(2015, 0, 0))
                                        << dmy << QStringLiteral("-/-/2015");
        QTest::newRow("date month and year, year first")
                << int(CDataFile::FT_DATE) << QVariant(SkCollectionBuilder::packDate(1999, 12, 0))
                << QStringLiteral("yyyy/MM/dd") << QStringLiteral("1999/12/-");
        QTest::newRow("no date") << int(CDataFile::FT_DATE) << QVariant(0) << dmy << QString();
        QTest::newRow("time with seconds") << int(CDataFile::FT_TIME)
                                           << QVariant(SkCollectionBuilder::packTime(14, 5, 30))
                                           << dmy << QStringLiteral("14:05:30");
        QTest::newRow("time") << int(CDataFile::FT_TIME)
                              << QVariant(SkCollectionBuilder::packTime(9, 0, 0)) << dmy
                              << QStringLiteral("09:00");
        QTest::newRow("location") << int(CDataFile::FT_LOCATION)
                                  << QVariant(QPointF(-33.8567844, 151.213108)) << dmy
                                  << QStringLiteral("-33.8567844 151.213108");
    }

    void roundTripThroughText()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        CDataFile file(nullptr, nullptr);
        build(file, type, value, 3);
        file.dateFormat = mask;
        const QByteArray before = SkCollectionBuilder::save(file);

        CTemplateApply::apply(&file, retyped(file, 1, CDataFile::FT_STRING), file.pages);
        QCOMPARE(SkCollectionBuilder::value<QString>(file.records.at(2), 1), text);
        CTemplateApply::apply(&file, retyped(file, 1, type), file.pages);
        // Back in its own type, every item is stored as it was.
        for (int i = 0; i < 3; ++i) {
            CDataFile original(nullptr, nullptr);
            QCOMPARE(SkCollectionBuilder::load(original, before), 0);
            if (type == CDataFile::FT_LOCATION) {
                const auto *a = static_cast<CDataFile::slocationvalue *>(original.records.at(i)->values.at(1));
                const auto *b = static_cast<CDataFile::slocationvalue *>(file.records.at(i)->values.at(1));
                QCOMPARE(b->latitude, a->latitude);
                QCOMPARE(b->longitude, a->longitude);
            } else if (type == CDataFile::FT_NUMBER) {
                QCOMPARE(SkCollectionBuilder::value<double>(file.records.at(i), 1),
                         SkCollectionBuilder::value<double>(original.records.at(i), 1));
            } else {
                QCOMPARE(SkCollectionBuilder::value<int>(file.records.at(i), 1),
                         SkCollectionBuilder::value<int>(original.records.at(i), 1));
            }
        }
    }

    // Texts read as numbers: halves round upward; what is no number gives 0.
    void textToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("12.5") << QStringLiteral("12.5") << 13;
        QTest::newRow("-2.5") << QStringLiteral("-2.5") << -2;
        QTest::newRow("abc") << QStringLiteral("abc") << 0;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7;
        QTest::newRow("locale comma is no number") << QStringLiteral("1,5") << 0;
    }

    void textToInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        CDataFile file(nullptr, nullptr);
        build(file, CDataFile::FT_STRING, text, 1);
        CTemplateApply::apply(&file, retyped(file, 1, CDataFile::FT_INTEGER), file.pages);
        QCOMPARE(SkCollectionBuilder::value<int>(file.records.at(0), 1), expected);
    }

    // A number too large for Integer is cut to the largest one it holds, never overflows, and
    // the outcome says so.
    void tooLargeForInteger_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("expected");
        QTest::newRow("huge") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("huge negative") << -1e12 << std::numeric_limits<int>::min();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<int>::max();
    }

    void tooLargeForInteger()
    {
        QFETCH(double, number);
        QFETCH(int, expected);
        CDataFile file(nullptr, nullptr);
        build(file, CDataFile::FT_NUMBER, number, 4);
        SkCollectionBuilder::value<double>(file.records.at(3), 1) = 5.0;
        const CTemplateApply::Outcome outcome
                = CTemplateApply::apply(&file, retyped(file, 1, CDataFile::FT_INTEGER), file.pages);
        QCOMPARE(SkCollectionBuilder::value<int>(file.records.at(0), 1), expected);
        QCOMPARE(SkCollectionBuilder::value<int>(file.records.at(3), 1), 5);
        QCOMPARE(outcome.notes.size(), 1);
        QVERIFY2(outcome.notes.first().contains(QLatin1String("3 values")),
                 qPrintable(outcome.notes.first()));
    }

    // A formula that keeps its result as text gives that text.
    void formulaTextResult()
    {
        CDataFile file(nullptr, nullptr);
        build(file, CDataFile::FT_FORMULA, 0.0, 1);
        file.fields[1].flags |= 2;
        SkCollectionBuilder::value<CDataFile::sformulavalue>(file.records.at(0), 1).text
                = QStringLiteral("Shelf 4");
        CTemplateApply::apply(&file, retyped(file, 1, CDataFile::FT_STRING), file.pages);
        QCOMPARE(SkCollectionBuilder::value<QString>(file.records.at(0), 1), QStringLiteral("Shelf 4"));
    }

    // New fields go to the end with defaults everywhere; removed fields leave every item and
    // the default record; the pages are replaced; the default record gets a fresh value of a
    // changed type.
    void addRemoveAndDefaults()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder b(&file);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        b.addField(CDataFile::FT_INTEGER, QStringLiteral("pages"));
        b.addField(CDataFile::FT_TEXT, QStringLiteral("notes"));
        for (int i = 0; i < 5; ++i) {
            CDataFile::slinedata *item = b.addItem();
            b.set(item, QStringLiteral("title"), QStringLiteral("T%1").arg(i));
            b.set(item, QStringLiteral("pages"), 100 + i);
            b.set(item, QStringLiteral("notes"), QStringLiteral("N%1").arg(i));
        }
        *static_cast<int *>(file.defaultRecord->values[1]) = 77;

        QVector<CDataFile::sfielddata> working = file.fields;
        CDataFile::sfielddata rating;
        rating.type = CDataFile::FT_RATING;
        rating.key = QStringLiteral("rating");
        rating.title = QStringLiteral("Rating");
        working.insert(0, rating); // first in the editor, still last in the collection
        working.remove(3);         // notes
        working[2].type = CDataFile::FT_STRING; // pages
        working[2].title = QStringLiteral("Pages as text");
        CDataFile::spage page;
        page.name = QStringLiteral("Only");
        const CTemplateApply::Outcome outcome = CTemplateApply::apply(&file, working, {page});

        QCOMPARE(outcome.addedFields, 1);
        QCOMPARE(outcome.removedFields, 1);
        QCOMPARE(file.fields.size(), 3);
        QCOMPARE(file.fields.at(0).key, QStringLiteral("title"));
        QCOMPARE(file.fields.at(1).key, QStringLiteral("pages"));
        QCOMPARE(file.fields.at(1).title, QStringLiteral("Pages as text"));
        QCOMPARE(file.fields.at(2).key, QStringLiteral("rating"));
        for (int i = 0; i < 5; ++i) {
            CDataFile::slinedata *item = file.records.at(i);
            QCOMPARE(item->values.size(), 3);
            QCOMPARE(SkCollectionBuilder::value<QString>(item, 0), QStringLiteral("T%1").arg(i));
            QCOMPARE(SkCollectionBuilder::value<QString>(item, 1), QString::number(100 + i));
            QCOMPARE(SkCollectionBuilder::value<int>(item, 2), 1);
        }
        QCOMPARE(file.defaultRecord->values.size(), 3);
        QCOMPARE(*static_cast<QString *>(file.defaultRecord->values[1]), QString());
        QCOMPARE(file.pages.size(), 1);
        QCOMPARE(file.pages.at(0).name, QStringLiteral("Only"));
    }

    // A Tags field keeps the collection's own list, so that the stored positions keep their
    // meaning; its title and style follow the editor.
    void tagsKeepTheirList()
    {
        CDataFile file(nullptr, nullptr);
        build(file, CDataFile::FT_TAGS, QVariantList {1}, 2);
        QVector<CDataFile::sfielddata> working = file.fields;
        working[1].values.clear();
        working[1].title = QStringLiteral("Topics");
        working[1].options.insert(QStringLiteral("Edit/Color"), QStringLiteral("#ff0000"));
        CTemplateApply::apply(&file, working, file.pages);
        QCOMPARE(file.fields.at(1).values.size(), 3);
        QCOMPARE(file.fields.at(1).title, QStringLiteral("Topics"));
        QCOMPARE(file.fields.at(1).options.value(QStringLiteral("Edit/Color")),
                 QStringLiteral("#ff0000"));
        QCOMPARE(SkCollectionBuilder::value<QList<int>>(file.records.at(0), 1), QList<int> {1});
    }

    // Applying the template unchanged leaves the collection file byte for byte as it was.
    void unchangedApplyKeepsTheFile()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder(&file).defaultTemplate();
        SkCollectionBuilder b(&file);
        for (int i = 0; i < 20; ++i)
            b.set(b.addItem(), QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
        const QByteArray before = SkCollectionBuilder::save(file);
        CTemplateApply::apply(&file, file.fields, file.pages);
        QCOMPARE(SkCollectionBuilder::save(file), before);
    }
};

SK_TEST_MAIN(TestTemplateApply)
#include "tst_templateapply.moc"
