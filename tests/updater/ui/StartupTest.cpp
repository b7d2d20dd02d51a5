/*
 * Tests TSingleInstance directly, then the built updater program run as child processes against a
 * loopback HTTP server. StartupTest passes the server URL in MIRVTL_UPDATE_SERVERS and uses the
 * offscreen Qt platform. It keeps every QProcess it starts and kills any still running in
 * TearDown. Requests to /upd/update.php show how many copies got as far as checking.
 * CommandLineTest copies the program into the fixture's installation folder and runs it with
 * --install-all.
 */
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StandIns.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/core/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

TEST(SingleInstanceTest, ALaterCopyActivatesTheFirst)
{
    TSingleInstance first(QStringLiteral("guard-test"));
    ASSERT_TRUE(first.Acquire());
    const QString folder = first.Folder();
    ASSERT_FALSE(folder.isEmpty());
    // The User bits describe the current user and are masked out. What remains must be owner read,
    // write and execute only, with no group or other bits.
    EXPECT_EQ(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TSingleInstance second(QStringLiteral("guard-test"));
    EXPECT_FALSE(second.Acquire());
    // The spy exists before ActivateFirst is called, so the first copy's signal cannot be missed.
    // Its first argument says whether the user asked.
    QSignalSpy activated(&first, &TSingleInstance::Activated);
    // The call with no arguments reports an activation that the user asked for.
    EXPECT_TRUE(second.ActivateFirst());
    ASSERT_TRUE(activated.wait(3000));
    EXPECT_TRUE(activated.takeFirst().value(0).toBool()) << "the user asked";
    // The main program's own start says it was not asked for.
    EXPECT_TRUE(second.ActivateFirst(false));
    ASSERT_TRUE(activated.wait(3000));
    EXPECT_FALSE(activated.takeFirst().value(0).toBool());

    // With no first copy, nobody answers.
    TSingleInstance alone(QStringLiteral("guard-test-alone"));
    EXPECT_FALSE(alone.ActivateFirst(true, 200));
}

TEST(SingleInstanceTest, AFolderOthersCanEnterIsNotTrusted)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("guard-open"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is opened to others before the guard is built. The guard must then refuse it:
    // Folder is empty, Acquire still succeeds and no lock file is made.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther);
    TSingleInstance guard(QStringLiteral("guard-open"));
    EXPECT_EQ(guard.Folder(), QString());
    EXPECT_TRUE(guard.Acquire()) << "the program still runs, without the guard";
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("lock"))));
}

// The real program, started several times at once against the loopback server.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The list has an empty town section, so a copy that checks finds nothing to offer.
        server.setRoute("/upd/update.php", QByteArray("<MIRVTL><UPDATE_TOWN/></MIRVTL>"));
    }
    void TearDown() override
    {
        // Copies still running are killed and waited for, so none outlives the test.
        for (auto& p : processes)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    QProcess* start()
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIRVTL_UPDATE_SERVERS"), server.baseUrl());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        // The children's stderr goes to the test output, while stdout stays readable through the
        // QProcess.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(MIRVTL_UPDATER_PROGRAM), {});
        processes.push_back(std::move(p));
        return processes.back().get();
    }
    int running() const
    {
        return int(std::count_if(processes.begin(), processes.end(),
                                 [](const auto& p) { return p->state() != QProcess::NotRunning; }));
    }

    LoopbackHttpServer server;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(StartupTest, CopiesStartedAtOnceLeaveOneThatAloneAsksTheServer)
{
    for (int i = 0; i < 3; ++i)
        start();
    // Of three copies started at once exactly one must stay running, and every other copy must
    // have exited normally with code 0.
    ASSERT_TRUE(waitUntil([&] { return running() == 1; }, 15000)) << running() << " copies run";
    for (const auto& p : processes)
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        }
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/upd/update.php") == 1; }, 10000));
    // The short wait shows that no second copy checks later.
    QTest::qWait(300);
    EXPECT_EQ(server.requestCount("/upd/update.php"), 1);

    // SIGTERM ends the survivor as a session end does.
    for (const auto& p : processes)
        if (p->state() != QProcess::NotRunning) {
            // terminate sends SIGTERM, and the survivor must exit normally rather than be killed
            // by the signal.
            p->terminate();
            ASSERT_TRUE(p->waitForFinished(5000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        }
}

TEST_F(StartupTest, StartedByHandWithoutANotificationAreaItShowsAndChecksAtOnce)
{
    // The test's platform has no notification area, as many desktops have none.
    QElapsedTimer clock;
    clock.start();
    start();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/upd/update.php") == 1; }, 10000));
    // The check must begin within 4000 ms of the start.
    EXPECT_LT(clock.elapsed(), 4000) << "it waited for a notification area";
}

TEST_F(StartupTest, TheLockOfACrashedCopyIsTakenOver)
{
    QProcess* crashed = start();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/upd/update.php") == 1; }, 10000));
    ::kill(pid_t(crashed->processId()), SIGKILL);
    ASSERT_TRUE(crashed->waitForFinished(3000));

    QProcess* next = start();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/upd/update.php") == 2; }, 10000));
    EXPECT_NE(next->state(), QProcess::NotRunning);
}

// `updater --install-all` as a script runs it, from a program folder of its own.
class CommandLineTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        layOutInstallation();
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVTL_UPDATER_PROGRAM), program()));
        // The copied program is made executable by its owner only.
        ASSERT_TRUE(QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString program() const { return path(QStringLiteral("updater")); }
};

TEST_F(CommandLineTest, SigtermDuringAnInstallLeavesNoPackageOfTheRun)
{
    const TownItem tver{12, QStringLiteral("Тверь"), {2010, 6, 1, 0, 0}, QStringLiteral("town12.rar")};
    const TownItem novgorod{40, QStringLiteral("Новгород"), {2011, 2, 1, 0, 0}, QStringLiteral("town40.rar"), true};
    servePackage(tver.filename, signedTown(tver));
    // The second package comes slowly: the signal comes while it arrives.
    LoopbackHttpServer::Route slow(200, signedTown(novgorod));
    slow.chunkSize = 512;
    slow.chunkDelayMs = 300;
    server.setRoute("/files/" + novgorod.filename.toUtf8(), slow);
    serveList({tver, novgorod}, {});

    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program(), {QStringLiteral("--install-all"), QStringLiteral("--server"), server.baseUrl()});
    // The signal is sent only after the slow package has been requested once.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/files/" + novgorod.filename.toUtf8()) == 1; }, 10000));
    run.terminate();
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    // A normal exit with code 3 shows the program handled SIGTERM itself.
    EXPECT_EQ(run.exitCode(), 3);
    // The first package had come whole; it is gone with the one that was coming.
    EXPECT_TRUE(QString::fromUtf8(run.readAllStandardOutput()).contains(QStringLiteral("town12: ") + RowDownloaded));
    // The packages folder sits in the Мирв-ТЛ work folder. It must still exist but hold no files,
    // hidden ones included, so the package that had arrived whole is gone too.
    const QDir packages(QDir(TUpdater::GetWorkFolder(QStringLiteral("Мирв-ТЛ"))).filePath(QStringLiteral("packages")));
    EXPECT_TRUE(packages.exists());
    EXPECT_EQ(packages.entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.list")))) << "the installer ran";
}

} // namespace
