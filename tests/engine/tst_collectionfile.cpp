/*
 * Tests how CDataFile reads and writes collection files, from single header bytes up to whole
 * round trips. Input has two main sources: oldFile() writes the bytes by hand for a chosen format
 * version, and fillRichCollection() sets up a collection in memory that SkCollectionBuilder turns
 * into bytes. The tests load those bytes, compare the result with what was put in, and often save
 * again, because equal bytes show that nothing was lost on the way. oldFile() and the checks in
 * olderVersions() mirror each other, so a value changed in one needs the same change in the other.
 */
#include "ccollectionstream.h"
#include "cdatafile.h"
#include "collectioninfo.h"
#include "cstorage.h"
#include "cstreamformat.h"
#include "cstringcipher.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QPainter>
#include <QPointF>
#include <QTemporaryDir>

namespace {

// Where a fixture of an older format gets an absurd count in place of the real one.
enum HugeCount {
    // No count() call in oldFile() names this value, so the default argument leaves the real
    // counts in place.
    NoHuge,
    HugeFields,
    HugeStats,
    HugePages,
    HugeItems,
    HugeImages,
    HugeTags,
    HugePersons,
    HugeFilters
};

// Writes a small collection file of any format version item by item, the way releases of that
// version wrote it: 4 fields (String "title", Number "price", Image List "images", Tags
// "subj"), one item, one person and one saved filter.
QByteArray oldFile(int v, HugeCount huge = NoHuge)
{
    // The largest qint32: a positive count that the few bytes after it can never satisfy.
    const qint32 hugeCount = 0x7fffffff;
    // Gives the real count except at the one place named by huge. HugeStats and HugeFilters have
    // an effect only from versions 520 and 512 on, because older files do not contain those
    // counts.
    auto count = [&](HugeCount where, qint32 real) { return huge == where ? hugeCount : real; };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    // Applied before the first write, because the settings of the stream decide how the values are
    // encoded.
    CStreamFormat::apply(s);
    // writeBytes() puts a 4-byte length before the data. The text has 25 characters and the 26
    // takes in the terminating zero, so length and magic fill bytes 0 to 29 and the version bytes
    // 30 to 33. badInput_data() patches bytes at these offsets.
    s.writeBytes("BooksFolioShelfkeepFile->", 26);
    // The casts fix the width of each number. The stream writes as many bytes as the operand's
    // type has, so a literal of another type would shift everything after it.
    s << qint32(v) << QStringLiteral("Old") << QStringLiteral("a1") << qint32(0) << QString()
      << qint32(100) << qint32(1) << qint32(0) /* no icon */ << count(HugeFields, 4);
    // From here the header grows with the version. Each block must stand at its place in the
    // format, since the stream has no tags by which a reader could find a misplaced one.
    if (v >= 520)
        s << count(HugeStats, 1) << QStringLiteral("s1");
    if (v >= 521)
        s << QStringList {QStringLiteral("c")};
    if (v >= 528)
        s << QList<QByteArray> {QByteArray("T")};
    if (v >= 529)
        s << QMap<QString, QString> {{QStringLiteral("k"), QStringLiteral("v")}};
    if (v >= 530)
        s << QStringList {QStringLiteral("L")} << quint32(0);
    if (v >= 531)
        s << quint8(3);
    if (v >= 533)
        s << QStringLiteral("1");
    // The field options below have no "SUBVERSION", so olderVersions() expects this size to be
    // converted on loading instead of taken as it is.
    if (v >= 535)
        s << QSize(2816, 2816) << true;

    // This order fixes the index of each value in an item: olderVersions() reads values[0] as
    // QString, values[1] as double, values[2] as ImageList and values[3] as QList<int>.
    const int types[4] = {CDataFile::FT_STRING,
                          CDataFile::FT_NUMBER,
                          CDataFile::FT_IMAGELIST,
                          CDataFile::FT_TAGS};
    const char *keys[4] = {"title", "price", "images", "subj"};
    for (int f = 0; f < 4; ++f) {
        s << qint32(types[f]) << QStringLiteral("T%1").arg(f) << QString::fromLatin1(keys[f])
          << QString()
          << (f == 3 ? QStringList {QStringLiteral("a"), QStringLiteral("b")} : QStringList());
        s << qint32(1) << qint32(0) << qint32(1);
        for (int i = 0; i < 8; ++i)
            s << qint32(i);
        s << qint32(f == 0 ? 0 : 50) << qint32(1);
        // Versions 514 and 515 already store this pair, but olderVersions() expects it to count
        // only from 516 on. Field 0 then has previewOrder 7 and previewArea 1, against 0 and 4
        // before.
        if (v >= 514)
            s << qint32(7) << qint32(1);
        if (v >= 516)
            s << qint32(5);
        // Where this block is present, the number field is expected to load with flags 0; in files
        // before 518 it is expected to get flags 1.
        if (v >= 518)
            s << qint32(0) << QStringLiteral("st");
        // Two fields disagree here: field 0 asks for quality 3 and field 3 for quality 2. The test
        // expects 2 for the whole file, and 1 for versions that store no options.
        if (v >= 534) {
            QMap<QString, QString> options;
            if (f == 0)
                options.insert(QStringLiteral("PREVIEW_QUALITY"), QStringLiteral("3"));
            if (f == 3)
                options.insert(QStringLiteral("PREVIEW_QUALITY"), QStringLiteral("2"));
            s << options;
        }
        if (v >= 535)
            s << qint8(2);
    }
    s << count(HugePages, 1) << QStringLiteral("Main") << QIcon();
    // The item count leaves out the default record, which is written first. One item therefore
    // means two records in the bytes, and the loaded file has records.size() 1.
    s << count(HugeItems, 1) << qint32(4);
    // Time and id precede a record from 531 on. Both the default record and the real item go
    // through this lambda, so their layouts cannot drift apart.
    auto stamp = [&](quint64 id) {
        if (v >= 531)
            s << QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC) << id;
    };
    stamp(0); // the default record
    // The default record has one value for each of the four fields: empty text, 0.0, no images and
    // no tags. The 0.0 must stay a double, because an int literal would write fewer bytes.
    s << QString() << 0.0 << qint32(0) << qint32(0);
    stamp(77);
    // The image ids 5 and 12 also serve as expected captions. Before 534 the file has no captions
    // and the test expects "5" and "12"; from 534 on it expects "front" and "back".
    s << QStringLiteral("Dune") << 9.5 << count(HugeImages, 2) << qint32(5);
    if (v >= 534)
        s << QStringLiteral("front");
    s << qint32(12);
    if (v >= 534)
        s << QStringLiteral("back");
    s << count(HugeTags, 1) << qint32(1);

    s << count(HugePersons, 1);
    for (const char *text : {"First", "Last", "Pen", "links", "bio", "info"})
        s << QString::fromLatin1(text);
    s << qint32(127796481) << qint32(0) << qint32(1) << QStringLiteral("e1")
      << QStringLiteral("e2");
    // Files before 532 have no country, and the test expects a null string for it then, not just
    // an empty one.
    if (v >= 532)
        s << QStringLiteral("NZ");
    s << qint32(1) << qint32(9);
    if (v >= 534)
        s << QStringLiteral("p");

    // Conditions nest: the last number of each is the count of its sub-conditions. The first line
    // ends in 1, so the second line is its child and not a second condition of the filter; the
    // child ends in 0.
    if (v >= 512) {
        s << count(HugeFilters, 1) << QStringLiteral("F") << qint32(1);
        s << qint32(3) << qint32(3) << qint32(0) << qint32(1) << QStringLiteral("du") << qint32(1);
        s << qint32(1) << qint32(1) << qint32(1) << qint32(0) << QStringLiteral("9.5") << qint32(0);
    }
    // These last parts are not ordered by version number: the date format of 519 stands before the
    // pair of 516. Sorting the blocks would move bytes in every file from 519 on and the loader
    // would read the wrong values.
    if (v >= 513)
        s << qint32(40) << QStringLiteral("x");
    if (v >= 515)
        s << qint32(1) << qint32(2) << QStringLiteral("EUR");
    if (v >= 519)
        s << QStringLiteral("dd/MM/yyyy");
    // 65538 is (1 << 16) | 2 and is expected back as sortKey; the 3 is expected as categoryIndex.
    if (v >= 516)
        s << qint32(65538) << qint32(3);
    return bytes;
}

// The picture is 24 x 20, so its size cannot be confused with the 16 x 16 small icon or the 5 x 6
// fallback picture. The half-transparent patch is blended over an opaque ground, which gives a
// second colour and leaves the result opaque.
QImage testIcon()
{
    QImage image(24, 20, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200, 255));
    QPainter painter(&image);
    painter.fillRect(2, 2, 8, 8, QColor(250, 10, 10, 128));
    return image;
}

// A collection with every field type, persons, filters and settings filled in.
void fillRichCollection(CDataFile &file)
{
    SkCollectionBuilder builder(&file);
    // The template comes first: it supplies the page behind pages[0] and the fields title,
    // authors, images, subj, price and rating, which set() looks up by key below.
    builder.defaultTemplate(QStringLiteral("My books"));
    file.icon = testIcon();
    file.pages[0].icon = QIcon(QPixmap::fromImage(testIcon()));
    builder.addField(CDataFile::FT_DATE, QStringLiteral("read"));
    builder.addField(CDataFile::FT_TIME, QStringLiteral("time"));
    builder.addField(CDataFile::FT_LOCATION, QStringLiteral("where"));
    builder.addField(CDataFile::FT_FORMULA, QStringLiteral("calc"), {QStringLiteral("f_price * 2")});
    builder.addField(CDataFile::FT_NOEDITOR, QStringLiteral("hidden"));
    // The type is a bare number instead of an FT_ name, and no item below sets a value for this
    // field, so a field left at its initial value goes through the round trip too.
    builder.addField(5, QStringLiteral("unassigned"));
    for (int i = 0; i < 3; ++i) {
        CDataFile::slinedata *item = builder.addItem();
        item->uniqueId = 1000 + i;
        item->modified = QDateTime(QDate(2021, 5, i + 1), QTime(12, 0), Qt::UTC);
        builder.set(item, QStringLiteral("title"), QStringLiteral("Title %1 ü").arg(i));
        builder.set(item,
                    QStringLiteral("authors"),
                    QStringList {QStringLiteral("Tolkien, John"), QStringLiteral("C. S. Lewis")});
        // Each entry holds id, colon and caption. "5:front" comes back with the caption "front",
        // and "6:" as id 6 with nothing after the colon.
        builder.set(item,
                    QStringLiteral("images"),
                    QStringList {QStringLiteral("5:front"), QStringLiteral("6:")});
        builder.set(item, QStringLiteral("subj"), QVariantList {0, 3});
        builder.set(item, QStringLiteral("price"), 12.25 + i);
        builder.set(item, QStringLiteral("rating"), 4);
        // The day is i, so item 0 is packed with day 0, which is no calendar day, while the other
        // two get days 1 and 2.
        builder.set(item, QStringLiteral("read"), SkCollectionBuilder::packDate(1999, 7, i));
        builder.set(item, QStringLiteral("time"), SkCollectionBuilder::packTime(13, 45));
        builder.set(item, QStringLiteral("where"), QPointF(51.5, -0.12));
        // Item 1 gets 26.5, twice its price of 13.25. A value that did not match the formula would
        // change on loading, and saveLoadSaveIsByteIdentical() would fail.
        builder.set(item, QStringLiteral("calc"), (12.25 + i) * 2); // as loading computes it
    }
    CPersonData person;
    person.firstName = QStringLiteral("John");
    person.lastName = QStringLiteral("Tolkien");
    person.photos.append(CImageItem {7, QStringLiteral("portrait")});
    file.persons.append(person);
    file.persons.append(CPersonData()); // all defaults, null country
    CDataFile::sfilter filter;
    filter.name = QStringLiteral("Grouped");
    CDataFile::sfiltercond group;
    group.link = CDataFile::LINK_NEGATEALL;
    CDataFile::sfiltercond sub;
    sub.op = CDataFile::OP_CONTAINS;
    sub.value = QStringLiteral("Title");
    sub.caseSensitive = true;
    // append() stores a copy, so sub can be altered and used again. The second sub-condition keeps
    // the operator and the text of the first and differs in link, field and case.
    group.subConditions.append(sub);
    sub.link = CDataFile::LINK_ANDNOT;
    sub.fieldIndex = 2;
    sub.caseSensitive = false;
    group.subConditions.append(sub);
    filter.conditions.append(group);
    CDataFile::sfiltercond plain;
    plain.link = CDataFile::LINK_OR;
    plain.op = CDataFile::OP_GREATER;
    // Looked up by key, so the filter still points at the price field if the template's field
    // order changes.
    plain.fieldIndex = file.findFieldByKey(QStringLiteral("price"));
    plain.value = QStringLiteral("13");
    filter.conditions.append(plain);
    file.filters.append(filter);
    file.options.insert(QStringLiteral("b"), QStringLiteral("2"));
    file.options.insert(QStringLiteral("a"), QStringLiteral("1"));
    file.statsSettings = QStringList {QStringLiteral("stat")};
    file.cardViewState = QStringList {QStringLiteral("card"), QStringLiteral("1.5")};
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and be empty. Two leading bytes and the six letters of "report" make 8.
    file.cardTemplates = QList<QByteArray> {QByteArray("\x00\x01report", 8)};
    file.layoutTexts = QStringList {QStringLiteral("layout")};
    file.currentLayout = 1;
    file.previewCount = 2;
    file.statsVersion = QStringLiteral("1");
    file.maxImageSize = QSize(1024, 768);
    file.maxImageSizeFlag = true;
    file.rowHeight = 33;
    file.extraText = QStringLiteral("tail");
    file.decimalsMode = 1;
    file.currencyPosition = 2;
    file.currencySymbol = QStringLiteral("€");
    file.dateFormat = QStringLiteral("dd/MM/yyyy");
    // The value is 65539, with 1 above the lower 16 bits and 3 within them.
    file.sortKey = (1 << 16) | 3;
    file.categoryIndex = 2;
    file.fields[0].gridAlignment = 2;
}

// Builds and saves a new collection on each call, without a storage object, so a test that changes
// its copy cannot affect the bytes another test gets.
QByteArray richBytes()
{
    CDataFile file(nullptr, nullptr);
    fillRichCollection(file);
    return SkCollectionBuilder::save(file);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the table for its partner. Each test creates its own CDataFile objects and temporary
// folders, so none depends on an earlier one.
class TestCollectionFile : public QObject
{
    Q_OBJECT
private slots:
    void startsWithMagicAndVersion();
    void saveLoadSaveIsByteIdentical();
    void loadRestoresItems();
    void structureOnly();
    void categoryTextsShared();
    void olderVersions_data();
    void olderVersions();
    void badInput_data();
    void badInput();
    void truncatedAnywhere();
    void pictureSizeGuard_data();
    void pictureSizeGuard();
    void headerOnlyInstance();
    void imageFolderThroughLink();
    void collectionInfo();
    void collectionInfoFailures();
    void password();
    void passwordOutsideLatin1();
};

// Checks the first 34 bytes: the length 0x1a (26), the 26 bytes of magic and the version 0x217
// (535). Comparing them as hex text makes a mismatch readable in the test output.
void TestCollectionFile::startsWithMagicAndVersion()
{
    const QByteArray bytes = richBytes();
    QByteArray expected = QByteArray::fromHex("0000001a");
    expected += QByteArray("BooksFolioShelfkeepFile->", 26); // with its zero byte
    expected += QByteArray::fromHex("00000217");
    QCOMPARE(bytes.left(expected.size()).toHex(), expected.toHex());
}

// Equal bytes require that each stored part is read, kept and written back in the same order. The
// sizes are compared first because that failure prints two numbers, whereas QVERIFY prints only
// the expression.
void TestCollectionFile::saveLoadSaveIsByteIdentical()
{
    const QByteArray first = richBytes();
    CDataFile loaded(nullptr, nullptr);
    QCOMPARE(SkCollectionBuilder::load(loaded, first), 0);
    const QByteArray second = SkCollectionBuilder::save(loaded);
    QCOMPARE(second.size(), first.size());
    QVERIFY(second == first);
    QVERIFY(!loaded.isOldVersion());
}

void TestCollectionFile::loadRestoresItems()
{
    CDataFile file(nullptr, nullptr);
    // Taken before loading, to check that load() fills the existing default record and does not
    // put a new object in its place.
    const CDataFile::slinedata *defaultRecord = file.defaultRecord;
    QCOMPARE(SkCollectionBuilder::load(file, richBytes()), 0);
    QCOMPARE(file.defaultRecord, defaultRecord);
    QCOMPARE(file.records.size(), 3);
    // Item ids follow the position: 0 for the default record, 1 to 3 for the items, and 4 is the
    // next free one. uniqueId is a separate number that comes from the file, 1001 for the second
    // item.
    QCOMPARE(file.defaultRecord->itemId, 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(file.records[i]->itemId, i + 1);
    QCOMPARE(file.nextItemId, 4);
    const CDataFile::slinedata *item = file.records[1];
    QCOMPARE(item->uniqueId, quint64(1001));
    QCOMPARE(item->modified, QDateTime(QDate(2021, 5, 2), QTime(12, 0), Qt::UTC));
    // Needed besides the comparison above, because QDateTime's equality compares moments and would
    // accept the same moment in local time.
    QCOMPARE(item->modified.timeSpec(), Qt::UTC);
    QCOMPARE(file.getValueText(item->values, file.findFieldByKey(QStringLiteral("title")), false),
             QStringLiteral("Title 1 ü"));
    // values holds untyped pointers, so the cast has to name the C++ type that belongs to the
    // field type.
    const auto *images = static_cast<const CDataFile::ImageList *>(
            item->values[file.findFieldByKey(QStringLiteral("images"))]);
    QCOMPARE(images->size(), 2);
    QCOMPARE(images->at(0).caption, QStringLiteral("front"));
    QCOMPARE(images->at(1).id, 6);
    QCOMPARE(file.persons.size(), 2);
    QCOMPARE(file.persons[0].photos.at(0).caption, QStringLiteral("portrait"));
    // Checked for null, not for empty: QDataStream writes a null string with its own length
    // marker, so turning it into an empty one would change the saved bytes.
    QVERIFY(file.persons[1].country.isNull());
    QCOMPARE(file.persons[1].gender, -1);
    QCOMPARE(file.filters.size(), 1);
    const CDataFile::sfiltercond &group = file.filters[0].conditions[0];
    QCOMPARE(group.link, int(CDataFile::LINK_NEGATEALL));
    QCOMPARE(group.subConditions.size(), 2);
    QVERIFY(group.subConditions[0].caseSensitive);
    QVERIFY(!group.subConditions[1].caseSensitive);
    QCOMPARE(group.subConditions[1].link, int(CDataFile::LINK_ANDNOT));
    QCOMPARE(group.subConditions[1].fieldIndex, 2);
    QCOMPARE(file.filters[0].conditions[1].value, QStringLiteral("13"));
    // The items after the filters.
    QCOMPARE(file.rowHeight, 33);
    QCOMPARE(file.extraText, QStringLiteral("tail"));
    QCOMPARE(file.currencySymbol, QStringLiteral("€"));
    QCOMPARE(file.dateFormat, QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(file.sortKey, (1 << 16) | 3);
    QCOMPARE(file.categoryIndex, 2);
    QCOMPARE(file.maxImageSize, QSize(1024, 768));
    QVERIFY(file.maxImageSizeFlag);
    QCOMPARE(file.fields[0].options.value(QStringLiteral("SUBVERSION")), QStringLiteral("1"));
    // The test itself names no path, so folder, file name and base name come from the load()
    // helper.
    QCOMPARE(file.folder, QStringLiteral("/fixture"));
    QCOMPARE(file.fileName, QStringLiteral("fixture.zfk"));
    QCOMPARE(file.baseName, QStringLiteral("fixture"));
    QVERIFY(!file.isNull());
    QVERIFY(!file.gridColumns.isEmpty());
    // The collection icon is 24 x 20, yet the small icon is expected to be a full 16 x 16.
    QCOMPARE(file.smallIcon.size(), QSize(16, 16));
}

// Loading lets items with the same Category or Fixed Category text share one copy of it; the
// copies must still behave as each item's own value.
void TestCollectionFile::categoryTextsShared()
{
    CDataFile source(nullptr, nullptr);
    SkCollectionBuilder build(&source);
    build.emptyTemplate();
    const int title = build.addField(CDataFile::FT_STRING, QStringLiteral("title"));
    const int genre = build.addField(CDataFile::FT_CATEGORY, QStringLiteral("genre"));
    const int shelf = build.addField(CDataFile::FT_FIXEDCATEGORY,
                                     QStringLiteral("shelf"),
                                     {QStringLiteral("Top"), QStringLiteral("Low")});
    // Items 0 and 2 have the same genre, item 1 another and item 3 a null one. The shelf
    // alternates Top, Low, Top, Low, and each title is "Poetry", the same word as two of the
    // genres.
    const QStringList genres {QStringLiteral("Poetry"), QStringLiteral("Drama"),
                              QStringLiteral("Poetry"), QString()};
    for (int i = 0; i < genres.size(); ++i) {
        CDataFile::slinedata *item = build.addItem();
        build.set(item, QStringLiteral("title"), QStringLiteral("Poetry"));
        build.set(item, QStringLiteral("genre"), genres.at(i));
        build.set(item, QStringLiteral("shelf"), i % 2 ? QStringLiteral("Low") : QStringLiteral("Top"));
    }
    const QByteArray bytes = SkCollectionBuilder::save(source);

    CDataFile file(nullptr, nullptr);
    QCOMPARE(SkCollectionBuilder::load(file, bytes), 0);
    // Returns a reference to the stored string itself, so isSharedWith() examines the data the
    // item really uses and the writes below change the item. A returned copy would lose those
    // writes.
    auto text = [&file](int item, int field) -> QString & {
        return SkCollectionBuilder::value<QString>(file.records[item], field);
    };
    QVERIFY(text(0, genre).isSharedWith(text(2, genre)));
    QVERIFY(text(0, shelf).isSharedWith(text(2, shelf)));
    QVERIFY(!text(0, genre).isSharedWith(text(1, genre)));
    // Has to come before the edits below, which change what a save would write.
    QCOMPARE(SkCollectionBuilder::save(file), bytes);

    // Changing one item's text, in place or by a new text, leaves the others as they were.
    text(0, genre)[0] = QLatin1Char('p');
    text(1, shelf) = QStringLiteral("Top");
    text(3, title).append(QLatin1Char('!'));
    // Each row of the comparison pairs an edited text with one that was equal to it after loading.
    // QString copies its data before a write when others share it, so item 2 keeps "Poetry"
    // although item 0 now has "poetry", and item 3 stays on "Low".
    const QStringList after {text(0, genre), text(2, genre), text(1, shelf), text(3, shelf),
                             text(0, title), text(3, title)};
    QCOMPARE(after, (QStringList {QStringLiteral("poetry"), QStringLiteral("Poetry"),
                                  QStringLiteral("Top"), QStringLiteral("Low"),
                                  QStringLiteral("Poetry"), QStringLiteral("Poetry!")}));
}

// With the second argument true, save() writes fields and persons but none of the three items. The
// count read by readCollectionInfo() has to be 0 as well, so it must not report items that are not
// in the file.
void TestCollectionFile::structureOnly()
{
    CDataFile file(nullptr, nullptr);
    fillRichCollection(file);
    const QByteArray bytes = SkCollectionBuilder::save(file, true);
    CDataFile loaded(nullptr, nullptr);
    QCOMPARE(SkCollectionBuilder::load(loaded, bytes), 0);
    QCOMPARE(loaded.records.size(), 0);
    QCOMPARE(loaded.fields.size(), file.fields.size());
    QCOMPARE(loaded.persons.size(), 2);
    CollectionInfo info;
    QVERIFY(CDataFile::readCollectionInfo(QString(), &info, QString(), &bytes));
    QCOMPARE(info.itemCount, 0);
}

// 500 and 511 contain none of the optional parts of oldFile(), and 535 contains all of them.
// Neighbours such as 517 and 518 test both sides of a change in the format.
void TestCollectionFile::olderVersions_data()
{
    QTest::addColumn<int>("version");
    for (int v :
         {500, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520, 528, 530, 531, 532, 533, 534, 535})
        QTest::addRow("v%d", v) << v;
}

// The limits on v repeat those in oldFile(). From the version that stores a part, its stored or
// converted value is expected; below it, a default or a value derived from other data.
void TestCollectionFile::olderVersions()
{
    QFETCH(int, version);
    const int v = version;
    CDataFile file(nullptr, nullptr);
    file.dateFormat = QStringLiteral("yyyy/MM/dd"); // kept by files that do not store one
    QCOMPARE(SkCollectionBuilder::load(file, oldFile(v)), 0);
    QCOMPARE(file.isOldVersion(), v < 535);
    QCOMPARE(file.name, QStringLiteral("Old"));
    QCOMPARE(file.records.size(), 1);
    QCOMPARE(file.nextItemId, 2);
    const QVector<void *> &values = file.records[0]->values;
    QCOMPARE(*static_cast<QString *>(values[0]), QStringLiteral("Dune"));
    QCOMPARE(*static_cast<double *>(values[1]), 9.5);
    QCOMPARE(file.records[0]->uniqueId, quint64(v >= 531 ? 77 : 0));
    const auto *images = static_cast<const CDataFile::ImageList *>(values[2]);
    QCOMPARE(images->size(), 2);
    QCOMPARE(images->at(0).caption, v >= 534 ? QStringLiteral("front") : QStringLiteral("5"));
    QCOMPARE(images->at(1).caption, v >= 534 ? QStringLiteral("back") : QStringLiteral("12"));
    QCOMPARE(*static_cast<QList<int> *>(values[3]), QList<int> {1});

    // Field definitions and their conversions.
    QCOMPARE(file.fields[0].gridWidth, 32);
    QCOMPARE(file.fields[1].flags, v >= 518 ? 0 : 1); // "price" was a currency field
    QCOMPARE(file.fields[0].flags, 0);
    QCOMPARE(file.fields[0].style, v >= 518 ? QStringLiteral("st") : QString());
    QCOMPARE(file.fields[0].previewStyle, v >= 516 ? 5 : 0);
    if (v <= 515) {
        QCOMPARE(file.fields[0].previewArea, 4);
        QCOMPARE(file.fields[0].previewOrder, 0);
        QCOMPARE(file.fields[1].previewOrder, 25);
        QCOMPARE(file.fields[2].previewArea, 1);
        QCOMPARE(file.fields[3].previewOrder, 8);
    } else {
        QCOMPARE(file.fields[0].previewArea, 1);
        QCOMPARE(file.fields[0].previewOrder, 7);
    }
    // oldFile() writes no "SUBVERSION" option, so loading has to add it. The mark goes into the
    // next save, which keeps the picture size from being converted a second time on the next load.
    for (const CDataFile::sfielddata &field : qAsConst(file.fields))
        QCOMPARE(field.options.value(QStringLiteral("SUBVERSION")), QStringLiteral("1"));
    QCOMPARE(int(file.previewQuality), v >= 534 ? 2 : 1);
    QCOMPARE(int(file.fields[3].gridAlignment), v >= 535 ? 2 : 0);
    // Without "SUBVERSION" the stored width 2816 meant 3072 x 3072.
    QCOMPARE(file.maxImageSize, v >= 535 ? QSize(3072, 3072) : QSize());
    QCOMPARE(file.maxImageSizeFlag, v >= 535);

    // Header items.
    QCOMPARE(file.statsSettings, v >= 520 ? QStringList {QStringLiteral("s1")} : QStringList());
    QCOMPARE(file.cardViewState.size(), v >= 521 ? 1 : 0);
    QCOMPARE(file.cardTemplates.size(), v >= 528 ? 1 : 0);
    QCOMPARE(file.options.value(QStringLiteral("k")), v >= 529 ? QStringLiteral("v") : QString());
    QCOMPARE(file.layoutTexts.size(), v >= 530 ? 1 : 0);
    QCOMPARE(int(file.previewCount), v >= 531 ? 3 : 1);
    QCOMPARE(file.statsVersion, v >= 533 ? QStringLiteral("1") : QStringLiteral("0"));

    // Persons.
    QCOMPARE(file.persons.size(), 1);
    QCOMPARE(file.persons[0].born, 127796481);
    QCOMPARE(file.persons[0].extra2, QStringLiteral("e2"));
    QCOMPARE(file.persons[0].country, v >= 532 ? QStringLiteral("NZ") : QString());
    QCOMPARE(file.persons[0].country.isNull(), v < 532);
    QCOMPARE(file.persons[0].photos.at(0).caption,
             v >= 534 ? QStringLiteral("p") : QStringLiteral("9"));

    // The tail.
    QCOMPARE(file.filters.size(), v >= 512 ? 1 : 0);
    if (v >= 512) {
        const CDataFile::sfiltercond &condition = file.filters[0].conditions[0];
        QVERIFY(!condition.caseSensitive);
        QCOMPARE(condition.subConditions.size(), 1);
        QVERIFY(condition.subConditions[0].caseSensitive);
        QCOMPARE(condition.subConditions[0].value, QStringLiteral("9.5"));
    }
    QCOMPARE(file.rowHeight, v >= 513 ? 40 : 0);
    QCOMPARE(file.extraText, v >= 513 ? QStringLiteral("x") : QString());
    QCOMPARE(file.currencyPosition, v >= 515 ? 2 : 0);
    QCOMPARE(file.currencySymbol, v >= 515 ? QStringLiteral("EUR") : QString());
    QCOMPARE(file.dateFormat,
             v >= 519 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy/MM/dd"));
    QCOMPARE(file.sortKey, v >= 516 ? 65538 : 0);
    QCOMPARE(file.categoryIndex, v >= 516 ? 3 : 0);

    // Once loaded, it is written in the current form and reads back the same.
    const QByteArray current = SkCollectionBuilder::save(file);
    CDataFile again(nullptr, nullptr);
    QCOMPARE(SkCollectionBuilder::load(again, current), 0);
    QVERIFY(SkCollectionBuilder::save(again) == current);
}

void TestCollectionFile::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    const QByteArray good = oldFile(535);
    QByteArray lastCharacter = good;
    // 4 + 24 skips the length and lands on the last of the 25 characters; 4 + 25 below is the zero
    // byte after them.
    lastCharacter[4 + 24] = '-';
    QByteArray noZero = good;
    noZero[4 + 25] = 'x';
    QByteArray newer = good;
    // Byte 33 is the low byte of the version, which is stored with its high byte first: 0x0217
    // becomes 0x0218.
    newer[33] = char(0x18); // 536
    // The expected code separates two kinds of failure: -1 for data that cannot be read and -1000
    // for a version above 535.
    QTest::newRow("magic differs in its last character") << lastCharacter << -1;
    QTest::newRow("zero byte missing") << noZero << -1;
    QTest::newRow("version 536") << newer << -1000;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("garbage") << QByteArray(200, 'z') << -1;
    QTest::newRow("trailing bytes are ignored") << good + QByteArray("xx") << 0;
    const struct
    {
        const char *name;
        HugeCount where;
    } huge[] = {{"field count", HugeFields},
                {"string list count", HugeStats},
                {"page count", HugePages},
                {"item count", HugeItems},
                {"image count", HugeImages},
                {"tag count", HugeTags},
                {"person count", HugePersons},
                {"filter count", HugeFilters}};
    // Version 535 contains all of the counts, so each row really places the huge number in the
    // bytes. The loader has to give up with -1 when the data runs out.
    for (const auto &row : huge)
        QTest::addRow("huge %s", row.name) << oldFile(535, row.where) << -1;
    // A header icon whose picture claims 0xe6e6e6e6 x 0xe6e6e6e6 pixels.
    QTest::newRow("icon with overflowing picture sides")
            << QByteArray::fromHex("0000001a426f6f6b73466f6c696f5368656c666b656570"
                                   "46696c652d3e0000000217ffffffffffffffff00000000ffff"
                                   "ffff00000000000000000000000189504e470d0a1a0a000000"
                                   "0d49484452e6e6e6e6e6e6e6e60802000000000000000000"
                                   "000049454e4400000000")
            << -1;
}

// A failed load must leave the collection as it was. The target is therefore filled first and
// saved before and after: if load() had overwritten even one saved setting before noticing the
// damage, the two saves would differ.
void TestCollectionFile::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    CDataFile file(nullptr, nullptr);
    fillRichCollection(file);
    const QByteArray before = SkCollectionBuilder::save(file);
    QCOMPARE(SkCollectionBuilder::load(file, bytes), expected);
    if (expected != 0) {
        QVERIFY(SkCollectionBuilder::save(file) == before);
        QCOMPARE(file.name, QStringLiteral("My books"));
        // QCOMPARE needs the same type on both sides, hence the cast to the type of previewCount.
        QCOMPARE(file.previewCount, (unsigned char) 2);
    }
}

// Cuts a valid file after every possible number of bytes, from 0 to one less than its size, and
// expects -1 each time. One object takes all the failed loads, so leftovers from any of them can
// show in the save after the loop. The full file must still load into that same object.
void TestCollectionFile::truncatedAnywhere()
{
    const QByteArray full = oldFile(535);
    CDataFile file(nullptr, nullptr);
    fillRichCollection(file);
    const QByteArray before = SkCollectionBuilder::save(file);
    for (int size = 0; size < full.size(); ++size) {
        // QFAIL with its own text is used because a plain comparison would not tell at which
        // length the loop stopped.
        if (SkCollectionBuilder::load(file, full.left(size)) != -1)
            QFAIL(qPrintable(QStringLiteral("a file cut at %1 of %2 bytes loaded")
                                     .arg(size)
                                     .arg(full.size())));
    }
    QVERIFY(SkCollectionBuilder::save(file) == before);
    QVERIFY(!file.isOldVersion());
    QCOMPARE(SkCollectionBuilder::load(file, full), 0);
}

// The picture size of a stored PNG is checked from its header before Qt decodes it.
void TestCollectionFile::pictureSizeGuard_data()
{
    // The values in the rows carry the suffix u because Qt Test requires the type of each value to
    // match its column, here quint32.
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<bool>("fits");
    QTest::newRow("one pixel") << 1u << 1u << true;
    // 8192 x 8192 is 67108864 pixels, the largest area accepted. The area counts and not the
    // single side: the same number in one row fits, while 8192 x 8193 = 67117056 does not.
    QTest::newRow("largest square") << 8192u << 8192u << true;
    QTest::newRow("the whole area in one row") << 67108864u << 1u << true;
    QTest::newRow("one row more than the largest square") << 8192u << 8193u << false;
    QTest::newRow("one pixel more than the area") << 67108865u << 1u << false;
    // A side of 0 gives an area of 0, which is below the limit, so zero has to be refused by a
    // check of its own.
    QTest::newRow("no width") << 0u << 5u << false;
    QTest::newRow("no height") << 5u << 0u << false;
    QTest::newRow("widest") << 0xffffffffu << 1u << false;
    // The product does not fit 32 bits, so the area has to be worked out or bounded in a way that
    // cannot wrap round to a small number.
    QTest::newRow("sides whose product overflows") << 0xe6e6e6e6u << 0xe6e6e6e6u << false;
    QTest::newRow("largest sides") << 0xffffffffu << 0xffffffffu << false;
}

void TestCollectionFile::pictureSizeGuard()
{
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QTEST(CCollectionStream::pictureSizeFits(width, height), "fits");
}

// With the third constructor argument true, load() returns 0 after filling only the header values.
// Fields, items and even the file name stay empty, although the bytes contain a complete
// collection.
void TestCollectionFile::headerOnlyInstance()
{
    CDataFile header(nullptr, nullptr, true);
    QCOMPARE(SkCollectionBuilder::load(header, richBytes()), 0);
    QCOMPARE(header.name, QStringLiteral("My books"));
    QCOMPARE(header.headerNumber, 100);
    QCOMPARE(header.statsVersion, QStringLiteral("1"));
    QCOMPARE(header.layoutTexts, QStringList {QStringLiteral("layout")});
    QVERIFY(header.fields.isEmpty());
    QVERIFY(header.records.isEmpty());
    QVERIFY(header.fileName.isEmpty());
    // The file stores "dd/MM/yyyy", but behind the items and filters, so a header-only load does
    // not reach it and the initial format stays.
    QCOMPARE(header.dateFormat, QStringLiteral("MM/dd/yyyy"));
}

// A collection reached through a symbolic link keeps its pictures beside the file the link
// leads to, on load and on save alike.
void TestCollectionFile::imageFolderThroughLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("store/real")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("shelf")));
    {
        // The inner block closes the file before it is opened again through the link, so all bytes
        // are written by then.
        QFile out(dir.filePath(QStringLiteral("store/real.zfk")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(richBytes());
    }
    // The target is relative to the folder of the link, not to the working directory: from shelf/
    // it leads up and into store/.
    QVERIFY(QFile::link(QStringLiteral("../store/real.zfk"),
                        dir.filePath(QStringLiteral("shelf/books.zfk"))));
    const QString folder = dir.filePath(QStringLiteral("shelf")) + QLatin1Char('/');
    // The picture folder bears the name of the real file without its ending: store/real.zfk gives
    // store/real/, not shelf/books/.
    const QString images = dir.filePath(QStringLiteral("store/real")) + QLatin1Char('/');

    CStorage storage(nullptr, CStorage::settings());
    CDataFile file(&storage, nullptr);
    QFile in(folder + QStringLiteral("books.zfk"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QDataStream stream(&in);
    QCOMPARE(file.load(stream, folder, QStringLiteral("books.zfk"), nullptr), 0);
    QCOMPARE(file.fileName, QStringLiteral("books.zfk"));
    QCOMPARE(storage.storageSettings.imageFolder, images);

    // Cleared so that the check after save() cannot pass on the value left by load(); save() has
    // to find the folder again by itself.
    storage.storageSettings.imageFolder.clear();
    QByteArray written;
    QBuffer buffer(&written);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QDataStream out(&buffer);
    file.save(out, folder, QStringLiteral("books.zfk"), false, true);
    QCOMPARE(storage.storageSettings.imageFolder, images);
    // Saving under the link's name must not create a picture folder beside the link either.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("books")));
}

void TestCollectionFile::collectionInfo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.zfk"));
    {
        CDataFile file(nullptr, nullptr);
        fillRichCollection(file);
        file.idText = QStringLiteral("7fff");
        // Set after the collection is filled, since setPassword() refuses while nothing is open,
        // as password() checks.
        file.setPassword(QStringLiteral("pw"));
        // Declared in this block so that the file is closed at its end. Only then are its content
        // and modification time final for the reads and comparisons below.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QDataStream stream(&out);
        file.save(stream, dir.path() + QLatin1Char('/'), path, false, true);
    }
    CollectionInfo info;
    QVERIFY(CDataFile::readCollectionInfo(path, &info, QString()));
    QCOMPARE(info.path, path);
    QCOMPARE(info.name, QStringLiteral("My books"));
    QCOMPARE(info.idText, QStringLiteral("7fff"));
    QCOMPARE(info.passwordFlag, 1);
    QCOMPARE(info.headerValue, 100);
    QCOMPARE(info.itemCount, 3);
    QCOMPARE(info.icon.size(), testIcon().size());
    QCOMPARE(info.modified, QFileInfo(path).lastModified());
    // A second, empty CDataFile checks the stored text passed to it, which shows that a password
    // can be tested from the header information without loading the collection.
    CDataFile other(nullptr, nullptr);
    QVERIFY(other.checkPassword(QStringLiteral("pw"), info.storedPassword));
    QVERIFY(!other.checkPassword(QString(), info.storedPassword));

    // From bytes, with a fallback icon for a header without one.
    const QString fallback = dir.filePath(QStringLiteral("fallback.png"));
    QVERIFY(QImage(5, 6, QImage::Format_RGB32).save(fallback));
    // The header of oldFile() has no icon, so the 5 x 6 fallback is used here. With an empty
    // fallback path, as in the call after it, the icon stays null.
    const QByteArray bytes = oldFile(533);
    CollectionInfo fromBytes;
    QVERIFY(CDataFile::readCollectionInfo(QString(), &fromBytes, fallback, &bytes));
    QVERIFY(fromBytes.path.isEmpty());
    QVERIFY(!fromBytes.modified.isValid());
    QCOMPARE(fromBytes.icon.size(), QSize(5, 6));
    QCOMPARE(fromBytes.passwordFlag, 0);
    QVERIFY(fromBytes.storedPassword.isEmpty());
    CollectionInfo noFallback;
    QVERIFY(CDataFile::readCollectionInfo(QString(), &noFallback, QString(), &bytes));
    QVERIFY(noFallback.icon.isNull());

    // A copy is independent of its source.
    CollectionInfo copy = info;
    copy.name = QStringLiteral("changed");
    QCOMPARE(info.name, QStringLiteral("My books"));
}

// Failed reads have to return false and leave no half-read values behind. The same info object
// goes through all three calls.
void TestCollectionFile::collectionInfoFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("newer.zfk"));
    QByteArray newer = oldFile(535);
    newer[33] = char(0x18);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(newer);
    out.close();
    CollectionInfo info;
    QVERIFY(!CDataFile::readCollectionInfo(path, &info, QString()));
    QVERIFY(info.name.isEmpty());
    QVERIFY(info.icon.isNull());
    QCOMPARE(info.itemCount, 0);
    // The file exists, so its modification time is filled in even though its version is refused.
    QVERIFY(info.modified.isValid());
    QVERIFY(!CDataFile::readCollectionInfo(dir.filePath(QStringLiteral("missing.zfk")),
                                           &info,
                                           QString()));
    // 34 bytes are magic and version, 4 more the length of the name, and the last 2 hold the first
    // of its three characters. That partial name must not appear in info.
    const QByteArray cut = oldFile(535).left(40);
    QVERIFY(!CDataFile::readCollectionInfo(QString(), &info, QString(), &cut));
    QVERIFY(info.name.isEmpty());
}

// Goes through the states in order: nothing open, no password, password set, reloaded, removed.
// Without a password checkPassword() accepts any text, as the last line shows.
void TestCollectionFile::password()
{
    CDataFile file(nullptr, nullptr);
    QVERIFY(!file.setPassword(QStringLiteral("closed"))); // nothing is open
    QCOMPARE(file.passwordSet, 0);
    SkCollectionBuilder(&file).defaultTemplate();
    QVERIFY(file.checkPassword(QString())); // no password yet
    QVERIFY(file.setPassword(QStringLiteral("Geheim")));
    QCOMPARE(file.passwordSet, 1);
    QVERIFY(!file.password.contains(QStringLiteral("Geheim")));
    QVERIFY(file.checkPassword(QStringLiteral("Geheim")));
    // Covers no text, other case, a trailing space and a bare first letter, so the comparison has
    // to be exact.
    for (const QString &wrong :
         {QString(), QStringLiteral("geheim"), QStringLiteral("Geheim "), QStringLiteral("G")})
        QVERIFY(!file.checkPassword(wrong));

    // Stored enciphered, checked after a reload.
    CDataFile loaded(nullptr, nullptr);
    QCOMPARE(SkCollectionBuilder::load(loaded, SkCollectionBuilder::save(file)), 0);
    QCOMPARE(loaded.password, file.password);
    QVERIFY(loaded.checkPassword(QStringLiteral("Geheim")));
    QVERIFY(!loaded.checkPassword(QStringLiteral("x")));

    QVERIFY(file.setPassword(QString()));
    QCOMPARE(file.passwordSet, 0);
    QVERIFY(file.password.isEmpty());
    QVERIFY(file.checkPassword(QStringLiteral("anything")));
}

void TestCollectionFile::passwordOutsideLatin1()
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder(&file).defaultTemplate();
    const QString cyrillic = QString::fromUtf8("пароль");
    QVERIFY(!file.setPassword(cyrillic)); // refused rather than stored damaged
    QCOMPARE(file.passwordSet, 0);

    // A collection whose password was stored by the Latin-1 cipher ('?' for each such
    // character) still opens with the password as typed.
    QString stored = cyrillic;
    // stored starts as the password itself, and scramble() rewrites it in place with the same text
    // as its second argument. The members are then set directly, because setPassword() refuses
    // this text.
    CStringCipher::scramble(&stored, cyrillic);
    file.passwordSet = 1;
    file.password = stored;
    QVERIFY(file.checkPassword(cyrillic));
    QVERIFY(file.checkPassword(cyrillic, stored));
    // Six question marks are what the six letters become in Latin-1, so the check has to look at
    // the typed text and not just at its converted form.
    QVERIFY(!file.checkPassword(QStringLiteral("??????")));
}

// The class is declared in a source file, so the code that moc generates for it is included at the
// end, where the class is already known.
SK_TEST_MAIN_CORE(TestCollectionFile)
#include "tst_collectionfile.moc"
