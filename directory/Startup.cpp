/*
 * Runs the program's start-up up to the windows, through RunStartup: discover the cities, put the
 * region base first, add the "town=" names, read Options.xml, make the user id, pick the skin,
 * then settle the active entry. Every step fills one shared TLoadList whose FoundActive flag lets
 * at most one entry be active. The command line takes the active slot first, then the remembered
 * tabs, then SettleActiveEntry. WorldTownOpeners and OpenLoadList hand the finished list to the
 * world's window, and SettleLastUpdate fills in a missing update date; RunStartup calls neither of
 * them.
 */
#include "directory/Startup.h"

#include "directory/CityWindow.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/MachineNumber.h"
#include "directory/descriptor/CityInfo.h"
#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"
#include "platform/DateUtil.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Termination.h"
#include "platform/TextUtil.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdlib>

// Set from the build's name; RunStartup passes it to StartupOptionsFile to choose the edition's
// settings folder.
QString ProgramName = QStringLiteral(MIRVTL_PROGRAM_NAME);
// RunStartup puts this back to false at every start-up.
bool MapReady = false;

namespace {
// The diagnostic entries for an unreadable city descriptor, a failed command-line step and a
// missing application-data folder.
constexpr int DiscoveryError = 0;
constexpr int CommandLineError = 1;
constexpr int AppDataError = 28;

// Read by every edition when its own settings folder holds no Options.xml.
const QString CommonSettingsFolder = QStringLiteral("mirv-tl");

// The name is matched ignoring case; a folder that carries the name gives an empty result, so
// callers treat it as absent.
QString findFile(const QString& folder, const QString& name)
{
    const QString path = platform::findEntryIgnoringCase(folder, name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}
} // namespace

// mid(1) drops the program's own path. The machine number is wrapped in a lambda, so the disks are
// read only when MakeUserId needs an id.
TStartupSettings CurrentStartupSettings(const QStringList& arguments)
{
    TStartupSettings s;
    s.ProgramFolder = platform::programFolder();
    s.Arguments = arguments.mid(1);
    s.AppDataFolder = platform::appDataFolder();
    s.Diagnostics = DiagnosticsRequested();
    s.MachineNumber = [] {
        std::vector<TDiskRecord> disks;
        return GetMachineNumber(disks);
    };
    return s;
}

void DiscoverTowns(TWorld& world, const QString& programFolder)
{
    // Hidden and system folders are listed as well, so such a city folder is still found.
    QStringList folders = QDir(programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Byte order, so that the ids and the region base do not depend on the file system.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return QFile::encodeName(a) < QFile::encodeName(b); });
    // Collected over the whole loop so that any number of bad descriptors shows the message just
    // once.
    bool failed = false;
    for (const QString& name : folders) {
        const QString folder = QDir(programFolder).filePath(name);
        const QString descriptor = findFile(folder, QStringLiteral("info.dat"));
        if (descriptor.isEmpty())
            continue;
        const auto info = ReadCityInfo(descriptor);
        if (!info) {
            qCWarning(lcDirectory) << descriptor << "is no readable city descriptor";
            failed = true;
            continue;
        }
        world.AddTown(info->Name, folder, info->Year, info->Month);
    }
    if (failed)
        ShowErrorMessage(DiscoveryError);
}

// Names are lowered before matching, so "Северный Округ" matches "округ"; only the first match
// counts. Its entry is neither active nor closable, and SettleActiveEntry later makes it active
// when nothing else took that slot.
void AddRegionBase(TWorld& world, TLoadList& list)
{
    static const QString marks[] = {QStringLiteral("область"), QStringLiteral("край"), QStringLiteral("республика"),
                                    QStringLiteral("округ")};
    for (const auto& town : world.Towns) {
        const QString lower = platform::lowerText(town->Name);
        if (std::none_of(std::begin(marks), std::end(marks), [&](const QString& m) { return lower.contains(m); }))
            continue;
        // Every city is marked not loaded before the region base becomes current.
        for (const auto& t : world.Towns)
            t->Loaded = false;
        world.Current = town->Id;
        town->IsRegion = true;
        list.Entries.push_back({town->Name, false, false});
        return;
    }
}

// Only the first argument that holds "town=" counts, and the key may sit anywhere in it.
// "town=A;B;C" gives A, B ("C" has no closing ";"); "town=A;" gives A; "town=A" gives nothing.
QStringList TownParameterNames(const QStringList& arguments)
{
    static const QString key = QStringLiteral("town=");
    for (const QString& arg : arguments) {
        const qsizetype at = arg.indexOf(key);
        if (at < 0)
            continue;
        QStringList names = arg.mid(at + key.size()).split(u';');
        names.removeLast(); // the text after the last ";" is not a complete name
        return names;
    }
    return {};
}

// The active command-line city gets no close button, while the others do. Duplicates are not
// filtered here, but ReadStartupOptions later skips tabs whose names are already listed.
void AddCommandLineTowns(const TWorld& world, const QStringList& arguments, TLoadList& list)
{
    for (const QString& name : TownParameterNames(arguments)) {
        // A name no city has would take the active slot and leave nothing opened.
        const bool active = !list.FoundActive && world.FindTown(name) >= 0;
        if (active)
            list.FoundActive = true;
        list.Entries.push_back({name, active, !active});
    }
}

// The edition's folder is tried first and "mirv-tl" second; when the edition's folder is itself
// "mirv-tl" it is tried only once.
QString StartupOptionsFile(const QString& appDataFolder, const QString& programName)
{
    if (appDataFolder.isEmpty())
        return {};
    QStringList folders{EditionFolderName(programName)};
    if (folders.front() != CommonSettingsFolder)
        folders.push_back(CommonSettingsFolder);
    for (const QString& f : folders)
        if (const QString path = findFile(QDir(appDataFolder).filePath(f), QStringLiteral("Options.xml")); !path.isEmpty())
            return path;
    return {};
}

bool ReadStartupOptions(const QByteArray& content, TWorld& world, TLoadList& list)
{
    const auto doc = platform::xml::Document::parse(content);
    // A parse failure returns before anything in `world` or `list` has changed.
    if (!doc)
        return false;
    const platform::xml::Element& options = doc->root;

    if (const auto* tabs = options.child(u"TownTabs")) {
        // The names listed so far, exact: the file may hold any number of tabs.
        QSet<QString> listed;
        for (const TLoadTowns& e : list.Entries)
            listed.insert(e.Name);
        for (const auto& tab : tabs->children) {
            if (listed.contains(tab.text))
                continue;
            listed.insert(tab.text);
            bool active = false;
            // Once a command-line city or an earlier tab holds the active slot, later Active flags
            // are ignored.
            if (!list.FoundActive) {
                const auto flag = tab.attribute(u"Active");
                // An Active attribute that is missing or not a boolean counts as false.
                const auto value = flag ? platform::parseBoolText(*flag) : std::nullopt;
                // A stale tab of a city that is gone must not take the active slot.
                active = value.value_or(false) && world.FindTown(tab.text) >= 0;
                list.FoundActive = active;
            }
            // Every remembered tab gets a close button.
            list.Entries.push_back({tab.text, active, true});
        }
    }

    // A LastUpdate that is missing or not a number leaves the previous value.
    if (const auto last = options.childText(u"LastUpdate"))
        if (const auto days = platform::parseLocaleDouble(*last))
            world.LastUpdate = *days;

    const auto* programm = options.child(u"Programm");
    const auto saveLastLoad = programm ? programm->childText(u"SaveLastLoad") : std::nullopt;
    // True when the element or Programm is missing; otherwise only the exact text "True" gives
    // true, so "true" gives false.
    world.SaveLastLoad = !saveLastLoad || *saveLastLoad == u"True";

    if (const auto* user = options.child(u"User")) {
        // The stored id is code page 1251 bytes kept as characters: back to bytes,
        // unscramble, decode. Never trimmed: a scrambled digit may be U+00A0.
        QByteArray id = platform::toCp1251(user->childText(u"UserId").value_or(QString()));
        ScrambleText(id, ScrambleKey(), true);
        world.UserId = platform::fromCp1251(id);
    }

    if (programm)
        if (const auto skin = programm->childText(u"SkinName"))
            world.SkinName = *skin;
    // Both attributes must parse as integers within ±100000; otherwise MiniMapPlace keeps its
    // value.
    if (const auto* miniMap = programm ? programm->child(u"MiniMap") : nullptr) {
        bool leftOk = false, topOk = false;
        const int left = miniMap->attribute(u"Left").value_or(QString()).toInt(&leftOk);
        const int top = miniMap->attribute(u"Top").value_or(QString()).toInt(&topOk);
        // Any screen's coordinates; the window moves it inside itself.
        constexpr int farthest = 100000;
        if (leftOk && topOk && std::abs(left) <= farthest && std::abs(top) <= farthest)
            world.MiniMapPlace = QPoint(left, top);
    }
    // Missing elements do not fail the read.
    return true;
}

// An unreadable file and unparsable content are logged the same way; start-up continues with
// whatever the list already holds.
bool ReadStartupOptionsFile(const QString& path, TWorld& world, TLoadList& list)
{
    if (const std::optional<QByteArray> bytes = platform::readRegularFile(path);
        bytes && ReadStartupOptions(*bytes, world, list))
        return true;
    qCWarning(lcDirectory) << path << "cannot be read; start-up goes on without it";
    return false;
}

// The machine number is computed only when no id was stored and a source is given.
void MakeUserId(TWorld& world, const std::function<qint64()>& machineNumber)
{
    if (world.UserId.isEmpty() && machineNumber)
        world.UserId = UserIdFromMachineNumber(machineNumber());
}

// Matched ignoring case; an entry named Skins that is a file gives an empty result.
QString SkinsFolder(const QString& programFolder)
{
    const QString skins = platform::findEntryIgnoringCase(programFolder, QStringLiteral("Skins"));
    return !skins.isEmpty() && QFileInfo(skins).isDir() ? skins : QString();
}

QString SkinFile(const QString& programFolder, const QString& skinName)
{
    return SkinFileIn(SkinsFolder(programFolder), skinName);
}

// Example: entries [Region (inactive), Unknown]; Region names a known city, so it becomes active
// without a close button. When no entry is known, the first discovered city is appended as active.
// With no cities, nothing changes.
void SettleActiveEntry(const TWorld& world, TLoadList& list)
{
    if (list.FoundActive || world.TownCount() == 0)
        return;
    for (TLoadTowns& e : list.Entries)
        if (world.FindTown(e.Name) >= 0) {
            e.Active = true;
            e.Closable = false;
            list.FoundActive = true;
            return;
        }
    list.Entries.push_back({world.Towns.front()->Name, true, false});
    list.FoundActive = true;
}

// The lambdas hold `world` by reference, so the world must outlive the openers.
TTownOpeners WorldTownOpeners(TWorld& world)
{
    TTownOpeners openers;
    // A city whose splash texts failed opens all the same: it counts as opened.
    openers.LoadTown = [&world](const QString& name, bool hide) {
        world.LoadTown(name, hide);
        const TTown* town = world.Town(world.FindTown(name));
        return town && town->Loaded && world.CurrentTown() == town;
    };
    openers.AddTownTab = [&world](const QString& name, bool hide) { world.AddTownTab(name, hide); };
    openers.ChooseTown = [&world] {
        if (world.Window)
            world.Window->ShowTownChooser();
    };
    return openers;
}

// The first pass gives every entry its tab or opening, with the close button hidden for entries
// that are not closable. `failed` keeps the index of the last active entry that did not open.
void OpenLoadList(const TLoadList& list, const TTownOpeners& openers)
{
    std::optional<std::size_t> failed;
    bool opened = false;
    for (std::size_t i = 0; i < list.Entries.size(); ++i) {
        const TLoadTowns& e = list.Entries[i];
        if (!e.Active) {
            if (openers.AddTownTab)
                openers.AddTownTab(e.Name, !e.Closable);
        } else if (openers.LoadTown) {
            if (openers.LoadTown(e.Name, !e.Closable))
                opened = true;
            else
                failed = i;
        }
    }
    // A program asked to end (SIGTERM) tries no other city.
    if (opened || !openers.LoadTown || platform::termRequested())
        return;
    const std::size_t count = list.Entries.size();
    if (failed)
        for (std::size_t step = 1; step < count && !platform::termRequested(); ++step) {
            // The retry goes round the list from the failed entry. With 4 entries and failed = 1,
            // it tries 2, 3 and then 0, stopping at the first that opens.
            const TLoadTowns& e = list.Entries[(*failed + step) % count];
            if (openers.LoadTown(e.Name, !e.Closable))
                return;
        }
    // This is also reached when no entry was active, since `failed` is then empty.
    if (openers.ChooseTown && !platform::termRequested())
        openers.ChooseTown();
}

// Zero means no date is known; the date comes from the current city's info.dat Year and Month. An
// invalid month such as 0 leaves the value at zero.
void SettleLastUpdate(TWorld& world)
{
    if (world.LastUpdate != 0)
        return;
    const TTown* town = world.CurrentTown();
    if (!town)
        return;
    const QDate first(town->Year, town->Month, 1);
    if (first.isValid())
        world.LastUpdate = platform::toDayNumber(first);
}

QString NoTownsMessage() { return QStringLiteral("Не найдено ни одной базы."); }

// With no city found, the result returns with NoTowns and an empty list, before any settings are
// read. This function does not open cities or settle LastUpdate.
TStartupResult RunStartup(TWorld& world, const TStartupSettings& settings)
{
    TStartupResult result;
    MapReady = false;
    ShowDiagnostics = settings.Diagnostics;

    DiscoverTowns(world, settings.ProgramFolder);
    if (world.TownCount() == 0) {
        platform::showMessage(NoTownsMessage());
        result.NoTowns = true;
        return result;
    }

    TLoadList& list = result.LoadList;
    AddRegionBase(world, list);
    RunStep(CommandLineError, [&] { AddCommandLineTowns(world, settings.Arguments, list); });

    // Without the application-data folder only the user's settings are lost.
    if (settings.AppDataFolder.isEmpty())
        ShowErrorMessage(AppDataError);
    else if (const QString options = StartupOptionsFile(settings.AppDataFolder, ProgramName); !options.isEmpty())
        ReadStartupOptionsFile(options, world, list);

    MakeUserId(world, settings.MachineNumber);
    result.SkinFile = SkinFile(settings.ProgramFolder, world.SkinName);
    // This runs last, so the command line and Options.xml get the first claim on the active slot.
    SettleActiveEntry(world, list);
    return result;
}
