#include "clinuxcrashreporter.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

// Everything the handler needs is prepared at installation: between the signal and the end
// of the process only async-signal-safe calls run (open, write, close, time, getpid,
// sigaction, raise, and backtrace, which is primed once so that it does not load its
// unwinder inside the handler).

namespace {

const int handledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int signalCount = sizeof(handledSignals) / sizeof(handledSignals[0]);

struct sigaction previousActions[signalCount];
stack_t previousStack;
alignas(16) char alternateStack[64 * 1024];
char reportFolder[4096];
char reportHeader[2048];
std::size_t reportHeaderLength = 0;
std::atomic<bool> anyInstalled {false};
volatile std::sig_atomic_t handling = 0;

class Writer
{
public:
    Writer(char *buffer, std::size_t size)
        : start(buffer)
        , pos(buffer)
        , end(buffer + size - 1)
    {
        *pos = '\0';
    }
    Writer &text(const char *s)
    {
        while (*s && pos < end)
            *pos++ = *s++;
        *pos = '\0';
        return *this;
    }
    Writer &number(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && n < int(sizeof(digits)));
        while (n > 0 && pos < end)
            *pos++ = digits[--n];
        *pos = '\0';
        return *this;
    }
    std::size_t length() const { return std::size_t(pos - start); }
    const char *data() const { return start; }

private:
    char *start;
    char *pos;
    char *end;
};

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGSYS:
        return "SIGSYS";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

void writeAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

void restorePrevious(int sig)
{
    for (int i = 0; i < signalCount; ++i) {
        if (handledSignals[i] == sig)
            ::sigaction(sig, &previousActions[i], nullptr);
    }
}

void writeReport(int sig, const siginfo_t *info)
{
    const unsigned long long now = static_cast<unsigned long long>(::time(nullptr));
    const unsigned long long pid = static_cast<unsigned long long>(::getpid());

    char path[sizeof(reportFolder) + 64];
    Writer name(path, sizeof(path));
    name.text(reportFolder).text("/crash-").number(now).text("-").number(pid).text(".txt");
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    char buffer[512];
    Writer line(buffer, sizeof(buffer));
    line.text("Signal: ").number(unsigned(sig)).text(" (").text(signalName(sig)).text(")\n");
    if (info) {
        line.text("Fault address: 0x")
                .number(reinterpret_cast<unsigned long long>(info->si_addr), 16)
                .text("\n");
    }
    line.text("Process: ").number(pid).text("\nTime: ").number(now).text("\n\nBacktrace:\n");
    writeAll(fd, reportHeader, reportHeaderLength);
    writeAll(fd, line.data(), line.length());

    void *frames[64];
    const int depth = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, depth, fd);
    ::close(fd);
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    if (!handling) {
        handling = 1;
        writeReport(sig, info);
    }
    // Hand the signal to whoever handled it before us (usually the default action, which
    // ends the process). It is blocked while we run and arrives as soon as we return.
    restorePrevious(sig);
    ::raise(sig);
}

bool copyText(char *target, std::size_t size, const QByteArray &text)
{
    if (std::size_t(text.size()) >= size)
        return false;
    std::memcpy(target, text.constData(), std::size_t(text.size()));
    target[text.size()] = '\0';
    return true;
}

} // namespace

CLinuxCrashReporter::~CLinuxCrashReporter()
{
    uninstall();
}

bool CLinuxCrashReporter::install(const Settings &settings)
{
    error.clear();
    if (installed)
        return true;
    if (anyInstalled.load()) {
        error = QStringLiteral("Another crash reporter is installed in this process.");
        return false;
    }
    if (settings.reportFolder.isEmpty() || !QDir().mkpath(settings.reportFolder)) {
        error = QStringLiteral("Cannot create the crash report folder \"%1\".")
                        .arg(settings.reportFolder);
        return false;
    }
    const QString header = QStringLiteral("Application: %1\nVersion: %2\nUploaded: no\n")
                                   .arg(settings.applicationName, settings.version);
    if (!copyText(reportFolder,
                  sizeof(reportFolder),
                  QFile::encodeName(QDir(settings.reportFolder).absolutePath()))
        || !copyText(reportHeader, sizeof(reportHeader), header.toUtf8())) {
        error = QStringLiteral("The crash report folder or the program's name is too long.");
        return false;
    }
    reportHeaderLength = std::strlen(reportHeader);

    void *frames[4];
    ::backtrace(frames, 4);

    // An own stack, so that a stack overflow can still be reported.
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, &previousStack);

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);

    handling = 0;
    installed = true;
    anyInstalled.store(true);
    return true;
}

void CLinuxCrashReporter::uninstall()
{
    if (!installed)
        return;
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    ::sigaltstack(&previousStack, nullptr);
    installed = false;
    anyInstalled.store(false);
}
