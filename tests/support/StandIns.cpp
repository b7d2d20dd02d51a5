#include "tests/support/StandIns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

bool writeStandInInstaller(const QString& folder, int exitCode)
{
    const QString path = QDir(folder).filePath(QStringLiteral("installer"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The script first empties installer.args so that a second run does not add to the first run's
    // arguments; "$2", the install list, is copied with its error silenced.
    const QByteArray script = "#!/bin/sh\n"
                              "d=$(dirname \"$0\")\n"
                              ": > \"$d/installer.args\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/installer.args\"; done\n"
                              "cp \"$2\" \"$d/installer.list\" 2>/dev/null\n"
                              "exit "
        + QByteArray::number(exitCode) + "\n";
    // A short write counts as failure, since a truncated script would not end with the exit line.
    if (f.write(script) != script.size())
        return false;
    f.close();
    // The owner's execute bit is what lets the updater start the script; failing to set it fails
    // the whole call.
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The lines a stand-in wrote into `path`; none when it wrote nothing.
static QStringList writtenLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // A final newline leaves an empty last element after the split, so "a\nb\n" would give three
    // items without this; it gives two. A missing file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList standInInstallerArguments(const QString& folder)
{
    return writtenLines(QDir(folder).filePath(QStringLiteral("installer.args")));
}

bool installStandInProgram(const QString& binary, const QString& target)
{
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(binary, target))
        return false;
    return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList standInLog(const QString& target)
{
    return writtenLines(target + QStringLiteral(".log"));
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    // The condition is checked before the deadline, so one that already holds returns true even
    // with ms 0; each pass processes events for up to 20 ms, then sleeps 10 ms.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}
