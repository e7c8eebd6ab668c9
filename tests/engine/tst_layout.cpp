/*
 * Checks how a collection's layouts are written as text and read back. A text has the form
 * name&items&template, with # between items and | between the parts of an item. checkLayouts()
 * derives a default text from the fields, setLayouts() encodes and getLayouts() decodes, while
 * convertLayouts() turns old four-part items into twelve-part ones and brings the texts in line
 * with a changed template. These calls meet in layoutTexts of the shared m_file, which init()
 * builds anew, so the tests need no order among themselves.
 */
#include "cdatafile.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaultLayoutFromTemplate();
    void encodeDecodeEncode();
    void fourPartItems_data();
    void fourPartItems();
    void decoding_data();
    void decoding();
    void templateChangesReachLayouts();
    void layoutNames_data();
    void layoutNames();

private:
    // Qt Test runs init() before each test function and again for each data row, so a row can
    // overwrite the texts or remove fields without touching the next one.
    std::unique_ptr<CDataFile> m_file;
};

void TestLayout::init()
{
    m_file = std::make_unique<CDataFile>(nullptr, nullptr);
    SkCollectionBuilder b(m_file.get());
    // The order of these calls gives the field indexes that the tests use as numbers: title 0,
    // icon 1, hidden 2, price 3. A field put in between would shift the keys in the data rows and
    // the index 3 in templateChangesReachLayouts().
    b.addField(CDataFile::FT_STRING, "title");
    b.addField(CDataFile::FT_ICON, "icon");
    b.addField(CDataFile::FT_NOEDITOR, "hidden");
    b.addField(CDataFile::FT_NUMBER, "price");
    m_file->fields[0].previewArea = 4;
    m_file->fields[0].previewOrder = 0;
    m_file->fields[3].previewArea = 1;
    m_file->fields[3].previewOrder = 25;
    // The shift binds tighter than the bar, so this is (3 << 20) | 128. Size code 3 comes out as
    // 12 points and 128 as a bold label; defaultLayoutFromTemplate() checks both on the price
    // item.
    m_file->fields[3].previewStyle = 3 << 20 | 128;
}

void TestLayout::defaultLayoutFromTemplate()
{
    m_file->checkLayouts();
    QCOMPARE(m_file->layoutTexts.size(), 1);
    QList<CDataFile::layoutType> layouts;
    QVERIFY(CDataFile::getLayouts(m_file.get(), layouts));
    QCOMPARE(layouts.size(), 1);
    const CDataFile::layoutType &layout = layouts.first();
    QCOMPARE(layout.name, QStringLiteral("Default"));
    QCOMPARE(layout.templateName, QStringLiteral("default"));
    QCOMPARE(layout.items.size(), 2); // neither the icon nor the type-12 field
    const CDataFile::layoutItem &title = layout.items.at(0);
    QCOMPARE(title.key, QStringLiteral("title"));
    QCOMPARE(title.area, 4);
    QCOMPARE(title.titleFont.family(), QStringLiteral("Arial"));
    QCOMPARE(title.titleFont.pointSize(), 24); // header areas grow by 10 points
    QCOMPARE(title.titleColor, QColor(Qt::black));
    QVERIFY(title.titleVisible && title.valueVisible);
    QCOMPARE(title.namePosition, QStringLiteral("none"));
    QCOMPARE(title.imagePosition, QStringLiteral("hide"));
    const CDataFile::layoutItem &price = layout.items.at(1);
    QCOMPARE(price.order, 25);
    // Taken from size code 3 in the style word. Title has no style set and gets the basic 14
    // points plus 10 for its header area, which makes the 24 above.
    QCOMPARE(price.valueFont.pointSize(), 12);
    QVERIFY(price.titleFont.bold());
    QVERIFY(!price.valueFont.bold());

    // Encoding ends a text without template part with "&default".
    CDataFile::setLayouts(m_file.get(), layouts);
    QVERIFY(m_file->layoutTexts.first().endsWith(QStringLiteral("&default")));
}

// Compares the texts of two encodings, so a part lost or altered in decoding shows up even where
// no single check below names it. The values differ from the defaults on purpose of the
// comparison: a part that fell back to its default would change the second text.
void TestLayout::encodeDecodeEncode()
{
    CDataFile::layoutType layout;
    layout.name = QStringLiteral("Wide");
    layout.templateName = QStringLiteral("cards.html");
    CDataFile::layoutItem item;
    item.area = 3;
    item.key = QStringLiteral("price");
    // A colour is written as six lower-case hex digits without a leading #, here 12abef, because #
    // already separates the items.
    item.titleColor = QColor(0x12, 0xab, 0xef);
    item.valueColor = QColor(Qt::red);
    item.order = 7;
    item.titleFont = QFont(QStringLiteral("Verdana"), 11, QFont::Bold, true);
    item.valueFont.setUnderline(true);
    item.titleVisible = false;
    item.namePosition = QStringLiteral("below");
    item.alignment = QStringLiteral("right");
    item.imagePosition = QStringLiteral("top");
    layout.items = {item, item};
    layout.items[1].key = QStringLiteral("title");
    layout.items[1].valueVisible = false;
    CDataFile::layoutType empty;
    empty.name = QStringLiteral("Nothing");
    empty.templateName = QStringLiteral("default");

    // Replaces the whole list: the first text holds two items, the second has nothing between its
    // two & signs.
    CDataFile::setLayouts(m_file.get(), {layout, empty});
    const QStringList first = m_file->layoutTexts;
    QList<CDataFile::layoutType> decoded;
    // A layout without items has no item text to decode: it is left out.
    QCOMPARE(first.at(1), QStringLiteral("Nothing&&default"));
    QVERIFY(CDataFile::getLayouts(m_file.get(), decoded));
    // The refused second text does not turn the result to false; one decoded layout is enough for
    // true.
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.at(0).items.at(0).titleFont, item.titleFont);
    QCOMPARE(decoded.at(0).items.at(0).titleColor, item.titleColor);
    QVERIFY(!decoded.at(0).items.at(0).titleVisible);
    QVERIFY(!decoded.at(0).items.at(1).valueVisible);
    CDataFile::setLayouts(m_file.get(), decoded);
    // Only the decoded layout is written back, so the new list must equal the first text alone.
    QCOMPARE(m_file->layoutTexts, first.mid(0, 1));
    QVERIFY(first.at(0).startsWith(QStringLiteral("Wide&3|12abef|price|7|Verdana,11,")));
}

// An old item has the parts area, style word, field and order. The style word packs the looks:
// colour code from bit 28, label position from bit 24, size code from bit 20, font from bit 16,
// and flags in the low bits. The expected text leaves out parts 4 and 5, the two fonts, which are
// checked by family, size and weight instead.
void TestLayout::fourPartItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected"); // parts 0..3 and 6..11 of the result
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("labelBold");
    // The field is given by its index: 3 becomes the key price. A style word of 0 stands for
    // black, Arial, 14 points and both label and value shown.
    QTest::newRow("style 0") << "0|0|3|9"
                             << "0|000000|price|9|visible|visible|none|000000|none|hide"
                             << "Arial" << 14 << false;
    QTest::newRow("header") << "4|0|title|1"
                            << "4|000000|title|1|visible|visible|none|000000|none|hide"
                            << "Arial" << 24 << false;
    // Area 1000000 becomes area 2. The label turns out bold although the style word is 0, so here
    // the weight does not come from flag 128.
    QTest::newRow("old bottom area") << "1000000|0|price|2"
                                     << "2|000000|price|2|visible|visible|none|000000|none|hide"
                                     << "Arial" << 14 << true;
    // label bold, value hidden, Courier New, 24 points, label above, red
    QTest::newRow("packed word")
            << QString("1|%1|price|5").arg(9 << 28 | 1 << 24 | 6 << 20 | 2 << 16 | 1 << 8 | 128)
            << "1|ff0000|price|5|visible|hidden|above|ff0000|none|hide"
            << "Courier New" << 24 << true;
    // Code 15 sets the top bit, so the constant is unsigned and the cast makes the number
    // negative: 0xF2730001 is written as -227344383. The converter has to accept a signed number
    // and still read 15 from its top four bits. Size code 7 gives 36 points, and flag 1 hides the
    // label.
    QTest::newRow("colour code 15, label hidden")
            << QString("0|%1|price|5").arg(int(0xF0000000u | 2 << 24 | 7 << 20 | 3 << 16 | 1))
            << "0|ffffff|price|5|hidden|visible|below|ffffff|none|hide"
            << "Times New Roman" << 36 << false;
}

void TestLayout::fourPartItems()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, labelBold);
    // Two parts only, as in an old text: a name and its items, with no template part.
    m_file->layoutTexts = QStringList {QStringLiteral("Old&") + item};
    m_file->convertLayouts(false);
    // The layout now holds the converted item and one appended for the missing title field.
    const QStringList items = m_file->layoutTexts.first().section('&', 1, 1).split('#');
    // The converted item keeps its place in front of the appended one, so the first item is the
    // one to check.
    const QStringList parts = items.first().split('|');
    QCOMPARE(parts.size(), 12);
    // Joins parts 0 to 3 and 6 to 11, ten in all, and skips the two fonts at 4 and 5.
    QCOMPARE((parts.mid(0, 4) + parts.mid(6)).join('|'), expected);
    QFont label;
    label.fromString(parts.at(4));
    QFont value;
    value.fromString(parts.at(5));
    QCOMPARE(label.family(), family);
    QCOMPARE(label.pointSize(), size);
    QCOMPARE(value.pointSize(), size);
    QCOMPARE(label.bold(), labelBold);
}

void TestLayout::decoding_data()
{
    // Holds parts 4 to 10, so a row puts its own first four parts in front. With the tail an item
    // has 11 parts; only the good text adds the twelfth, the image position. The rows with 11
    // parts decode as well, so that last part may be missing.
    const QString tail = QStringLiteral("|Arial,14,-1,5,50,0,0,0,0,0|Arial,14,-1,5,50,0,0,0,0,0|"
                                        "visible|hidden|above|ff0000|left");
    const QString good = QStringLiteral("Good&0|000000|title|1") + tail + QStringLiteral("|top");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("keys"); // keys of the first layout
    QTest::newRow("good") << QStringList {good} << true << QStringList {"Good"}
                          << QStringList {"title"};
    // A number is taken as a field index: 3 is price, while 9 and -1 lie outside the four fields
    // and their items are dropped without failing the layout.
    QTest::newRow("field by index") << QStringList {"A&0|000000|3|1" + tail + "#0|000000|9|1" + tail
                                                    + "#0|000000|-1|1" + tail + "&x.html"}
                                    << true << QStringList {"A"} << QStringList {"price"};
    // Both items are well formed but their fields are not shown in layouts. The layout stays, with
    // an empty item list, unlike a text that has no items to begin with.
    QTest::newRow("icon and type 12 dropped")
            << QStringList {"A&0|000000|1|1" + tail + "#0|000000|hidden|1" + tail} << true
            << QStringList {"A"} << QStringList {};
    QTest::newRow("single part") << QStringList {"NoItems"} << false << QStringList {}
                                 << QStringList {};
    // Four parts are the old form, which getLayouts() refuses; such a text must go through
    // convertLayouts() first.
    QTest::newRow("short item") << QStringList {"A&0|000000|title|1"} << false << QStringList {}
                                << QStringList {};
    QTest::newRow("no items") << QStringList {"Empty&&default"} << false << QStringList {}
                              << QStringList {};
    QTest::newRow("no items, no template part")
            << QStringList {"Empty&"} << false << QStringList {} << QStringList {};
    // The trailing # makes a second, empty item, and one unreadable item discards the whole
    // layout.
    QTest::newRow("empty item after a good one")
            << QStringList {good + "#"} << false << QStringList {} << QStringList {};
    // One damaged layout does not cost the others.
    QTest::newRow("bad beside good") << QStringList {"Broken", good, "A&1|2", "Empty&&default"}
                                     << true << QStringList {"Good"} << QStringList {"title"};
}

void TestLayout::decoding()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    QFETCH(QStringList, keys);
    m_file->layoutTexts = texts;
    QList<CDataFile::layoutType> layouts;
    // A leftover entry in the output list. The expected names never include it, so getLayouts()
    // has to empty the list first, also when it returns false.
    layouts.append(CDataFile::layoutType());
    QCOMPARE(CDataFile::getLayouts(m_file.get(), layouts), result);
    QStringList gotNames;
    for (const auto &l : layouts)
        gotNames.append(l.name);
    QCOMPARE(gotNames, names);
    if (!layouts.isEmpty()) {
        QStringList gotKeys;
        for (const auto &i : layouts.first().items)
            gotKeys.append(i.key);
        QCOMPARE(gotKeys, keys);
        // Only the row with &x.html names a template file; a text without a third part falls back
        // to default.
        QCOMPARE(layouts.first().templateName,
                 texts.join("").contains(".html") ? QStringLiteral("x.html")
                                                  : QStringLiteral("default"));
    }
    QCOMPARE(m_file->layoutTexts, texts); // decoding never changes the texts
}

void TestLayout::templateChangesReachLayouts()
{
    m_file->checkLayouts();
    // mid(7) cuts the seven letters of "Default" and keeps the rest from the first & on, which
    // gives a second layout with the same items, another name and its own template.
    m_file->layoutTexts.append(QStringLiteral("Mine") + m_file->layoutTexts.first().mid(7)
                               + QStringLiteral("&x.html"));
    SkCollectionBuilder(m_file.get()).addField(CDataFile::FT_DATE, "added");
    m_file->convertLayouts(true);
    for (const QString &text : m_file->layoutTexts)
        QVERIFY2(text.contains(QStringLiteral("|added|")), qPrintable(text));
    // Converting rewrites the items only; the template part of a layout must survive it.
    QVERIFY(m_file->layoutTexts.at(1).endsWith(QStringLiteral("&x.html")));

    // Price leaves the template, with its value in the default item.
    CDataFile::deleteValue(m_file->defaultRecord->values.takeAt(3));
    // Field and default value are removed at the same index 3, since the values of an item are
    // found by field index. Removing just one would leave each later value under the wrong field.
    m_file->fields.remove(3);
    m_file->convertLayouts(true);
    QList<CDataFile::layoutType> layouts;
    QVERIFY(CDataFile::getLayouts(m_file.get(), layouts));
    for (const auto &layout : layouts) {
        QStringList keys;
        for (const auto &item : layout.items)
            keys.append(item.key);
        // Checked for both layouts: price is gone, and the date field that moved from index 4 to 3
        // is still found, since items hold keys and not indexes.
        QCOMPARE(keys, QStringList({"title", "added"}));
    }
}

// The characters &, # and | separate the parts of a layout text, so a name holding one would be
// split on decoding. The name is compared without its outer blanks and as a whole: " Default " is
// refused, "My default" is not.
void TestLayout::layoutNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Wide view" << true;
    QTest::newRow("contains default") << "My default" << true;
    QTest::newRow("ampersand") << "Books & more" << false;
    QTest::newRow("hash") << "No#1" << false;
    QTest::newRow("bar") << "a|b" << false;
    QTest::newRow("built-in name") << " Default " << false;
    QTest::newRow("empty") << "  " << false;
}

void TestLayout::layoutNames()
{
    QFETCH(QString, name);
    QTEST(CDataFile::isValidLayoutName(name), "valid");
}

SK_TEST_MAIN_CORE(TestLayout)
#include "tst_layout.moc"
