// cards-shot OUTPUT-FOLDER [KEYWORD]
// Writes a sample program folder, opens its second city in the main window,
// searches for KEYWORD ("аптека" by default) and saves the directory panel
// twice: "cards-collapsed.png" with the list as found and "cards-expanded.png"
// with the first three cards open and one week table of working hours shown.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/RichView.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/SampleRegion.h"
#include "ui/MainWindow.h"
#include "ui/splash/SplashForm.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget* w, const QString& path)
{
    QApplication::processEvents();
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cards-shot: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: cards-shot OUTPUT-FOLDER [KEYWORD]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString keyword = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("аптека");
    QTemporaryDir programs;
    QTemporaryDir appData;
    sample::SampleRegion region;
    QString error;
    if (!out.mkpath(QStringLiteral(".")) ||
        !sample::makeSampleFolder({programs.path(), {}, sample::SampleSize::Small, 5}, &region, &error)) {
        std::fprintf(stderr, "cards-shot: %s\n", qPrintable(error));
        return 1;
    }
    TDataModule1 dm;
    DiscoverTowns(dm.World, programs.path());
    dm.World.AppDataFolder = appData.path();
    TForm1 window(dm.World);
    window.resize(1000, 1100);
    window.BindWorld();
    if (region.cities.size() < 2 || !dm.World.LoadTown(region.cities[1].name, false)) {
        std::fprintf(stderr, "cards-shot: the sample city does not open\n");
        return 1;
    }
    // "Далее" on the city's splash, as the user does: the window is enabled again.
    if (auto* splash = qobject_cast<TSplash*>(dm.World.Town(dm.World.Current)->Splash.data()))
        splash->sbNext->click();
    window.show();
    window.Search->sEMegaFind->enterRule();
    window.Search->sEMegaFind->setText(keyword);
    window.Search->sBFind->click();
    if (!save(window.Directory->sBannerPanel, out.filePath(QStringLiteral("cards-collapsed.png"))))
        return 1;

    TTown* town = dm.World.Town(dm.World.Current);
    // Three cards open: the hours of the first address with hours stay a
    // summary line, those of the next one show as the week table.
    int opened = 0;
    int withHours = 0;
    for (const TResultPtr& r : town->Base->Results) {
        if (!r->InArea || opened == 3)
            continue;
        r->Expanded = true;
        dm.LoadMainDetails(*town, *r->Main);
        ++opened;
        for (TAdr& a : r->Main->Addresses)
            if (a.WorkTime && ++withHours == 2)
                a.Shown = true;
    }
    window.ShowResults(1);
    return save(window.Directory->sBannerPanel, out.filePath(QStringLiteral("cards-expanded.png"))) ? 0 : 1;
}
