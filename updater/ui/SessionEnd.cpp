/*
 * Turns both the session manager's save request and the signals SIGTERM, SIGHUP and SIGINT into
 * one OnEnd callback that runs from the event loop. A signal handler writes a byte into one end of
 * a socket pair, and a QSocketNotifier on the other end reads it and calls OnEnd. The pair and the
 * handlers are process-wide, so the destructor restores the default signal actions.
 */
#include "updater/ui/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing: it writes a byte that the event loop reads.
int SignalPipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[0], &byte, 1);
}

} // namespace

TSessionEnd::TSessionEnd(std::function<void()> OnEnd, QObject* parent) : QObject(parent), FOnEnd(std::move(OnEnd))
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { FOnEnd(); });
    // If the pair cannot be made, no handlers are installed, the signals keep their default action
    // and the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) {
        qWarning("updater: no signal pipe; a signal ends the updater without saving");
        return;
    }
    FNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(SignalPipe[1], &byte, 1);
        FOnEnd();
    });
    // SA_RESTART lets system calls that a signal interrupts carry on rather than fail.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : Signals)
        ::sigaction(s, &action, nullptr);
}

TSessionEnd::~TSessionEnd()
{
    if (!FNotifier)
        return;
    for (const int s : Signals)
        ::signal(s, SIG_DFL);
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}
