// Closing the main window ends the program's message loop once the settings
// are written, whatever other windows are up and wherever the program waits.
#include "directory/Startup.h"
#include "platform/Termination.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/coupons/DiscontForm.h"
#include "ui/maptools/MapToolBar.h"
#include "ui/maptools/ToolWindows.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

class ProgramEnd : public SampleWindowTest {
protected:
    // What the program's loop returned; a loop still running ten seconds
    // after the close is ended with kStillRunning.
    static constexpr int kStillRunning = 70;
    int runMessageLoop()
    {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
        watchdog.start(10000);
        return window->RunMessageLoop();
    }
    bool settingsWritten() const
    {
        return QFile::exists(dm.World.GetSettingsFolder() + QStringLiteral("Options.xml"));
    }
};

// The discounts window hides when asked to close; with the mini map beside it,
// Qt's end of the last window gave up and left the program running.
TEST_F(ProgramEnd, OtherWindowsStillUpDoNotKeepTheProgram)
{
    openShownCity();
    window->Discounts->show();
    window->MapTools->sBMiniMap->click();
    ASSERT_TRUE(window->MapTools->fMinimap->isVisible());
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(runMessageLoop(), EXIT_SUCCESS);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(settingsWritten());
}

// The close comes while the first city opens, before the program's loop has
// begun: inside the wait for the data server's answer.
TEST_F(ProgramEnd, AWindowClosedWhileTheFirstCityOpensEndsTheProgram)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Route slow(200, "2023-11-01");
    slow.delayMs = 5000;
    server.setRoute("/upd/", slow);
    qputenv("MIRVTL_DATA_SERVERS", server.baseUrl().chopped(1).toUtf8());
    const auto servers = qScopeGuard([] { qunsetenv("MIRVTL_DATA_SERVERS"); });

    window->show();
    bool closedInsideTheWait = false;
    server.onRequest = [&](const LoopbackHttpServer::Request& r) {
        if (r.path != "/upd/")
            return;
        closedInsideTheWait = QThread::currentThread()->loopLevel() > 0;
        window->close();
    };
    openCity(region->cities[1].name);
    ASSERT_TRUE(closedInsideTheWait);
    ASSERT_TRUE(window->isHidden());
    EXPECT_EQ(runMessageLoop(), EXIT_SUCCESS);
    EXPECT_TRUE(settingsWritten());
}

// The updater ends the program with SIGTERM to install and starts it again:
// what an ordinary close keeps is kept, the place the user moved the mini map
// to among it. The end runs in a process of its own (a SIGTERM stays taken);
// this process then starts as the program starts, from the settings written.
class ProgramEndAndStart : public ProgramEnd {
protected:
    void expectMovedMiniMapKeptAfterTheEnd(bool bySigterm)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The ending process makes a settings folder of its own; it writes into this one.
        const char* folderVariable = "MIRVTL_TEST_END_SETTINGS";
        if (!qEnvironmentVariableIsSet(folderVariable))
            qputenv(folderVariable, appData.path().toUtf8());
        const auto unset = qScopeGuard([folderVariable] { qunsetenv(folderVariable); });
        const QString settings = qEnvironmentVariable(folderVariable);
        const QString city = region->cities[1].name;
        const QPoint moved(420, 380);
        const auto runAndEnd = [&] {
            alarm(60); // a loop that does not end fails the test instead of hanging it
            dm.World.AppDataFolder = settings;
            openShownCity();
            window->MapTools->sBMiniMap->click();
            window->MapTools->fMinimap->move(window->mapToGlobal(moved));
            if (bySigterm) {
                platform::endEventLoopsOnTerm();
                QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            } else {
                QTimer::singleShot(0, window.get(), [this] { window->close(); });
            }
            const int rc = window->RunMessageLoop();
            std::exit(rc == EXIT_SUCCESS && window->isHidden() ? EXIT_SUCCESS : EXIT_FAILURE);
        };
        EXPECT_EXIT(runAndEnd(), ::testing::ExitedWithCode(EXIT_SUCCESS), "");

        TDataModule1 started;
        DiscoverTowns(started.World, programs->path());
        TLoadList list;
        ASSERT_TRUE(ReadStartupOptionsFile(StartupOptionsFile(settings, ProgramName), started.World, list));
        ASSERT_EQ(started.World.MiniMapPlace, moved);
        TForm1 again(started.World);
        again.resize(window->size());
        started.World.AppDataFolder = settings;
        again.BindWorld();
        again.show();
        ASSERT_TRUE(started.World.LoadTown(city, false));
        passSplash(*started.World.Town(started.World.FindTown(city)));
        ASSERT_TRUE(again.MapTools->fMinimap->isVisible());
        EXPECT_EQ(again.mapFromGlobal(again.MapTools->fMinimap->pos()), moved);
        started.World.Window = nullptr;
    }
};

TEST_F(ProgramEndAndStart, ClosedTheProgramKeepsTheMovedMiniMap)
{
    expectMovedMiniMapKeptAfterTheEnd(false);
}

TEST_F(ProgramEndAndStart, EndedForAnInstallItKeepsWhatAnOrdinaryCloseKeeps)
{
    expectMovedMiniMapKeptAfterTheEnd(true);
}

} // namespace
