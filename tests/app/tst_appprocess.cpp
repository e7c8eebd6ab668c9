#include "cappsettings.h"
#include "chandovermessage.h"
#include "cstorage.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QLocalSocket>

// The real program in processes of its own, on the test's X display: the first-start
// agreement, the single instance and the hand-over of a collection to the running instance.
class TestAppProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedAgreementEndsQuietly_data();
    void refusedAgreementEndsQuietly();
    void secondStartHandsOverRelativePath();
    void damagedMessagesLeaveInstanceUnharmed();
    void otherUsersStartRunsOnItsOwn();

private:
    QProcessEnvironment environment() const;
    QString dataFolder() const { return home->path() + QStringLiteral("/data/Shelfkeep"); }
    QStringList storedRecentFiles() const;
    void writeSettings();
    QString writeCollection(const QString &name);
    void startFirstInstance();
    void send(const QByteArray &payload);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> first;
};

void TestAppProcess::initTestCase()
{
    // No theme: the settings objects here only read and write the program's settings file.
    QVERIFY(QFileInfo(QStringLiteral(SK_PROGRAM_PATH)).isExecutable());
}

void TestAppProcess::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    QDir(home->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home->path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAppProcess::cleanup()
{
    if (first) {
        first->kill();
        first->waitForFinished(5000);
        first.reset();
    }
    home.reset();
}

QProcessEnvironment TestAppProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = home->path();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QDir(root).mkpath(QStringLiteral("tmp"));
    return env;
}

QStringList TestAppProcess::storedRecentFiles() const
{
    CAppSettings settings;
    settings.dataRoot = dataFolder();
    settings.load();
    return settings.recentFiles;
}

void TestAppProcess::writeSettings()
{
    CAppSettings settings;
    settings.dataRoot = dataFolder();
    settings.save();
    QVERIFY(QFileInfo::exists(dataFolder() + QStringLiteral("/zfkset.cfg")));
}

QString TestAppProcess::writeCollection(const QString &name)
{
    CAppSettings settings;
    CStorage storage(nullptr, CStorage::settings());
    CDataFile file(&storage, &settings);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(name);
    builder.addItem();
    const QString folder = home->path() + QStringLiteral("/shelves");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".zfk");
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(SkCollectionBuilder::save(file));
    return path;
}

void TestAppProcess::startFirstInstance()
{
    writeSettings();
    if (QTest::currentTestFailed())
        return;
    const QString collection = writeCollection(QStringLiteral("first"));
    first = std::make_unique<QProcess>();
    first->setProcessEnvironment(environment());
    first->setProcessChannelMode(QProcess::ForwardedChannels);
    // Named relatively to the folder the program starts in.
    first->setWorkingDirectory(QFileInfo(collection).absolutePath());
    first->start(QStringLiteral(SK_PROGRAM_PATH), {QFileInfo(collection).fileName()});
    QVERIFY(first->waitForStarted());
    // The collection named on the command line is listed, by its absolute path, once the
    // window exists, after the hand-over receiver was bound.
    QTRY_VERIFY_WITH_TIMEOUT(storedRecentFiles().contains(collection), 20000);
}

// One hand-over message over the running instance's socket in its runtime folder.
void TestAppProcess::send(const QByteArray &payload)
{
    QLocalSocket socket;
    socket.connectToServer(home->path() + QStringLiteral("/runtime/shelfkeep-handover"),
                           QIODevice::WriteOnly);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(payload);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
    socket.disconnectFromServer();
}

void TestAppProcess::refusedAgreementEndsQuietly_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Reject") << QStringLiteral("reject");
    QTest::newRow("window closed") << QStringLiteral("close");
}

void TestAppProcess::refusedAgreementEndsQuietly()
{
    QFETCH(QString, answer);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("SHELFKEEP_TEST_AGREEMENT"), answer);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SK_PROGRAM_PATH), QStringList());
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Nothing was written: no settings file anywhere below the home folder.
    QDirIterator files(home->path(),
                       {QStringLiteral("zfkset.cfg")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY(!files.hasNext());
}

void TestAppProcess::secondStartHandsOverRelativePath()
{
    startFirstInstance();
    if (QTest::currentTestFailed())
        return;
    const QString second = writeCollection(QStringLiteral("second"));

    // The second start runs in the collection's folder, names it relatively, and has no
    // settings file of its own to show the agreement for.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home->path() + QStringLiteral("/elsewhere"));
    env.insert(QStringLiteral("SHELFKEEP_TEST_AGREEMENT"), QStringLiteral("accept"));
    // A hand-over that arrives while the first instance is still busy opening its own
    // collection is dropped by design, so on a loaded machine the second start may have to be
    // repeated; each one must end quietly.
    bool handedOver = false;
    for (int attempt = 0; attempt < 10 && !handedOver; ++attempt) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QFileInfo(second).absolutePath());
        program.start(QStringLiteral(SK_PROGRAM_PATH), {QStringLiteral("second.zfk")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(home->path()
                                   + QStringLiteral("/elsewhere/Shelfkeep/zfkset.cfg")));
        QElapsedTimer waited;
        waited.start();
        while (!(handedOver = storedRecentFiles().contains(second)) && waited.elapsed() < 3000)
            QTest::qWait(100);
    }
    QVERIFY(handedOver);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestAppProcess::damagedMessagesLeaveInstanceUnharmed()
{
    startFirstInstance();
    if (QTest::currentTestFailed())
        return;
    auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const QString third = writeCollection(QStringLiteral("third"));
    const QList<QByteArray> damaged = {
            QByteArray(),
            QByteArray("\x00\x00", 2),
            be32(0xFFFFFFFFu),
            be32(2) + be32(0x7FFFFFF0u) + QByteArray(16, 'a'),
            be32(2) + be32(3) + QByteArray("abc"),
            QByteArray(60000, '\xff'),
            CHandOverMessage::encode({QStringLiteral("prog"), third.toUpper()}),
            CHandOverMessage::encode({QStringLiteral("prog")}),
    };
    for (const QByteArray &payload : damaged)
        send(payload);
    QTest::qWait(500);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!storedRecentFiles().contains(third.toUpper()));

    // Still listening: a sound message is acted on.
    send(CHandOverMessage::encode({QStringLiteral("prog"), third}));
    QTRY_VERIFY_WITH_TIMEOUT(storedRecentFiles().contains(third), 20000);
    QCOMPARE(first->state(), QProcess::Running);
}

// A start with a runtime folder of its own (as another user of the machine has) finds no
// instance there: it hands nothing to this user's window and runs on by itself.
void TestAppProcess::otherUsersStartRunsOnItsOwn()
{
    startFirstInstance();
    if (QTest::currentTestFailed())
        return;
    const QString second = writeCollection(QStringLiteral("second"));
    const QString otherHome = home->path() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(otherHome + QStringLiteral("/runtime")));
    QFile::setPermissions(otherHome + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), otherHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), otherHome + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), otherHome + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherHome + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("SHELFKEEP_TEST_AGREEMENT"), QStringLiteral("accept"));
    QProcess other;
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QStringLiteral(SK_PROGRAM_PATH), {second});
    QVERIFY(other.waitForStarted());
    // It lists its collection in its own settings, and keeps running.
    CAppSettings settings;
    settings.dataRoot = otherHome + QStringLiteral("/data/Shelfkeep");
    QTRY_VERIFY_WITH_TIMEOUT((settings.load(), settings.recentFiles.contains(second)), 20000);
    QTest::qWait(1000);
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(!storedRecentFiles().contains(second));
    other.kill();
    other.waitForFinished(5000);
}

SK_TEST_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
