#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QPointF>
#include <QTemporaryDir>

class TestDataModel : public QObject
{
    Q_OBJECT
private slots:
    void newValueDefaults_data();
    void newValueDefaults();
    void copyRecordCopiesEveryType();
    void itemNumbering();
    void gridColumns();
    void clearKeepsNameAndIcon();
    void resolveAuthor_data();
    void resolveAuthor();
    void resolveAuthorKeepsPersonsSorted();
    void defaultTemplate();
    void defaultTemplateIcons();
};

void TestDataModel::newValueDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("text");
    QTest::newRow("Number") << 0 << "Number"
                            << "0";
    QTest::newRow("Integer") << 1 << "Integer"
                             << "0";
    QTest::newRow("Date 2000-01-01") << 2 << "Date"
                                     << "01/01/2000";
    QTest::newRow("String") << 3 << "String"
                            << "";
    QTest::newRow("Image List") << 6 << "Image List"
                                << "";
    QTest::newRow("Fixed Category") << 8 << "Fixed Category"
                                    << "";
    QTest::newRow("Rating one star") << 10 << "Rating" << QString(QChar(0x2605));
    QTest::newRow("Icon") << 11 << "Icon"
                          << "";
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
    builder.emptyTemplate();
    builder.addField(type, QStringLiteral("f"));
    CDataFile::slinedata *item = builder.addItem();
    QCOMPARE(CDataFile::getTypeName(type), typeName);
    QCOMPARE(file.getValueText(item->values, 0, true), text);
    if (type == CDataFile::FT_NOEDITOR)
        QCOMPARE(*static_cast<int *>(item->values[0]), -1);
}

void TestDataModel::copyRecordCopiesEveryType()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.emptyTemplate();
    const int types[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const int type : types)
        builder.addField(type,
                         QStringLiteral("f%1").arg(type),
                         {QStringLiteral("a"), QStringLiteral("b")});
    CDataFile::slinedata *source = builder.addItem();
    builder.set(source, QStringLiteral("f0"), 1.5);
    builder.set(source, QStringLiteral("f1"), 7);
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
    static_cast<CDataFile::siconvalue *>(source->values[file.findFieldByKey(QStringLiteral("f11"))])
            ->previewKey
            = 9;
    CDataFile::slinedata *target = builder.addItem();
    file.copyRecord(source->values, target->values);
    for (int i = 0; i < file.fields.size(); ++i)
        QCOMPARE(file.getValueText(target->values, i, true),
                 file.getValueText(source->values, i, true));
    QCOMPARE(static_cast<CDataFile::siconvalue *>(
                     target->values[file.findFieldByKey(QStringLiteral("f11"))])
                     ->previewKey,
             qint64(9));
    QCOMPARE(*static_cast<int *>(target->values[file.findFieldByKey(QStringLiteral("f12"))]), 4);
    QVERIFY(!target->values[file.findFieldByKey(QStringLiteral("f5"))]);
    // Copies are independent.
    builder.set(source, QStringLiteral("f3"), QStringLiteral("changed"));
    QCOMPARE(file.getValueText(target->values, 3, false), QStringLiteral("s"));
}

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
    QCOMPARE(file.records[0]->uniqueId, quint64(0));
    QCOMPARE(file.records[0]->modified.timeSpec(), Qt::UTC);
    QCOMPARE(file.findFieldByType(CDataFile::FT_STRING), 0);
    QCOMPARE(file.findFieldByType(CDataFile::FT_TAGS), -1);
}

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
    file.shownRecord = 5;
    file.updateGridColumns();
    QCOMPARE(file.shownRecord, -1);
    QStringList keys;
    for (const CDataFile::sgridcolumn &column : qAsConst(file.gridColumns))
        keys << column.key;
    QCOMPARE(keys, (QStringList {QStringLiteral("a"), QStringLiteral("icon"), QStringLiteral("b")}));
    QCOMPARE(file.gridColumns[2].fieldIndex, 3);
    QCOMPARE(file.gridColumns[2].gridPosition, 1);

    file.folder.clear(); // nothing open: no columns
    file.updateGridColumns();
    QVERIFY(file.gridColumns.isEmpty());
}

void TestDataModel::clearKeepsNameAndIcon()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(QStringLiteral("Kept"));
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
    QVERIFY(file.isNull());
    QVERIFY(file.defaultRecord->values.isEmpty());
}

void TestDataModel::resolveAuthor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("persons");
    QTest::newRow("known, typed in another case") << "john tolkien"
                                                  << "John Tolkien" << 2;
    QTest::newRow("known, typed with a comma") << "tolkien ,  john"
                                               << "John Tolkien" << 2;
    QTest::newRow("pseudonym as stored") << "lewis carroll"
                                         << "Lewis Carroll" << 2;
    QTest::newRow("new, first name first") << "  Ursula  K.   Le_Guin "
                                           << "Ursula K. Le_Guin" << 3;
    QTest::newRow("new, with comma") << "Herbert, Frank"
                                     << "Herbert, Frank" << 3;
    QTest::newRow("one word") << "Homer"
                              << "Homer" << 3;
    QTest::newRow("blank") << "   "
                           << "" << 2;
}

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
    file.persons = {dodgson, tolkien};
    QCOMPARE(file.resolveAuthor(typed), result);
    QCOMPARE(file.persons.size(), persons);
}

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
    QVERIFY(file.persons[1].country.isNull());
}

void TestDataModel::defaultTemplate()
{
    CDataFile file(nullptr, nullptr);
    CDefaultTemplate::build(&file, QStringLiteral(" My books "), QImage(), QString());
    QCOMPARE(file.name, QStringLiteral(" My books "));
    QCOMPARE(file.headerNumber, 100);
    QCOMPARE(file.fields.size(), 34);
    QCOMPARE(file.pages.size(), 2);
    QCOMPARE(file.pages[0].name, QStringLiteral("Main"));
    QCOMPARE(file.pages[1].name, QStringLiteral("Item details"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{1,4}$")).match(file.idText).hasMatch());
    QVERIFY(!file.idText.startsWith(QLatin1Char('0')) || file.idText == QLatin1String("0"));

    // The default item.
    const QVector<void *> &defaults = file.defaultRecord->values;
    QCOMPARE(defaults.size(), 34);
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("quantity")), true),
             QStringLiteral("1"));
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("stat")), true),
             QStringLiteral("In collection"));
    QCOMPARE(file.getValueText(defaults, file.findFieldByKey(QStringLiteral("title")), true),
             QString());

    // Cells, grid, preview and flags of a few rows.
    const CDataFile::sfielddata &year = file.fields[file.findFieldByKey(QStringLiteral("date"))];
    QCOMPARE(year.title, QStringLiteral("R.Year"));
    QCOMPARE(year.type, int(CDataFile::FT_CATEGORY));
    QCOMPARE(year.cells[0], 8 * 256 + 43);
    QCOMPARE(year.cellSizes[0], 2 * 256 + 18);
    QCOMPARE(year.cells[1], 10 * 256 + 43);
    QCOMPARE(year.cellSizes[1], 3 * 256 + 18);
    QCOMPARE(year.values.size(), 150);
    QCOMPARE(year.values.first(), QStringLiteral("1900"));
    QCOMPARE(year.values.last(), QStringLiteral("2049"));
    QCOMPARE(year.spareNumber, 2);
    const CDataFile::sfielddata &thumb = file.fields[1];
    QCOMPARE(thumb.key, QStringLiteral("thumb"));
    QCOMPARE(thumb.page, 0);
    QCOMPARE(thumb.cells[0] + thumb.cells[1] + thumb.cellSizes[0] + thumb.cellSizes[1], 0);
    QCOMPARE(thumb.previewOrder, 100);
    const CDataFile::sfielddata &custom = file.fields[33];
    QCOMPARE(custom.key, QStringLiteral("custom2"));
    QCOMPARE(custom.previewStyle, 0x0101);
    QCOMPARE(custom.previewArea, 2);
    QCOMPARE(custom.previewOrder, 42);
    QCOMPARE(file.fields[5].previewStyle, 0x8001); // ISBN / ID
    int currencyFields = 0;
    for (const CDataFile::sfielddata &field : qAsConst(file.fields))
        currencyFields += field.flags & 1;
    QCOMPARE(currencyFields, 2);
    QCOMPARE(file.fields[file.findFieldByKey(QStringLiteral("value"))].flags, 1);
    QCOMPARE(file.fields[file.findFieldByKey(QStringLiteral("country"))].values.size(), 257);
    QCOMPARE(file.fields[file.findFieldByKey(QStringLiteral("lang"))].values.size(), 129);
    QCOMPARE(file.fields[file.findFieldByKey(QStringLiteral("subj"))].values.size(), 59);
    QCOMPARE(file.fields[file.findFieldByKey(QStringLiteral("genre"))].values.at(4),
             QStringLiteral("Coocking"));
    QVector<QString> countries = file.fields[file.findFieldByKey(QStringLiteral("country"))].values;
    QVector<QString> sorted = countries;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(countries, sorted);

    // Visible grid columns: Thumbnail, Title, Authors, R.Year, Format, Rating.
    file.folder = QStringLiteral("/x");
    file.fileName = QStringLiteral("x.zfk");
    file.updateGridColumns();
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
    QCOMPARE(visible.keys(), (QList<int> {1, 2, 3, 4, 5, 7}));
    QVERIFY(!columns.contains(QStringLiteral("images")));
    QVERIFY(!columns.contains(QStringLiteral("plot")));

    // Built again: same fields, a fresh start.
    SkCollectionBuilder(&file).addItem();
    CDefaultTemplate::build(&file, QStringLiteral("Again"), QImage(), QString());
    QCOMPARE(file.fields.size(), 34);
    QCOMPARE(file.pages.size(), 2);
    QVERIFY(file.records.isEmpty());

    int area = -1;
    int order = -1;
    QVERIFY(CDefaultTemplate::previewPlacement(QStringLiteral("custom9"), &area, &order));
    QCOMPARE(area, 2);
    QCOMPARE(order, 49);
    QVERIFY(!CDefaultTemplate::previewPlacement(QStringLiteral("thumb"), &area, &order));
}

void TestDataModel::defaultTemplateIcons()
{
    QTemporaryDir dir;
    QImage book(32, 32, QImage::Format_RGB32);
    book.fill(Qt::red);
    QVERIFY(book.save(dir.filePath(QStringLiteral("ctbook01.png"))));
    QVERIFY(book.scaled(16, 16).save(dir.filePath(QStringLiteral("grp1.png"))));
    CDataFile file(nullptr, nullptr);
    CDefaultTemplate::build(&file, QStringLiteral("n"), QImage(), dir.path());
    QCOMPARE(file.icon.size(), QSize(32, 32));
    QVERIFY(!file.pages[0].icon.isNull());
    QVERIFY(file.pages[1].icon.isNull()); // grp2.png is missing
    QImage chosen(8, 8, QImage::Format_ARGB32);
    chosen.fill(Qt::blue);
    CDefaultTemplate::build(&file, QStringLiteral("n"), chosen, dir.path());
    QCOMPARE(file.icon, chosen);
}

SK_TEST_MAIN_CORE(TestDataModel)
#include "tst_datamodel.moc"
