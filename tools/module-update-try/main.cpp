// module-update-try --programs <program folder> [--town <city name>]
// Opens the settings of one city of a program folder (the first that is no
// region base by default) and shows a window with one button per module kind;
// each runs the module update as its callers do: the check, the dialog, the
// download and the unpacking, with the real-estate connection closed and
// reopened around it, and the new version kept as the installed one. The servers come from the build or MIRVTL_MODULE_SERVERS.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "directory/TownTable.h"
#include "platform/Paths.h"
#include "ui/modules/UpdateForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The city's settings as its opening reads them from the Town row and the user's file.
bool readSettings(TDataModule1& dm, TTown& town)
{
    town.Options = std::make_unique<TOptions>();
    if (!dm.ConnectInfo(town))
        return false;
    try {
        dm.TblOptions.open(TownRowStatement(dm.ADOConnection1));
        ReadTownRow(dm.TblOptions, dm.World.GetSettingsFolder(), town, *town.Options);
    } catch (const platform::DbError& e) {
        QTextStream(stderr) << "module-update-try: " << e.message() << '\n';
        return false;
    }
    return true;
}

QString versions(const TTown& town)
{
    return QStringLiteral("%1: установлены афиша версии %2 и недвижимость версии %3")
        .arg(town.Name)
        .arg(town.Options->VerAfs)
        .arg(town.Options->VerNdv);
}

QString outcome(TModuleUpdateResult::Outcome r)
{
    switch (r) {
    case TModuleUpdateResult::NothingNewer:
        return QStringLiteral("Обновление не требуется.");
    case TModuleUpdateResult::CheckFailed:
        return QStringLiteral("Описание обновления не получено.");
    case TModuleUpdateResult::Cancelled:
        return QStringLiteral("Обновление не установлено.");
    case TModuleUpdateResult::Installed:
        return QStringLiteral("Обновление установлено.");
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the module update of one city."));
    parser.addHelpOption();
    const QCommandLineOption programs(QStringLiteral("programs"), QStringLiteral("The program folder."),
                                      QStringLiteral("folder"));
    const QCommandLineOption townName(QStringLiteral("town"), QStringLiteral("The city."), QStringLiteral("name"));
    parser.addOptions({programs, townName});
    parser.process(app);

    TDataModule1 dm;
    dm.World.AppDataFolder = platform::appDataFolder();
    DiscoverTowns(dm.World, parser.value(programs));
    TTown* town = nullptr;
    for (const auto& t : dm.World.Towns)
        if (parser.isSet(townName) ? t->Name == parser.value(townName) : !t->IsRegion) {
            town = t.get();
            break;
        }
    if (!town || !readSettings(dm, *town)) {
        QTextStream(stderr) << "module-update-try: no such city in " << parser.value(programs) << '\n';
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Обновление модулей"));
    auto* layout = new QVBoxLayout(&window);
    auto* state = new QLabel(versions(*town), &window);
    auto* result = new QLabel(&window);
    layout->addWidget(state);
    const TModuleConnection nedv{[&dm] { dm.DisconnectNedv(); }, [&dm, town] { dm.ConnectNedv(*town); }};
    for (const auto& [kind, caption] : {std::pair{TModuleKind::Afisha, "Обновить афишу"},
                                        std::pair{TModuleKind::Nedv, "Обновить базу недвижимости"},
                                        std::pair{TModuleKind::AfishaTV, "Телепрограмма и афиша"}}) {
        auto* button = new QPushButton(QString::fromUtf8(caption), &window);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [&, kind] {
            const TModuleUpdateResult r =
                RunModuleUpdate(*town, kind, kind == TModuleKind::Nedv ? nedv : TModuleConnection{});
            // As the callers do: the new version becomes the installed one.
            if (r.outcome == TModuleUpdateResult::Installed)
                (kind == TModuleKind::Nedv ? town->Options->VerNdv : town->Options->VerAfs) = r.NewVersion.toInt();
            result->setText(outcome(r.outcome));
            state->setText(versions(*town));
        });
    }
    layout->addWidget(result);
    TfUpdate updateForm;
    window.resize(520, 220);
    window.show();
    return app.exec();
}
