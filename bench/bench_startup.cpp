// Times the real program's start with a collection named on its command line, as a user starts
// it: from the start of the process to its first window on the screen, to the grid filled with
// the collection (the window title names the open collection), and to the moment the process
// stops using the processor; and its peak resident memory by then. Each figure is taken over
// fresh processes, each with a fresh home folder, and printed as the best and the median.

#include "benchcollection.h"
#include "benchstart.h"
#include "cappsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

const char usage[] =
        "usage: bench_startup [--items N [N ...]] [--rounds N] [--no-views] [--program PATH]\n"
        "                     [--perf FILE]\n"
        "\n"
        "Run on an X display (for example under xvfb-run -a -s \"-screen 0 1600x1000x24\").\n"
        "Writes a book collection of N items (default 1000 and 50000; 20 grid columns, six\n"
        "shown, about one author for every book and a half to two), starts the real program\n"
        "with it on the command line and prints, for each size: start to first window, start\n"
        "to filled grid, start to idle (no more than 20 ms of processor time in 500 ms), the\n"
        "processor time used until then and the peak resident memory. The sizes take turns\n"
        "--rounds times (default 5), each run a fresh process with a fresh home folder; every\n"
        "figure is printed as the best and the median of the runs. Unless --no-views is given,\n"
        "each round also runs bench_views on the same size for its open to a filled grid, the\n"
        "time the same work takes inside a running program. --program starts another build\n"
        "of the program. --perf FILE records each start with perf record into FILE.N.\n";

QTextStream out(stdout);

struct Sample
{
    double window = -1;
    double grid = -1;
    double idle = -1;
    double cpu = -1;
    double peakMb = -1;
};

qint64 clockTicks()
{
    static const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond;
}

// Processor time of the whole process (all its threads) in ms; -1 once it is gone.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / clockTicks();
}

double peakMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024.0;
    }
    return -1;
}

// Windows come and go while they are looked at: an error about a window that has just gone
// is no reason to stop.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The shown top-level windows of the process and their titles.
class WindowWatch
{
public:
    WindowWatch()
        : display(XOpenDisplay(nullptr))
    {
        if (display) {
            XSetErrorHandler(ignoreXError);
            pidAtom = XInternAtom(display, "_NET_WM_PID", False);
            nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
            utf8Atom = XInternAtom(display, "UTF8_STRING", False);
        }
    }
    ~WindowWatch()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool ok() const { return display != nullptr; }

    QStringList shownTitles(qint64 pid)
    {
        QStringList titles;
        Window root = DefaultRootWindow(display);
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return titles;
        for (unsigned int i = 0; i < count; ++i) {
            if (windowPid(children[i]) != pid)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                titles << title(children[i]);
        }
        if (children)
            XFree(children);
        return titles;
    }

private:
    // The bytes of a window property of the given type; empty when the window has none.
    QByteArray property(Window window, Atom name, Atom kind, long length)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        QByteArray bytes;
        if (XGetWindowProperty(display, window, name, 0, length, False, kind, &type, &format, &items, &after, &data)
                    == Success
            && data) {
            // 32-bit items arrive as longs.
            bytes = QByteArray(reinterpret_cast<const char *>(data),
                               int(items * (format == 32 ? sizeof(long) : size_t(format / 8))));
            XFree(data);
        }
        return bytes;
    }
    qint64 windowPid(Window window)
    {
        const QByteArray bytes = property(window, pidAtom, XA_CARDINAL, 1);
        return bytes.size() == int(sizeof(long)) ? qint64(*reinterpret_cast<const long *>(bytes.constData())) : -1;
    }
    QString title(Window window) { return QString::fromUtf8(property(window, nameAtom, utf8Atom, 1024)); }

    Display *display;
    Atom pidAtom = 0;
    Atom nameAtom = 0;
    Atom utf8Atom = 0;
};

// The runtime folder of a run: in memory where the machine has a memory file system, else in
// the run's home folder. One folder per home, named after it.
QString runtimeFolder(const QString &root)
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return QStringLiteral("/dev/shm/") + QFileInfo(root).fileName() + QStringLiteral("-runtime");
    return root + QStringLiteral("/runtime");
}

QProcessEnvironment freshHome(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    // A desktop session's runtime folder lies in memory (/run/user/N): the program's instance
    // lock is written there with a sync that a disk folder would turn into a wait for the disk.
    const QString runtime = runtimeFolder(root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"));
    QDir(root).mkpath(QStringLiteral("tmp"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A settings file, as after the first start: no agreement, no sample collections.
    CAppSettings settings;
    settings.dataRoot = root + QStringLiteral("/data/Shelfkeep");
    settings.save();
    return env;
}

// The first child of a process, once it has one; -1 when none came within 10 s.
qint64 childOf(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly)) {
            const QByteArray first = children.readAll().trimmed().split(' ').value(0);
            if (!first.isEmpty())
                return first.toLongLong();
        }
        QThread::msleep(1);
    }
    return -1;
}

Sample startOnce(WindowWatch &watch, const QString &programPath, const QString &collection,
                 const QString &perfFile)
{
    Sample sample;
    QTemporaryDir home;
    // The runtime folder in memory goes with the run, however it ends.
    struct RuntimeGone
    {
        QString path;
        ~RuntimeGone() { QDir(path).removeRecursively(); }
    } runtimeGone{runtimeFolder(home.path())};
    QProcess program;
    program.setProcessEnvironment(freshHome(home.path()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    if (perfFile.isEmpty())
        program.start(programPath, {collection});
    else
        program.start(QStringLiteral("perf"), {QStringLiteral("record"), QStringLiteral("-F"), QStringLiteral("999"),
                                               // Debian's Qt has no frame pointers: stacks
                                               // come from the unwinding information.
                                               QStringLiteral("--call-graph"), QStringLiteral("dwarf,16384"),
                                               QStringLiteral("-o"), perfFile,
                                               QStringLiteral("--"), programPath, collection});
    if (!program.waitForStarted(10000))
        return sample;
    const qint64 pid = perfFile.isEmpty() ? program.processId() : childOf(program.processId());
    if (pid < 0)
        return sample;

    // Idle: from a moment on, no more than 20 ms of processor time in the next 500 ms.
    QList<QPair<double, double>> seen; // (wall ms, processor ms)
    while (clock.elapsed() < 120000 && program.state() == QProcess::Running) {
        const double now = clock.nsecsElapsed() / 1e6;
        const double cpu = cpuMs(pid);
        if (cpu < 0)
            break;
        seen.append({now, cpu});
        const QStringList titles = watch.shownTitles(pid);
        if (sample.window < 0 && !titles.isEmpty())
            sample.window = now;
        if (sample.grid < 0 && std::any_of(titles.cbegin(), titles.cend(), [](const QString &title) {
                return title.endsWith(QStringLiteral(" - Bench"));
            }))
            sample.grid = now;
        if (sample.grid >= 0) {
            // The earliest moment after the grid from which the process stayed quiet for 500 ms.
            int from = 0;
            while (from < seen.size() && seen.at(from).first < now - 500)
                ++from;
            if (from > 0 && seen.at(from - 1).first >= sample.grid && cpu - seen.at(from - 1).second <= 20) {
                sample.idle = seen.at(from - 1).first;
                sample.cpu = seen.at(from - 1).second;
                // The quiet stretch may have begun earlier: go back to its start.
                for (int i = from - 2; i >= 0 && seen.at(i).first >= sample.grid; --i) {
                    if (seen.at(from - 1).second - seen.at(i).second > 10)
                        break;
                    sample.idle = seen.at(i).first;
                    sample.cpu = seen.at(i).second;
                }
                break;
            }
        }
        QThread::msleep(5);
    }
    sample.peakMb = peakMb(pid);
    if (perfFile.isEmpty()) {
        program.kill();
    } else {
        // perf writes its record once the program has ended.
        ::kill(pid_t(pid), SIGKILL);
    }
    program.waitForFinished(60000);
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void print(const QString &name, int items, const QList<double> &values, const char *unit)
{
    if (values.isEmpty()) {
        out << name << ", " << items << " items: not measured" << Qt::endl;
        return;
    }
    out << name << ", " << items << " items: best " << QString::number(*std::min_element(values.cbegin(), values.cend()), 'f', 1)
        << ' ' << unit << ", median " << QString::number(median(values), 'f', 1) << ' ' << unit << " (" << values.size()
        << " processes)" << Qt::endl;
}

// bench_views' open to a filled grid for the size, or -1.
double viewsOpen(const QString &program, int items)
{
    QProcess views;
    views.setProcessChannelMode(QProcess::SeparateChannels);
    views.start(program, {QStringLiteral("--one"), QStringLiteral("--items"), QString::number(items)});
    if (!views.waitForFinished(600000))
        return -1;
    static const QRegularExpression line(QStringLiteral("^open to a filled grid, \\d+ items: ([0-9.]+) ms$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(views.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            out << usage;
            return 0;
        }
    }
    // This program only writes files and watches the display; its own Qt part needs none.
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int rounds = 5;
    bool withViews = true;
    QString programPath = QStringLiteral(SK_PROGRAM_PATH);
    QString perfFile;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--items")) {
            while (i + 1 < args.size() && args.at(i + 1).toInt() > 0)
                sizes << args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = qMax(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--program") && i + 1 < args.size()) {
            programPath = args.at(++i);
        } else if (args.at(i) == QLatin1String("--perf") && i + 1 < args.size()) {
            perfFile = args.at(++i);
        } else if (args.at(i) == QLatin1String("--no-views")) {
            withViews = false;
        } else {
            out << "unknown argument " << args.at(i) << "\n\n" << usage;
            return 1;
        }
    }
    if (sizes.isEmpty())
        sizes = {1000, 50000};
    WindowWatch watch;
    if (!watch.ok()) {
        out << "no X display: run under xvfb-run" << Qt::endl;
        return 1;
    }
    const QString views = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_views");
    withViews = withViews && QFileInfo(views).isExecutable();

    QTemporaryDir data;
    QMap<int, QString> collections;
    for (int items : qAsConst(sizes)) {
        const QString folder = data.path() + QStringLiteral("/c%1").arg(items);
        QDir().mkpath(folder);
        collections[items] = benchWriteCollection(folder, items, 20);
    }

    QMap<int, QList<Sample>> samples;
    QMap<int, QList<double>> opens;
    for (int round = 0; round < rounds; ++round) {
        for (int items : qAsConst(sizes)) {
            const Sample sample = startOnce(watch, programPath, collections.value(items),
                                            perfFile.isEmpty() ? QString() : perfFile + QStringLiteral(".%1.%2").arg(items).arg(round + 1));
            samples[items] << sample;
            out << "round " << round + 1 << ", " << items << " items: window " << sample.window << " ms, grid "
                << sample.grid << " ms, idle " << sample.idle << " ms, processor " << sample.cpu << " ms, peak "
                << QString::number(sample.peakMb, 'f', 1) << " MB" << Qt::endl;
            if (withViews) {
                const double open = viewsOpen(views, items);
                if (open >= 0)
                    opens[items] << open;
            }
        }
    }

    for (int items : qAsConst(sizes)) {
        QList<double> window, grid, idle, cpu, peak;
        for (const Sample &sample : samples.value(items)) {
            if (sample.window >= 0)
                window << sample.window;
            if (sample.grid >= 0)
                grid << sample.grid;
            if (sample.idle >= 0)
                idle << sample.idle;
            if (sample.cpu >= 0)
                cpu << sample.cpu;
            if (sample.peakMb >= 0)
                peak << sample.peakMb;
        }
        print(QStringLiteral("start to first window"), items, window, "ms");
        print(QStringLiteral("start to filled grid"), items, grid, "ms");
        print(QStringLiteral("start to idle"), items, idle, "ms");
        print(QStringLiteral("processor time to idle"), items, cpu, "ms");
        print(QStringLiteral("peak resident memory"), items, peak, "MB");
        if (withViews)
            print(QStringLiteral("bench_views open to a filled grid"), items, opens.value(items), "ms");
        if (!idle.isEmpty() && !opens.value(items).isEmpty())
            out << "start to idle over open to a filled grid, " << items << " items: median "
                << QString::number(median(idle) / median(opens.value(items)), 'f', 2) << ", best "
                << QString::number(*std::min_element(idle.cbegin(), idle.cend())
                                           / *std::min_element(opens.value(items).cbegin(), opens.value(items).cend()),
                                   'f', 2)
                << Qt::endl;
    }
    return 0;
}
