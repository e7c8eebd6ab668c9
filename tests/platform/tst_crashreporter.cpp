#include "cfakecrashreporter.h"
#include "clinuxcrashreporter.h"
#include "sktestenv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

class TestCrashReporter : public QObject
{
    Q_OBJECT
private slots:
    void settings();
    void crash_data();
    void crash();
    void installFailures();
};

void TestCrashReporter::settings()
{
    const CCrashReporter::Settings settings = CCrashReporter::defaultSettings();
    QCOMPARE(settings.applicationName, QStringLiteral("BooksFolioShelfkeepPRO"));
    QCOMPARE(settings.version, QStringLiteral("5.12.11"));
    QVERIFY(settings.uploadAddress.endsWith(QLatin1String("/reports/fs/crashrpt.php")));
    QVERIFY(settings.reportFolder.startsWith(SkTest::homePath()));
}

void TestCrashReporter::crash_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<QString>("signalLine"); // empty: no report expected

    QTest::newRow("segmentation fault") << QByteArray("segv") << "Signal: 11 (SIGSEGV)";
    QTest::newRow("abort") << QByteArray("abort") << "Signal: 6 (SIGABRT)";
    QTest::newRow("uninstalled before the crash") << QByteArray("uninstalled") << QString();
}

void TestCrashReporter::crash()
{
    QFETCH(QByteArray, how);
    QFETCH(QString, signalLine);

    QTemporaryDir dir;
    const QString reports = dir.filePath(QStringLiteral("reports"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SK_HELPER_MODE"), QStringLiteral("crash"));
    env.insert(QStringLiteral("SK_HELPER_CRASH"), QString::fromLatin1(how));
    env.insert(QStringLiteral("SK_HELPER_REPORTS"), reports);
    // In sanitizer builds the crash must end the process as it would without them.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":handle_segv=0:handle_sigbus=0:handle_abort=0"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(SK_HELPER_PATH), QStringList());
    QVERIFY(process.waitForStarted());
    const qint64 pid = process.processId();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    const QFileInfoList files = QDir(reports).entryInfoList(QDir::Files);
    if (signalLine.isEmpty()) {
        QVERIFY(QDir(reports).exists());
        QCOMPARE(files.size(), 0);
        return;
    }
    QCOMPARE(files.size(), 1);
    QVERIFY(files.at(0).fileName().startsWith(QLatin1String("crash-")));
    QVERIFY(!(files.at(0).permissions() & (QFile::ReadOther | QFile::ReadGroup)));

    QFile file(files.at(0).filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    const QStringList lines = report.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("Application: BooksFolioShelfkeepPRO")),
             qPrintable(report));
    QVERIFY(lines.contains(QStringLiteral("Version: 5.12.11")));
    QVERIFY2(lines.contains(signalLine), qPrintable(report));
    QVERIFY(lines.contains(QStringLiteral("Process: %1").arg(pid)));
    // The backtrace names frames of the crashed program.
    const int trace = lines.indexOf(QStringLiteral("Backtrace:"));
    QVERIFY(trace > 0);
    QVERIFY2(report.indexOf(QLatin1String("shellplatformhelper"), report.indexOf("Backtrace:")) > 0,
             qPrintable(report));
}

void TestCrashReporter::installFailures()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CCrashReporter::Settings settings = CCrashReporter::defaultSettings();
    settings.reportFolder = blocker.fileName() + QStringLiteral("/reports");
    CLinuxCrashReporter unusable;
    QVERIFY(!unusable.install(settings));
    QVERIFY(!unusable.isInstalled());
    QVERIFY(!unusable.lastError().isEmpty());

    // Signal handlers belong to the process: a second reporter is refused until the first
    // is uninstalled, and uninstalling puts the earlier handlers back.
    struct sigaction before = {};
    sigaction(SIGSEGV, nullptr, &before);
    settings.reportFolder = dir.filePath(QStringLiteral("reports"));
    CLinuxCrashReporter first;
    QVERIFY(first.install(settings));
    QVERIFY(first.isInstalled());
    CLinuxCrashReporter second;
    QVERIFY(!second.install(settings));
    first.uninstall();
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    QCOMPARE(reinterpret_cast<void *>(after.sa_sigaction),
             reinterpret_cast<void *>(before.sa_sigaction));
    QVERIFY(second.install(settings));
}

SK_TEST_MAIN_CORE(TestCrashReporter)
#include "tst_crashreporter.moc"
