#include "cquitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the installed object's socket pair, read by the handler.
volatile sig_atomic_t writeEnd = -1;

const int handledSignals[] = {SIGTERM, SIGHUP};
struct sigaction previous[2];

} // namespace

CQuitSignals::CQuitSignals(QObject *parent)
    : QObject(parent)
{ }

CQuitSignals::~CQuitSignals()
{
    restore();
}

bool CQuitSignals::install()
{
    if (installed)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    // A full pipe must never block the handler: a signal already waiting is enough.
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(sockets[1], F_SETFL, ::fcntl(sockets[1], F_GETFL) | O_NONBLOCK);
    writeEnd = sockets[0];
    notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CQuitSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = &CQuitSignals::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = true;
    for (int i = 0; i < 2; ++i) {
        if (::sigaction(handledSignals[i], &action, &previous[i]) != 0) {
            restore();
            return false;
        }
    }
    return true;
}

void CQuitSignals::handler(int signalNumber)
{
    const int saved = errno;
    const char number = char(signalNumber);
    if (writeEnd >= 0) {
        const ssize_t written = ::write(writeEnd, &number, 1);
        (void)written;
    }
    errno = saved;
}

void CQuitSignals::readSignal()
{
    char numbers[16];
    const ssize_t count = ::read(sockets[1], numbers, sizeof numbers);
    // Several signals before the loop came round end the program once.
    if (count > 0)
        emit quitRequested(numbers[count - 1]);
}

void CQuitSignals::restore()
{
    if (installed) {
        for (int i = 0; i < 2; ++i)
            ::sigaction(handledSignals[i], &previous[i], nullptr);
        installed = false;
    }
    writeEnd = -1;
    delete notifier;
    notifier = nullptr;
    for (int &socket : sockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}
