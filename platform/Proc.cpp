/*
 * Finds, ends and starts processes on Linux through /proc and POSIX signals. findProcesses
 * compares each process's exe link with the forms exeForms derives from the wanted path.
 * endProcess escalates from SIGTERM to SIGKILL and uses waitGone, which polls processGone while
 * the event loop keeps running. startProgram launches detached. runAndWait blocks in a nested
 * event loop and uses the file-scope runningWait flag to refuse a second wait while one is active.
 */
#include "platform/Proc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString nativeProgramName(const QString& name)
{
    // Only the last four characters are cut, e.g. "Updater.EXE" becomes "Updater".
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

namespace {

QString readLink(const QByteArray& path)
{
    QByteArray buf(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), buf.data(), size_t(buf.size()));
    // A target of 4096 bytes or more may have been cut off, so a full buffer is treated like an
    // error and gives no path.
    if (n <= 0 || n >= buf.size())
        return {};
    return QFile::decodeName(buf.left(n));
}

// The forms in which the kernel may show `exePath` as a process's executable:
// with its folder's links resolved, and fully resolved when the file exists.
QStringList exeForms(const QString& exePath)
{
    // A relative path is made absolute against the current folder first, since the kernel shows
    // absolute paths.
    const QFileInfo fi(QDir::cleanPath(QDir::current().absoluteFilePath(exePath)));
    QStringList forms{fi.absoluteFilePath()};
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        forms << QDir(folder).filePath(fi.fileName());
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        forms << canonical;
    forms.removeDuplicates();
    return forms;
}

// Gone, or a zombie waiting for its parent: either way it no longer runs.
bool processGone(pid_t pid)
{
    // Signal 0 only tests for existence; a failure other than ESRCH, such as EPERM, falls through
    // to reading /proc.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state follows the command name, which is in parentheses and may hold any byte.
    const qsizetype close = line.lastIndexOf(')');
    // For "123 (a) b) Z 1" the last ')' is the one before " Z", so the state letter sits at close
    // + 2; a line too short to hold it counts as gone.
    return close < 0 || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// Waits while the event loop keeps running; true when the process ended in time.
bool waitGone(pid_t pid, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!processGone(pid)) {
        if (deadline.hasExpired())
            return false;
        // Each round handles events for up to 20 ms and then sleeps 20 ms, so the deadline is
        // checked about every 40 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// Set only while runAndWait waits in its nested loop.
bool runningWait = false;

} // namespace

std::vector<pid_t> findProcesses(const QString& exePath, const QString& procRoot)
{
    std::vector<pid_t> found;
    const QStringList forms = exeForms(exePath);
    const pid_t self = ::getpid();
    const uid_t uid = ::getuid();
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool numeric = false;
        const qint64 id = e.toLongLong(&numeric);
        // Entries such as "self" or "sys" are not numbers and are skipped, as are ids that do not
        // fit pid_t and this process itself.
        if (!numeric || id < 1 || id > std::numeric_limits<pid_t>::max() || pid_t(id) == self)
            continue;
        const QByteArray dir = QFile::encodeName(procRoot + u'/' + e);
        struct stat st {};
        // The owner of the /proc entry is taken as the owner of the process.
        if (::stat(dir.constData(), &st) != 0 || st.st_uid != uid)
            continue;
        QString exe = readLink(dir + "/exe");
        const QString deleted = QStringLiteral(" (deleted)");
        // The kernel adds " (deleted)" to the link of a program file removed or replaced while it
        // runs; cutting it lets such copies match too.
        if (exe.endsWith(deleted))
            exe.chop(deleted.size());
        if (!exe.isEmpty() && forms.contains(exe))
            found.push_back(pid_t(id));
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool endProcess(pid_t pid, int graceMs)
{
    // kill with 0 or a negative id addresses process groups, and 1 is init; these are never
    // signalled.
    if (pid < 2 || pid == ::getpid())
        return false;
    if (processGone(pid))
        return true;
    // SIGTERM first: the programs save their settings when asked to end.
    if (::kill(pid, SIGTERM) != 0)
        return processGone(pid);
    if (waitGone(pid, graceMs))
        return true;
    if (::kill(pid, SIGKILL) != 0)
        return processGone(pid);
    // After SIGKILL a further 2000 ms is allowed for the process to end.
    return waitGone(pid, 2000);
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder, qint64* pid,
                  QString* error)
{
    // A relative name would be looked up on PATH; only a file we can name is run.
    const QFileInfo info(program);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) {
        if (error)
            *error = QStringLiteral("not an absolute path to a program: %1").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached(pid))
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

RunResult runAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    RunResult r;
    if (runningWait) {
        r.error = QStringLiteral("another program is being waited for");
        return r;
    }
    if (!QFileInfo(program).isAbsolute()) {
        r.error = QStringLiteral("not an absolute path: %1").arg(program);
        return r;
    }
    // Set only after both checks, so a refused call never leaves the flag set.
    runningWait = true;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The loop ends on finished, or on FailedToStart, which brings no finished signal.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    // When the start fails at once the state is already NotRunning and the loop is skipped.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    r.started = process.error() != QProcess::FailedToStart;
    if (!r.started) {
        r.error = process.errorString();
    } else if (process.state() != QProcess::NotRunning) {
        // The application is quitting; the child ends with this object.
        r.error = QStringLiteral("the program is ending");
    } else if (process.exitStatus() == QProcess::CrashExit) {
        r.crashed = true;
        r.error = QStringLiteral("ended by a signal");
    } else {
        r.exitCode = process.exitCode();
    }
    // Cleared on every path that set it, so the next call is not refused.
    runningWait = false;
    return r;
}

} // namespace platform
