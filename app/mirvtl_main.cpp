// The main program: finds the cities of its folder, builds the load list from the
// region base, the "town=" parameter and the user's Options.xml, makes the user id,
// applies the skin, opens the main window and the cities of the load list in it.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Termination.h"
#include "platform/Translation.h"
#include "ui/MainWindow.h"
#include "ui/modules/UpdateForm.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::installRussianQtTranslation(app);
    TDataModule1 dataModule;
    TDataModuleCustom dataModuleCustom;
    TWorld& world = dataModule.World;
    const TStartupSettings settings = CurrentStartupSettings(app.arguments());
    const TStartupResult startup = RunStartup(world, settings);
    if (startup.NoTowns)
        return EXIT_FAILURE;

    dataModuleCustom.sSkinManager1.SkinDirectory = SkinsFolder(settings.ProgramFolder);
    dataModuleCustom.sSkinManager1.LoadSkin(startup.SkinFile);
    // The title of the program's message boxes; the desktop finds the program by its entry.
    platform::setProgramTitle(ProgramName);
    QGuiApplication::setDesktopFileName(QStringLiteral("mirvtl"));
    TForm1 window(world);
    world.AppDataFolder = settings.AppDataFolder;
    world.CacheFolder = platform::cacheFolder();
    window.BindWorld();
    window.BindSkinManager(dataModuleCustom.sSkinManager1);
    // The dialogs made at start-up, living for the program's life.
    TfUpdate updateForm;
    const TTownOpeners openers = WorldTownOpeners(world);
    platform::endEventLoopsOnTerm();
    window.ShowOnScreen();
    OpenLoadList(startup.LoadList, openers);
    SettleLastUpdate(world);
    const int rc = window.RunMessageLoop();
    world.Window = nullptr;
    return rc;
}
