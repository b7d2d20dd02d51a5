// The region tools through real mouse events: the objects each region holds,
// the events that report them, and the region gone once it ends.
#include "map/control/Geovant.h"

#include "map/tools/RegionInstrument.h"
#include "tests/map/tools/GestureTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the last set each event reported and how many times each event fired.
struct Reported {
    std::vector<int> region;
    std::vector<int> after;
    int regions = 0;
    int afters = 0;
};

// Three squares: 0 and 1 lie inside the region of the gestures below, 2 only
// half inside.
std::unique_ptr<TGeovant> regionMap(TInstrument instrument, Reported& r)
{
    auto m = toolMap(instrument);
    // Squares 0 and 1 lie inside the 10–170 area used by the gestures. Square 2 spans x 140 to
    // 260, so it sticks out past 170.
    m->Objects().push_back(rect(*m, 20, 20, 60, 60));
    m->Objects().push_back(rect(*m, 100, 100, 150, 150));
    m->Objects().push_back(rect(*m, 140, 20, 260, 60));
    m->NeedRedraw = true;
    m->Redraw();
    // Both hooks hold r by reference; r is declared before the map in each test, so it outlives
    // it.
    m->OnRegion = [&r](TGeovant&, const std::vector<int>& s) {
        r.region = s;
        ++r.regions;
    };
    m->OnAfterRegion = [&r](TGeovant&, const std::vector<int>& s) {
        r.after = s;
        ++r.afters;
    };
    return m;
}

} // namespace

TEST(RegionInstrument, GesturesSelectWhatLiesInside)
{
    struct Case {
        const char* what;
        TInstrument instrument;
        tZybCancelAction cancel;
        const char* gesture;
        std::vector<int> after;
        int afters;
    };
    const std::vector<int> both{0, 1};
    const Case cases[] = {
        {"rectangle", iRegionRect, zybRightButton, "P 10,10; M 100,100; M 170,170; U 170,170", both, 1},
        {"rectangle dragged up and left", iRegionRect, zybRightButton, "P 170,170; M 10,10; U 10,10", both, 1},
        {"rectangle round nothing", iRegionRect, zybRightButton, "P 300,200; M 390,290; U 390,290", {}, 1},
        {"polygon ended by a right press", iRegion, zybRightButton,
         "L 10,10; M 170,10; L 170,10; M 170,170; L 170,170; M 10,170; R 10,170", both, 1},
        {"polygon ended by a double click", iRegion, zybDblClick,
         "L 10,10; M 170,10; L 170,10; M 170,170; L 170,170; M 10,170; D 10,170", both, 1},
        {"a triangle holds only the corner it covers", iRegion, zybRightButton,
         "L 10,10; M 170,10; L 170,10; M 10,170; R 10,170", {0}, 1},
        {"a right press under the double-click rule ends nothing", iRegion, zybDblClick,
         "L 10,10; M 170,10; L 170,10; M 170,170; R 170,170", {}, 0},
    };
    for (const Case& c : cases) {
        Reported r;
        auto m = regionMap(c.instrument, r);
        m->Options.SetCancelAction(c.cancel);
        play(*m, QString::fromLatin1(c.gesture));
        EXPECT_EQ(r.afters, c.afters) << c.what;
        EXPECT_EQ(r.after, c.after) << c.what;
        EXPECT_GT(r.regions, 0) << c.what;
        // The region points are cleared only after a closing event, so they are checked only in
        // cases that have one.
        if (c.afters > 0) {
            EXPECT_TRUE(m->RegionPoints.empty()) << c.what;
        }
        // Objects are never touched.
        EXPECT_EQ(m->Objects().size(), 3u) << c.what;
    }
}

TEST(RegionInstrument, ThePolygonFollowsThePointerAndReportsOnTheWay)
{
    Reported r;
    auto m = regionMap(iRegion, r);
    play(*m, QStringLiteral("L 10,10; M 170,10; L 170,10"));
    // Three points at the first press, the last on the pointer; the second press adds one.
    EXPECT_EQ(m->RegionPoints, (std::vector<TSinglePoint>{{10, 10}, {10, 10}, {170, 10}, {170, 10}}));
    // While the pointer moves, OnRegion reports what the open polygon holds. The triangle through
    // (10, 170) holds only square 0.
    play(*m, QStringLiteral("M 170,170; M 10,170"));
    EXPECT_EQ(m->RegionPoints.back(), (TSinglePoint{10, 170}));
    EXPECT_EQ(r.region, (std::vector<int>{0}));
    EXPECT_EQ(r.afters, 0);
    // The region shows in the region pen while it is drawn.
    const QImage shot = m->grab().toImage();
    // (90, 10) lies on the side drawn from (10, 10) to (170, 10).
    EXPECT_EQ(shot.pixelColor(90, 10), m->Options.SelectRegionPen().color());
    // Another instrument drops it, without the closing event.
    m->SetInstrument(iDragMap);
    EXPECT_TRUE(m->RegionPoints.empty());
    EXPECT_EQ(r.afters, 0);
}

TEST(RegionInstrument, WithoutEventsNoSelectionIsComputed)
{
    auto m = toolMap(iRegionRect);
    m->Objects().push_back(rect(*m, 20, 20, 60, 60));
    // Object 7 does not exist. Its surviving in the selection shows that nothing was recomputed
    // when no hook was bound.
    m->SelectedObjects = {7};
    play(*m, QStringLiteral("P 10,10; M 170,170; U 170,170"));
    EXPECT_EQ(m->SelectedObjects, std::vector<int>{7});
    EXPECT_TRUE(m->RegionPoints.empty());
}

TEST(RegionInstrument, ARectangleReleasedOffTheControlReportsNothing)
{
    Reported r;
    auto m = regionMap(iRegionRect, r);
    // The release at (500, 170) is off the control: the region ends, but nothing is reported.
    play(*m, QStringLiteral("P 10,10; M 170,170; U 500,170"));
    EXPECT_EQ(r.afters, 0);
    EXPECT_TRUE(m->RegionPoints.empty());
}

TEST(RegionInstrument, SelectInRegionTakesWholeObjectsWithOrWithoutTheIndex)
{
    for (bool useIndex : {false, true}) {
        Reported r;
        auto m = regionMap(iRegion, r);
        m->SetUseIndex(useIndex);
        const std::vector<TSinglePoint> region{{10, 10}, {170, 10}, {170, 170}, {10, 170}};
        // The duplicate entries are dropped, not merged: SelectInRegion replaces the whole
        // selection, and an empty region clears it.
        m->SelectedObjects = {2, 2};
        m->SelectInRegion(region);
        EXPECT_EQ(m->SelectedObjects, (std::vector<int>{0, 1})) << useIndex;
        m->SelectInRegion({});
        EXPECT_TRUE(m->SelectedObjects.empty()) << useIndex;
    }
    auto m = hiddenMap();
    m->SelectedObjects = {3};
    // Adding an index already selected does not duplicate it. Toggling removes 3 and adds 5.
    m->AddToSelection(3);
    m->AddToSelection(4);
    EXPECT_EQ(m->SelectedObjects, (std::vector<int>{3, 4}));
    m->ToggleSelection(3);
    m->ToggleSelection(5);
    EXPECT_EQ(m->SelectedObjects, (std::vector<int>{4, 5}));
}
