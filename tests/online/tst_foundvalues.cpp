// Storing found values: each found text read by its field's type into a new item made from
// the default item, pictures as image files of the collection.
#include "cfoundvaluewriter.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Makes one mapping row: the label under which a script stores a text, and the key of the field
// that receives it.
ParserFieldMap row(const QString &label, const QString &key)
{
    ParserFieldMap map;
    map.name = label;
    map.idName = key;
    return map;
}

} // namespace

// Each test and each data row gets a new collection from init, so changes to the default item or
// to the item ids do not carry over.
class TestFoundValues : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void textsAuthorsAndDefaults();
    void pictures();
    void rowsInOrder();

private:
    // These are created in init from top to bottom, each building on the ones before it.
    QTemporaryDir *dir = nullptr;
    CStorage *storage = nullptr;
    CDataFile *file = nullptr;
    SkCollectionBuilder *builder = nullptr;
};

void TestFoundValues::init()
{
    dir = new QTemporaryDir;
    CStorage::settings s;
    s.imageFolder = dir->path() + QStringLiteral("/coll/");
    s.cacheFolder = dir->path() + QStringLiteral("/cache/");
    // The image folder must exist before pictures can be written to it.
    QDir().mkpath(s.imageFolder);
    storage = new CStorage(nullptr, s);
    file = new CDataFile(storage, nullptr);
    builder = new SkCollectionBuilder(file);
    builder->emptyTemplate();
    // The order of these calls fixes the field indices that the tests use as plain numbers: title
    // 0, price 1, pages 2, rating 3, date 4, authors 5, images 6, plot 7. New fields belong at the
    // end.
    builder->addField(CDataFile::FT_STRING, QStringLiteral("title"));
    builder->addField(CDataFile::FT_NUMBER, QStringLiteral("price"));
    builder->addField(CDataFile::FT_INTEGER, QStringLiteral("pages"));
    builder->addField(CDataFile::FT_RATING, QStringLiteral("rating"));
    builder->addField(CDataFile::FT_DATE, QStringLiteral("date"));
    builder->addField(CDataFile::FT_AUTHORS, QStringLiteral("authors"));
    builder->addField(CDataFile::FT_IMAGELIST, QStringLiteral("images"));
    builder->addField(CDataFile::FT_TEXT, QStringLiteral("plot"));
    // The default item: what a field keeps when nothing usable was found for it.
    file->clearRecord(file->defaultRecord->values);
    // The default item was made before the fields were added, so it is replaced by one initialised
    // for the present fields.
    delete file->defaultRecord;
    file->defaultRecord = new CDataFile::slinedata;
    file->initRecord(file->defaultRecord);
    builder->set(file->defaultRecord, QStringLiteral("title"), QStringLiteral("Untitled"));
    builder->set(file->defaultRecord, QStringLiteral("price"), 9.5);
    builder->set(file->defaultRecord, QStringLiteral("pages"), 7);
    builder->set(file->defaultRecord, QStringLiteral("rating"), 3);
    builder->set(file->defaultRecord, QStringLiteral("date"), SkCollectionBuilder::packDate(2000, 2, 3));
}

// Deletes in the reverse order of creation, because the builder uses the file and the file uses
// the storage. Deleting the directory object last also removes the folder from disk.
void TestFoundValues::cleanup()
{
    delete builder;
    delete file;
    delete storage;
    delete dir;
}

// With both marks present, the last one is the decimal mark: "1.234,5" is 1234.5. A lone comma
// before two digits is decimal, so "12,50" is 12.5, but before three digits it groups thousands,
// so "1,234" is 1234. Text without a usable number keeps the default.
void TestFoundValues::numbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("price in dollars") << "price" << "$ 12.50" << 12.5;
    QTest::newRow("thousands and decimals") << "price" << "1,234.56" << 1234.56;
    QTest::newRow("decimal comma") << "price" << "12,50" << 12.5;
    QTest::newRow("points group thousands") << "price" << "1.234,5" << 1234.5;
    QTest::newRow("comma groups thousands") << "price" << "EUR 1,234" << 1234.0;
    QTest::newRow("number with words") << "price" << "4.9 stars" << 4.9;
    QTest::newRow("no number keeps the value") << "price" << "n/a" << 9.5;
    QTest::newRow("marks only keep the value") << "price" << ".,." << 9.5;
    QTest::newRow("pages") << "pages" << "352 pages" << 352.0;
    QTest::newRow("pages with thousands") << "pages" << "1,024 p." << 1024.0;
    QTest::newRow("pages unreadable") << "pages" << "unknown" << 7.0;
    // The number exceeds 2147483647, the largest 32-bit integer, so the default 7 stays instead of
    // a wrapped value.
    QTest::newRow("pages beyond an integer") << "pages" << "99999999999 pages" << 7.0;
    // Ratings are cut, not rounded: 4.9 becomes 4.
    QTest::newRow("rating") << "rating" << "4.9" << 4.0;
    QTest::newRow("rating with words") << "rating" << "4.9 stars" << 4.0;
    QTest::newRow("rating unreadable") << "rating" << "good" << 3.0;
    QTest::newRow("rating beyond an integer") << "rating" << "99999999999 stars" << 3.0;
}

void TestFoundValues::numbers()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(double, expected);
    FoundItem found;
    found.values.insert(QStringLiteral("Label"), text);
    // The caller owns the new item, which is not yet part of the file.
    std::unique_ptr<CDataFile::slinedata> item(
            CFoundValueWriter::makeItem(file, found, {row(QStringLiteral("Label"), key)}));
    const int f = file->findFieldByKey(key);
    // Prices are stored as double, pages and ratings as int, so each must be read with its own
    // type.
    if (key == QLatin1String("price"))
        QCOMPARE(SkCollectionBuilder::value<double>(item.get(), f), expected);
    else
        QCOMPARE(SkCollectionBuilder::value<int>(item.get(), f), int(expected));
    // makeItem empties the found values, even when a text was unusable, so a FoundItem serves for
    // one item.
    QVERIFY(found.isEmpty());
    // The values are released through the file, which knows the field types; this must happen
    // before the item itself is deleted.
    file->clearRecord(item->values);
}

// A date is one int with the year from bit 16, the month from bit 8 and the day below. Unknown
// parts are zero, so "2003-07" is 2003 * 65536 + 7 * 256 = 131270400.
void TestFoundValues::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("year alone") << "1998" << (1998 << 16);
    QTest::newRow("year and month") << "2003-07" << ((2003 << 16) | (7 << 8));
    QTest::newRow("full date") << "2003-07-15" << ((2003 << 16) | (7 << 8) | 15);
    QTest::newRow("not a date keeps the value") << "soon" << SkCollectionBuilder::packDate(2000, 2, 3);
    // The whole text is refused, so the year 2003 is not kept either.
    QTest::newRow("month 13 keeps the value") << "2003-13" << SkCollectionBuilder::packDate(2000, 2, 3);
}

void TestFoundValues::dates()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    FoundItem found;
    // The label differs from the field key on purpose: the mapping row connects them, and the
    // field's type decides how the text is read.
    found.values.insert(QStringLiteral("Year"), text);
    std::unique_ptr<CDataFile::slinedata> item(
            CFoundValueWriter::makeItem(file, found, {row(QStringLiteral("Year"), QStringLiteral("date"))}));
    QCOMPARE(SkCollectionBuilder::value<int>(item.get(), file->findFieldByKey(QStringLiteral("date"))), expected);
    file->clearRecord(item->values);
}

// Covers the list and text fields, labels without a found text, and a row whose key matches no
// field, which is passed over.
void TestFoundValues::textsAuthorsAndDefaults()
{
    FoundItem found;
    found.values.insert(QStringLiteral("Authors"), QStringLiteral("Smith John, , Doe"));
    found.values.insert(QStringLiteral("Description"), QStringLiteral("Line one\nLine two"));
    const int before = file->nextItemId;
    std::unique_ptr<CDataFile::slinedata> item(CFoundValueWriter::makeItem(
            file, found,
            {row(QStringLiteral("Authors"), QStringLiteral("authors")),
             row(QStringLiteral("Description"), QStringLiteral("plot")),
             row(QStringLiteral("Title"), QStringLiteral("title")),
             row(QStringLiteral("Description"), QStringLiteral("no such field"))}));
    // Names are split at commas and trimmed, and the empty middle one keeps its place.
    QCOMPARE(SkCollectionBuilder::value<QStringList>(item.get(), 5), QStringList({"Smith John", "", "Doe"}));
    QCOMPARE(SkCollectionBuilder::value<QString>(item.get(), 7), QStringLiteral("Line one\nLine two"));
    // A label no script set keeps the default item's text; unmapped fields keep theirs.
    QCOMPARE(SkCollectionBuilder::value<QString>(item.get(), 0), QStringLiteral("Untitled"));
    QCOMPARE(SkCollectionBuilder::value<double>(item.get(), 1), 9.5);
    // The new item takes the file's next id and moves the counter on by one, although it is not
    // added to the records.
    QCOMPARE(item->itemId, before);
    QCOMPARE(file->nextItemId, before + 1);
    QVERIFY(!file->records.contains(item.get()));
    // The first row with the label wins, so B gives b and not c. The next check shows that the
    // search goes by label, not by key, and that case counts.
    QCOMPARE(labelToFieldKey({row("A", "a"), row("B", "b"), row("B", "c")}, QStringLiteral("B")), QStringLiteral("b"));
    QCOMPARE(labelToFieldKey({row("A", "a")}, QStringLiteral("a")), QString());
    file->clearRecord(item->values);
}

void TestFoundValues::pictures()
{
    // The default item's pictures give way to the found ones; with none found the list ends
    // up empty.
    const int images = 6;
    // An old picture in the default item shows the difference between replacing and appending: the
    // result must hold two pictures, not three.
    builder->set(file->defaultRecord, QStringLiteral("images"), QStringList({"1:old"}));
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    FoundItem found;
    // The same picture twice must give two entries, as equal images are not merged.
    found.pictures = {red, red};
    const QList<ParserFieldMap> mapping{row(QStringLiteral("Images"), QStringLiteral("images"))};
    std::unique_ptr<CDataFile::slinedata> item(CFoundValueWriter::makeItem(file, found, mapping));
    const auto &list = SkCollectionBuilder::value<CDataFile::ImageList>(item.get(), images);
    QCOMPARE(list.size(), 2);
    // The image files are written while the item is made, before it joins the collection.
    QVERIFY(QFile::exists(storage->getImagePath(list.at(0).id)));
    // A found picture brings no caption of its own, so its id serves as one.
    QCOMPARE(list.at(1).caption, QString::number(list.at(1).id));
    file->clearRecord(item->values);

    FoundItem none;
    std::unique_ptr<CDataFile::slinedata> empty(CFoundValueWriter::makeItem(file, none, mapping));
    QVERIFY(SkCollectionBuilder::value<CDataFile::ImageList>(empty.get(), images).isEmpty());
    file->clearRecord(empty->values);
}

// Rows are applied in the order of the mapping, so changing that order can change the result.
void TestFoundValues::rowsInOrder()
{
    // Two rows for one field: the later row's text wins when it has one.
    const QList<ParserFieldMap> mapping{row(QStringLiteral("Title"), QStringLiteral("title")),
                                        row(QStringLiteral("Series"), QStringLiteral("title"))};
    FoundItem both;
    both.values = {{"Title", "T"}, {"Series", "S"}};
    std::unique_ptr<CDataFile::slinedata> a(CFoundValueWriter::makeItem(file, both, mapping));
    QCOMPARE(SkCollectionBuilder::value<QString>(a.get(), 0), QStringLiteral("S"));
    FoundItem title;
    // An empty text counts as nothing found, so it does not erase the title from the earlier row.
    title.values = {{"Title", "T"}, {"Series", ""}};
    std::unique_ptr<CDataFile::slinedata> b(CFoundValueWriter::makeItem(file, title, mapping));
    QCOMPARE(SkCollectionBuilder::value<QString>(b.get(), 0), QStringLiteral("T"));
    file->clearRecord(a->values);
    file->clearRecord(b->values);
}

SK_TEST_MAIN_CORE(TestFoundValues)
#include "tst_foundvalues.moc"
