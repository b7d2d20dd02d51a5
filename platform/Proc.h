#pragma once
// Processes: find the running copies of a program, end them, start programs and
// wait for them. Programs are always started directly from an absolute path with
// an argument list: never through a shell, never looked up on PATH.
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

namespace platform {

// The Linux file of a program component the server names in its Windows form:
// a trailing ".exe" (any letter case) is dropped.
QString nativeProgramName(const QString& name);

// The current user's processes whose executable is exactly `exePath` (also when
// the file was replaced or deleted while they run), in ascending id order. The
// calling process itself is never listed. `procRoot` is for tests.
std::vector<pid_t> findProcesses(const QString& exePath, const QString& procRoot = QStringLiteral("/proc"));

// Asks the process to end (SIGTERM), waits up to `graceMs` while keeping the event
// loop running, then kills it (SIGKILL). True when the process is gone. Refuses
// the own process and ids below 2.
bool endProcess(pid_t pid, int graceMs);

// Starts `program` (an absolute path to an executable file) with `arguments`
// given to it as they are, detached from this process, no shell and no PATH
// search. `workingFolder` empty keeps the current one. False when it did not
// start, with `error` set; `pid` receives the new process's id when it did.
bool startProgram(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {},
                  qint64* pid = nullptr, QString* error = nullptr);

// The option the main program starts the updater with when the user did not
// ask for it (the server has newer data): the updater then shows itself
// without taking the keyboard.
inline constexpr char UpdaterByItselfOption[] = "--background";

struct RunResult {
    bool started = false;
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    QString error;        // why it could not start or did not end normally
};

// Runs `program` (an absolute path) with `arguments` and waits for its end while
// keeping the event loop running. The wait ends early when the application quits
// (the child is then left running). One wait at a time: a nested call is refused.
RunResult runAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

} // namespace platform
