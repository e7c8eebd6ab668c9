// The XML reply reader: records of result lists and items, the open-element calls of its
// scripts, the ISBN pair, and replies it cannot read.
#include "sktestenv.h"
#include "xmlsaxhandler.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

using Records = QList<QMap<QString, QString>>;
using Record = QMap<QString, QString>;

namespace {

// The last Id stands outside Items, so a script that stores Id text meets "after" once the third
// Item has closed. Only the third Item has an attribute.
const char *threeItems = "<?xml version=\"1.0\"?>\n<Reply><Items>"
                         "<Item><Id>1</Id><Name>One</Name></Item>\n"
                         "<Item><Id>2</Id><Name>Two</Name></Item>\n"
                         "<Item lang=\"en\"><Id>3</Id><Name>Three</Name></Item>"
                         "</Items><Id>after</Id></Reply>";

// Script 0 of the entry serves parse(xml, 0), which reports a list through finishParserCommon;
// script 1 serves parse(xml, 1), which reports one record through finishParserDetail.
CParserData xmlPackage(const QString &listScript, const QString &itemScript)
{
    CParserData package;
    package.entries.append({QStringLiteral("ParserXml"), {listScript, itemScript}});
    return package;
}

// Level 0 is the innermost open element, so each text is stored under the tag that directly holds
// it.
const QString storeIds = QStringLiteral(
        "if (PTools.nameXml(0) == 'Id') PTools.addData('id', PTools.currentData);"
        "if (PTools.nameXml(0) == 'Name') PTools.addData('name', PTools.currentData);");

} // namespace

class TestXmlReader : public QObject
{
    Q_OBJECT
public:
    TestXmlReader()
    {
        // QSignalSpy keeps signal arguments as QVariant, so both types are registered before a spy
        // has to store them.
        qRegisterMetaType<Records>();
        qRegisterMetaType<QMap<QString, QString>>();
    }
private slots:
    void resultList();
    void itemIsOneRecord();
    void openElements();
    void isbnPair();
    void nothingToRead_data();
    void nothingToRead();
};

void TestXmlReader::resultList()
{
    XmlSaxHandler reader;
    reader.setCode(xmlPackage(storeIds, QString()), 0);
    // The spy must exist before parse: the signal comes during the call, and no event loop runs
    // before the result is read.
    QSignalSpy list(&reader, &XmlSaxHandler::finishParserCommon);
    reader.parse(threeItems, 0);
    QCOMPARE(list.size(), 1);
    const Records records = list.first().first().value<Records>();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).value("name"), QStringLiteral("One"));
    QCOMPARE(records.at(2).value("id"), QStringLiteral("3"));
    // Values stored after the last "Item" closes are not emitted.
    for (const auto &record : records)
        QVERIFY(record.value("id") != QLatin1String("after"));
    // Each closing tag has taken its element off again, so the next document starts counting
    // levels from its own root.
    QVERIFY(reader.openElements.isEmpty());
}

void TestXmlReader::itemIsOneRecord()
{
    XmlSaxHandler reader;
    reader.setCode(xmlPackage(QString(), storeIds), 0);
    QSignalSpy item(&reader, &XmlSaxHandler::finishParserDetail);
    reader.parse(threeItems, 1);
    QCOMPARE(item.size(), 1);
    const auto record = item.first().first().value<QMap<QString, QString>>();
    // The whole document fills one map, so a later value replaces an earlier one: Name goes One,
    // Two, Three, and Id goes 1, 2, 3, after.
    QCOMPARE(record.value("name"), QStringLiteral("Three"));
    QCOMPARE(record.value("id"), QStringLiteral("after"));
}

void TestXmlReader::openElements()
{
    XmlSaxHandler reader;
    // The text '3' occurs only in the third item, where the open elements from level 0 are Id,
    // Item, Items and Reply.
    reader.setCode(xmlPackage(QStringLiteral(
            "if (PTools.currentData == '3') {"
            "  PTools.addData('n0', PTools.nameXml(0)); PTools.addData('n1', PTools.nameXml(1));"
            "  PTools.addData('n4', PTools.nameXml(4)); PTools.addData('n9', PTools.nameXml(9));"
            "  PTools.addData('neg', PTools.nameXml(-1));"
            "  PTools.addData('lang', PTools.attrXmlValue(1, 'lang'));"
            "  PTools.addData('none', PTools.attrXmlValue(1, 'x') + PTools.attrXmlValue(-1, 'lang'));"
            "}"), QString()), 0);
    QSignalSpy list(&reader, &XmlSaxHandler::finishParserCommon);
    reader.parse(threeItems, 0);
    const auto record = list.first().first().value<Records>().at(2);
    QCOMPARE(record.value("n0"), QStringLiteral("Id"));
    QCOMPARE(record.value("n1"), QStringLiteral("Item"));
    QCOMPARE(record.value("n4"), QString()); // four open elements: levels 0 to 3
    QCOMPARE(record.value("n9"), QString());
    QCOMPARE(record.value("neg"), QString());
    QCOMPARE(record.value("lang"), QStringLiteral("en"));
    // A missing attribute and a negative level both give empty text, so the joined value is empty
    // too.
    QCOMPARE(record.value("none"), QString());
}

void TestXmlReader::isbnPair()
{
    // The item script keeps only the item that the lookup asked for.
    XmlSaxHandler reader;
    reader.setCode(xmlPackage(QString(), QStringLiteral(
            "if (PTools.nameXml(0) == 'Id') PTools.setCurrentIsbn(PTools.currentData);"
            "if (PTools.nameXml(0) == 'Name' && PTools.isIsbn()) PTools.addData('name', PTools.currentData);")), 0);
    QSignalSpy item(&reader, &XmlSaxHandler::finishParserDetail);
    // With the key 2, the names One and Three fail isIsbn() and only Two is stored.
    reader.setSearchKey(QStringLiteral("2"));
    reader.parse(threeItems, 1);
    QCOMPARE(item.last().first().value<Record>().value("name"), QStringLiteral("Two"));
    // Every finished document forgets the key.
    reader.parse(threeItems, 1);
    // Without a key isIsbn() holds back no item, so the last name overwrites the others.
    QCOMPARE(item.last().first().value<Record>().value("name"), QStringLiteral("Three"));
}

void TestXmlReader::nothingToRead_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("hasEntry");
    QTest::newRow("no ParserXml entry") << QByteArray(threeItems) << false;
    // Sixty characters end inside the first name, after "<Name>On": Id 1 has been read by then,
    // but no Item has closed.
    QTest::newRow("cut short") << QByteArray(threeItems).left(60) << true;
    QTest::newRow("mismatched tags") << QByteArray("<a><Item>x</a></Item>") << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestXmlReader::nothingToRead()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, hasEntry);
    XmlSaxHandler reader;
    if (hasEntry)
        reader.setCode(xmlPackage(storeIds, storeIds), 0);
    QSignalSpy list(&reader, &XmlSaxHandler::finishParserCommon);
    QSignalSpy item(&reader, &XmlSaxHandler::finishParserDetail);
    reader.setSearchKey(QStringLiteral("2"));
    reader.parse(xml, 0);
    reader.parse(xml, 1);
    // The sum covers both signals, so neither a partial list nor a partial record may come out of
    // a failed reply.
    QCOMPARE(list.size() + item.size(), 0);
    // A reply that could not be read does not leave the ISBN behind for the next lookup.
    if (hasEntry)
        QVERIFY(reader.searchKey.isEmpty());
}

SK_TEST_MAIN_CORE(TestXmlReader)
#include "tst_xmlreader.moc"
