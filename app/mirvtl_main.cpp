// The main program: finds the cities of its folder, builds the load list from the
// region base, the "town=" parameter and the user's Options.xml, makes the user id,
// applies the skin, opens the main window and the cities of the load list in it.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/Dialogs.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM (the updater ends the program so) closes the window as the user
// would, so that the settings are written. The handler only writes a byte.
int termPipe[2] = {-1, -1};

void onTerm(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(termPipe[1], &byte, 1);
}

void closeOnTerm(QWidget& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(termPipe[0], &byte, 1);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TDataModule1 dataModule;
    TDataModuleCustom dataModuleCustom;
    TWorld& world = dataModule.World;
    const TStartupSettings settings = CurrentStartupSettings(app.arguments());
    const TStartupResult startup = RunStartup(world, settings);
    if (startup.NoTowns)
        return EXIT_FAILURE;

    dataModuleCustom.sSkinManager1.LoadSkin(startup.SkinFile);
    TForm1 window(world);
    world.AppDataFolder = settings.AppDataFolder;
    window.BindWorld();
    const TTownOpeners openers{[&world](const QString& name, bool hide) { world.LoadTown(name, hide); },
                               [&world](const QString& name, bool hide) { world.AddTownTab(name, hide); }};
    closeOnTerm(window);
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    OpenLoadList(startup.LoadList, openers);
    SettleLastUpdate(world);
    const int rc = app.exec();
    world.Window = nullptr;
    return rc;
}
