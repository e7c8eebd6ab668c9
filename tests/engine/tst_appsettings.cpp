/*
 * Checks how CAppSettings loads, corrects and saves the binary file zfkset.cfg, and how the cloud
 * token, recent files, translations and temporary folder behave around it. OldSettingsFile builds
 * such a file item by item, writeSettingsFile() puts the bytes on disk, and a settings object from
 * makeSettings() loads them. Results are compared field by field, or as raw bytes after a save().
 * The tests share one temporary directory and one in-memory credential store, so init() empties
 * the data folder and the store before a test.
 */
#include "cappsettings.h"
#include "cmemorycredentialstore.h"
#include "cstreamformat.h"
#include "sktestenv.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file as older releases wrote it, item by item, with the items after `keep`
// left out and the last item cut to `cutBytes` bytes when given.
struct OldSettingsFile
{
    // Several values differ on purpose from what a load falls back to (windowX is 33 here and 10
    // by default, autoSaveMinutes 15 and 3), so a test can tell a value that was read from one
    // left alone.
    QString backupFolder = QStringLiteral("C:\\Books\\Backup");
    QString language = QStringLiteral("Deutsch");
    qint32 theme = 1;
    qint32 windowX = 33;
    qint32 windowY = 44;
    qint32 windowWidth = 800;
    qint32 windowHeight = 600;
    qint32 autoSaveMinutes = 15;
    qint32 backupCount = 4;
    qint32 layoutIndex = 1;
    qint32 splitterSizes[4] = {11, 22, 33, 44};
    qint32 splashCounter = 2;
    QStringList recent;
    qint32 updateCheckInterval = 2;
    QString token;
    QString tokenSecret;
    double uiScale = 1.5;
    quint8 copyFilesMode = 2;
    double margins[4] = {1.0, 2.0, 3.0, 4.0};

    // Joins the first `keep` of the 35 items. They stay apart until the end, so a caller can cut
    // at an item border without knowing its byte offset: keep = 7 ends the data right after
    // windowX.
    QByteArray bytes(int keep = 35) const
    {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        CStreamFormat::apply(out);
        QList<QByteArray> items;
        // The C++ type of the argument picks the encoding: a qint32 takes four bytes, a quint8
        // one, and a QString a length followed by UTF-16.
        auto item = [&](auto value) {
            QByteArray one;
            QDataStream s(&one, QIODevice::WriteOnly);
            CStreamFormat::apply(s);
            s << value;
            items.append(one);
        };
        // The order of these calls is the file layout. The items carry no names, so moving, adding
        // or leaving out one shifts the meaning of those behind it.
        item(QStringLiteral("FSSET"));
        item(QString());
        item(backupFolder);
        item(language);
        item(theme);
        item(true);
        item(windowX);
        item(windowY);
        item(windowWidth);
        item(windowHeight);
        item(autoSaveMinutes);
        item(backupCount);
        item(layoutIndex);
        for (qint32 size : splitterSizes)
            item(size);
        item(splashCounter);
        item(recent);
        // A fixed UTC time, so that two calls of bytes() give equal data, as the comparison in
        // oldTokenMovesToCredentialStore() needs.
        item(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
        item(updateCheckInterval);
        item(QStringList {QStringLiteral("r")});
        item(QList<QByteArray> {QByteArray("b")});
        item(QByteArray("x"));
        item(QMap<QString, QString> {{QStringLiteral("openImage"), QStringLiteral("/pics/")}});
        item(true); // hideDatabasePath
        item(token);
        item(tokenSecret);
        item(uiScale);
        // Must stay a quint8: as an int it would take four bytes and push the margins back by
        // three.
        item(copyFilesMode);
        for (double m : margins)
            item(m);
        item(QStringLiteral("tail"));
        for (int i = 0; i < keep && i < items.size(); ++i)
            data += items.at(i);
        return data;
    }
};

// Gives the text as it stands inside a stored QString, high byte first and without the length in
// front: "F" (0x0046) becomes 00 46. A UTF-8 pattern would not match the file's bytes, and a check
// that a token is absent would then prove nothing.
QByteArray utf16(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

// The numbers of the settings file by name: written into a file, read from a settings object.
void setNumber(OldSettingsFile &file, const QString &item, double value)
{
    // The tables hold pointers into `file`, so writing through them changes the caller's object.
    const QHash<QString, qint32 *> ints {{"theme", &file.theme},
                                         {"windowX", &file.windowX},
                                         {"windowY", &file.windowY},
                                         {"windowWidth", &file.windowWidth},
                                         {"windowHeight", &file.windowHeight},
                                         {"autoSaveMinutes", &file.autoSaveMinutes},
                                         {"backupCount", &file.backupCount},
                                         {"layoutIndex", &file.layoutIndex},
                                         {"splitter0", &file.splitterSizes[0]},
                                         {"splitter1", &file.splitterSizes[1]},
                                         {"splitter2", &file.splitterSizes[2]},
                                         {"splitter3", &file.splitterSizes[3]},
                                         {"splashCounter", &file.splashCounter},
                                         {"updateCheckInterval", &file.updateCheckInterval}};
    const QHash<QString, double *> doubles {{"uiScale", &file.uiScale},
                                            {"marginLeft", &file.margins[0]},
                                            {"marginRight", &file.margins[1]},
                                            {"marginTop", &file.margins[2]},
                                            {"marginBottom", &file.margins[3]}};
    // Rows must stay within the item's type, since a double outside it has no defined cast;
    // 2147483647.0 and 255 just fit qint32 and quint8. QFAIL leaves this helper but not the test
    // function that called it.
    if (ints.contains(item))
        *ints.value(item) = qint32(value);
    else if (doubles.contains(item))
        *doubles.value(item) = value;
    else if (item == QLatin1String("copyFilesMode"))
        file.copyFilesMode = quint8(value);
    else
        QFAIL(qPrintable("unknown item " + item));
}

// Counterpart of setNumber() with the same names; an item added to one has to be added to the
// other. A double holds a qint32 exactly, so one comparison serves the different item types.
double number(const CAppSettings &s, const QString &item)
{
    const QHash<QString, double> values {{"theme", s.currentTheme()},
                                         {"windowX", s.windowX},
                                         {"windowY", s.windowY},
                                         {"windowWidth", s.windowWidth},
                                         {"windowHeight", s.windowHeight},
                                         {"autoSaveMinutes", s.autoSaveMinutes},
                                         {"backupCount", s.backupCount},
                                         {"layoutIndex", s.layoutIndex},
                                         {"splitter0", s.splitterSizes[0]},
                                         {"splitter1", s.splitterSizes[1]},
                                         {"splitter2", s.splitterSizes[2]},
                                         {"splitter3", s.splitterSizes[3]},
                                         {"splashCounter", s.splashCounter},
                                         {"updateCheckInterval", s.updateCheckInterval},
                                         {"uiScale", s.uiScale},
                                         {"copyFilesMode", s.copyFilesMode},
                                         {"marginLeft", s.marginLeft},
                                         {"marginRight", s.marginRight},
                                         {"marginTop", s.marginTop},
                                         {"marginBottom", s.marginBottom}};
    // No row expects -12345, so a mistyped name shows up as a failed comparison instead of passing
    // as 0.
    return values.value(item, -12345.0);
}

} // namespace

// QTest calls init() and cleanup() around each test function, and around each data row where there
// is a _data() function. The temporary directory lives as long as this object.
class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writeReadWriteGivesSameBytes();
    void fileCutShort_data();
    void fileCutShort();
    void numbersKeptInRange_data();
    void numbersKeptInRange();
    void otherTagKeepsDefaults();
    void pathsAreNormalised();
    void oldTokenMovesToCredentialStore();
    void tokenWithoutCredentialStoreStaysInMemory();
    void unknownLanguageLeavesTableEmpty();
    void recentFileAddedOnce();
    void collectionsOfAFolder();
    void temporaryFolder();

private:
    QString dataRoot() const { return m_dir.path() + QStringLiteral("/data"); }
    // Bypasses CAppSettings, so old or damaged bytes reach the disk as given. The folder is made
    // first because init() removes it, and the file is closed when `f` goes out of scope, before a
    // load() can follow.
    void writeSettingsFile(const QByteArray &bytes)
    {
        QDir().mkpath(dataRoot());
        QFile f(dataRoot() + QStringLiteral("/zfkset.cfg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readSettingsFile() const
    {
        QFile f(dataRoot() + QStringLiteral("/zfkset.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh settings object that works in the test's own folders.
    std::unique_ptr<CAppSettings> makeSettings()
    {
        // The app folder is set before loadLanguages() because the language files lie under it;
        // unknownLanguageLeavesTableEmpty() therefore writes them before calling this.
        auto s = std::make_unique<CAppSettings>();
        s->dataRoot = dataRoot();
        s->appFolder = m_dir.path() + QStringLiteral("/app/");
        s->loadLanguages();
        return s;
    }

    QTemporaryDir m_dir;
    CMemoryCredentialStore m_store;
};

void TestAppSettings::init()
{
    // Assignment resets the secrets, the call count and the `available` flag, while the address
    // handed to CAppSettings stays the same.
    m_store = CMemoryCredentialStore();
    CAppSettings::setCredentialStore(&m_store);
    QDir(dataRoot()).removeRecursively();
}

void TestAppSettings::cleanup()
{
    // The setter is static, so the pointer would outlive this object if it were not taken back.
    CAppSettings::setCredentialStore(nullptr);
}

// Values unlike the defaults go through save, load and save again. Equal bytes at the end also
// cover the items that are not compared one by one.
void TestAppSettings::writeReadWriteGivesSameBytes()
{
    auto first = makeSettings();
    first->backupFolder = QStringLiteral("/srv/backup/");
    first->language = QStringLiteral("Français");
    // -5 survives a load, while -6 would come back as 0 and change the bytes of the second save.
    first->windowWidth = -5;
    first->splitterSizes[2] = 123;
    first->recentFiles = QStringList {QStringLiteral("/a/b.zfk"), QStringLiteral("/c/d.zfk")};
    first->folderMemory.insert(QStringLiteral("openImage"), QStringLiteral("/pics/"));
    first->folderMemory.insert(QStringLiteral("zz"), QStringLiteral("last"));
    // The length is given because the literal holds a zero byte, where a plain C string would end.
    first->reservedByteArrays = {QByteArray("\x00\x01", 2)};
    first->uiScale = 2.0;
    first->copyFilesMode = 2;
    first->marginBottom = 12.5;
    first->save();
    const QByteArray written = readSettingsFile();
    // A stored QString begins with its length in bytes: five characters of two bytes give 10, the
    // 0x0a here.
    QVERIFY(written.startsWith(QByteArray("\x00\x00\x00\x0a", 4) + utf16("FSSET")));

    auto second = makeSettings();
    second->load();
    QVERIFY(!second->firstRun);
    QCOMPARE(second->recentFiles, first->recentFiles);
    QCOMPARE(second->language, first->language);
    QCOMPARE(second->marginBottom, 12.5);
    second->save();
    QCOMPARE(readSettingsFile(), written);
}

void TestAppSettings::fileCutShort_data()
{
    // `keep` counts whole items and `chop` takes bytes off the last of them. Expected defaults are
    // windowX 10, autoSave 3, updateCheck 1 and uiScale 1.0.
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("chop");
    QTest::addColumn<int>("windowX");
    QTest::addColumn<int>("autoSave");
    QTest::addColumn<int>("updateCheck");
    QTest::addColumn<double>("uiScale");
    // Items counted from 1 as in the file: 7 windowX, 11 autoSaveMinutes, 21 update check.
    QTest::newRow("after item 20") << 20 << 0 << 33 << 15 << 1 << 1.0;
    QTest::newRow("after item 21") << 21 << 0 << 33 << 15 << 2 << 1.0;
    // Two of the four bytes of autoSaveMinutes are left; a half-read number must not be used, so
    // the default 3 stays.
    QTest::newRow("inside item 11") << 11 << 2 << 33 << 3 << 1 << 1.0;
    QTest::newRow("after item 7") << 7 << 0 << 33 << 3 << 1 << 1.0;
    QTest::newRow("inside item 7") << 7 << 1 << 10 << 3 << 1 << 1.0;
    QTest::newRow("inside item 29") << 29 << 3 << 33 << 15 << 2 << 1.0;
    QTest::newRow("whole file") << 35 << 0 << 33 << 15 << 2 << 1.5;
}

void TestAppSettings::fileCutShort()
{
    QFETCH(int, keep);
    QFETCH(int, chop);
    OldSettingsFile file;
    QByteArray bytes = file.bytes(keep);
    bytes.chop(chop);
    writeSettingsFile(bytes);
    auto s = makeSettings();
    s->load();
    // Items before the cut are read, every item after it keeps its default.
    QTEST(s->windowX, "windowX");
    QTEST(s->autoSaveMinutes, "autoSave");
    QTEST(s->updateCheckInterval, "updateCheck");
    QTEST(s->uiScale, "uiScale");
    // The language is item 4, ahead of the earliest cut, so it shows that the intact part of the
    // file was taken.
    QCOMPARE(s->language, QStringLiteral("Deutsch"));
}

void TestAppSettings::numbersKeptInRange_data()
{
    // Out-of-range numbers are handled in different ways: theme 7 and copyFilesMode 3 go to 0,
    // autoSaveMinutes 36000 is clamped to 120, and uiScale returns to 1.0 for zero or less but is
    // clamped to 2.0 above that.
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("read");
    // NaN compares false with any bound, so a simple clamp can let it through; its rows expect the
    // default, while infinity ends at a bound like a large number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double intMax = 2147483647.0;
    const double intMin = -2147483648.0;
    const struct
    {
        const char *item;
        double written;
        double read;
    } rows[] = {
            {"theme", 6, 6},
            {"theme", 7, 0},
            {"theme", -1, 0},
            {"theme", intMax, 0},
            {"windowX", -32767, -32767},
            {"windowX", intMin, -32767},
            {"windowX", intMax, 32767},
            {"windowY", 40000, 32767},
            {"windowY", -40000, -32767},
            {"windowWidth", -5, -5}, // the window was maximised
            {"windowWidth", -6, 0},
            {"windowWidth", intMax, 32767},
            {"windowHeight", -1, 0},
            {"windowHeight", 100000, 32767},
            {"autoSaveMinutes", 120, 120},
            {"autoSaveMinutes", 36000, 120},
            {"autoSaveMinutes", intMax, 120},
            {"autoSaveMinutes", -3, 0},
            {"backupCount", 10, 10},
            {"backupCount", 11, 10},
            {"backupCount", intMax, 10},
            {"backupCount", -1, 0},
            {"layoutIndex", 3, 3},
            {"layoutIndex", 4, 3},
            {"layoutIndex", -1, 0},
            {"splitter0", -10, 0},
            {"splitter1", intMax, 32767},
            {"splitter2", intMin, 0},
            {"splitter3", 32768, 32767},
            {"splashCounter", 7, 2},
            {"splashCounter", -1, 0},
            {"updateCheckInterval", 3, 3},
            {"updateCheckInterval", 4, 3},
            {"updateCheckInterval", -1, 0},
            {"uiScale", 1.25, 1.25},
            {"uiScale", nan, 1.0},
            {"uiScale", 0, 1.0},
            {"uiScale", -3, 1.0},
            {"uiScale", 1e300, 2.0},
            {"uiScale", inf, 2.0},
            {"uiScale", 2.5, 2.0},
            {"copyFilesMode", 2, 2},
            {"copyFilesMode", 3, 0},
            {"copyFilesMode", 255, 0},
            {"marginLeft", 0, 0},
            {"marginLeft", -1, 0},
            {"marginRight", 100, 100},
            {"marginRight", 1e300, 100},
            {"marginTop", nan, 5.0},
            {"marginBottom", -inf, 0},
    };
    // The row name comes from the item and its number, so two numbers of one item must differ in
    // their %g form. QTest stores the const char * item as a QString, the type of its column.
    for (const auto &row : rows)
        QTest::addRow("%s %g", row.item, row.written) << row.item << row.written << row.read;
}

// A damaged settings file brings no number outside its item's range into the program, and the
// next save writes the number that was read.
void TestAppSettings::numbersKeptInRange()
{
    QFETCH(QString, item);
    QFETCH(double, written);
    QFETCH(double, read);
    OldSettingsFile file;
    setNumber(file, item, written);
    writeSettingsFile(file.bytes());
    auto s = makeSettings();
    s->load();
    QCOMPARE(number(*s, item), read);
    QCOMPARE(s->language, QStringLiteral("Deutsch")); // the rest of the file was read

    // The second round shows that the corrected number reached the file and is itself accepted:
    // 36000 minutes must read as 120 both times.
    s->save();
    auto again = makeSettings();
    again->load();
    QCOMPARE(number(*again, item), read);
}

void TestAppSettings::otherTagKeepsDefaults()
{
    OldSettingsFile file;
    QByteArray bytes = file.bytes();
    // Bytes 0 to 3 hold the string length and byte 4 the high half of 'F', so byte 5 is its low
    // half. The length stays valid and just the text of the tag is wrong.
    bytes[5] = 'X'; // "FSSET" becomes "XSSET"
    writeSettingsFile(bytes);
    auto s = makeSettings();
    // Filled beforehand to show that load() empties the list even when the tag does not match.
    s->recentFiles = QStringList {QStringLiteral("/found/at/start.zfk")};
    s->load();
    // A file with a wrong tag still counts as an earlier run.
    QVERIFY(!s->firstRun);
    QCOMPARE(s->windowX, 10);
    QVERIFY(s->recentFiles.isEmpty());
}

void TestAppSettings::pathsAreNormalised()
{
    OldSettingsFile file;
    // The first two entries become equal once the backslashes are turned, so one is dropped. The
    // third differs in case and stays. The backup folder also gains a closing slash.
    file.recent = QStringList {QStringLiteral("C:\\Books\\a.zfk"),
                               QStringLiteral("C:/Books/a.zfk"),
                               QStringLiteral("C:/books/a.zfk")};
    writeSettingsFile(file.bytes());
    auto s = makeSettings();
    s->load();
    QCOMPARE(s->backupFolder, QStringLiteral("C:/Books/Backup/"));
    QCOMPARE(s->recentFiles,
             QStringList({QStringLiteral("C:/Books/a.zfk"), QStringLiteral("C:/books/a.zfk")}));
}

// The pair from an old file must be usable at once, be in the credential store, and be gone from
// the file after the next save. The last part reads what the first object put into the store.
void TestAppSettings::oldTokenMovesToCredentialStore()
{
    OldSettingsFile file;
    file.token = QStringLiteral("tok-7f3a");
    file.tokenSecret = QStringLiteral("sec-91bc");
    writeSettingsFile(file.bytes());

    auto s = makeSettings();
    s->load();
    QCOMPARE(s->cloudToken, file.token);
    QCOMPARE(s->cloudTokenSecret, file.tokenSecret);
    // Both halves are in the store right after load(), before any save().
    QCOMPARE(m_store.secrets.size(), 2);
    QVERIFY(m_store.secrets.values().contains(file.token));
    QVERIFY(m_store.secrets.values().contains(file.tokenSecret));

    s->save();
    const QByteArray written = readSettingsFile();
    QVERIFY(!written.contains(utf16(file.token)));
    QVERIFY(!written.contains(utf16(file.tokenSecret)));
    // The file is the old one with items 27 and 28 emptied (and the folder normalised).
    OldSettingsFile expected = file;
    expected.token.clear();
    expected.tokenSecret.clear();
    expected.backupFolder = QStringLiteral("C:/Books/Backup/");
    // Comparing whole files also shows that the time stamp, the reserved lists and the tail pass
    // through a load and save unchanged.
    QCOMPARE(written, expected.bytes());

    // The next run finds the pair in the store, not in the file.
    auto next = makeSettings();
    next->load();
    // load() leaves the pair empty here; fetchCloudToken() is the step that reads the store.
    QVERIFY(next->cloudToken.isEmpty());
    next->fetchCloudToken();
    QCOMPARE(next->cloudToken, file.token);
    QCOMPARE(next->cloudTokenSecret, file.tokenSecret);

    // Forgetting the pair removes it from the store.
    next->storeCloudToken(QString(), QString());
    QVERIFY(m_store.secrets.isEmpty());
}

void TestAppSettings::tokenWithoutCredentialStoreStaysInMemory()
{
    m_store.available = false;
    auto s = makeSettings();
    // The spy is connected before load(), so a signal sent while loading would be counted too.
    QSignalSpy told(s.get(), &CAppSettings::credentialStoreUnavailable);
    s->load();
    QCOMPARE(m_store.calls, 0); // nothing asks the store until the token is needed
    s->storeCloudToken(QStringLiteral("tok-session"), QStringLiteral("sec-session"));
    QVERIFY(s->cloudTokenSessionOnly());
    QCOMPARE(told.count(), 1);
    s->save();
    s->storeCloudToken(QStringLiteral("tok-other"), QStringLiteral("sec-other"));
    s->save();
    QCOMPARE(told.count(), 1); // told once per run
    QCOMPARE(s->cloudToken, QStringLiteral("tok-other"));
    // Both tokens of this test begin with this prefix, so one search covers them.
    QVERIFY(!readSettingsFile().contains(utf16(QStringLiteral("tok-"))));
}

void TestAppSettings::unknownLanguageLeavesTableEmpty()
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/app/languages"));
    QFile list(m_dir.path() + QStringLiteral("/app/languages/lang.cfg"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The name before the comma has to equal the language item of the settings file, which is
    // "Deutsch" by default in OldSettingsFile.
    list.write("Deutsch,de.lng\n");
    list.close();
    QFile de(m_dir.path() + QStringLiteral("/app/languages/de.lng"));
    QVERIFY(de.open(QIODevice::WriteOnly));
    // FF FE is the UTF-16 little-endian byte order mark. The text below is written in the host's
    // byte order, two bytes per character, so the two agree on a little-endian machine.
    de.write(QByteArray("\xff\xfe", 2));
    const QString line = QStringLiteral("Open##Öffnen\n");
    de.write(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
    de.close();

    OldSettingsFile file;
    writeSettingsFile(file.bytes());
    auto s = makeSettings();
    s->load();
    QCOMPARE(translate(s->translations, QStringLiteral("Open")), QStringLiteral("Öffnen"));

    file.language = QStringLiteral("Klingon");
    writeSettingsFile(file.bytes());
    const CTranslationTable *table = s->translations;
    s->load();
    QCOMPARE(s->translations, table); // refilled in place: windows keep their pointer
    QVERIFY(s->translations->isEmpty());
}

void TestAppSettings::recentFileAddedOnce()
{
    auto s = makeSettings();
    s->addRecentFile(QStringLiteral("C:\\x\\y.zfk"), true);
    QVERIFY(QFile::exists(dataRoot() + QStringLiteral("/zfkset.cfg")));
    // Removed so that a second write would show. The next path equals the first after
    // normalisation, so the list does not change and nothing is saved.
    QFile::remove(dataRoot() + QStringLiteral("/zfkset.cfg"));
    s->addRecentFile(QStringLiteral("C:/x/y.zfk"), true);
    QVERIFY(!QFile::exists(dataRoot() + QStringLiteral("/zfkset.cfg")));
    QCOMPARE(s->recentFiles, QStringList {QStringLiteral("C:/x/y.zfk")});
}

void TestAppSettings::collectionsOfAFolder()
{
    const QString docs = m_dir.path() + QStringLiteral("/docs");
    // own.zfk is a folder and plain.zfk a file; "other" and notes.txt lack the ending and must be
    // left out.
    QDir().mkpath(docs + QStringLiteral("/own.zfk"));
    QDir().mkpath(docs + QStringLiteral("/other"));
    QFile(docs + QStringLiteral("/plain.zfk")).open(QIODevice::WriteOnly);
    QFile(docs + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    auto s = makeSettings();
    s->recentFiles.clear();
    s->addCollectionsFromFolder(docs);
    // A collection in a folder of its own name first, then every entry itself.
    QCOMPARE(s->recentFiles.size(), 4);
    // Sets are compared because the order within each half is left open. The nested paths do not
    // exist on disk: both candidates are added for a name without checking.
    QCOMPARE(QSet<QString>(s->recentFiles.begin(), s->recentFiles.begin() + 2),
             QSet<QString>({docs + "/own.zfk/own.zfk", docs + "/plain.zfk/plain.zfk"}));
    QCOMPARE(QSet<QString>(s->recentFiles.begin() + 2, s->recentFiles.end()),
             QSet<QString>({docs + "/own.zfk", docs + "/plain.zfk"}));
    QVERIFY(!QFile::exists(dataRoot() + QStringLiteral("/zfkset.cfg"))); // nothing saved
}

void TestAppSettings::temporaryFolder()
{
    QCOMPARE(tempPathFor(QStringLiteral("/tmp/"), QStringLiteral("1000")),
             QStringLiteral("/tmp/fstemp-files-1000"));
    QCOMPARE(tempPathFor(QStringLiteral("/tmp"), QStringLiteral("1000")),
             QStringLiteral("/tmp/fstemp-files-1000"));

    const QString path = getTempPath();
    QVERIFY(path.contains(QStringLiteral("fstemp-files")));
    initTempFolder();
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits; 0700 gives access to the owner alone.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());

    QFile scratch(path + QStringLiteral("/scratch.tmp"));
    QVERIFY(scratch.open(QIODevice::WriteOnly));
    scratch.close();
    // A repeated initTempFolder() deletes files but leaves sub-folders, so scratch.tmp must go and
    // "keep" must stay.
    QDir(path).mkdir(QStringLiteral("keep"));
    initTempFolder();
    QVERIFY(!QFile::exists(path + QStringLiteral("/scratch.tmp")));
    QVERIFY(QFileInfo(path + QStringLiteral("/keep")).isDir());
}

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp file.
SK_TEST_MAIN_CORE(TestAppSettings)
#include "tst_appsettings.moc"
