#include "cfakesingleinstance.h"
#include "clockfileinstance.h"
#include "sktestenv.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The stand-in program, started as the running instance or as a second start.
class Helper
{
public:
    // The hand-over socket sits beside the lock.
    explicit Helper(const QString &lockPath)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SK_HELPER_MODE"), QStringLiteral("instance"));
        env.insert(QStringLiteral("SK_HELPER_LOCK"), lockPath);
        env.insert(QStringLiteral("SK_HELPER_SOCKET"), lockPath + QStringLiteral(".handover"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(SK_HELPER_PATH));
    }
    ~Helper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Starts it as the first instance; true once it listens.
    bool startFirst()
    {
        process.start();
        return readLine() == "ready";
    }

    QByteArray readLine()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(10000))
                return QByteArray();
        }
        return process.readLine().trimmed();
    }

    QProcess process;
};

void ageFile(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void lockInRuntimeFolder();
    void secondHolderFails();
    void leftLocks_data();
    void leftLocks();
    void secondStartHandsOver();
};

void TestSingleInstance::lockInRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(QFileInfo(CLockFileInstance::defaultLockPath()).absolutePath(), runtime);
}

void TestSingleInstance::secondHolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.lock"));
    CLockFileInstance first(path);
    CLockFileInstance second(path);
    QCOMPARE(first.tryAcquire(), CSingleInstance::Acquired);
    QVERIFY(first.isHeld());
    QCOMPARE(second.tryAcquire(), CSingleInstance::AnotherInstance);
    QVERIFY(!second.isHeld());

    first.release();
    QVERIFY(!first.isHeld());
    QCOMPARE(second.tryAcquire(), CSingleInstance::Acquired);

    CLockFileInstance nowhere(dir.filePath(QStringLiteral("missing/folder/instance.lock")));
    QCOMPARE(nowhere.tryAcquire(), CSingleInstance::Unavailable);
}

// Locks found on disk at start: only a living holder keeps a new start out, however old its
// lock file is.
void TestSingleInstance::leftLocks_data()
{
    QTest::addColumn<QString>("holder"); // "live" or "killed" process, or "file" only
    QTest::addColumn<QByteArray>("contents"); // for "file"
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<int>("expected");

    QTest::newRow("live holder") << "live" << QByteArray() << 0
                                 << int(CSingleInstance::AnotherInstance);
    QTest::newRow("live holder, old lock file")
            << "live" << QByteArray() << 3600 << int(CSingleInstance::AnotherInstance);
    QTest::newRow("crashed holder")
            << "killed" << QByteArray() << 0 << int(CSingleInstance::Acquired);
    QTest::newRow("empty lock file, old")
            << "file" << QByteArray() << 3600 << int(CSingleInstance::Acquired);
    QTest::newRow("garbage lock file, old")
            << "file" << QByteArray("\x01\x02zz\n") << 3600 << int(CSingleInstance::Acquired);
}

void TestSingleInstance::leftLocks()
{
    QFETCH(QString, holder);
    QFETCH(QByteArray, contents);
    QFETCH(int, ageSeconds);
    QFETCH(int, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.lock"));
    Helper helper(path);
    if (holder == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    } else {
        QVERIFY(helper.startFirst());
        if (holder == QLatin1String("killed")) {
            helper.process.kill();
            QVERIFY(helper.process.waitForFinished());
        }
    }
    QVERIFY(QFile::exists(path));
    if (ageSeconds > 0)
        ageFile(path, ageSeconds);

    CLockFileInstance instance(path);
    QCOMPARE(int(instance.tryAcquire()), expected);
}

void TestSingleInstance::secondStartHandsOver()
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("instance.lock"));
    Helper first(lockPath);
    QVERIFY(first.startFirst());

    // The second start runs in another folder and names the collection relative to it.
    const QString work = dir.filePath(QStringLiteral("second start"));
    QVERIFY(QDir().mkpath(work));
    Helper second(lockPath);
    second.process.setWorkingDirectory(work);
    second.process.setArguments({QStringLiteral("books/Sammlung.zfk")});
    second.process.start();
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(second.process.readAllStandardOutput(), QByteArray());

    QCOMPARE(QString::fromUtf8(first.readLine()),
             QStringLiteral("open ") + work + QStringLiteral("/books/Sammlung.zfk"));

    first.process.closeWriteChannel();
    QVERIFY(first.process.waitForFinished(10000));
    QCOMPARE(first.process.exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath));
}

SK_TEST_MAIN_CORE(TestSingleInstance)
#include "tst_singleinstance.moc"
