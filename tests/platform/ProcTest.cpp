#include "platform/Proc.h"
#include "tests/support/StandIns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

class ProcTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        for (const pid_t pid : started)
            ::kill(pid, SIGKILL);
    }
    // Starts a copy of the stand-in program at `name` in the test folder.
    QString startCopy(const QString& name)
    {
        const QString target = dir.filePath(name);
        EXPECT_TRUE(installStandInProgram(QStringLiteral(MIRVTL_STAND_IN_PROGRAM), target));
        EXPECT_TRUE(platform::startProgram(target, {}));
        EXPECT_TRUE(waitUntil([&] { return !standInLog(target).isEmpty(); }));
        for (const pid_t pid : platform::findProcesses(target))
            started.push_back(pid);
        return target;
    }

    QTemporaryDir dir;
    std::vector<pid_t> started;
};

TEST(ProgramNames, WindowsSuffixIsDropped)
{
    EXPECT_EQ(platform::nativeProgramName(QStringLiteral("updater.exe")), QStringLiteral("updater"));
    // The suffix is dropped whatever its case.
    EXPECT_EQ(platform::nativeProgramName(QStringLiteral("MIRVTL.EXE")), QStringLiteral("MIRVTL"));
    EXPECT_EQ(platform::nativeProgramName(QStringLiteral("mirvtl")), QStringLiteral("mirvtl"));
    // Only a trailing ".exe" is dropped, not one in the middle of the name.
    EXPECT_EQ(platform::nativeProgramName(QStringLiteral("data.exe.rar")), QStringLiteral("data.exe.rar"));
}

TEST_F(ProcTest, FindsOnlyTheExactExecutable)
{
    const QString main = startCopy(QStringLiteral("mirvtl"));
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    // The same file name in another folder, and a name that merely ends the same way, must not
    // match the main copy.
    startCopy(QStringLiteral("other/mirvtl"));
    startCopy(QStringLiteral("xmirvtl"));

    const auto found = platform::findProcesses(main);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(standInLog(main).first(), QStringLiteral("start %1").arg(found[0]));
    // A prefix of the running program's path matches nothing.
    EXPECT_TRUE(platform::findProcesses(dir.filePath(QStringLiteral("mirv"))).empty());
}

TEST_F(ProcTest, FindsAProgramWhoseFileWasReplaced)
{
    const QString main = startCopy(QStringLiteral("mirvtl"));
    // Removing the file and installing a new one at the same path leaves the running copy's
    // executable link marked as deleted, and it must still be found.
    ASSERT_TRUE(QFile::remove(main));
    ASSERT_TRUE(installStandInProgram(QStringLiteral(MIRVTL_STAND_IN_PROGRAM), main));
    EXPECT_EQ(platform::findProcesses(main).size(), 1u);
}

TEST_F(ProcTest, NeverListsItself)
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_TRUE(platform::findProcesses(self).empty());
    // endProcess refuses to end the test's own pid and answers false.
    EXPECT_FALSE(platform::endProcess(::getpid(), 10));
}

TEST_F(ProcTest, ProcTreeEntriesAreMatchedWithoutTheDeletedMark)
{
    // A made-up process table: links as the kernel shows them.
    const QString root = dir.filePath(QStringLiteral("proc"));
    const QString target = QStringLiteral("/opt/city/mirvtl");
    const auto entry = [&](const QString& pid, const QString& exe) {
        QDir(dir.path()).mkpath(QStringLiteral("proc/") + pid);
        QFile::link(exe, root + u'/' + pid + QStringLiteral("/exe"));
    };
    // Of these entries only 100 and 200 should match. 200 matches once its " (deleted)" mark is
    // stripped, 300 names another file, the entry under this process's own pid is skipped, and
    // "self" is not a pid.
    entry(QStringLiteral("100"), target);
    entry(QStringLiteral("200"), target + QStringLiteral(" (deleted)"));
    entry(QStringLiteral("300"), QStringLiteral("/opt/city/mirvtl-old"));
    entry(QString::number(::getpid()), target);
    entry(QStringLiteral("self"), target);
    const auto found = platform::findProcesses(target, root);
    EXPECT_EQ(found, (std::vector<pid_t>{100, 200}));
}

TEST_F(ProcTest, EndsWithSigtermFirst)
{
    const QString main = startCopy(QStringLiteral("mirvtl"));
    const auto pids = platform::findProcesses(main);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(platform::endProcess(pids[0], 5000));
    EXPECT_EQ(standInLog(main).value(1), QStringLiteral("term %1").arg(pids[0]));
    EXPECT_TRUE(platform::findProcesses(main).empty());
}

TEST_F(ProcTest, KillsAfterTheGracePeriod)
{
    const QString target = dir.filePath(QStringLiteral("stubborn"));
    QFile(target + QStringLiteral(".ignore-term")).open(QIODevice::WriteOnly);
    startCopy(QStringLiteral("stubborn"));
    const auto pids = platform::findProcesses(target);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(platform::endProcess(pids[0], 300));
    EXPECT_EQ(standInLog(target).size(), 1) << "SIGTERM was ignored, SIGKILL ended it";
    EXPECT_TRUE(platform::findProcesses(target).empty());
}

TEST_F(ProcTest, RunAndWaitPassesArgumentsAsTheyAre)
{
    ASSERT_TRUE(writeStandInInstaller(dir.path(), 3));
    // The argument holds spaces, a semicolon, a command substitution and quotes; if a shell read
    // it, a "pwned" file would appear in the folder.
    const QString tricky = QStringLiteral("a b;$(touch %1/pwned) \"q\"").arg(dir.path());
    const auto r = platform::runAndWait(dir.filePath(QStringLiteral("installer")), {dir.path(), tricky});
    EXPECT_TRUE(r.started) << r.error.toStdString();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(standInInstallerArguments(dir.path()), (QStringList{dir.path(), tricky}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST_F(ProcTest, ProgramsStartOnlyFromAbsolutePaths)
{
    const auto missing = platform::runAndWait(dir.filePath(QStringLiteral("no-such-installer")), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.isEmpty());
    // A bare name is not looked up on PATH, so it never starts.
    EXPECT_FALSE(platform::runAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}).started);
    QString why;
    EXPECT_FALSE(platform::startProgram(QStringLiteral("sh"), {}, {}, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(StartProgram, PassesArgumentsWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("stand-in");
    const QString out = dir.filePath("args.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line into args.tmp in its working folder,
        // then renames the file to args.txt, so the test never reads a half-written file.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PWD/args.tmp\"\n"
                "mv \"$PWD/args.tmp\" \"$PWD/args.txt\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList args{"town=Верхний Камень", "; touch injected", "$(touch injected)", "'\""};
    qint64 pid = 0;
    // Its working folder is the temporary folder, which is where $PWD in the script points.
    ASSERT_TRUE(platform::startProgram(script, args, dir.path(), &pid));
    EXPECT_GT(pid, 0);
    QElapsedTimer wait;
    wait.start();
    // Polls every 20 ms for at most 10 s for the script's output.
    while (!QFile::exists(out) && wait.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), args.join('\n') + '\n');
    EXPECT_FALSE(QFile::exists(dir.filePath("injected")));

    EXPECT_FALSE(platform::startProgram("sh", {"-c", "true"})) << "no PATH search";
    EXPECT_FALSE(platform::startProgram(dir.filePath("missing")));
    // args.txt was written without execute permission, so it cannot be started.
    EXPECT_FALSE(platform::startProgram(out)) << "not executable";
}

} // namespace
