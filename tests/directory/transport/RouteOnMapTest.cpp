// The pins of a route's stops on the city map.
#include "directory/Base.h"
#include "directory/mapmarks/MapPins.h"
#include "directory/transport/Transport.h"
#include "map/control/Geovant.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/TranspDbUnit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the same generated town on every call, since the seed is fixed, so the stops handed back
// match the objects of the loaded map; the view is sized before the map is loaded. The load is
// checked with EXPECT, not ASSERT, so a failed load still returns the map and the test goes on.
std::unique_ptr<TGeovant> sampleTown(std::vector<TZybSampleStop>* stops = nullptr)
{
    auto map = std::make_unique<TGeovant>();
    map->resize(800, 600);
    const TZybMapContent content = MakeSampleMap({.Objects = 1500, .Seed = 3, .Stops = true});
    if (stops)
        *stops = SampleMapStops(content);
    EXPECT_TRUE(map->LoadFromStream(WriteMapStream(content, 14)));
    return map;
}

// Reads the note kept by the object at the given index; the expectation fails if that object has
// no note, and the empty note is returned then.
TZYBMapZametka noteAt(const TGeovant& map, TMapObjectIndex index)
{
    TZYBMapZametka note;
    EXPECT_TRUE(map.GetObjectZametka(map.Objects().at(std::size_t(index.Value)), note));
    return note;
}

TEST(RouteOnMap, OnePinAnObjectWithTheSignOfItsKind)
{
    auto map = sampleTown();
    const int objects = int(map->Objects().size());
    TBase base;
    PinObject(base, *map, 10, 5, TPinKind::StopType1);
    PinObject(base, *map, 20, 6, TPinKind::StopType2);
    PinObject(base, *map, 10, 7, TPinKind::StopType1); // the same object: the first pin takes it
    // An index below zero or past the end of the objects adds no pin, as the count of two below
    // shows.
    PinObject(base, *map, -1, 9, TPinKind::StopType3);
    PinObject(base, *map, objects + 50, 9, TPinKind::StopType3);
    ASSERT_EQ(base.PinCount, 2);
    EXPECT_EQ(base.PinTargets, (std::vector{TMapObjectIndex(10), TMapObjectIndex(20)}));
    // Each pin's note is appended after the map's own objects, so the first note sits at index
    // objects and the second at objects + 1.
    EXPECT_EQ(base.PinNotes, (std::vector{TMapObjectIndex(objects), TMapObjectIndex(objects + 1)}));
    const TZYBMapObjectMem& pin = map->Objects().at(std::size_t(objects));
    EXPECT_EQ(pin.Kind, cZametka);
    EXPECT_EQ(pin.TypeCode, 50);
    EXPECT_EQ(pin.Plane, 57);
    const TZYBMapZametka note = noteAt(*map, base.PinNotes[0]);
    // The second pin on object 10 adds its number to the first pin's text: "5;" becomes "5;7;" and
    // no third pin is made.
    EXPECT_EQ(note.Text, "5;7;");
    EXPECT_EQ(note.IconName, "38");
    EXPECT_EQ(note.LibName, "mirv-tl");
    // The note stands at the centre of the object it pins.
    EXPECT_FLOAT_EQ(note.X, map->Objects().at(10).CenterX);
    EXPECT_FLOAT_EQ(note.Y, map->Objects().at(10).CenterY);
    EXPECT_EQ(noteAt(*map, base.PinNotes[1]).IconName, "37");
    // An offer in the same house: the pin takes the offer's look.
    PinObject(base, *map, 20, 8, TPinKind::Offer);
    EXPECT_EQ(noteAt(*map, base.PinNotes[1]).Text, "6;8;");
    EXPECT_EQ(noteAt(*map, base.PinNotes[1]).IconName, "NDV");
    // With the offer's look the pin moves from plane 57 to plane 56.
    EXPECT_EQ(map->Objects().at(std::size_t(base.PinNotes[1].Value)).Plane, 56);

    ClearPins(base, *map);
    // Clearing removes every appended note, so the object count is back where it started.
    EXPECT_EQ(int(map->Objects().size()), objects);
    EXPECT_EQ(base.PinCount, 0);
}

TEST(RouteOnMap, ARouteIsPinnedAtItsPlatformsOnTheMapWithTheSignOfItsTransport)
{
    std::vector<TZybSampleStop> stops;
    auto map = sampleTown(&stops);
    ASSERT_GE(stops.size(), 4u);
    sample::SampleTransport plan;
    plan.types = {{1, "Автобус"}, {2, "Троллейбус"}, {7, "Паром"}};
    for (int i = 0; i < 4; ++i)
        plan.platforms.push_back({i + 1, stops[std::size_t(i)].Name, stops[std::size_t(i)].Id});
    plan.platforms.push_back({5, "Лодочная станция", 999999}); // not on the map
    // Route 1, "7", is of type 2 and runs over platforms 1, 5 and 3 one way and 3 and 2 back;
    // route 2 is of type 7, the ferry.
    plan.routes = {{1, "7", 2, {1, 5, 3}, {3, 2}}, {2, "Паром", 7, {1, 4}, {4, 1}}};
    QTemporaryDir dir;
    sample::writeTranspDb(dir.filePath("transp.db"), plan);
    platform::DbConnection db;
    db.open(dir.filePath("transp.db"), platform::DbMode::Read);
    TTransport t(db);
    t.LoadTypes();
    t.LoadRoutes();
    t.LoadStations();
    TBase base;
    PinObject(base, *map, 0, 1, TPinKind::Offer); // an earlier pin gives way

    // One entry per platform found on the map, in travel order both ways: 1 and 3 forward (5 is
    // not on the map), then 3 and 2 back, so platform 3 is listed twice.
    const std::vector<int> pinned = t.ShowRouteOnMap(*t.RouteById(1), base, *map);
    // Platform 3 stands on both ways: one pin with both numbers.
    EXPECT_EQ(pinned, (std::vector{stops[0].Index, stops[2].Index, stops[2].Index, stops[1].Index}));
    // Three pins for four entries, because platform 3 is pinned once; the offer pinned on object 0
    // is gone.
    ASSERT_EQ(base.PinCount, 3);
    EXPECT_EQ(noteAt(*map, base.PinNotes[1]).Text, "3;3;");
    // Route type 2 gets the icon StopType2 gave in the test above.
    EXPECT_EQ(noteAt(*map, base.PinNotes[0]).IconName, "37");
    EXPECT_EQ(base.PinTargets[0], TMapObjectIndex(stops[0].Index));

    // A kind of transport without a sign pins nothing.
    EXPECT_TRUE(t.ShowRouteOnMap(*t.RouteById(2), base, *map).empty());
    // The empty result also clears the pins of the route shown before.
    EXPECT_EQ(base.PinCount, 0);
}

} // namespace
