#include "platform/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler only writes a byte; the event loop does the rest.
int termPipe[2] = {-1, -1};
bool requested = false;

void onTerm(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(termPipe[1], &byte, 1);
}

} // namespace

void endEventLoopsOnTerm()
{
    if (termPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(termPipe[0], &byte, 1);
        requested = true;
        // Leaves every loop of the thread, not only the innermost one.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

bool termRequested() { return requested; }

void endEventLoops()
{
    // Without a running loop there is nothing to leave; the request would
    // only stop the loops that whoever closed the window runs next.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

} // namespace platform
