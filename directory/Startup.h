#pragma once
// The start-up of the main program up to the creation of its windows: city
// discovery, the load list (region base, "town=" parameter, the tabs remembered in
// Options.xml), the user's settings, the user id and the skin.
#include "directory/World.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The product name (a build setting); begins the captions, picks the edition.
extern QString ProgramName;
// Set once the current city's map is loaded and configured.
extern bool MapReady;

// One city to get a tab at start-up.
struct TLoadTowns {
    QString Name;
    bool Active = false;   // opened in full at once; at most one entry
    bool Closable = false; // its tab has a close button
    bool operator==(const TLoadTowns&) const = default;
};

// Built in order, never sorted.
struct TLoadList {
    std::vector<TLoadTowns> Entries;
    bool FoundActive = false;
};

// What start-up takes from the running program; tests make their own.
struct TStartupSettings {
    QString ProgramFolder;
    QStringList Arguments;   // the parameters, without the program's own path
    QString AppDataFolder;   // empty when the system cannot tell it
    bool Diagnostics = false;
    std::function<qint64()> MachineNumber;
};

// The settings of the running program: its folder, its parameters, the user's
// application-data folder, MIRVTL_DIAGNOSTICS and the disks of this machine.
TStartupSettings CurrentStartupSettings(const QStringList& arguments);

struct TStartupResult {
    bool NoTowns = false;  // "Не найдено ни одной базы." was shown; the program ends
    TLoadList LoadList;
    QString SkinFile;      // the style sheet of the chosen skin; empty for the default look
};

// Appends every sub-folder of `programFolder` that holds an info.dat as a city, in
// byte order of the folder names. A descriptor that cannot be read skips its folder
// only; diagnostic 0 is reported once for the whole scan.
void DiscoverTowns(TWorld& world, const QString& programFolder);

// The first city whose name holds "область", "край", "республика" or "округ"
// becomes the current city, is marked as the region base and heads the list.
void AddRegionBase(TWorld& world, TLoadList& list);

// The names of the first parameter holding "town=": the text after it, cut at every
// ";"; a name without its closing ";" is dropped.
QStringList TownParameterNames(const QStringList& arguments);
// Adds those names as written. Only a name of a known city takes the active slot.
void AddCommandLineTowns(const TWorld& world, const QStringList& arguments, TLoadList& list);

// The Options.xml start-up reads: the edition's settings folder, else "mirv-tl";
// empty when neither holds one.
QString StartupOptionsFile(const QString& appDataFolder, const QString& programName);
// Reads the tabs, LastUpdate, SaveLastLoad, the user id, the skin name and the
// mini map's place. An element that is missing or unreadable is skipped; false,
// with nothing read, when the file cannot be read or parsed.
bool ReadStartupOptions(const QByteArray& content, TWorld& world, TLoadList& list);
bool ReadStartupOptionsFile(const QString& path, TWorld& world, TLoadList& list);

// Makes the user id from the machine number when none is stored.
void MakeUserId(TWorld& world, const std::function<qint64()>& machineNumber);

// The program folder's Skins; empty when it has none.
QString SkinsFolder(const QString& programFolder);
// The style sheet file "<skin>.asz" in the program folder's Skins; empty when there is none.
QString SkinFile(const QString& programFolder, const QString& skinName);

// With no active entry, the first entry naming a known city becomes active without
// a close button; when there is none, the first discovered city is appended so.
void SettleActiveEntry(const TWorld& world, TLoadList& list);

// Who opens the cities of the load list: the active entry in full (true when
// the city opened), the others as tabs that load on first use, and the city
// chooser shown when none opened. Any may be unset.
struct TTownOpeners {
    std::function<bool(const QString& name, bool hideCloseButton)> LoadTown;
    std::function<void(const QString& name, bool hideCloseButton)> AddTownTab;
    std::function<void()> ChooseTown;
};
// The openers of the cities of `world` in its window.
TTownOpeners WorldTownOpeners(TWorld& world);
// Hands every entry, in list order, to its opener. An active city that cannot
// open (its message shown) hands its place to the next entry of the list that
// can, then to those before it; when none opens, the city chooser shows: the
// window is never left without a city or a way to choose one.
void OpenLoadList(const TLoadList& list, const TTownOpeners& openers);

// Without a date of the last update, the first day of the current city's data month.
void SettleLastUpdate(TWorld& world);

// The steps before the windows exist, in order.
TStartupResult RunStartup(TWorld& world, const TStartupSettings& settings);

// The text shown when the program folder holds no city.
QString NoTownsMessage();
