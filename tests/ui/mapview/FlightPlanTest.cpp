// The zoom slider's scale stops and positions, and the flight of a map's view
// checked as a plan of steps.
#include "directory/TownOptions.h"
#include "map/control/Geovant.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/mapview/FlightPlan.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct StopsCase {
    double Min, Max;
    std::vector<float> Scales;
    std::vector<int> Positions;
};

TEST(ScaleStops, StopsAndPositionsFollowTheRange)
{
    const std::vector<StopsCase> cases = {
        {5, 3000, {5, 6, 26, 102, 770, 3000}, {0, 36, 65, 75, 95, 100}},
        {0.5, 70, {0.5f, 1, 5, 10, 25, 40, 70}, {0, 6, 36, 65, 75, 95, 100}},
        // The stop 3 equals the minimum; 770 replaces itself.
        {3, 770, {3, 3, 6, 26, 102, 770}, {0, 36, 65, 75, 95, 100}},
        {2, 400, {2, 3, 6, 26, 400}, {0, 36, 65, 75, 100}},
        // No stop inside the range: the minimum stays, the track keeps a span.
        {800, 1000, {800, 1000}, {0, 100}},
        // Eight entries have no layout of their own: evenly spread.
        {2, 5000, {2, 3, 6, 26, 102, 770, 1600, 5000}, {0, 14, 29, 43, 57, 71, 86, 100}},
    };
    for (const StopsCase& c : cases) {
        const TScaleStops stops = MakeScaleStops(c.Min, c.Max);
        EXPECT_EQ(stops.Scales, c.Scales) << c.Min << " " << c.Max;
        EXPECT_EQ(stops.Positions, c.Positions) << c.Min << " " << c.Max;
    }
}

TEST(ScaleStops, PositionsCountFromTheBottomBothWays)
{
    const TScaleStops stops = MakeScaleStops(2, 400);
    EXPECT_EQ(stops.ScaleToPosition(2), 0);
    EXPECT_EQ(stops.ScaleToPosition(400), 100);
    EXPECT_EQ(stops.ScaleToPosition(26), 75);
    EXPECT_FLOAT_EQ(stops.PositionToScale(0), 2);
    EXPECT_FLOAT_EQ(stops.PositionToScale(100), 400);
    EXPECT_FLOAT_EQ(stops.PositionToScale(75), 26);
    // Every integer position comes back from its own scale.
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(stops.ScaleToPosition(stops.PositionToScale(p)), p) << p;
    // Outside the stops: the nearest end, never a position off the track.
    EXPECT_EQ(stops.ScaleToPosition(1), 0);
    EXPECT_EQ(stops.ScaleToPosition(5000), 100);
    // Two equal stops: the segment's lower end.
    EXPECT_EQ(MakeScaleStops(3, 770).ScaleToPosition(3), 0);
}

TEST(ScaleSlider, ShowScaleMovesTheThumbWithoutEchoAndMoveThumbReports)
{
    TGeovant map;
    map.resize(400, 400);
    TLineMashtab bar(map, 300, 20);
    TOptions o;
    o.MinScale = 2;
    o.MaxScale = 400;
    bar.SetScales(o);
    bar.MinScale = 2;
    bar.MaxScale = 400;
    bar.StartScale = 10;
    bar.LoadImages();
    bar.Arrange();
    std::vector<float> changes;
    bar.OnChange = [&](float s) { changes.push_back(s); };

    bar.ShowScale(400);
    EXPECT_EQ(bar.ThumbY(), bar.ThumbTop);
    bar.ShowScale(2);
    EXPECT_EQ(bar.ThumbY(), bar.ThumbBottom);
    EXPECT_TRUE(changes.empty());

    bar.MoveThumb(-10000);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes.back(), 400);
    // A click at the bottom of the track gives the smallest scale.
    QLabel* track = bar.Piece(TLineMashtab::TrackPiece);
    QTest::mouseMove(track, QPoint(12, track->height() - 1));
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(12, track->height()));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes.back(), 2);

    // Pressing "+" moves the thumb up 10 pixels at once and repeats while held.
    QLabel* plus = bar.Piece(TLineMashtab::PlusPiece);
    QTest::mousePress(plus, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(bar.ThumbY(), bar.ThumbBottom - 10);
    EXPECT_TRUE(bar.RepeatTimer.isActive());
    EXPECT_GT(changes.back(), 2);
    QTest::mouseRelease(plus, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_FALSE(bar.RepeatTimer.isActive());
}

// Linear stops 0..100 over scales 10..1010: position p is scale 10 + 10 p.
TFlightSlider linearSlider()
{
    TFlightSlider s;
    s.ScaleToPosition = [](float scale) {
        return int(std::clamp(std::nearbyint((scale - 10) / 10.0), 0.0, 100.0));
    };
    s.PositionToScale = [](int p) { return float(10 + 10 * std::clamp(p, 0, 100)); };
    return s;
}

int count(const std::vector<TFlightStep>& steps, TFlightStep::TPhase phase)
{
    return int(std::count_if(steps.begin(), steps.end(), [phase](const TFlightStep& s) { return s.Phase == phase; }));
}

TEST(FlightPlan, AShortWayOnlyZooms)
{
    const TFlightStart start{500, 1000, 1000, 800, 10};
    const auto steps = FlightPlan(start, linearSlider(), 1005, 1003, 255);
    // Under 10 units: one travel step onto the target, no zoom out.
    ASSERT_EQ(count(steps, TFlightStep::Travel), 1);
    for (const TFlightStep& s : steps) {
        if (s.Phase == TFlightStep::ZoomOut) {
            EXPECT_EQ(s.Scale, 500);
        }
    }
    EXPECT_FLOAT_EQ(steps.back().X, 1005);
    EXPECT_FLOAT_EQ(steps.back().Y, 1003);
    // The target's rounded position: (255 - 10) / 10 = 24.5 goes to 24.
    EXPECT_EQ(steps.back().Scale, 250);
}

struct StepCase {
    double Dist;
    int Travel;
};

TEST(FlightPlan, StepCountsFollowTheDistance)
{
    const std::vector<StepCase> cases = {
        {5, 1},      // nint(5 / 120 + 1)
        {100, 5},    // 2, then nint(2 + 3)
        {1000, 10},  // 9, then nint(9 + 0.67)
        {3000, 26},  // 26, then nint(26 + 0.23)
        {5000, 30},  // 43 is capped
        {20000, 30},
    };
    for (const StepCase& c : cases) {
        const TFlightStart start{500, 0, 0, 800, 20};
        const auto steps = FlightPlan(start, linearSlider(), float(c.Dist), 0, 500);
        EXPECT_EQ(count(steps, TFlightStep::Travel), c.Travel) << c.Dist;
        // Travel runs in equal parts from the old centre to the target.
        const TFlightStep& first = *std::find_if(steps.begin(), steps.end(),
                                                 [](const TFlightStep& s) { return s.Phase == TFlightStep::Travel; });
        EXPECT_NEAR(first.X, c.Dist / c.Travel, 1e-3 * c.Dist) << c.Dist;
    }
}

TEST(FlightPlan, ZoomsOutToFitTheWayThenInToTheTarget)
{
    // 800 px over 2000 units: the way fits at scale 40 (position 3).
    const TFlightStart start{500, 0, 0, 800, 20};
    const auto steps = FlightPlan(start, linearSlider(), 2000, 0, 300);
    // pc 49, pm 3: z = nint(4.6 + 2) = 7, then nint(7 + 0.43) = 7.
    ASSERT_EQ(count(steps, TFlightStep::ZoomOut), 7);
    EXPECT_EQ(steps[0].Scale, 10 + 10 * std::nearbyint(49 + (3 - 49) / 7.0));
    EXPECT_EQ(steps[6].Scale, 40);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(steps[size_t(i)].X, 0);
        EXPECT_LE(steps[size_t(i)].Scale, 500);
    }
    // Travel at the zoomed-out scale; zoom in about the target, 20 ms after travel.
    for (const TFlightStep& s : steps) {
        if (s.Phase == TFlightStep::Travel) {
            EXPECT_EQ(s.Scale, 40);
        }
    }
    const auto zoomIn = std::find_if(steps.begin(), steps.end(),
                                     [](const TFlightStep& s) { return s.Phase == TFlightStep::ZoomIn; });
    ASSERT_NE(zoomIn, steps.end());
    EXPECT_EQ(zoomIn->PauseBefore, 20);
    EXPECT_EQ(zoomIn->Scale, 40);
    // pt 29, pm 3: z = nint(2.6 + 2) = 5, then nint(5 + 0.6) = 6; k = 6..0.
    EXPECT_EQ(count(steps, TFlightStep::ZoomIn), 7);
    EXPECT_EQ(steps.back().Scale, 300);
    EXPECT_EQ(steps.back().X, 2000);
}

TEST(FlightPlan, AFarWayZoomsOutToTheSliderMinimumAndNeverZoomsInFirst)
{
    const TFlightStart far{500, 0, 0, 800, 20};
    const auto steps = FlightPlan(far, linearSlider(), 0, 15000, 500);
    const auto travel = std::find_if(steps.begin(), steps.end(),
                                     [](const TFlightStep& s) { return s.Phase == TFlightStep::Travel; });
    EXPECT_EQ(travel->Scale, 20);
    // Already zoomed out further than the way needs: the scale is kept.
    const TFlightStart wide{30, 0, 0, 800, 20};
    for (const TFlightStep& s : FlightPlan(wide, linearSlider(), 100, 0, 30))
        EXPECT_EQ(s.Scale, 30);
}

} // namespace
