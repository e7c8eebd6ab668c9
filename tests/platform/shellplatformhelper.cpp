// A stand-in for the program, driven by environment variables so that its argument list is
// exactly what a user's start would carry.
//
// SK_HELPER_MODE=instance: start like the program does: hand the arguments over through the
//   socket SK_HELPER_SOCKET, then take the instance lock SK_HELPER_LOCK. Another instance
//   holds it: end with 0 at once. Else listen on that socket, print "ready", print
//   "open <path>" for every collection handed over, and end when standard input closes.
// SK_HELPER_MODE=crash: install the crash reporter with the report folder SK_HELPER_REPORTS,
//   then crash as SK_HELPER_CRASH says: "segv", "abort", or "uninstalled" (uninstall the
//   reporter first, then fault).

#include "clinuxcrashreporter.h"
#include "clocalhandoverreceiver.h"
#include "clocalhandoversender.h"
#include "clockfileinstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int runInstance(QCoreApplication &app)
{
    const QString socketPath = qEnvironmentVariable("SK_HELPER_SOCKET");
    CLocalHandOverSender(socketPath).send(QCoreApplication::arguments());

    CLockFileInstance lock(qEnvironmentVariable("SK_HELPER_LOCK"));
    switch (lock.tryAcquire()) {
    case CSingleInstance::AnotherInstance:
        return 0;
    case CSingleInstance::Unavailable:
        return 3;
    case CSingleInstance::Acquired:
        break;
    }

    CLocalHandOverReceiver receiver(socketPath);
    if (!receiver.listen())
        return 4;
    QObject::connect(&receiver, &CHandOverReceiver::collectionRequested, [](const QString &path) {
        say("open " + path.toUtf8());
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    say("ready");
    return app.exec();
}

int runCrash()
{
    // No core files from the crashes these tests cause on purpose.
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    CLinuxCrashReporter reporter;
    CCrashReporter::Settings settings = CCrashReporter::defaultSettings();
    settings.reportFolder = qEnvironmentVariable("SK_HELPER_REPORTS");
    if (!reporter.install(settings)) {
        say(reporter.lastError().toUtf8());
        return 5;
    }
    const QByteArray how = qgetenv("SK_HELPER_CRASH");
    if (how == "abort")
        std::abort();
    if (how == "uninstalled")
        reporter.uninstall();
    // A real invalid access, at an address the compiler cannot see. It is not null, so the
    // undefined-behaviour sanitizer's null check leaves the fault to the signal handler.
    volatile int *nowhere = reinterpret_cast<volatile int *>(
            quintptr(16 + qEnvironmentVariableIntValue("SK_HELPER_ADDRESS")));
    *nowhere = 1;
    return 6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = qgetenv("SK_HELPER_MODE");
    if (mode == "instance")
        return runInstance(app);
    if (mode == "crash")
        return runCrash();
    return 2;
}
