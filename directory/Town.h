#pragma once
// One city of the program folder: where its data lie and whether it is open.
#include "directory/Base.h"
#include "directory/Find.h"
#include "directory/History.h"
#include "directory/TownOptions.h"
#include "directory/search/KeywordIndex.h"
#include "directory/transport/Transport.h"
#include "map/print/HugeBitmap.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TCityWindow;
class TDataModule1;
class TGeovant;
class TLineMashtab;
class TWorld;

// One step of a city's opening as it was done: its number in the opening's
// order ("2", "20.3"), the diagnostic entries that report its failures and
// whether it went through (false: a part of it failed and was skipped).
struct TOpeningStep {
    QString Number;
    QList<int> Diagnostics;
    bool Ok = true;
    bool operator==(const TOpeningStep&) const = default;
};

class TTown {
public:
    TTown() = default;
    TTown(const TTown&) = delete;
    TTown& operator=(const TTown&) = delete;

    int IdTown = 0;       // the city's number in its own database; 0 until opened
    QString Name;         // as info.dat names it
    int Id = 0;           // index in TWorld::Towns
    bool Loaded = false;  // opened in full
    bool IsRegion = false;
    bool ShowTownPanel = false; // set at discovery; the region base shows the city list
    bool Opened = false;  // its map has been opened; false for a lazy tab
    QString Folder;       // the city folder, no trailing separator
    int Year = 0;         // data year and month from info.dat
    int Month = 0;
    QStringList Tips;
    // The objects of an open city, made when it opens and freed when its tab
    // closes; null before. The data module's lists land in Base.
    std::unique_ptr<THistory> History;
    std::unique_ptr<TOptions> Options;
    std::unique_ptr<TBase> Base;
    std::unique_ptr<TFind> Find; // what was typed into the search boxes
    // The city's transport, made when it opens with transp.db; null without.
    std::unique_ptr<TTransport> Transport;
    // Why a city with transp.db has no transport to list (the file damaged,
    // not checked, or a statement of it failed), as the end of a message;
    // empty otherwise. Told once at the first use after the opening.
    QString TransportFailure;
    bool TransportFailureTold = false;
    // The version of transp.db the model or the failure is of
    // (TKeywordIndexVersion::Text); empty before it was read.
    QString TransportRead;
    // The city's tab page and its map on it; both belong to the tab control.
    QPointer<QWidget> TabSheet;
    QPointer<TGeovant> Map;
    // The splash of its last full opening, a window of its own; null when none.
    QPointer<QWidget> Splash;
    // A hidden second map sharing Map's objects, where an animated view move
    // computes its target; made on first use, owned by Map.
    QPointer<TGeovant> FlyMap;
    // The zoom slider over Map, made once the map is loaded; owned by Map.
    QPointer<TLineMashtab> ScaleBar;
    // The scanned plan under Map, read from the city folder's tile index
    // when it has one; null when none.
    std::unique_ptr<TZybHugeBitmap> ScanMap;
    // The keyword index of its info.db and the check of the file, made when
    // it opens (without a cache folder of the user's, the check alone); the
    // check and the build may still run. Null before.
    std::unique_ptr<TKeywordIndex> Keywords;

    // Opens the city's data, step by step, into its map and objects: called
    // with the map made and the data module's info.db connected to this city.
    // A missing column of the Town table throws platform::DbError there.
    // Each step done goes to the log and to the world's OnOpeningStep.
    void Open(TDataModule1& dm, TWorld& world);
    // Forgets the transport choice (stops, hits, shown and open routes, the
    // box lists) and asks the window to clear its transport boxes; the view
    // draws its hint next time. Also for a city without transport.
    void ResetTransport(TCityWindow* window);
    // Its tab became the shown one: a lazy tab loads, an open city becomes current.
    void TabShow(TWorld& world);
    // Moves the map's window 20 pixels: 0 left, 1 up, 2 right, 3 down, and
    // shows it. A call made while one is running (a key handled from inside
    // it) is ignored.
    void ScrollMap(int direction);
    // Writes its settings and its map's view into its settings file in
    // `settingsFolder` (nothing without a folder, settings or map). A file
    // that cannot be made or written is logged, and shown while diagnostics
    // are on.
    void WriteOptionsFile(const QString& settingsFolder) const;
};

// The map smoothing of the city's setting: 0 none, 1 default, 2 high speed,
// 3 high quality, 4 anti-alias; other values leave the map's as it is.
void ApplySmoothing(TGeovant& map, const TOptions& options);

// The checks of the city's other databases begin while its map loads, so that
// their first lists need not wait: transp.db, ndv.db and afisha.db when its
// modules use them, and user.db (made first when missing), which is checked at
// every opening and copied once found whole (UserCopyPath). True when the
// city has its user.db.
bool StartCityChecks(TTown& town, TDataModule1& dm, const TWorld& world);

// The city's keyword index for the info.db the data module has open for it:
// opened from the user's cache, where it stands for the file checked whole at
// its version; or the file checked, and the index built there, in the
// background. A file whose version cannot be read counts as damaged.
void OpenKeywordIndex(TTown& town, TDataModule1& dm, const TWorld& world);

// The result mode a city's list is shown in again: the one it had, or the
// empty autoload list when it never had one.
int ResultModeToShow(const TTown& town);
