#include "cscriptworker.h"

#include "cscriptchannel.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory when the process
// starts, and a mapping that fails under an address-space bound is a fatal error of its own
// rather than the engine's failed allocation: a worker built with it takes no such bound, and
// the program watches its resident size instead (see CScriptSandbox).
#if defined(__SANITIZE_ADDRESS__)
#define SK_ADDRESS_SPACE_BOUND 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SK_ADDRESS_SPACE_BOUND 0
#endif
#endif
#ifndef SK_ADDRESS_SPACE_BOUND
#define SK_ADDRESS_SPACE_BOUND 1
#endif

namespace {

CScriptWorker *current = nullptr;

// Nothing a script sends can be larger than the worker's own memory; this only keeps a
// damaged length from making the worker wait for ever.
const qint64 maxMessage = qint64(1) << 30;

bool limit(int resource, rlim_t value)
{
    struct rlimit bound;
    bound.rlim_cur = value;
    bound.rlim_max = value;
    return setrlimit(resource, &bound) == 0;
}

// The process's current address space (VmSize), in kilobytes.
long addressSpaceKb()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            kb = std::strtol(line + 7, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

QVariant toVariant(const QScriptValue &value)
{
    // undefined and null arrive as an empty value; functions and other engine objects as
    // what the engine makes of them.
    if (value.isUndefined() || value.isNull())
        return QVariant();
    return value.toVariant();
}

} // namespace

int CScriptWorker::run(int argc, char *argv[])
{
    // The worker ends with the program, whatever happens to the program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    long memoryMb = 0;
    long cpuSeconds = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-mb") == 0)
            memoryMb = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0)
            cpuSeconds = std::strtol(argv[i + 1], nullptr, 10);
    }
    QCoreApplication app(argc, argv);
    CScriptWorker worker;
    current = &worker;
    // The script engine reserves a large fixed range of address space for its compiled code
    // when it first runs a script; the bound is what scripts may take beyond the idle engine.
    worker.engine.evaluate(QStringLiteral("(function () { return 1; })()"));
    bool memoryBound = false;
    if (memoryMb > 0 && SK_ADDRESS_SPACE_BOUND)
        memoryBound = limit(RLIMIT_AS, rlim_t(addressSpaceKb()) * 1024 + rlim_t(memoryMb) * 1024 * 1024);
    if (cpuSeconds > 0)
        limit(RLIMIT_CPU, rlim_t(cpuSeconds));
    // The program bounds a worker that holds no memory bound of its own.
    if (!worker.send({CScriptChannel::Ready, memoryBound}))
        return 0;
    return worker.serve();
}

int CScriptWorker::serve()
{
    QVariantList message;
    while (readMessage(message)) {
        const int kind = message.value(0).toInt();
        if (kind == CScriptChannel::Init)
            setUpHost(message);
        else if (kind == CScriptChannel::Evaluate)
            evaluate(message.value(1).toString());
    }
    return 0;
}

void CScriptWorker::setUpHost(const QVariantList &message)
{
    QScriptValue host = engine.newObject();
    for (const QString &name : message.value(1).toStringList()) {
        QScriptValue function = engine.newFunction(&CScriptWorker::callHost);
        function.setData(QScriptValue(name));
        host.setProperty(name, function);
    }
    const QStringList writable = message.value(3).toStringList();
    for (const QString &name : message.value(2).toStringList()) {
        QScriptValue getter = engine.newFunction(&CScriptWorker::getHost);
        getter.setData(QScriptValue(name));
        host.setProperty(name, getter, QScriptValue::PropertyGetter);
        if (writable.contains(name)) {
            QScriptValue setter = engine.newFunction(&CScriptWorker::setHost);
            setter.setData(QScriptValue(name));
            host.setProperty(name, setter, QScriptValue::PropertySetter);
        }
    }
    engine.globalObject().setProperty(QStringLiteral("PTools"), host, QScriptValue::KeepExistingFlags);
}

void CScriptWorker::evaluate(const QString &script)
{
    const QScriptValue result = engine.evaluate(script, QString(), 1);
    const bool failed = result.isError() || engine.hasUncaughtException();
    QVariant value;
    if (!failed && (result.isString() || result.isNumber() || result.isBool()))
        value = result.toVariant();
    const QString error = failed ? result.toString() : QString();
    engine.clearExceptions();
    send({CScriptChannel::Done, failed, error, value});
}

QVariantList CScriptWorker::request(const QVariantList &message)
{
    if (!send(message))
        std::_Exit(0);
    QVariantList reply;
    while (readMessage(reply)) {
        const int kind = reply.value(0).toInt();
        if (kind == CScriptChannel::Return)
            return reply;
        if (kind == CScriptChannel::Evaluate)
            evaluate(reply.value(1).toString());
    }
    // The program has gone.
    std::_Exit(0);
}

QScriptValue CScriptWorker::answer(QScriptContext *context, const QVariantList &reply)
{
    if (!reply.value(1).toBool())
        return context->throwError(reply.value(2).toString());
    return engine.toScriptValue(reply.value(2));
}

QScriptValue CScriptWorker::callHost(QScriptContext *context, QScriptEngine *)
{
    QVariantList arguments;
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments.append(toVariant(context->argument(i)));
    const QString name = context->callee().data().toString();
    return current->answer(context, current->request({CScriptChannel::Call, name, QVariant(arguments)}));
}

QScriptValue CScriptWorker::getHost(QScriptContext *context, QScriptEngine *)
{
    const QString name = context->callee().data().toString();
    return current->answer(context, current->request({CScriptChannel::Get, name}));
}

QScriptValue CScriptWorker::setHost(QScriptContext *context, QScriptEngine *)
{
    const QString name = context->callee().data().toString();
    return current->answer(context,
                           current->request({CScriptChannel::Set, name, toVariant(context->argument(0))}));
}

bool CScriptWorker::readMessage(QVariantList &message)
{
    for (;;) {
        bool tooLarge = false;
        if (CScriptChannel::take(buffer, message, maxMessage, &tooLarge))
            return true;
        if (tooLarge)
            return false;
        char chunk[65536];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer.append(chunk, int(got));
    }
}

bool CScriptWorker::send(const QVariantList &message)
{
    const QByteArray bytes = CScriptChannel::encode(message);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}
