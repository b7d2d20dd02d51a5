// Closing the main window ends the program's message loop once the settings
// are written, whatever other windows are up and wherever the program waits.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/coupons/DiscontForm.h"
#include "ui/maptools/MapToolBar.h"
#include "ui/maptools/ToolWindows.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
