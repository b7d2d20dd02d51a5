/*
 * Builds public transport networks, writes them as transp.db and renders a city's timetable.
 * cityTransport turns the sample map's stops into platforms and walks the fixed CityRoutes legs
 * over the map's sorted stop rows and columns to get each route's platform sequence.
 * largeTransport draws a random network of a given size instead. writeTranspDb stores either kind
 * of network in the sprav, stations, marshrut and marhr_ost tables inside one transaction.
 * sampleTimetable renders the city network as an HTML table compiled into a CHM, and TranspDbUnit
 * writes the database only for cities of transport variant 2.
 */
#include "tests/support/sample/TranspDbUnit.h"

#include "tests/support/ChmWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <numeric>

namespace sample {
namespace {

const char* Schema = R"(
CREATE TABLE sprav (id INTEGER, name TEXT, type INTEGER);
CREATE TABLE marshrut (id INTEGER PRIMARY KEY, name TEXT, start INTEGER, finish INTEGER, typetransp INTEGER);
CREATE TABLE stations (id INTEGER PRIMARY KEY, name TEXT, id_map INTEGER, typeost INTEGER);
CREATE TABLE marhr_ost (id_marshrut INTEGER, id_stations INTEGER, napr_tuda INTEGER, position_tuda INTEGER,
                        napr_obr INTEGER, position_obr INTEGER);
CREATE INDEX marhr_ost_stations ON marhr_ost (id_stations);
CREATE INDEX marhr_ost_routes ON marhr_ost (id_marshrut);
CREATE INDEX stations_name ON stations (name);
)";

// These ids are the marshrut.typetransp values and the ids of the sprav rows of type 0.
const SampleTransportType Types[] = {
    {1, QStringLiteral("Автобус")},
    {2, QStringLiteral("Троллейбус")},
    {3, QStringLiteral("Трамвай")},
    {4, QStringLiteral("Маршрутное такси")},
};

// One leg of a city route: the crossings of stop row `line` (along it) or of
// stop column `line` (down it), from one index of the other axis to another.
struct Leg {
    // When true, the leg walks stop row `line` across columns; when false, it walks stop column
    // `line` across rows.
    bool alongRow;
    int line;
    // Both ends are visited, and from may exceed to, in which case the walk runs backwards.
    int from;
    int to;
};

struct CityRoute {
    const char* name;
    int type;
    std::vector<Leg> legs;
    // This is an index into the way back. It is used only when it is neither the first nor the
    // last stop there.
    int skipBack = -1; // a stop the way back leaves out (a one-way street)
};

// Rows are counted over the stop rows of the map, columns over its stop columns.
const CityRoute CityRoutes[] = {
    {"1", 1, {{true, 0, 0, 5}}, 3},
    {"2а", 1, {{true, 1, 0, 5}}},
    {"10", 1, {{true, 2, 0, 5}}},
    {"10К", 1, {{true, 3, 0, 3}, {false, 3, 2, 0}}},
    {"104", 4, {{false, 5, 0, 3}, {true, 3, 4, 1}}},
    {"2", 2, {{false, 1, 0, 3}}},
    {"5", 2, {{false, 3, 0, 3}}},
    {"7", 2, {{true, 1, 2, 5}, {false, 5, 2, 3}}},
    {"12", 2, {{false, 4, 0, 3}}},
    {"3", 3, {{false, 0, 0, 3}}},
    {"8", 3, {{false, 2, 0, 3}}},
    {"11", 3, {{true, 0, 0, 3}, {false, 3, 1, 3}}},
};

} // namespace

int sampleTransportVariant(const SampleRegion& region, const SampleCity& city)
{
    if (city.region)
        return 0;
    // With more than two cities, the one at index 2 of the region's list gets variant 1; every
    // other non-base city gets 2.
    return region.cities.size() > 2 && region.cities[2].folder == city.folder ? 1 : 2;
}

SampleTransport cityTransport(const SampleRegion& region, const SampleCity& city)
{
    SampleTransport t;
    t.types.assign(std::begin(Types), std::end(Types));
    // The map comes from the same MakeSampleMap(sampleMapOptions(...)) call TownTableUnit stores,
    // so id_map refers to objects of that stored map.
    const std::vector<TZybSampleStop> stops = SampleMapStops(MakeSampleMap(sampleMapOptions(region, city)));
    // The stop rows and columns in map order, and the platform of each
    // crossing beside each of its streets.
    std::vector<int> rows, columns;
    // The key is a crossing's row value, column value and street side. A later stop with the same
    // key replaces the id, so routes reach only the last one.
    std::map<std::tuple<int, int, bool>, int> platformAt;
    SampleRandom random(region.seed, QStringLiteral("transp.db") + city.folder);
    for (const TZybSampleStop& s : stops) {
        if (std::find(rows.begin(), rows.end(), s.Row) == rows.end())
            rows.push_back(s.Row);
        if (std::find(columns.begin(), columns.end(), s.Column) == columns.end())
            columns.push_back(s.Column);
        // Platform ids run from 1 in the map's stop order. Kind is drawn with between(1, 2),
        // matching the two stop kinds writeTranspDb puts in sprav.
        const int id = int(t.platforms.size()) + 1;
        t.platforms.push_back({id, s.Name, s.Id, random.between(1, 2)});
        platformAt[{s.Row, s.Column, s.AlongRow}] = id;
    }
    // Sorting makes a leg's indices count rows and columns by ascending map value rather than by
    // the order the stops came in.
    std::sort(rows.begin(), rows.end());
    std::sort(columns.begin(), columns.end());
    int routeId = 0;
    for (const CityRoute& r : CityRoutes) {
        SampleRoute route;
        // The id is taken before the size check, so a dropped route leaves a gap in the ids.
        route.id = ++routeId;
        route.name = QString::fromUtf8(r.name);
        route.type = r.type;
        for (const Leg& leg : r.legs) {
            const int step = leg.to >= leg.from ? 1 : -1;
            // For example, "10К" walks row 3 across columns 0 to 3, then column 3 from row 2 back
            // to row 0. Indices beyond the map's rows or columns, and crossings with no platform
            // on that street side, add nothing.
            for (int k = leg.from;; k += step) {
                const int row = leg.alongRow ? leg.line : k, column = leg.alongRow ? k : leg.line;
                if (row < int(rows.size()) && column < int(columns.size()))
                    if (const auto p = platformAt.find({rows[size_t(row)], columns[size_t(column)], leg.alongRow});
                        p != platformAt.end())
                        route.forward.push_back(p->second);
                if (k == leg.to)
                    break;
            }
        }
        // Routes with fewer than two platforms are dropped, so every stored route has distinct
        // first and last entries for marshrut and the timetable.
        if (route.forward.size() < 2)
            continue;
        route.backward.assign(route.forward.rbegin(), route.forward.rend());
        // Route "1" with six platforms gets a reversed way back with index 3, its fourth stop,
        // removed, leaving five. A skipBack of 0 or one at the last index is ignored, so both
        // termini stay.
        if (r.skipBack > 0 && r.skipBack + 1 < int(route.backward.size()))
            route.backward.erase(route.backward.begin() + r.skipBack);
        t.routes.push_back(std::move(route));
    }
    return t;
}

SampleTransport largeTransport(int routes, int stops, std::uint64_t seed)
{
    SampleTransport t;
    t.types.assign(std::begin(Types), std::end(Types));
    SampleRandom random(seed, QStringLiteral("large transport"));
    // The vector gets at least one slot; with stops below 2 the route loop below makes no routes.
    std::vector<std::vector<int>> platformsOf(size_t(std::max(stops, 1)));
    for (int s = 0; s < stops; ++s) {
        const int count = random.between(1, 3);
        for (int p = 0; p < count; ++p) {
            const int id = int(t.platforms.size()) + 1;
            // All platforms of stop s share its name, and each map id is 100000 plus the platform
            // id.
            t.platforms.push_back({id, QStringLiteral("Остановка %1").arg(s + 1), 100000 + id, random.between(1, 2)});
            platformsOf[size_t(s)].push_back(id);
        }
    }
    std::vector<int> order(size_t(std::max(stops, 0)));
    std::iota(order.begin(), order.end(), 0);
    for (int r = 0; r < routes && stops > 1; ++r) {
        SampleRoute route;
        route.id = r + 1;
        // Routes come in pairs: r = 0, 1, 2, 3 are named 1, 1а, 2, 2а.
        route.name = QString::number(r / 2 + 1) + (r % 2 ? QStringLiteral("а") : QString());
        route.type = random.between(1, 4);
        const int length = std::min(stops, random.between(15, 40));
        // A partial Fisher–Yates shuffle puts `length` distinct stops into order's first slots.
        // order is not reset between routes, so each route reshuffles the previous result, and the
        // network depends only on the seed and the two counts.
        for (int i = 0; i < length; ++i)
            std::swap(order[size_t(i)], order[size_t(random.between(i, stops - 1))]);
        for (int i = 0; i < length; ++i) {
            const auto& platforms = platformsOf[size_t(order[size_t(i)])];
            // One random platform of each chosen stop is taken, so a route visits no stop twice.
            route.forward.push_back(platforms[size_t(random.between(0, int(platforms.size()) - 1))]);
        }
        route.backward.assign(route.forward.rbegin(), route.forward.rend());
        t.routes.push_back(std::move(route));
    }
    return t;
}

void writeTranspDb(const QString& path, const SampleTransport& transport)
{
    platform::DbConnection db;
    createSampleDatabase(db, path);
    platform::DbTransaction transaction(db);
    db.execScript(QString::fromUtf8(Schema));
    {
        // Each inserter lives in its own block, so it is destroyed before the next table's
        // inserter is made and before commit.
        SampleInserter sprav(db, QStringLiteral("sprav"), {"id", "name", "type"});
        for (const SampleTransportType& type : transport.types)
            sprav.add({type.id, type.name, 0});
        // The stop kinds share the reference table.
        sprav.add({1, QStringLiteral("Павильон"), 1});
        sprav.add({2, QStringLiteral("Навес"), 1});
    }
    {
        SampleInserter stations(db, QStringLiteral("stations"), {"id", "name", "id_map", "typeost"});
        for (const SamplePlatform& p : transport.platforms)
            stations.add({p.id, p.stop, p.mapId, p.kind});
    }
    {
    SampleInserter routes(db, QStringLiteral("marshrut"), {"id", "name", "start", "finish", "typetransp"});
    SampleInserter stops(db, QStringLiteral("marhr_ost"),
                         {"id_marshrut", "id_stations", "napr_tuda", "position_tuda", "napr_obr", "position_obr"});
    for (const SampleRoute& r : transport.routes) {
        // start and finish are the first and last forward platforms, or 0 for a route with none.
        routes.add({r.id, r.name, r.forward.empty() ? 0 : r.forward.front(), r.forward.empty() ? 0 : r.forward.back(),
                    r.type});
        // Returns a platform's position on the way back, counted from 1, or 0 when the way back
        // leaves it out. For a repeated platform, its first occurrence counts.
        const auto backAt = [&](int platform) {
            const auto it = std::find(r.backward.begin(), r.backward.end(), platform);
            return it == r.backward.end() ? 0 : int(it - r.backward.begin()) + 1;
        };
        for (size_t i = 0; i < r.forward.size(); ++i) {
            const int back = backAt(r.forward[i]);
            // Each forward platform gets one row carrying both directions. In route "1" the
            // platform the way back skips gets napr_obr 0 and position_obr 0.
            stops.add({r.id, r.forward[i], 1, int(i) + 1, back ? 1 : 0, back});
        }
        // Platforms found only on the way back get rows of their own with napr_tuda and
        // position_tuda set to 0. cityTransport and largeTransport build backward from forward, so
        // neither produces such platforms.
        for (size_t i = 0; i < r.backward.size(); ++i)
            if (std::find(r.forward.begin(), r.forward.end(), r.backward[i]) == r.forward.end())
                stops.add({r.id, r.backward[i], 0, 0, 1, int(i) + 1});
    }
    }
    // commit is reached only when none of the statements above threw.
    transaction.commit();
}

QByteArray sampleTimetable(const SampleRegion& region, const SampleCity& city)
{
    // cityTransport seeds its own generator from the region seed and city folder, so this is the
    // same network TranspDbUnit writes and the table names its routes and terminal stops.
    const SampleTransport t = cityTransport(region, city);
    SampleRandom random(region.seed, QStringLiteral("timetable") + city.folder);
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                                  "<title>Расписание транспорта</title></head><body>"
                                  "<h2>Расписание городского транспорта: %1</h2>"
                                  "<table border=\"1\" cellpadding=\"3\"><tr><th>Маршрут</th><th>Вид</th>"
                                  "<th>Конечные остановки</th><th>Первый рейс</th><th>Последний рейс</th>"
                                  "<th>Интервал, мин</th></tr>")
                       .arg(city.name.toHtmlEscaped());
    // Finds a platform by id with a linear search; an unknown id gives an empty name.
    const auto stopName = [&t](int platform) {
        for (const SamplePlatform& p : t.platforms)
            if (p.id == platform)
                return p.stop;
        return QString();
    };
    for (const SampleRoute& r : t.routes) {
        QString type;
        for (const SampleTransportType& k : t.types)
            if (k.id == r.type)
                type = k.name;
        // The first arg fills %1 to %4, and each later one fills the next marker. Hours come from
        // between(5, 6) and between(21, 23), minutes from between(0, 5) times ten, and the
        // interval from between(2, 6) times five. Width 2 with '0' turns 5 into "05". front() and
        // back() exist because every route here has at least two platforms.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 — %4</td><td>%5:%6</td><td>%7:%8</td><td>%9</td></tr>")
                    .arg(r.name.toHtmlEscaped(), type.toHtmlEscaped(), stopName(r.forward.front()).toHtmlEscaped(),
                         stopName(r.forward.back()).toHtmlEscaped())
                    .arg(random.between(5, 6), 2, 10, QLatin1Char('0'))
                    .arg(random.between(0, 5) * 10, 2, 10, QLatin1Char('0'))
                    .arg(random.between(21, 23))
                    .arg(random.between(0, 5) * 10, 2, 10, QLatin1Char('0'))
                    .arg(random.between(2, 6) * 5);
    }
    html += QStringLiteral("</table><p>В выходные и праздничные дни интервалы увеличиваются.</p></body></html>");
    const QString title = QStringLiteral("Расписание транспорта");
    // The timetable is a single compressed page, which is also its title page.
    return writeChm({{QStringLiteral("/timetable.html"), html.toUtf8(), title}}, title,
                    QStringLiteral("/timetable.html"), {.compressed = true});
}

bool TranspDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder,
                             QString* error)
{
    // The region base and the variant 1 city get no transp.db, and this counts as success.
    if (sampleTransportVariant(region, city) != 2)
        return true;
    try {
        writeTranspDb(QDir(cityFolder).filePath(QStringLiteral("transp.db")), cityTransport(region, city));
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write transp.db of %1: %2").arg(city.name, e.message());
        return false;
    }
    return true;
}

} // namespace sample
