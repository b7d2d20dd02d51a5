// bench_memory [--programs FOLDER] [--town NAME] [--keyword TEXT] [--searches N]
// The memory of long result lists in the main window: the resident size of the
// process after the large sample's city is opened, after each of ten searches
// that find the whole city ("о"), after stepping through the history and back
// again, and after the city's tab is closed. Without --programs the large
// sample is written into a temporary folder first.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/Dialogs.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/sample/SampleFolder.h"
#include "ui/MainWindow.h"
#include "ui/cards/ResultCardsView.h"
#include "ui/search/SearchPanel.h"
#include "ui/splash/SplashForm.h"
#include "ui/towns/TownTabs.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <malloc.h>

#include <cstdio>

namespace {

// What the heap holds in MB, whether or not it was given back to the system.
double heapMb()
{
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
}

void report(const char* what, int count = -1)
{
    QApplication::processEvents();
    if (count >= 0)
        std::printf("%-34s %8d cards  RSS %7.1f MB  heap %7.1f MB\n", what, count, residentMegabytes(), heapMb());
    else
        std::printf("%-34s %14s  RSS %7.1f MB  heap %7.1f MB\n", what, "", residentMegabytes(), heapMb());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption programsOption(QStringLiteral("programs"), QStringLiteral("A sample program folder."),
                                            QStringLiteral("folder"));
    const QCommandLineOption townOption(QStringLiteral("town"), QStringLiteral("The city to open."),
                                        QStringLiteral("name"), QStringLiteral("Заречный"));
    const QCommandLineOption keywordOption(QStringLiteral("keyword"), QStringLiteral("The keyword searched."),
                                           QStringLiteral("text"), QStringLiteral("о"));
    const QCommandLineOption searchesOption(QStringLiteral("searches"), QStringLiteral("How many searches."),
                                            QStringLiteral("N"), QStringLiteral("10"));
    parser.addOptions({programsOption, townOption, keywordOption, searchesOption});
    parser.addHelpOption();
    parser.process(app);
    const int searches = std::max(1, parser.value(searchesOption).toInt());

    // A message box would wait for a click; the run reports what it got.
    platform::setMessageSink([](const QString& text, platform::MessageIcon) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    QTemporaryDir written, appData;
    QString programs = parser.value(programsOption);
    if (programs.isEmpty()) {
        QString error;
        std::printf("writing the large sample...\n");
        std::fflush(stdout);
        if (!sample::makeSampleFolder({written.path(), {}, sample::SampleSize::Large, 1}, nullptr, &error)) {
            std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
            return 1;
        }
        programs = written.path();
        malloc_trim(0);
    }

    TDataModule1 dm;
    DiscoverTowns(dm.World, programs);
    dm.World.AppDataFolder = appData.path();
    TForm1 window(dm.World);
    window.resize(1280, 1000);
    window.BindWorld();
    window.show();
    report("window shown");

    const QString townName = parser.value(townOption);
    if (!dm.World.LoadTown(townName, false)) {
        std::fprintf(stderr, "bench_memory: %s does not open\n", qPrintable(townName));
        return 1;
    }
    TTown* town = dm.World.CurrentTown();
    if (auto* splash = qobject_cast<TSplash*>(town->Splash.data()))
        splash->sbNext->click();
    report(qPrintable(QStringLiteral("%1 opened").arg(townName)), int(town->Base->Results.size()));

    QElapsedTimer timer;
    for (int i = 1; i <= searches; ++i) {
        timer.start();
        window.Search->sEMegaFind->enterRule();
        window.Search->sEMegaFind->setText(parser.value(keywordOption));
        window.Search->sBFind->click();
        const QByteArray what = QStringLiteral("search %1 (%2 ms)").arg(i).arg(timer.elapsed()).toUtf8();
        report(what.constData(), int(town->Base->Results.size()));
    }
    for (int i = 1; i < searches; ++i)
        window.Cards->sBHistoryBack->click();
    report("history stepped back", int(town->Base->Results.size()));
    for (int i = 1; i < searches; ++i)
        window.Cards->sBHistoryNext->click();
    report("history stepped forward", int(town->Base->Results.size()));

    window.Towns->spcTownsCloseBtnClick(dm.World.Window->PageIndex(town->TabSheet));
    report("city closed");
    return 0;
}
