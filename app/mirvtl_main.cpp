// The main program: finds the cities of its folder, builds the load list from the
// region base, the "town=" parameter and the user's Options.xml, makes the user id,
// applies the skin and opens the main window.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QMainWindow>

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
    QMainWindow window;
    window.setWindowTitle(ProgramName);
    window.resize(1024, 768);
    window.show();
    // City tabs come with the main window's city handling; until then opening the
    // active entry only makes it the current city.
    OpenLoadList(startup.LoadList, {[&](const QString& name, bool) { world.Current = world.FindTown(name); }, {}});
    SettleLastUpdate(world);
    return app.exec();
}
