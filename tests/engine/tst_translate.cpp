#include "cappsettings.h"
#include "ctranslate.h"
#include "sktestenv.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace {
QByteArray utf16File(const QString &text)
{
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}
} // namespace

class TestTranslate : public QObject
{
    Q_OBJECT
private slots:
    void languageList_data();
    void languageList();
    void translationFile();
    void longLineIsReadInPieces();
    void fileOnDiskAndMissingFile();
};

void TestTranslate::languageList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("plain") << QByteArray("Deutsch,de.lng\r\nFrançais,fr.lng\n")
                           << QStringList {"Deutsch", "Français"}
                           << QStringList {"/app/languages/de.lng", "/app/languages/fr.lng"};
    QTest::newRow("blank kept") << QByteArray("Deutsch, de.lng\n") << QStringList {"Deutsch"}
                                << QStringList {"/app/languages/ de.lng"};
    QTest::newRow("two commas skipped")
            << QByteArray("A,b,c\nno comma\n\nB,b.lng") << QStringList {"B"}
            << QStringList {"/app/languages/b.lng"};
    QTest::newRow("empty parts count")
            << QByteArray(",x.lng\n") << QStringList {""} << QStringList {"/app/languages/x.lng"};
}

void TestTranslate::languageList()
{
    QFETCH(QByteArray, content);
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    QStringList files;
    CAppSettings::parseLanguageList(&buffer, QStringLiteral("/app/languages/"), &names, &files);
    // Text in the local 8-bit encoding (UTF-8 here).
    QTEST(names, "names");
    QTEST(files, "files");
}

void TestTranslate::translationFile()
{
    QByteArray content = utf16File(QStringLiteral("Open##Öffnen\r\n"
                                                  "Close##\r\n"
                                                  "##Nothing\r\n"
                                                  "Save##Speichern##Sichern\r\n"
                                                  "malformed line\r\n"
                                                  "Open##Aufmachen\r\n"
                                                  "Database##Datenbank"));
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    CTranslationTable table;
    CAppSettings::parseTranslation(&buffer, &table);
    QCOMPARE(table.size(), 3);
    QCOMPARE(translate(&table, QStringLiteral("Open")), QStringLiteral("Öffnen")); // first wins
    QCOMPARE(translate(&table, QStringLiteral("Database")), QStringLiteral("Datenbank"));
    QCOMPARE(translate(&table, QStringLiteral("open")), QStringLiteral("open"));
    QCOMPARE(translate(&table, QStringLiteral("Close")), QStringLiteral("Close"));
    QCOMPARE(translate(&table, QStringLiteral("Save")), QStringLiteral("Save"));
    QCOMPARE(translate(nullptr, QStringLiteral("Save")), QStringLiteral("Save"));
    QCOMPARE(untranslate(&table, QStringLiteral("Datenbank")), QStringLiteral("Database"));
    QCOMPARE(untranslate(&table, QStringLiteral("Unknown")), QStringLiteral("Unknown"));
}

void TestTranslate::longLineIsReadInPieces()
{
    // 4096 characters end the first piece; the rest reads as a line of its own.
    const QString filler(4096 - 6, QLatin1Char('x'));
    QByteArray content = utf16File(filler + QStringLiteral("##abcdKey##Value\n"));
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    CTranslationTable table;
    CAppSettings::parseTranslation(&buffer, &table);
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.at(0).second, QStringLiteral("abcd"));
    QCOMPARE(table.at(1), qMakePair(QStringLiteral("Key"), QStringLiteral("Value")));
}

void TestTranslate::fileOnDiskAndMissingFile()
{
    // A file on disk, with a character whose UTF-16 bytes read like a line end (0d 0a).
    QTemporaryDir dir;
    QFile file(dir.filePath("xx.lng"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(utf16File(QString::fromUtf16(u"Key##a\u0a0db\r\nNext##Line\r\n")));
    file.close();
    CAppSettings settings;
    settings.loadTranslation(file.fileName());
    QCOMPARE(settings.translations->size(), 2);
    QCOMPARE(translate(settings.translations, "Key"), QString::fromUtf16(u"a\u0a0db"));

    settings.translations->append(qMakePair(QStringLiteral("a"), QStringLiteral("b")));
    settings.loadTranslation(QStringLiteral("/nonexistent/xx.lng"));
    QVERIFY(settings.translations->isEmpty());
}

SK_TEST_MAIN_CORE(TestTranslate)
#include "tst_translate.moc"
