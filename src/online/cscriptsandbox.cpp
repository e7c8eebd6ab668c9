/*
 * Runs scripts in a separate worker process and answers the calls they make on the host object.
 * start() launches the worker and sends it the names the host offers; evaluate() sends a script
 * and waits in a loop that serves calls, gets and sets until the worker reports the end. A host
 * method may itself evaluate a script, so waits can nest on one worker. The deadline stack, the
 * call depth and the generation number keep such nested runs apart. Going over a time, memory or
 * transfer bound kills the worker, and the next evaluate() starts a new one.
 */
#include "cscriptsandbox.h"

#include "cscriptchannel.h"
#include "onlinelog.h"
#include "scriptworkerpath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Works out the path once, on first use: the environment variable wins, then an executable beside
// the program, then the build path. The first use should come after the application object exists,
// or the place beside the program is skipped for good. Returning a reference lets setWorkerPath()
// replace the value.
QString &workerSetting()
{
    static QString path = [] {
        const QString fromEnvironment = qEnvironmentVariable("SHELFKEEP_SCRIPT_WORKER");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        // Installed beside the program; in the build tree where CMake put it.
        if (QCoreApplication::instance()) {
            const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/shelfkeep-scripts");
            if (QFileInfo(beside).isExecutable())
                return beside;
        }
        return QStringLiteral(SK_SCRIPT_WORKER_BUILD_PATH);
    }();
    return path;
}

// Read when a worker starts, so a change reaches the next worker and not the running one. The
// transfer limit below is read at each message and applies at once.
int memoryMb = 512;
qint64 transferLimit = qint64(256) * 1024 * 1024;
// How often, in milliseconds, a running script's worker has its resident size looked at when
// the program keeps its memory bound.
const int residentCheckMs = 20;

// A process's resident size in kilobytes (0 when it cannot be read).
qint64 residentKb(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128];
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    // Total program size, then resident pages.
    char *rest = nullptr;
    // Parsing the first number serves to move `rest` to the second. With 4096-byte pages, 25600
    // resident pages times 4 give 102400 kB.
    std::strtoll(text, &rest, 10);
    const long long pages = std::strtoll(rest, nullptr, 10);
    return pages * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// How well a value fits a parameter type: 2 a match, 1 a conversion, 0 a poor one.
int fit(const QVariant &value, int type)
{
    if (type == QMetaType::QVariant)
        return 1;
    // Numbers and booleans count as matches for one another. A text scores 0 here but 2 for a text
    // parameter, which is what separates overloads of equal length.
    if (type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::Bool)
        return isNumber(value) || value.userType() == QMetaType::Bool ? 2 : 0;
    if (type == QMetaType::QString)
        return value.userType() == QMetaType::QString ? 2 : 1;
    if (type == QMetaType::QVariantMap)
        return value.userType() == QMetaType::QVariantMap ? 2 : 0;
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.userType() == QMetaType::QVariantList ? 2 : 0;
    return 0;
}

// A value as the engine would have handed it to a parameter of that type.
QVariant convert(const QVariant &value, int type)
{
    switch (type) {
    case QMetaType::QVariant:
        return value;
    case QMetaType::QString:
        if (!value.isValid())
            return QString();
        // Script numbers come as doubles, and this keeps whole ones free of a decimal part: 3.0
        // becomes "3". Others get 17 digits, enough to restore the same double, so 0.1 reads
        // "0.10000000000000001".
        if (value.userType() == QMetaType::Double) {
            const double number = value.toDouble();
            if (number == double(qint64(number)))
                return QString::number(qint64(number));
            return QString::number(number, 'g', 17);
        }
        return value.toString();
    case QMetaType::Int: {
        // Truncated toward zero, as the engine's ToInt32 does.
        const double number = value.toDouble();
        // NaN is the one value that differs from itself. It and numbers outside the range of int
        // give 0, because casting them would be undefined; 12.9 gives 12 and -12.9 gives -12.
        if (!(number == number) || number > 2147483647.0 || number < -2147483648.0)
            return 0;
        return int(number);
    }
    case QMetaType::Bool:
        // As in JavaScript, a text is true unless empty. QVariant's own toBool() would make
        // "false" and "0" false.
        if (value.userType() == QMetaType::QString)
            return !value.toString().isEmpty();
        return value.toBool();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QVariantList:
        return value.toList();
    case QMetaType::QStringList:
        return value.toStringList();
    default: {
        QVariant copy = value;
        copy.convert(type);
        return copy;
    }
    }
}

} // namespace

CScriptSandbox::CScriptSandbox() = default;

CScriptSandbox::~CScriptSandbox()
{
    stop();
}

void CScriptSandbox::setHost(QObject *newHost)
{
    // A null host leaves no worker running, and evaluate() then refuses scripts.
    host = newHost;
    // The worker learns the host's calls when it starts; it starts now, so that it has made
    // its engine ready by the time the first script comes.
    stop();
    if (host)
        start();
}

qint64 CScriptSandbox::now()
{
    // Starts at the first call and is shared by all sandboxes. Deadlines are points on this clock,
    // so they can be compared with now() but not with the time of day.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

bool CScriptSandbox::start()
{
    stop();
    worker = new QProcess;
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Kept with the worker because the global setting may change before waitUntilReady() works out
    // the resident bound.
    workerMemoryMb = memoryMb;
    residentBoundKb = 0;
    // The processor-time bound only catches a worker that the program has lost track of;
    // the deadline of each script is what ends a long one.
    worker->start(workerPath(),
                  {QStringLiteral("--memory-mb"), QString::number(workerMemoryMb),
                   QStringLiteral("--cpu-seconds"), QStringLiteral("600")});
    if (!worker->waitForStarted(10000)) {
        qCWarning(lcOnline) << "the script worker did not start:" << workerPath() << worker->errorString();
        delete worker;
        worker = nullptr;
        return false;
    }
    ++generation;
    ready = false;
    buffer.clear();
    QStringList methods;
    QStringList properties;
    QStringList writable;
    if (host) {
        // Counting from the offsets leaves out what QObject brings, such as deleteLater() and
        // objectName, so scripts cannot reach it. Overloads share one name in the list; call()
        // chooses among them later. Property values are not sent: the worker asks for each one
        // when it is read.
        const QMetaObject *meta = host->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.access() != QMetaMethod::Public
                || (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot))
                continue;
            const QString name = QString::fromLatin1(method.name());
            if (!methods.contains(name))
                methods.append(name);
        }
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable())
                continue;
            properties.append(QString::fromLatin1(property.name()));
            if (property.isWritable())
                writable.append(QString::fromLatin1(property.name()));
        }
    }
    return send({CScriptChannel::Init, methods, properties, writable});
}

void CScriptSandbox::stop()
{
    if (!worker)
        return;
    // The member is cleared and the generation raised before the process is killed, so a wait()
    // further up the stack finds its worker gone and does not touch the deleted object. Calling
    // this without a worker does nothing.
    QProcess *ending = worker;
    worker = nullptr;
    ++generation;
    ending->kill();
    ending->waitForFinished(5000);
    delete ending;
    buffer.clear();
}

bool CScriptSandbox::send(const QVariantList &message)
{
    if (!worker)
        return false;
    const QByteArray bytes = CScriptChannel::encode(message);
    if (worker->write(bytes) != bytes.size())
        return false;
    // The worker reads while it runs; a large script is handed over at once.
    while (worker && worker->bytesToWrite() > 0) {
        if (!worker->waitForBytesWritten(10000))
            return false;
    }
    return worker != nullptr;
}

CScriptSandbox::Result CScriptSandbox::evaluate(const QString &script, qint64 deadline)
{
    Result result;
    // A script started from the event loop while another one waits would mix their answers;
    // only a script that a host call starts may nest.
    if (!host || waits.size() > callDepth) {
        // Each wait adds a deadline and each host call being served adds to the depth. With one
        // script waiting, 1 > 0 refuses a script started from the event loop; inside a host call,
        // 1 > 1 is false and the nested script may run.
        result.outcome = Refused;
        result.error = QStringLiteral("another script is running");
        return result;
    }
    if (now() >= deadline) {
        result.outcome = TimedOut;
        result.error = QStringLiteral("no time left");
        return result;
    }
    if ((!worker || worker->state() != QProcess::Running) && !start()) {
        result.outcome = WorkerFailed;
        result.error = QStringLiteral("the script worker did not start");
        return result;
    }
    // The time a new worker takes to set up its engine is not the script's.
    const qint64 before = now();
    if (!ready && !waitUntilReady()) {
        stop();
        result.outcome = WorkerFailed;
        result.error = QStringLiteral("the script worker did not start");
        return result;
    }
    // If the worker needed 400 ms to get ready, a deadline of 20000 becomes 20400.
    deadline += now() - before;
    // The count restarts with an outermost script. Nested ones add to it, so they cannot win a
    // fresh allowance.
    if (waits.isEmpty())
        transferred = 0;
    if (!send({CScriptChannel::Evaluate, script})) {
        stop();
        result.outcome = WorkerFailed;
        result.error = QStringLiteral("the script worker stopped");
        return result;
    }
    return wait(deadline);
}

bool CScriptSandbox::waitUntilReady()
{
    QElapsedTimer clock;
    clock.start();
    while (worker && clock.elapsed() < 30000) {
        buffer += worker->readAllStandardOutput();
        QVariantList message;
        bool tooLarge = false;
        if (CScriptChannel::take(buffer, message, 1024, &tooLarge)) {
            // The first message must be Ready; anything else counts as a failed start. For a
            // worker without its own bound, an idle size of 40960 kB and a limit of 512 MB give
            // 40960 + 524288 = 565248 kB.
            ready = message.value(0).toInt() == CScriptChannel::Ready;
            // A worker without a bound of its own (an instrumented build cannot bound its
            // address space) may take that much beyond its idle engine's resident size.
            if (ready && workerMemoryMb > 0 && !message.value(1).toBool())
                residentBoundKb = residentKb(worker->processId()) + qint64(workerMemoryMb) * 1024;
            return ready;
        }
        if (tooLarge || worker->state() != QProcess::Running)
            return false;
        worker->waitForReadyRead(100);
    }
    return false;
}

CScriptSandbox::Result CScriptSandbox::wait(qint64 deadline)
{
    // Works as a stack: a nested script adds its deadline on top, and the single way out of the
    // loop, below, removes it. Returning from inside the loop would leave the entry behind and
    // upset the nesting check in evaluate().
    waits.append(deadline);
    const int ownGeneration = generation;
    qint64 nextEvents = now() + eventsMs;
    Result result;
    for (;;) {
        if (generation != ownGeneration || !worker) {
            // A nested script ended the worker: everything that waited on it has failed.
            result.outcome = WorkerFailed;
            result.error = QStringLiteral("the script worker stopped");
            break;
        }
        if (overMemoryBound()) {
            stop();
            result.outcome = WorkerFailed;
            result.error = QStringLiteral("the script used too much memory");
            break;
        }
        buffer += worker->readAllStandardOutput();
        const int before = buffer.size();
        QVariantList message;
        bool tooLarge = false;
        if (CScriptChannel::take(buffer, message, transferLimit, &tooLarge)) {
            // take() removes a message from the buffer, so the shrinkage is its size in bytes.
            transferred += before - buffer.size();
            if (transferred > transferLimit) {
                stop();
                result.outcome = WorkerFailed;
                result.error = QStringLiteral("the script sent too much data");
                break;
            }
            const int kind = message.value(0).toInt();
            if (kind == CScriptChannel::Done) {
                // A Done message holds an error flag, the error text and the value, in that order
                // after the kind.
                result.outcome = message.value(1).toBool() ? ScriptError : Finished;
                result.error = message.value(2).toString();
                result.value = message.value(3);
                break;
            }
            if (kind == CScriptChannel::Call || kind == CScriptChannel::Get || kind == CScriptChannel::Set) {
                // The host method runs inside this call and may evaluate another script or replace
                // the worker. The generation is compared afterwards so that an answer meant for
                // the old worker is not sent to a new one.
                const QVariantList reply = serve(message);
                if (generation == ownGeneration && worker)
                    send(reply);
            }
            continue;
        }
        if (tooLarge) {
            stop();
            result.outcome = WorkerFailed;
            result.error = QStringLiteral("the script sent too much data");
            break;
        }
        // The nearest deadline on the stack counts, not just this script's own. If the outer
        // script must end at 20000, a nested one allowed until 25000 is also stopped at 20000,
        // since the outer one cannot go on without it.
        const qint64 due = *std::min_element(waits.constBegin(), waits.constEnd());
        const qint64 time = now();
        if (time >= due) {
            stop();
            result.outcome = TimedOut;
            result.error = QStringLiteral("the script ran past its time limit");
            break;
        }
        if (worker->state() != QProcess::Running) {
            // A worker may write its last message and exit between two reads. The test runs on a
            // copy, so when a whole message is there the next pass takes it from the real buffer.
            buffer += worker->readAllStandardOutput();
            bool ignored = false;
            QByteArray rest = buffer;
            QVariantList last;
            if (CScriptChannel::take(rest, last, transferLimit, &ignored))
                continue;
            const QString how = worker->exitStatus() == QProcess::CrashExit
                                        ? QStringLiteral("the script worker crashed (out of memory?)")
                                        : QStringLiteral("the script worker ended");
            stop();
            result.outcome = WorkerFailed;
            result.error = how;
            break;
        }
        // Sleeps until the first thing that needs attention. With 18000 ms to the deadline and
        // events due in 5000, the slice is 5000 and the cap shortens it to 1000, or to 20 while
        // resident memory is watched. The minimum of 1 matters because a negative timeout would
        // wait without end.
        qint64 slice = due - time;
        if (eventsMs > 0)
            slice = qMin(slice, qMax<qint64>(1, nextEvents - time));
        worker->waitForReadyRead(int(qMin<qint64>(slice, residentBoundKb > 0 ? residentCheckMs : 1000)));
        if (eventsMs > 0 && now() >= nextEvents) {
            // Keeps the program's windows responsive during a long script. Handlers run here may
            // try to start scripts of their own, which evaluate() refuses.
            QCoreApplication::processEvents();
            nextEvents = now() + eventsMs;
        }
    }
    waits.removeLast();
    if (result.outcome != Finished && result.outcome != ScriptError)
        qCDebug(lcOnline) << "script stopped:" << result.error;
    return result;
}

bool CScriptSandbox::overMemoryBound()
{
    if (residentBoundKb <= 0 || !worker)
        return false;
    // Reading /proc on each pass would be wasteful when many small messages arrive, so checks stay
    // at least 20 ms apart.
    const qint64 time = now();
    if (time < nextResidentCheck)
        return false;
    nextResidentCheck = time + residentCheckMs;
    return residentKb(worker->processId()) > residentBoundKb;
}

QVariantList CScriptSandbox::serve(const QVariantList &message)
{
    const int kind = message.value(0).toInt();
    const QString name = message.value(1).toString();
    if (!host)
        return {CScriptChannel::Return, false, QStringLiteral("the host is gone")};
    // Allows evaluate() to accept a nested script while the host's code runs. It must be matched
    // by the decrement below on each path, so no branch in between returns.
    ++callDepth;
    QVariantList reply;
    if (kind == CScriptChannel::Call) {
        reply = call(name, message.value(2).toList());
    } else {
        const QMetaObject *meta = host->metaObject();
        // An unknown name gives -1 and an inherited property an index below the offset, so one
        // comparison refuses both.
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        if (index < meta->propertyOffset()) {
            reply = {CScriptChannel::Return, false, QStringLiteral("no property %1").arg(name)};
        } else if (kind == CScriptChannel::Get) {
            reply = {CScriptChannel::Return, true, meta->property(index).read(host)};
        } else {
            const QMetaProperty property = meta->property(index);
            property.write(host, convert(message.value(2), property.userType()));
            reply = {CScriptChannel::Return, true, QVariant()};
        }
    }
    --callDepth;
    return reply;
}

QVariantList CScriptSandbox::call(const QString &name, const QVariantList &arguments)
{
    const QMetaObject *meta = host->metaObject();
    // The overload the engine would pick: the same number of parameters (or the longest one
    // that takes fewer), then the best fit of the values to the parameter types.
    int best = -1;
    // Length decides first and the score settles ties; at equal scores the method declared first
    // stays. For setRequest("a", "b") the overload with three parameters is skipped, and the one
    // with two beats the one with one. Surplus arguments are ignored.
    int bestScore = -1;
    int bestCount = -1;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || QString::fromLatin1(method.name()) != name
            || (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot))
            continue;
        const int count = method.parameterCount();
        // QMetaMethod::invoke() takes ten arguments at most.
        if (count > arguments.size() || count > 10)
            continue;
        int score = 0;
        for (int p = 0; p < count; ++p)
            score += fit(arguments.at(p), method.parameterType(p));
        if (count > bestCount || (count == bestCount && score > bestScore)) {
            best = i;
            bestScore = score;
            bestCount = count;
        }
    }
    if (best < 0)
        return {CScriptChannel::Return, false, QStringLiteral("%1: too few arguments").arg(name)};
    const QMetaMethod method = meta->method(best);
    QVector<QVariant> values;
    // The argument array points into this vector. Without the reserve, a later append could move
    // the elements and leave earlier pointers dangling.
    values.reserve(10);
    QGenericArgument parameters[10];
    for (int p = 0; p < method.parameterCount(); ++p) {
        const int type = method.parameterType(p);
        values.append(convert(arguments.at(p), type));
        // A QVariant parameter is passed as the variant itself.
        const void *data = type == QMetaType::QVariant ? static_cast<const void *>(&values.last())
                                                       : values.last().constData();
        parameters[p] = QGenericArgument(method.parameterTypes().at(p).constData(), data);
    }
    QVariant returned;
    // Makes a default value of the return type, whose storage invoke() then fills. For a void
    // method it stays invalid and no return argument is passed.
    if (method.returnType() != QMetaType::Void)
        returned = QVariant(method.returnType(), nullptr);
    QGenericReturnArgument returnArgument;
    if (returned.isValid())
        returnArgument = QGenericReturnArgument(method.typeName(), returned.data());
    // A direct connection runs the method here and now, so its result is ready for the reply and
    // any script it starts nests inside this call.
    const bool ok = method.invoke(host, Qt::DirectConnection, returnArgument, parameters[0], parameters[1],
                                  parameters[2], parameters[3], parameters[4], parameters[5],
                                  parameters[6], parameters[7], parameters[8], parameters[9]);
    if (!ok)
        return {CScriptChannel::Return, false, QStringLiteral("%1: the call failed").arg(name)};
    // A method returning QVariant leaves a variant inside a variant; this takes out the inner one.
    if (method.returnType() == QMetaType::QVariant)
        returned = returned.value<QVariant>();
    return {CScriptChannel::Return, true, returned};
}

QString CScriptSandbox::workerPath()
{
    return workerSetting();
}

void CScriptSandbox::setWorkerPath(const QString &path)
{
    workerSetting() = path;
}

int CScriptSandbox::memoryLimitMb()
{
    return memoryMb;
}

void CScriptSandbox::setMemoryLimitMb(int mb)
{
    memoryMb = mb;
}

qint64 CScriptSandbox::maxTransferBytes()
{
    return transferLimit;
}

void CScriptSandbox::setMaxTransferBytes(qint64 bytes)
{
    transferLimit = bytes;
}

qint64 CScriptSandbox::peakWorkerKb()
{
    struct rusage usage;
    // Covers child processes that have ended and been waited for, so a running worker is not
    // included yet. The figure is the largest single child of the whole program, not a sum, and
    // Linux gives it in kilobytes.
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    return usage.ru_maxrss;
}
