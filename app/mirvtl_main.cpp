// The main program: finds the cities of its folder, builds the load list from the
// region base, the "town=" parameter and the user's Options.xml, makes the user id,
// applies the skin and opens the main window.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/Dialogs.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ProgramName);
    TDataModule1 dataModule;
    TDataModuleCustom dataModuleCustom;
    TWorld& world = dataModule.World;
    const TStartupResult startup = RunStartup(world, CurrentStartupSettings(app.arguments()));
    if (startup.NoTowns)
        return EXIT_FAILURE;

    dataModuleCustom.sSkinManager1.LoadSkin(startup.SkinFile);
    TForm1 window(world);
    // Until the city opening binds its own, a city gets its tab page (for its map)
    // and becomes current; the databases and the map are not opened here.
    auto pageOf = [&window](const QString& name) {
        for (int i = 0; i < window.spcTowns->count(); ++i)
            if (window.spcTowns->tabText(i) == name)
                return i;
        return -1;
    };
    window.Hooks.LoadTown = [&](const QString& name, bool hideCloseButton) {
        const int town = world.FindTown(name);
        if (town < 0)
            return false;
        const QString caption = world.Town(town)->Name;
        int page = pageOf(caption);
        if (page < 0) {
            window.LayoutTabs(window.spcTowns->count() + 1);
            page = window.AddTownPage(caption, hideCloseButton);
        }
        world.Current = town;
        window.spcTowns->setCurrentIndex(page);
        window.setEnabled(true);
        return true;
    };
    const TTownOpeners openers{
        [&](const QString& name, bool hide) { window.Hooks.LoadTown(name, hide); },
        [&](const QString& name, bool hide) {
            if (world.FindTown(name) >= 0 && pageOf(world.Town(world.FindTown(name))->Name) < 0) {
                window.LayoutTabs(window.spcTowns->count() + 1);
                window.AddTownPage(world.Town(world.FindTown(name))->Name, hide);
            }
        }};
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    OpenLoadList(startup.LoadList, openers);
    SettleLastUpdate(world);
    return app.exec();
}
