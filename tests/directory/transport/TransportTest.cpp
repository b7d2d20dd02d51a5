/*
 * Tests TTransport against transp.db files written from sample plans. TranspFixture writes the
 * file, opens it read-only and loads types, routes and stations in that order, and each test then
 * works on the loaded model. The tests cover which rows become types, routes and stops, the direct
 * route search between two stops, routes read once per stop or platform, route stops in both
 * directions, route and stop filters, loaders that throw, and a check of the search against a
 * plain reading of the rows.
 */
#include "directory/transport/Transport.h"

#include "tests/support/sample/TranspDbUnit.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using sample::SampleTransport;

namespace {

// transp.db written from a plan and opened read-only, as the data module does.
struct TranspFixture {
    QTemporaryDir dir;
    platform::DbConnection db;
    // Members are built in declaration order, so db exists when the transport takes it; it is
    // opened only in the constructor body.
    TTransport transport{db};

    explicit TranspFixture(const SampleTransport& plan)
    {
        sample::writeTranspDb(path(), plan);
        db.open(path(), platform::DbMode::Read);
        transport.LoadTypes();
        transport.LoadRoutes();
        transport.LoadStations();
    }
    QString path() const { return dir.filePath("transp.db"); }
};

// Every plan gets the same three transport types; only platforms and routes vary.
SampleTransport plan(std::vector<sample::SamplePlatform> platforms, std::vector<sample::SampleRoute> routes)
{
    SampleTransport t;
    t.types = {{1, "Автобус"}, {2, "Троллейбус"}, {3, "Трамвай"}};
    t.platforms = std::move(platforms);
    t.routes = std::move(routes);
    return t;
}

// The ids of the routes the last search or filter left shown.
std::set<int> shownIds(const TTransport& t)
{
    std::set<int> ids;
    for (const auto& r : t.Routes)
        if (r->Shown)
            ids.insert(r->Id);
    return ids;
}

QStringList routeNames(const TTransport& t)
{
    QStringList names;
    for (const auto& r : t.Routes)
        names << r->Name;
    return names;
}

// Stops A (platforms 1, 2), B (3), C (4), D (5) and the routes 5 (A, B), 7
// (B, A's second platform and C), 9 (C, D) and 11 (D only).
SampleTransport smallTown()
{
    return plan({{1, "Вокзал", 101}, {2, "Вокзал", 102}, {3, "Рынок", 103}, {4, "Школа", 104}, {5, "Парк", 105}},
                {{1, "5", 1, {1, 3}, {3, 1}},
                 {2, "7", 2, {3, 2, 4}, {4, 3}},
                 {3, "9", 3, {4, 5}, {5, 4}},
                 {4, "11", 1, {5}, {}}});
}

TEST(Transport, LoadsStopsByExactNameRoutesOfKnownTypesInRouteOrder)
{
    // The route order checked below is taken under a Russian default locale; the guard restores
    // the caller's locale even when an ASSERT ends the test early.
    const QLocale locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(locale); });
    SampleTransport t = plan({{1, "Рынок", 11}, {2, "рынок", 12}, {3, "Рынок", 13}},
                             {{1, "104", 1, {1}, {}},
                              {2, "10К", 1, {1}, {}},
                              {3, "2а", 2, {1}, {}},
                              {4, "Экспресс", 1, {1}, {}},
                              {5, "10", 3, {1}, {}},
                              {6, "2", 1, {1}, {}},
                              {7, "1", 1, {1}, {}},
                              {8, "99999999999999999999999", 1, {1}, {}},
                              {9, "6", 9, {1}, {}}});
    TranspFixture f(t);
    const TTransport& m = f.transport;

    ASSERT_EQ(m.Types.size(), 3u); // the stop kinds of type 1 are no transport types
    EXPECT_EQ(m.Types[1].Name, "Троллейбус");
    // Route 9, "6", is of a type missing from sprav.
    EXPECT_EQ(routeNames(m), (QStringList{"Экспресс", "1", "2", "2а", "10", "10К", "104", "99999999999999999999999"}));
    EXPECT_EQ(m.RouteById(9), nullptr);
    EXPECT_EQ(m.RouteById(3)->Label(), "2а, Троллейбус");

    // Stops group platforms by exact name: platforms 1 and 3, "Рынок", form one stop, and platform
    // 2, "рынок", forms a second stop.
    ASSERT_EQ(m.Stations.size(), 2u);
    EXPECT_EQ(m.Stations[0]->Name, "Рынок");
    ASSERT_EQ(m.Stations[0]->Platforms.size(), 2u);
    EXPECT_EQ(m.Stations[0]->Platforms[1]->Id, 3);
    // The map object id is the third field of the platform row, 13 here.
    EXPECT_EQ(m.Stations[0]->Platforms[1]->IdMap, TMapObjectId(13));
    EXPECT_EQ(m.Stations[0]->Platforms[1]->Station, m.Stations[0].get());
    EXPECT_EQ(m.Stations[1]->Name, "рынок");
    EXPECT_EQ(m.PlatformById(2)->Station->Name, "рынок");
}

TEST(Transport, DirectRoutesAreThoseThroughBothStopsWhateverTheDirection)
{
    TranspFixture f(smallTown());
    TTransport& m = f.transport;
    TStations& station = *m.StationByName("Вокзал");
    TStations& market = *m.StationByName("Рынок");
    TStations& school = *m.StationByName("Школа");
    TStations& park = *m.StationByName("Парк");

    const struct {
        TStations* a;
        TStations* b;
        std::set<int> routes;
    } cases[] = {
        {&station, &market, {1, 2}}, // 7 reaches the station by its second platform
        {&market, &station, {1, 2}}, // against the direction of travel
        {&market, &park, {}},        // 7 and 9 meet at the school, no direct route
        {&school, &park, {3}},
        {&park, &park, {}},          // a stop with itself
    };
    for (const auto& c : cases) {
        // Each search first clears the shown flags and marks of the one before.
        m.FindPassage(*c.a, *c.b);
        EXPECT_EQ(shownIds(m), c.routes) << c.a->Name.toStdString() << " - " << c.b->Name.toStdString();
        EXPECT_TRUE(c.a->Marked && c.b->Marked);
    }
    // The station was marked by the first case; the later searches unmarked it.
    EXPECT_FALSE(station.Marked); // the marks of an earlier search are gone
    EXPECT_EQ(TTransport::PassageHeading(school, park), "Поиск проезда между остановками Школа и Парк");
}

TEST(Transport, RoutesOfAStopOrPlatformAreReadOnce)
{
    TranspFixture f(smallTown());
    TTransport& m = f.transport;
    TStations& station = *m.StationByName("Вокзал");
    m.FindRoutesByStation(station);
    ASSERT_EQ(station.Routes.size(), 2u);
    EXPECT_EQ(station.Routes[0]->Name, "5");

    // Rows added since are not read again.
    platform::DbConnection writer;
    writer.open(f.path(), platform::DbMode::ReadWrite);
    // A new route row added behind the model's back, through a second connection.
    writer.exec("INSERT INTO marhr_ost VALUES (3, 1, 1, 3, 0, 0)");
    station.Marked = false;
    // The mark is dropped by hand to show that the call marks the station again without reading
    // its rows a second time.
    m.FindRoutesByStation(station);
    EXPECT_EQ(station.Routes.size(), 2u);
    EXPECT_TRUE(station.Marked);

    TOst_pl& second = *station.Platforms[1];
    // The second platform's own read: only route 7 stops there, and the station records that one
    // of its platforms is marked.
    m.FindRoutesByPlatform(second);
    ASSERT_EQ(second.Routes.size(), 1u);
    EXPECT_EQ(second.Routes[0]->Name, "7");
    EXPECT_TRUE(second.Marked && station.PlatformMarked);
    EXPECT_FALSE(station.Platforms[0]->Marked);
    // The first platform's rows are read now, with the one added.
    m.FindRoutesByPlatform(*station.Platforms[0]);
    EXPECT_EQ(station.Platforms[0]->Routes.size(), 2u);
    EXPECT_EQ(station.Routes.size(), 3u);
}

TEST(Transport, RouteStopsInTravelOrderBothWays)
{
    SampleTransport t = smallTown();
    // A stop row naming a platform the model lacks is passed over.
    t.routes[1].forward = {3, 99, 2, 4};
    TranspFixture f(t);
    TTransport& m = f.transport;
    TMarshrut& seven = *m.RouteById(2);
    // Loading the stops fills both lists and also shows the route.
    m.LoadRouteStops(seven);
    const auto ids = [](const std::vector<TOst_pl*>& stops) {
        std::vector<int> v;
        for (const TOst_pl* p : stops)
            v.push_back(p->Id);
        return v;
    };
    EXPECT_EQ(ids(seven.StopsForward), (std::vector{3, 2, 4}));
    EXPECT_EQ(ids(seven.StopsBackward), (std::vector{4, 3}));
    EXPECT_TRUE(seven.StopsLoaded && seven.Shown);
}

TEST(Transport, FiltersRoutesByLabelAndStopsByName)
{
    TranspFixture f(smallTown());
    TTransport& m = f.transport;
    // Each comma-separated part is matched against the label without regard to case, so "тРо"
    // still finds "Троллейбус".
    EXPECT_EQ(m.FilterRoutes("7, тРо"), QStringList{"7, Троллейбус"});
    ASSERT_EQ(m.FilteredRoutes.size(), 1u);
    m.ShowFilteredRoutes();
    EXPECT_EQ(shownIds(m), std::set<int>{2});
    // "бус" is in both bus and trolleybus labels; the matches keep route order.
    EXPECT_EQ(m.FilterRoutes("бус"), (QStringList{"5, Автобус", "7, Троллейбус", "11, Автобус"}));
    // An empty filter matches no route and empties the filtered list.
    EXPECT_TRUE(m.FilterRoutes("").isEmpty());
    EXPECT_TRUE(m.FilteredRoutes.empty());

    EXPECT_EQ(m.FilterStations("ЫН"), QStringList{"Рынок"});
    // For stops an empty filter returns all four, unlike the route filter.
    EXPECT_EQ(m.FilterStations("").size(), 4);
    EXPECT_TRUE(m.FilterStations("трамвайное депо").isEmpty());
    // The selection follows the last filter, which matched nothing.
    EXPECT_TRUE(m.SelectedStations.empty());
}

TEST(Transport, ALoaderThatFailsKeepsItsList)
{
    TranspFixture f(smallTown());
    TTransport& m = f.transport;
    // The reading connection is closed while the file is altered and then opened again read-only.
    f.db.close();
    platform::DbConnection writer;
    writer.open(f.path(), platform::DbMode::ReadWrite);
    // Drops a column of the routes table and the whole route-stop table, but leaves the stations.
    writer.execScript("ALTER TABLE marshrut DROP COLUMN typetransp; DROP TABLE marhr_ost;");
    writer.close();
    f.db.open(f.path(), platform::DbMode::Read);
    EXPECT_THROW(m.LoadRoutes(), platform::DbError);
    // The throw leaves the four routes that were loaded before.
    EXPECT_EQ(m.Routes.size(), 4u);
    // The route stops cannot be read: the search fails, the model stays whole.
    EXPECT_THROW(m.FindRoutesByStation(*m.Stations[0]), platform::DbError);
    // The stations table is untouched, so reloading stations still works and gives the same four.
    EXPECT_NO_THROW(m.LoadStations());
    EXPECT_EQ(m.Stations.size(), 4u);
}

// The search against a search by hand over the rows of the same transp.db,
// for a table of stop pairs of a generated network.
TEST(Transport, SearchAgreesWithAPlainReadingOfTheBase)
{
    const SampleTransport t = sample::largeTransport(40, 200, 7);
    TranspFixture f(t);
    TTransport& m = f.transport;

    // Stop name -> platform ids, route -> platform ids, straight from the rows.
    std::map<QString, std::set<int>> platformsOf;
    platform::DbDataset stations = f.db.query("SELECT id, name FROM stations");
    for (int r = 0; r < stations.recordCount(); ++r)
        platformsOf[stations.row(r).field(1).asText()].insert(stations.row(r).field(0).asInt());
    std::map<int, std::set<int>> stopsOf;
    platform::DbDataset rows = f.db.query("SELECT id_marshrut, id_stations FROM marhr_ost");
    for (int r = 0; r < rows.recordCount(); ++r)
        stopsOf[rows.row(r).field(0).asInt()].insert(rows.row(r).field(1).asInt());
    // Stops with the same name give no routes, as in the park-with-itself case; otherwise a route
    // counts when at least one platform of each stop lies on it.
    const auto byHand = [&](const QString& a, const QString& b) {
        std::set<int> routes;
        if (a == b)
            return routes;
        for (const auto& [route, stops] : stopsOf) {
            const auto through = [&](const QString& stop) {
                return std::any_of(platformsOf[stop].begin(), platformsOf[stop].end(),
                                   [&](int p) { return stops.count(p) > 0; });
            };
            if (through(a) && through(b))
                routes.insert(route);
        }
        return routes;
    };

    int found = 0;
    const int n = int(m.Stations.size());
    // 300 fixed pairs from stepping through the stops by 37 and 91: for i = 0 the pair is stops 0
    // and 13 % n.
    for (int i = 0; i < 300; ++i) {
        TStations& a = *m.Stations[size_t((i * 37) % n)];
        TStations& b = *m.Stations[size_t((i * 91 + 13) % n)];
        m.FindPassage(a, b);
        const std::set<int> expected = byHand(a.Name, b.Name);
        EXPECT_EQ(shownIds(m), expected) << a.Name.toStdString() << " - " << b.Name.toStdString();
        found += expected.empty() ? 0 : 1;
    }
    // Guards against a network where almost every pair has no route, which would make the
    // agreement trivial.
    EXPECT_GT(found, 20); // the table holds pairs with routes, not only empty answers
}

} // namespace
