/*
 * Builds a city's transport model from the transport connection and answers the transport view's
 * searches over it. LoadTypes, LoadRoutes and LoadStations fill owned lists and the id and name
 * hashes. A route is kept only when its type is already in Types, so the types must be read first.
 * The links between routes and platforms come from marhr_ost and are queried only when a stop,
 * platform or route is first asked for. The RoutesLoaded and StopsLoaded flags keep each answer
 * until a reload clears it. Searches set the Marked and Shown flags, which the Clear methods reset
 * and FindPassage resets before it marks anything. Replacing a list first drops the raw pointers
 * held into the old one.
 */
#include "directory/transport/Transport.h"

#include "platform/TextUtil.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <initializer_list>
#include <limits>

using platform::DbDataset;
using platform::DbError;
using platform::DbParams;

namespace {

// A statement that lacks a column the loader needs fails whole, so that the
// list it would replace stays as it was.
void requireColumns(const DbDataset& set, std::initializer_list<const char*> columns)
{
    // Every column is checked before any row is read, and the DbError (code 0) names the first
    // column that is missing.
    for (const char* c : columns)
        if (!set.hasColumn(QString::fromLatin1(c)))
            throw DbError(0, QStringLiteral("the transport table has no column \"%1\"").arg(QString::fromLatin1(c)));
}

// The value of a name's leading digits (0 without any; capped, since a stored
// name may hold any number of them) and where the rest begins.
std::pair<qint64, qsizetype> leadingNumber(const QString& name)
{
    // Once value reaches cap, later digits are still stepped over but no longer added, so value *
    // 10 + 9 stays below the qint64 maximum. For example "12b" gives {12, 2}, while "bus" and ""
    // both give {0, 0}.
    constexpr qint64 cap = std::numeric_limits<qint64>::max() / 10 - 9;
    qint64 value = 0;
    qsizetype i = 0;
    // Only the ASCII digits 0 to 9 count; any other character, including other Unicode digits,
    // ends the number.
    while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') {
        if (value < cap)
            value = value * 10 + (name[i].unicode() - u'0');
        ++i;
    }
    return {value, i};
}

template <class T>
void appendOnce(std::vector<T*>& list, T* item)
{
    // A linear search keeps the order of first insertion and drops repeats, so filling a list this
    // way costs time quadratic in its length.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// The routes of marhr_ost rows, in table order, that name a route of the model.
template <class Each>
void forRouteRows(const DbDataset& rows, const QHash<int, TMarshrut*>& routes, Each each)
{
    // A row whose id_marshrut does not read, or names no loaded route, is skipped without notice.
    const int column = rows.columnIndex(QStringLiteral("id_marshrut"));
    for (int r = 0; r < rows.recordCount(); ++r)
        if (const auto id = rows.row(r).field(column).toInt())
            if (TMarshrut* route = routes.value(*id))
                each(route);
}

// Longest list of platform ids put into one statement.
constexpr std::size_t kIdsPerStatement = 500;

} // namespace

QString TMarshrut::Label() const
{
    // A route named "12" whose type is named "Bus" gives "12, Bus".
    return Name + QStringLiteral(", ") + TransportType.Name;
}

int CompareRouteNames(const QString& a, const QString& b)
{
    // Leading numbers are compared as values, so "9" comes before "10", which a plain text
    // comparison would reverse. A name without leading digits counts as 0 and sorts among the
    // names that start with "0".
    const auto [na, ra] = leadingNumber(a);
    const auto [nb, rb] = leadingNumber(b);
    if (na != nb)
        return na < nb ? -1 : 1;
    // A collator is built on each call with the default locale. Case counts, so "12a" and "12A"
    // are not equal. Names that compare equal return 0, and stable_sort then keeps them in table
    // order.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator.compare(QStringView(a).mid(ra), QStringView(b).mid(rb));
}

void TTransport::LoadTypes()
{
    // The type column holds the number, or its text in older files.
    const DbDataset set =
        FDb.query(QStringLiteral("SELECT id, name FROM sprav WHERE type IN (0, '0') ORDER BY rowid"));
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto row = set.row(r);
        // A row whose id does not read is dropped, and a null name becomes an empty string.
        const auto id = row.field(0).toInt();
        if (!id)
            continue;
        Types.push_back({*id, row.field(1).toText().value_or(QString())});
    }
}

void TTransport::LoadRoutes()
{
    const DbDataset set = FDb.query(QStringLiteral("SELECT * FROM marshrut ORDER BY rowid"));
    requireColumns(set, {"id", "name", "start", "finish", "typetransp"});
    // An empty table returns here with the right columns in place, so Routes, its hash and the
    // existing links stay as they were.
    if (set.isEmpty())
        return;
    const int cId = set.columnIndex(QStringLiteral("id")), cName = set.columnIndex(QStringLiteral("name")),
              cStart = set.columnIndex(QStringLiteral("start")), cFinish = set.columnIndex(QStringLiteral("finish")),
              cType = set.columnIndex(QStringLiteral("typetransp"));
    std::vector<std::unique_ptr<TMarshrut>> routes;
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto row = set.row(r);
        const auto id = row.field(cId).toInt();
        const auto type = row.field(cType).toInt();
        // A route needs both an id and a type id that matches a loaded TTypeTransp. A route of an
        // unknown type is left out, and its type record is copied into the route.
        if (!id || !type)
            continue;
        const auto known = std::find_if(Types.begin(), Types.end(), [&](const TTypeTransp& t) { return t.Id == *type; });
        if (known == Types.end())
            continue;
        auto route = std::make_unique<TMarshrut>();
        route->Id = *id;
        route->Name = row.field(cName).toText().value_or(QString());
        route->TransportType = *known;
        // A null Start or Finish is stored as 0.
        route->Start = row.field(cStart).toInt().value_or(0);
        route->Finish = row.field(cFinish).toInt().value_or(0);
        routes.push_back(std::move(route));
    }
    // Neighbours swap while their names compare above zero: a stable order.
    std::stable_sort(routes.begin(), routes.end(),
                     [](const auto& a, const auto& b) { return CompareRouteNames(a->Name, b->Name) < 0; });
    // This must run before the old routes are destroyed, because the stations' and platforms'
    // Routes lists and FilteredRoutes hold raw pointers to them.
    forgetRouteLinks();
    Routes = std::move(routes);
    FRouteById.clear();
    // With duplicate ids, the hash keeps the route that comes first in the sorted order, not in
    // table order.
    for (const auto& route : Routes)
        if (!FRouteById.contains(route->Id))
            FRouteById.insert(route->Id, route.get());
}

void TTransport::LoadStations()
{
    const DbDataset set = FDb.query(QStringLiteral("SELECT * FROM stations ORDER BY rowid"));
    requireColumns(set, {"id", "name", "id_map", "typeost"});
    // As in LoadRoutes, an empty table leaves the old stations and every pointer into them in
    // place.
    if (set.isEmpty())
        return;
    const int cId = set.columnIndex(QStringLiteral("id")), cName = set.columnIndex(QStringLiteral("name")),
              cMap = set.columnIndex(QStringLiteral("id_map")), cType = set.columnIndex(QStringLiteral("typeost"));
    std::vector<std::unique_ptr<TStations>> stations;
    QHash<QString, TStations*> byName;
    QHash<int, TOst_pl*> byId;
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto row = set.row(r);
        const auto id = row.field(cId).toInt();
        if (!id)
            continue;
        const QString name = row.field(cName).toText().value_or(QString());
        // byName[name] inserts a null slot for a new name. The first platform with that name then
        // creates the stop and later ones join it, which keeps the stops in the table order of
        // their first platform. Names must match exactly, so names differing only in case make
        // separate stops.
        TStations*& station = byName[name];
        if (!station) {
            stations.push_back(std::make_unique<TStations>());
            station = stations.back().get();
            station->Name = name;
        }
        auto platform = std::make_unique<TOst_pl>();
        platform->Id = *id;
        platform->Station = station;
        platform->IdMap = TMapObjectId(row.field(cMap).toInt().value_or(0));
        platform->TypeOst = row.field(cType).toInt().value_or(0);
        // Every row becomes a platform, but with duplicate ids only the first row is found by
        // PlatformById and by the stop lists.
        if (!byId.contains(*id))
            byId.insert(*id, platform.get());
        station->Platforms.push_back(std::move(platform));
    }
    // The routes' stop lists and the chosen stops point at the old platforms.
    for (const auto& route : Routes) {
        route->StopsForward.clear();
        route->StopsBackward.clear();
        route->StopsLoaded = false;
    }
    StopA = StopB = nullptr;
    SelectedStations.clear();
    Stations = std::move(stations);
    FStationByName = std::move(byName);
    FPlatformById = std::move(byId);
}

void TTransport::forgetRouteLinks()
{
    // Only the links and loaded flags are reset; the stops and platforms themselves stay.
    for (const auto& station : Stations) {
        station->Routes.clear();
        station->RoutesLoaded = false;
        for (const auto& platform : station->Platforms) {
            platform->Routes.clear();
            platform->RoutesLoaded = false;
        }
    }
    FilteredRoutes.clear();
}

QStringList TTransport::FilterRoutes(const QString& text)
{
    // The filter is emptied even for an empty text. The labels returned line up index by index
    // with FilteredRoutes.
    FilteredRoutes.clear();
    QStringList labels;
    if (text.isEmpty())
        return labels;
    const QString part = platform::lowerText(text);
    for (const auto& route : Routes) {
        const QString label = route->Label();
        // The match is a substring anywhere in the lower-cased label, type name included, so "bu"
        // matches "12, Bus".
        if (platform::lowerText(label).contains(part)) {
            FilteredRoutes.push_back(route.get());
            labels << label;
        }
    }
    return labels;
}

void TTransport::ShowFilteredRoutes()
{
    // Only sets Shown; routes shown earlier stay shown.
    for (TMarshrut* route : FilteredRoutes)
        route->Shown = true;
}

QStringList TTransport::FilterStations(const QString& text)
{
    // The returned names line up index by index with SelectedStations.
    SelectedStations.clear();
    QStringList names;
    const QString part = platform::lowerText(text);
    for (const auto& station : Stations)
        if (part.isEmpty() || platform::lowerText(station->Name).contains(part)) {
            SelectedStations.push_back(station.get());
            names << station->Name;
        }
    return names;
}

void TTransport::FindRoutesByPlatform(TOst_pl& platform)
{
    // Relies on Station having been set by LoadStations.
    TStations& station = *platform.Station;
    if (!platform.RoutesLoaded) {
        const DbDataset rows = FDb.query(
            QStringLiteral("SELECT id_marshrut FROM marhr_ost WHERE id_stations = ? ORDER BY rowid"), {platform.Id});
        forRouteRows(rows, FRouteById, [&](TMarshrut* route) {
            // The routes go to both the platform and its stop. The stop's RoutesLoaded stays
            // false, so a later FindRoutesByStation still queries all its platforms, and
            // appendOnce stops duplicates.
            appendOnce(platform.Routes, route);
            appendOnce(station.Routes, route);
        });
        platform.RoutesLoaded = true;
    }
    // The marks are set whether or not the routes were already loaded.
    platform.Marked = true;
    station.Marked = true;
    station.PlatformMarked = true;
}

void TTransport::FindRoutesByStation(TStations& station)
{
    if (station.RoutesLoaded) {
        station.Marked = true;
        return;
    }
    // A stop with no platforms returns without being marked and without setting RoutesLoaded.
    if (station.Platforms.empty())
        return;
    // The platform ids are bound, a bounded number to a statement; the rows
    // come in table order as one statement over all of them would give them.
    std::vector<std::pair<qint64, TMarshrut*>> found;
    // With 1200 platforms the statements cover the ranges 0–499, 500–999 and 1000–1199.
    for (std::size_t from = 0; from < station.Platforms.size(); from += kIdsPerStatement) {
        const std::size_t to = std::min(station.Platforms.size(), from + kIdsPerStatement);
        DbParams ids;
        QStringList marks;
        for (std::size_t i = from; i < to; ++i) {
            ids.add(station.Platforms[i]->Id);
            marks << QStringLiteral("?");
        }
        const DbDataset rows =
            FDb.query(QStringLiteral("SELECT rowid, id_marshrut FROM marhr_ost WHERE id_stations IN (%1) ORDER BY rowid")
                          .arg(marks.join(u',')),
                      ids);
        const int cRoute = rows.columnIndex(QStringLiteral("id_marshrut"));
        for (int r = 0; r < rows.recordCount(); ++r) {
            const auto row = rows.row(r);
            if (const auto id = row.field(cRoute).toInt())
                if (TMarshrut* route = FRouteById.value(*id))
                    found.emplace_back(row.field(0).toInteger().value_or(0), route);
        }
    }
    // Sorting by rowid merges the rows of all the statements back into table order. A rowid that
    // does not read becomes 0 and sorts first.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rowid, route] : found)
        appendOnce(station.Routes, route);
    station.RoutesLoaded = true;
    station.Marked = true;
}

void TTransport::FindPassage(TStations& a, TStations& b)
{
    ClearStationHits();
    ClearPlatformHits();
    ClearRouteShown();
    ClearExpanded();
    // Both stops get their routes loaded and are marked, even when a and b are the same stop.
    FindRoutesByStation(a);
    FindRoutesByStation(b);
    if (&a == &b)
        return;
    // Routes are matched by Id rather than by pointer, and only routes in a.Routes get Shown. The
    // cost is the product of the two list lengths.
    for (TMarshrut* route : a.Routes)
        if (std::any_of(b.Routes.begin(), b.Routes.end(), [&](const TMarshrut* r) { return r->Id == route->Id; }))
            route->Shown = true;
}

void TTransport::LoadRouteStops(TMarshrut& route)
{
    if (!route.StopsLoaded) {
        // A stop whose platform id is unknown is left out. rowid breaks ties between equal
        // positions.
        const auto read = [&](const QString& sql) {
            std::vector<TOst_pl*> stops;
            const DbDataset rows = FDb.query(sql, {route.Id});
            const int column = rows.columnIndex(QStringLiteral("id_stations"));
            for (int r = 0; r < rows.recordCount(); ++r)
                if (const auto id = rows.row(r).field(column).toInt())
                    if (TOst_pl* platform = FPlatformById.value(*id))
                        stops.push_back(platform);
            return stops;
        };
        std::vector<TOst_pl*> forward = read(QStringLiteral(
            "SELECT id_stations FROM marhr_ost WHERE napr_tuda = 1 AND id_marshrut = ? ORDER BY position_tuda, rowid"));
        std::vector<TOst_pl*> backward = read(QStringLiteral(
            "SELECT id_stations FROM marhr_ost WHERE napr_obr = 1 AND id_marshrut = ? ORDER BY position_obr, rowid"));
        // Both lists are assigned only after both queries have succeeded, so a throw from the
        // second leaves the route's lists and StopsLoaded unchanged.
        route.StopsForward = std::move(forward);
        route.StopsBackward = std::move(backward);
        route.StopsLoaded = true;
    }
    // Shown is set even when the stops were already loaded.
    route.Shown = true;
}

void TTransport::ClearExpanded()
{
    for (const auto& route : Routes)
        route->Expanded = false;
}

void TTransport::ClearRouteShown()
{
    for (const auto& route : Routes)
        route->Shown = false;
}

void TTransport::ClearStationHits()
{
    for (const auto& station : Stations)
        station->Marked = false;
}

void TTransport::ClearPlatformHits()
{
    for (const auto& station : Stations)
        for (const auto& platform : station->Platforms)
            platform->Marked = false;
}

TMarshrut* TTransport::RouteById(int id) const
{
    return FRouteById.value(id);
}

TOst_pl* TTransport::PlatformById(int id) const
{
    return FPlatformById.value(id);
}

TStations* TTransport::StationByName(const QString& name) const
{
    return FStationByName.value(name);
}

QString TTransport::PassageHeading(const TStations& a, const TStations& b)
{
    return QStringLiteral("Поиск проезда между остановками ") + a.Name + QStringLiteral(" и ") + b.Name;
}
