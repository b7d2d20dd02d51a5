// A stand-in for a program that the updater ends and starts again. It notes every
// start and every SIGTERM in "<its own path>.log" and runs until it is ended.
// When "<its own path>.ignore-term" exists it ignores SIGTERM, like a program
// that hangs while closing. It ends by itself after five minutes.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int logFd = -1;
char termLine[64];
size_t termLineSize = 0;

void onTerm(int)
{
    if (logFd >= 0 && write(logFd, termLine, termLineSize) < 0)
        _exit(3);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return 2;
    exe[n] = '\0';
    const std::string self(exe);
    logFd = open((self + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0)
        return 2;
    termLineSize = size_t(std::snprintf(termLine, sizeof termLine, "term %d\n", int(getpid())));

    if (access((self + ".ignore-term").c_str(), F_OK) == 0) {
        std::signal(SIGTERM, SIG_IGN);
    } else {
        struct sigaction sa {};
        sa.sa_handler = onTerm;
        sigaction(SIGTERM, &sa, nullptr);
    }
    std::string line = "start " + std::to_string(getpid());
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    line += '\n';
    if (write(logFd, line.data(), line.size()) < 0)
        return 2;
    // Never outlive a test run that crashed before ending it.
    alarm(300);
    for (;;)
        pause();
}
