#pragma once
// The single list of cities found at start-up and the user-wide settings.
#include "directory/descriptor/Edition.h"
#include "directory/Town.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCityWindow;
class TGeovant;
class QWidget;

class TWorld {
public:
    TWorld() = default;
    TWorld(const TWorld&) = delete;
    TWorld& operator=(const TWorld&) = delete;

    int TownCount() const { return static_cast<int>(Towns.size()); }
    // In discovery order; a city's Id equals its index. Cities never move in memory.
    std::vector<std::unique_ptr<TTown>> Towns;
    int Current = -1;
    // The city whose opening runs just now (it becomes current only once it
    // opened): what the window does to its panels meanwhile belongs to it.
    TTown* Opening = nullptr;
    QString UserId;          // plain in memory, scrambled in Options.xml
    double LastUpdate = 0;   // days since 1899-12-30
    bool SaveLastLoad = true;
    QString SkinName;
    // Where the user moved the mini map window to, in the main window's
    // coordinates; none while it opens in its own corner.
    std::optional<QPoint> MiniMapPlace;

    // Index of the first city whose name equals `name` ignoring letter case; -1 when none.
    int FindTown(const QString& name) const;
    TTown* Town(int index) const;
    // The current city; null while none is.
    TTown* CurrentTown() const { return Town(Current); }
    // The city the window works for: the one opening just now, else the current one.
    TTown* WindowTown() const { return Opening ? Opening : CurrentTown(); }
    // Appends a city with the next id and makes it the current one.
    TTown& AddTown(const QString& name, const QString& folder, int year, int month);

    // ---- cities in the main window ----
    // The window the cities open in; null until it exists (nothing opens then).
    TCityWindow* Window = nullptr;
    // The user's application-data folder the settings folder lies in.
    QString AppDataFolder;
    // The user's cache folder the cities' keyword indexes lie in; empty: the
    // cities have none and search without.
    QString CacheFolder;
    // Told of every step of a city's opening as it is done, after the log.
    std::function<void(const TTown& town, const TOpeningStep& step)> OnOpeningStep;

    // Opens a city in full, or brings an open one forward. False when no city
    // has that name, its info.db cannot be opened or its opening failed.
    bool LoadTown(const QString& name, bool hideCloseButton);
    // A lazy tab for a city that is not loaded; no database is touched.
    void AddTownTab(const QString& name, bool hideCloseButton);
    // Makes an open city current, reconnecting the data module; opens it first
    // when it is not open.
    void SelectTown(const QString& name);
    // The tab page of that index shows: its city loads or becomes current.
    // Nothing while a city is being opened or tabs are added.
    void TabShow(int tabIndex);
    // The city of that tab writes its settings file and lets go of its map and
    // objects; it can be opened again. The window removes the page afterwards.
    void CloseTownTab(int tabIndex);
    // The city whose tab page this is; null for none.
    TTown* TownOfPage(const QWidget* page) const;

    // "<application data>/<edition folder>/", made when missing; empty on failure.
    QString GetSettingsFolder() const;
    // "<cache>/<edition folder>/keywords"; empty without a cache folder.
    QString KeywordIndexFolder() const;
    // "<cache>/<edition folder>/checked-databases": the versions of the
    // cities' databases found whole; empty without a cache folder.
    QString DatabaseCheckRecord() const;
    // Writes Options.xml: the whole document is built, then written atomically;
    // false, the old file kept, on any failure.
    bool SaveOptions(const QString& fileName) const;
    // The window closes: Options.xml and the settings file of every loaded city.
    void SaveSettings();

private:
    int FBusy = 0; // >0 while a city opens or switches: tab shows are not handled
};

// The map control of a city on its tab page, with the fixed options of a city map.
TGeovant* CreateTownMap(QWidget* page);
