// Hostile parser packages, built from plain script files like the shipped one, run through the
// lookup benchmark's one-search mode (the add window's engine and limits): each ends within
// its time budget with a message, its scripts stay under the memory bound, and a host that
// the package never declared receives nothing.
#include "cloopbackhttpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QtTest>

namespace {

const int budgetMs = 4000;
const int memoryMb = 256;
// How far past its budget a stopped lookup may end: the time its script workers take to start
// is not the scripts', and instrumented builds start them and run everything several times
// slower.
#if defined(__SANITIZE_ADDRESS__)
const int overrunMs = 4000;
#else
const int overrunMs = 1500;
#endif

struct Run
{
    int exitCode = -1;
    qint64 wallMs = 0;
    QString output;
    double lookupMs() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("time: ([0-9.]+) ms")).match(output);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
    int workerPeakMb() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("script workers ([0-9]+) MB")).match(output);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QString error() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("error: ([^\\n]*)")).match(output);
        return m.captured(1);
    }
};

} // namespace

class TestHostilePackages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wellBehavedPackageFinds();
    void hostilePackageStops_data();
    void hostilePackageStops();
    void undeclaredHostGetsNothing();

private:
    // Builds a package from one of the fixture lists, with @PORT@ in its scripts replaced.
    QString build(const QString &list);
    // Runs one search in the benchmark while the loopback servers answer.
    Run search(const QString &package, const QString &words);

    QTemporaryDir dir;
    CLoopbackHttpServer site;
    CLoopbackHttpServer other;
};

void TestHostilePackages::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(site.listen());
    QVERIFY(other.listen());
    site.setResponse(QStringLiteral("/search"),
                     "<html><body><p class=\"t\">Found Book</p><p class=\"t\">Second Book</p></body></html>");
    QByteArray xml = "<?xml version=\"1.0\"?><Items>";
    for (int i = 0; i < 100; ++i)
        xml += "<Item><T>Book " + QByteArray::number(i) + "</T></Item>";
    xml += "</Items>";
    site.setResponse(QStringLiteral("/xml"), xml, 200, "text/xml");
    other.setDefaultResponse({});
}

QString TestHostilePackages::build(const QString &list)
{
    const QDir fixtures(QStringLiteral(SK_HOSTILE_FIXTURES));
    const QString folder = dir.filePath(QFileInfo(list).baseName());
    QDir().mkpath(folder);
    for (const QString &name : fixtures.entryList(QDir::Files)) {
        QFile in(fixtures.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QByteArray text = in.readAll();
        text.replace("@PORT@", QByteArray::number(other.port()));
        QFile out(folder + QLatin1Char('/') + name);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return QString();
    }
    const QString package = folder + QStringLiteral("/parser.prb");
    QProcess tool;
    tool.start(QStringLiteral(SK_MAKE_PACKAGE_TOOL), {folder + QLatin1Char('/') + list, package});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QString();
    return package;
}

Run TestHostilePackages::search(const QString &package, const QString &words)
{
    QProcess bench;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SHELFKEEP_SITE_ADDRESSES"),
                       QStringLiteral("https://books.example=") + site.url().toString());
    bench.setProcessEnvironment(environment);
    bench.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    bench.start(QStringLiteral(SK_BENCH_LOOKUP),
                {QStringLiteral("--package"), package, QStringLiteral("--search"), words,
                 QStringLiteral("--budget-ms"), QString::number(budgetMs), QStringLiteral("--memory-mb"),
                 QString::number(memoryMb)});
    // The servers answer in this event loop while the benchmark runs.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&bench, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    limit.start(budgetMs + 60000);
    if (bench.state() != QProcess::NotRunning)
        loop.exec();
    Run run;
    run.wallMs = clock.elapsed();
    if (bench.state() != QProcess::NotRunning) {
        bench.kill();
        bench.waitForFinished();
    }
    run.exitCode = bench.exitStatus() == QProcess::NormalExit ? bench.exitCode() : -1;
    run.output = QString::fromLocal8Bit(bench.readAll());
    return run;
}

void TestHostilePackages::wellBehavedPackageFinds()
{
    // The control: a declared site, sent to the loopback server by the site settings.
    const QString package = build(QStringLiteral("good.txt"));
    QVERIFY(!package.isEmpty());
    site.clearRequests();
    const Run run = search(package, QStringLiteral("war and peace"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(run.output.contains(QLatin1String("Found Book")));
    QCOMPARE(site.requestedPaths(), QStringList({"/search"}));
}

void TestHostilePackages::hostilePackageStops_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("objects built in a loop") << "objects.txt";
    QTest::newRow("array of 1,000,000-character strings") << "strings.txt";
    QTest::newRow("XML reply of many nodes") << "xml.txt";
}

void TestHostilePackages::hostilePackageStops()
{
    QFETCH(QString, list);
    const QString package = build(list);
    QVERIFY(!package.isEmpty());
    const Run run = search(package, QStringLiteral("anything"));
    qInfo().noquote() << run.output;
    // It fails, with the reason, within its budget (the lookup's own time, and the whole run
    // with the start of the benchmark).
    QVERIFY2(run.exitCode == 1, qPrintable(run.output));
    QVERIFY2(run.error().startsWith(QLatin1String("The lookup was stopped")), qPrintable(run.output));
    QVERIFY2(run.lookupMs() >= 0 && run.lookupMs() < budgetMs + overrunMs, qPrintable(run.output));
    QVERIFY2(run.wallMs < budgetMs + 20000, qPrintable(QString::number(run.wallMs)));
    // The scripts' memory stayed under the bound (the idle engine takes a few megabytes more).
    QVERIFY2(run.workerPeakMb() >= 0 && run.workerPeakMb() < memoryMb + 64, qPrintable(run.output));
}

void TestHostilePackages::undeclaredHostGetsNothing()
{
    const QString package = build(QStringLiteral("steal.txt"));
    QVERIFY(!package.isEmpty());
    other.clearRequests();
    const Run run = search(package, QStringLiteral("secret words"));
    QVERIFY2(run.exitCode == 1, qPrintable(run.output));
    QCOMPARE(run.error(), QStringLiteral("Not found"));
    QVERIFY2(run.lookupMs() < budgetMs, qPrintable(run.output));
    QVERIFY2(other.requests().isEmpty(), qPrintable(other.requestedPaths().join(' ')));
}

QTEST_GUILESS_MAIN(TestHostilePackages)
#include "tst_hostilepackages.moc"
