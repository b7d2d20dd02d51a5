#pragma once
// A city's public transport as its transp.db describes it: the transport
// types, the routes, the stops (one name grouping the platforms placed on the
// map) and, read when first asked for, the routes through a stop or a
// platform and the platforms of a route in both directions. Finds the direct
// routes between two stops. The flags on the records say what the transport
// view shows.
#include "platform/Db.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A map object named by the id it carries (TGeovant::FindById), never by its
// place in the object list: a type of its own, so that it does not mix with
// TMapObjectIndex.
struct TMapObjectId {
    int Value = 0;

    constexpr TMapObjectId() = default;
    constexpr explicit TMapObjectId(int value) : Value(value) {}
    friend constexpr bool operator==(TMapObjectId, TMapObjectId) = default;
};

struct TTypeTransp {
    int Id = 0;
    QString Name;
};

class TBase;
class TGeovant;
struct TMarshrut;
struct TStations;

// One platform of a stop.
struct TOst_pl {
    int Id = 0;                   // the stations row
    TStations* Station = nullptr; // the stop it belongs to
    TMapObjectId IdMap;
    int TypeOst = 0;
    bool RoutesLoaded = false;
    bool Marked = false;
    std::vector<TMarshrut*> Routes; // through this platform
};

// One stop name with its platforms.
struct TStations {
    QString Name;
    std::vector<std::unique_ptr<TOst_pl>> Platforms;
    bool RoutesLoaded = false;
    bool Marked = false;         // a hit of the current search
    bool PlatformMarked = false; // one of its platforms was a hit
    std::vector<TMarshrut*> Routes; // through any of its platforms
};

struct TMarshrut {
    int Id = 0;
    QString Name;
    TTypeTransp TransportType;
    int Start = 0; // terminal references as stored
    int Finish = 0;
    bool StopsLoaded = false;
    bool Shown = false;    // listed or found
    bool Expanded = false; // its stop lists are open in the view
    std::vector<TOst_pl*> StopsForward;
    std::vector<TOst_pl*> StopsBackward;

    // "name, type": what the route box lists and the route filter matches.
    QString Label() const;
};

// Compares two route names as the route list is ordered: by their leading
// numbers, then by the rest with the locale's comparison (letter case counts).
// <0, 0 or >0.
int CompareRouteNames(const QString& a, const QString& b);

class TTransport {
public:
    // Reads through `db`, the data module's transport connection, which holds
    // this city's transp.db while the city is current.
    explicit TTransport(platform::DbConnection& db) : FDb(db) {}
    TTransport(const TTransport&) = delete;
    TTransport& operator=(const TTransport&) = delete;

    TStations* StopA = nullptr;
    TStations* StopB = nullptr;
    std::vector<std::unique_ptr<TStations>> Stations; // in table order of their first platform
    std::vector<TStations*> SelectedStations;         // the stops matching a stop box
    std::vector<std::unique_ptr<TMarshrut>> Routes;   // in route order
    std::vector<TMarshrut*> FilteredRoutes;           // the routes matching the route box
    std::vector<TTypeTransp> Types;

    // The loaders, in this order at city opening. A failing one (a missing
    // table or column) throws platform::DbError and keeps its list as it was;
    // a row whose values do not read is left out. Replacing the routes or the
    // stops forgets what was read through the old ones.
    void LoadTypes();
    void LoadRoutes();
    void LoadStations();

    // Fills FilteredRoutes with the routes whose label contains `text`,
    // ignoring case (none for an empty text); their labels, for the route box.
    QStringList FilterRoutes(const QString& text);
    void ShowFilteredRoutes();
    // Fills SelectedStations with the stops whose name contains `text`,
    // ignoring case (all for an empty text); their names, for a stop box.
    QStringList FilterStations(const QString& text);

    // Read the routes through the stop or the platform once, and mark it.
    // Throw platform::DbError when the database fails.
    void FindRoutesByStation(TStations& station);
    void FindRoutesByPlatform(TOst_pl& platform);
    // The direct routes between two stops, whatever the direction and order
    // of the stops along them, get Shown; the marks of an earlier search are
    // cleared first. A stop with itself has no route between. Throws
    // platform::DbError.
    void FindPassage(TStations& a, TStations& b);
    // Reads the route's platforms in both directions once; the route is Shown.
    // Throws platform::DbError.
    void LoadRouteStops(TMarshrut& route);

    // The city's pins give way to a pin on each platform of the route that
    // stands on the map, forwards then backwards, with the sign of its kind of
    // transport (none for an unknown kind); the objects under them, in that
    // order. Reads the route's stops when they are not in yet (throws
    // platform::DbError).
    std::vector<int> ShowRouteOnMap(TMarshrut& route, TBase& base, TGeovant& map);

    void ClearExpanded();
    void ClearRouteShown();
    void ClearStationHits();
    void ClearPlatformHits();

    // The first route, platform or stop with that id or name; null when none.
    TMarshrut* RouteById(int id) const;
    TOst_pl* PlatformById(int id) const;
    TStations* StationByName(const QString& name) const;

    // The heading of a route search.
    static QString PassageHeading(const TStations& a, const TStations& b);

private:
    void forgetRouteLinks();

    platform::DbConnection& FDb;
    QHash<int, TMarshrut*> FRouteById;
    QHash<int, TOst_pl*> FPlatformById;
    QHash<QString, TStations*> FStationByName;
};
