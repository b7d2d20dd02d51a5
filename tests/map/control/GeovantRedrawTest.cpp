/*
 * Exercises how TGeovant rebuilds its back buffer and shows it: paint order across planes, road
 * casings and 3D extrusions, where a fill lands for a given scale and window origin, filter and
 * size cut-offs, blink substitutes, redraws limited to rectangles, suspended, reentrant and
 * throwing redraws, and the selection overlay. Each test makes its own map with the fixture's
 * makeMap and load, then reads either paintLog, the (object id, casing flag) pairs in paint order,
 * or single colours through pixelAt.
 */
#include "map/control/Geovant.h"
#include "tests/map/MapDrawFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace mapdraw;

TEST(GeovantRedraw, PlanesInOrderAndCasingsBeforeInnerLines)
{
    // The scene runs with the spatial index off and on, so the paint order must not depend on how
    // objects are collected.
    for (const bool index : {false, true}) {
        auto m = makeMap();
        m->SetUseIndex(index);
        // The sixth box argument, 64 for object 1 and -64 for object 2, is what puts them at the
        // two ends of the expected order; roads 3 and 4 cross at (100, 80).
        load(*m, {box(1, 10, 10, 40, 40, 64), box(2, 20, 20, 60, 60, -64), road(3, {0, 80}, {190, 80}),
                  road(4, {100, 0}, {100, 140}), box(5, 120, 10, 150, 40)});
        // Object 2 comes first, then the casing passes (flag true) of both roads, box 5, both
        // inner lines, and object 1 last, so every casing is finished before any inner line
        // starts.
        const std::vector<std::pair<int, bool>> want = {{2, false}, {3, true}, {4, true}, {5, false},
                                                         {3, false}, {4, false}, {1, false}};
        EXPECT_EQ(paintLog(*m), want) << "index " << index;
        // Both inner lines lie over both casings where the roads cross.
        EXPECT_EQ(pixelAt(*m, 100, 80), TColor(0xFFFFFF));
    }
}

TEST(GeovantRedraw, BuildingFillWhereItBelongs)
{
    // At scale 200 one map unit is two pixels, and map (50, 80) sits at the window's top-left
    // corner.
    auto m = makeMap(400, 300);
    load(*m, {box(1, 100, 100, 200, 150, 0, 0x3366CC)});
    m->SetScale(200);
    m->SetXWind(50);
    m->SetYWind(80);
    // Map (150, 125) is window ((150 - 50) x 2, (125 - 80) x 2).
    EXPECT_EQ(pixelAt(*m, 200, 90), TColor(0x3366CC));
    // (104, 44) is map (50 + 52, 80 + 22) = (102, 102), just inside the box's corner at (100,
    // 100).
    EXPECT_EQ(pixelAt(*m, 104, 44), TColor(0x3366CC));
    // (96, 90) is map (98, 125), two units left of the box.
    EXPECT_EQ(pixelAt(*m, 96, 90), kBackground);
    // (200, 144) is map (150, 152), two units below the box's lower edge.
    EXPECT_EQ(pixelAt(*m, 200, 144), kBackground);
    EXPECT_FALSE(m->NeedRedraw);
}

TEST(GeovantRedraw, FilteringAndSizeRules)
{
    // One filter setup and the ids it should let through, in paint order.
    struct Case {
        const char* name;
        bool filter;
        std::vector<int> types; // set in the filter set
        int refuse;             // id OnFilteredObject hides, 0 none
        std::vector<int> drawn;
    };
    // Object 3 never shows up because the size rule drops it; an empty type set with the filter on
    // hides even the note.
    const Case cases[] = {
        {"no filter", false, {}, 0, {1, 2, 4}},
        {"empty set", true, {}, 0, {}},
        {"one type", true, {2}, 0, {2}},
        {"handler hides", true, {1, 2, 3, 4}, 1, {2, 4}},
    };
    for (const Case& c : cases) {
        auto m = makeMap();
        // Notes are drawn from scale 50 up, so note 4 passes at the default scale 100.
        m->Options.SetMinScaleIcon(50);
        // 3 is two pixels wide at scale 100: below ObjectView.
        load(*m, {box(1, 10, 10, 40, 40), box(2, 50, 10, 90, 40), box(3, 100, 10, 102, 12), note(4, 150, 60)});
        m->SetFilter(c.filter);
        // Every type from 1 to 4 is written on each round, so a case starts with exactly its own
        // set.
        for (int t : {1, 2, 3, 4})
            m->SetFilterType(t, std::find(c.types.begin(), c.types.end(), t) != c.types.end());
        m->OnFilteredObject = [&](const TZYBMapObjectMem& o, bool& visible) {
            // Loaded ids start at 1, so refuse 0 hides nothing.
            if (o.ID == c.refuse)
                visible = false;
        };
        std::vector<int> drawn;
        for (const auto& [id, casing] : paintLog(*m))
            drawn.push_back(id);
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // With nothing drawn, a point inside box 1 must still show the background.
        if (c.drawn.empty()) {
            EXPECT_EQ(pixelAt(*m, 25, 25), kBackground) << c.name;
        }
    }
    // Below MinScaleIcon notes are not drawn.
    auto m = makeMap();
    // 150 is above the default scale 100, so the note falls below the icon threshold.
    m->Options.SetMinScaleIcon(150);
    load(*m, {note(4, 50, 50)});
    EXPECT_TRUE(paintLog(*m).empty());
}

TEST(GeovantRedraw, NoteOutsideTheWindowIsStillOffered)
{
    auto m = makeMap();
    // Both objects lie far off screen; the note is still handed to painting, the box is not.
    load(*m, {note(7, 5000, 5000), box(8, 3000, 3000, 3100, 3100)});
    std::vector<std::pair<int, bool>> want = {{7, false}};
    EXPECT_EQ(paintLog(*m), want);
}

TEST(GeovantRedraw, BlinkingSubstitute)
{
    auto m = makeMap();
    load(*m, {box(1, 10, 10, 60, 60, 0, 0x112233), box(2, 100, 10, 150, 60, 0, 0x00FF00)});
    // Position 0 of the object list is box 1.
    m->SetBlinkObjects(std::vector<int>{0});
    std::vector<TZYBMapBrush> offered;
    m->OnBlinkObject = [&](const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush& brush) { offered.push_back(brush); };

    // With the phase on, box 1 leaves the paint log and is drawn as a substitute whose brush is
    // first offered to OnBlinkObject.
    m->BlinkTimer(); // phase on
    ASSERT_TRUE(m->BlinkPhase());
    std::vector<std::pair<int, bool>> want = {{2, false}};
    EXPECT_EQ(paintLog(*m), want);
    ASSERT_FALSE(offered.empty());
    // Each colour channel is inverted: 0x112233 ^ 0xFFFFFF is 0xEEDDCC.
    EXPECT_EQ(TColor(offered.back().Color), TColor(0x112233 ^ 0xFFFFFF));
    EXPECT_EQ(pixelAt(*m, 35, 35), TColor(0x112233 ^ 0xFFFFFF));
    // The stored record keeps its colours.
    EXPECT_EQ(TColor(m->Objects()[0].Brush.Color), TColor(0x112233));

    // A handler that rewrites the brush decides the substitute's colour on the next rebuild.
    m->OnBlinkObject = [](const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush& brush) { brush.Color = 0x0000FF; };
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(pixelAt(*m, 35, 35), TColor(0x0000FF));

    offered.clear();
    m->OnBlinkObject = [&](const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush& brush) { offered.push_back(brush); };
    // With the phase off, box 1 is painted normally again and OnBlinkObject is not called.
    m->BlinkTimer(); // phase off: the plain copy, with its event
    ASSERT_FALSE(m->BlinkPhase());
    want = {{1, false}, {2, false}};
    EXPECT_EQ(paintLog(*m), want);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(pixelAt(*m, 35, 35), TColor(0x112233));
}

TEST(GeovantRedraw, RedrawRectsTouchOnlyTheirRectangles)
{
    auto m = makeMap();
    load(*m, {box(1, 10, 10, 190, 140, 0, 0x112233)});
    int before = 0, after = 0;
    m->OnBeforeRisovan = [&](TCanvas&) { ++before; };
    m->OnAfterRisovan = [&](TCanvas&) { ++after; };
    // Changed in the record only, so the new colour appears just where a rectangle is repainted.
    m->Objects()[0].Brush.Color = 0x00AA00;
    const TRect rects[] = {{0, 0, 50, 50}, {150, 100, 200, 150}};
    m->NeedRedraw = true;
    m->RedrawRects(rects);
    // OnBeforeRisovan runs once per rectangle, OnAfterRisovan once for the whole call.
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(m->NeedRedraw);
    EXPECT_EQ(pixelAt(*m, 30, 30), TColor(0x00AA00));
    EXPECT_EQ(pixelAt(*m, 170, 120), TColor(0x00AA00));
    // (5, 5) lies in the first rectangle but outside the box, so it is repainted as background.
    EXPECT_EQ(pixelAt(*m, 5, 5), kBackground);
    // (100, 75) and (60, 30) lie outside both rectangles and keep the old colour.
    EXPECT_EQ(pixelAt(*m, 100, 75), TColor(0x112233));
    EXPECT_EQ(pixelAt(*m, 60, 30), TColor(0x112233));
}

TEST(GeovantRedraw, DisabledAndReentrantCallsReturn)
{
    auto m = makeMap();
    load(*m, {box(1, 10, 10, 60, 60)});
    const QImage shown = m->Picture().copy();
    m->BeginUpdate();
    m->SetBackgroundColor(0x0000FF);
    // While updates are suspended, Redraw only leaves NeedRedraw set; EndUpdate then performs the
    // pending rebuild with the blue background.
    m->Redraw();
    EXPECT_TRUE(m->NeedRedraw);
    EXPECT_EQ(m->Picture(), shown);
    m->EndUpdate();
    EXPECT_EQ(pixelAt(*m, 100, 100), TColor(0x0000FF));

    int rebuilds = 0;
    // A Redraw called from inside OnAfterRisovan must not start a second rebuild.
    m->OnAfterRisovan = [&](TCanvas&) {
        ++rebuilds;
        m->NeedRedraw = true;
        m->Redraw();
    };
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(rebuilds, 1);

    // A throwing handler leaves the map able to rebuild.
    m->OnAfterRisovan = [](TCanvas&) { throw 1; };
    m->NeedRedraw = true;
    // The exception reaches the caller, yet the next Redraw rebuilds, so the reentry guard is
    // released on the way out.
    EXPECT_ANY_THROW(m->Redraw());
    m->OnAfterRisovan = [&](TCanvas&) { ++rebuilds; };
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(rebuilds, 2);
}

TEST(GeovantRedraw, ExtrudedPolygonsAfterTheFlatOnesOfTheirPlane)
{
    auto m = makeMap();
    m->Options.SetView3D(true);
    // Extrusion starts at scale 50, so at the default 100 objects 1 and 3, with height 10, are
    // extruded.
    m->Options.SetMinScale3D(50);
    TZYBMapObjectMem tall = box(1, 10, 10, 40, 40);
    tall.Height = 10;
    TZYBMapObjectMem nearTall = box(3, 120, 10, 150, 40);
    nearTall.Height = 10;
    load(*m, {tall, box(2, 60, 10, 90, 40), nearTall});
    std::vector<int> drawn;
    for (const auto& [id, casing] : paintLog(*m))
        drawn.push_back(id);
    // Flat first, then the farthest from the reference line far to the left.
    const std::vector<int> want = {2, 3, 1};
    // Box 2 stays flat and comes first; of the extruded pair, 3 at x 120..150 is drawn before 1 at
    // x 10..40.
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(m->Plane3DList(0).size(), 2u);

    // Below MinScale3D nothing is extruded.
    m->Options.SetMinScale3D(500);
    // Called only for the rebuild it triggers; the log is not needed.
    paintLog(*m);
    EXPECT_TRUE(m->Plane3DList(0).empty());
    // With the threshold at 500, above scale 100, all three objects stay in plane 0's flat list.
    EXPECT_EQ(m->PlaneList(0).size(), 3u);
}

TEST(GeovantPaint, GrowingRedrawsOnlyTheUncoveredStrips)
{
    auto m = makeMap(100, 80);
    load(*m, {box(1, 0, 0, 300, 300, 0, 0x112233)});
    // Changed behind the map's back: only newly uncovered pixels show it.
    m->Objects()[0].Brush.Color = 0x00AA00;
    // Growing to 150 x 120 repaints only the new strips: pixels from the old 100 x 80 buffer keep
    // 0x112233, while x over 100 or y over 80 shows the record's new colour.
    m->resize(150, 120);
    const QImage shot = m->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(150, 120));
    EXPECT_EQ(FromQColor(QColor(shot.pixel(50, 40))), TColor(0x112233));
    EXPECT_EQ(FromQColor(QColor(shot.pixel(120, 40))), TColor(0x00AA00));
    EXPECT_EQ(FromQColor(QColor(shot.pixel(50, 100))), TColor(0x00AA00));
    EXPECT_FALSE(m->NeedRedraw);
}

TEST(GeovantPaint, SelectionIsDrawnOnTheWindowOnly)
{
    auto m = makeMap();
    load(*m, {box(1, 40, 40, 120, 100, 0, 0x808080)});
    // The box is copied into Buffer and SelectedObject is set; the checks below expect a frame and
    // handles around window (40, 40)-(120, 100).
    m->Buffer = m->Objects()[0];
    m->SelectedObject = true;
    m->SetTypeOperand(0);
    const QImage buffer = m->Picture().copy();
    // Pixels changed by the overlay, within a box around a window point.
    const auto changed = [&](const QImage& shot, int cx, int cy, int r) {
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                n += shot.pixel(x, y) != buffer.pixel(x, y);
        return n;
    };
    QImage shot = m->grab().toImage();
    EXPECT_GT(changed(shot, 80, 40, 1), 0);  // the frame line
    // More than 24 changed pixels around the corner is taken as a handle rather than the frame
    // line alone.
    EXPECT_GT(changed(shot, 40, 40, 5), 24); // a corner handle
    EXPECT_GT(changed(shot, 80, 100, 5), 24); // an edge handle
    // A 21 x 21 square in the box's middle is untouched.
    EXPECT_EQ(changed(shot, 80, 70, 10), 0);
    // The overlay reaches only the grabbed image; the back buffer is unchanged.
    EXPECT_EQ(m->Picture(), buffer);

    // Locked objects under mpLocked get the frame without handles.
    m->Buffer.Locked = 1;
    m->Options.SetmpLocked(true);
    shot = m->grab().toImage();
    EXPECT_GT(changed(shot, 80, 40, 1), 0);
    EXPECT_LT(changed(shot, 80, 100, 5), 24); // the frame line only

    m->SelectedObject = false;
    shot = m->grab().toImage();
    EXPECT_EQ(changed(shot, 80, 40, 5), 0);
}

TEST(GeovantRedraw, EventsFollowTheSteps)
{
    auto m = makeMap();
    m->Options.SetView3D(true);
    m->Options.SetMinScale3D(50);
    // Filter and 3D are both on, so the filter and height steps take part in the rebuild.
    m->SetFilter(true);
    load(*m, {box(1, 10, 10, 40, 40)});
    std::vector<std::string> events;
    m->OnBeforeRisovan = [&](TCanvas&) { events.push_back("before"); };
    m->OnFilteredObject = [&](const TZYBMapObjectMem&, bool&) { events.push_back("filtered"); };
    m->OnHeightObject = [&](const TZYBMapObjectMem&, float&) { events.push_back("height"); };
    m->OnPaintBackground = [&](TCanvas&, float X1, float Y1, float X2, float Y2) {
        events.push_back("background");
        // The window, not the grown collection rectangle.
        EXPECT_FLOAT_EQ(X1, 0);
        EXPECT_FLOAT_EQ(Y1, 0);
        EXPECT_FLOAT_EQ(X2, 200);
        EXPECT_FLOAT_EQ(Y2, 150);
    };
    m->OnPaintObject = [&](auto&&...) { events.push_back("paint"); };
    m->OnAfterRisovan = [&](TCanvas&) { events.push_back("after"); };
    m->NeedRedraw = true;
    m->Redraw();
    // The painter asks for the height again while it draws the polygon.
    const std::vector<std::string> want = {"before", "filtered", "height", "background", "height", "paint", "after"};
    EXPECT_EQ(events, want);
}

TEST(GeovantPaint, TheApplicationDrawsUnderTheSelection)
{
    auto m = makeMap();
    load(*m, {box(1, 40, 40, 120, 100, 0, 0x808080)});
    m->Buffer = m->Objects()[0];
    m->SelectedObject = true;
    m->SetTypeOperand(0);
    // The handler whitens the screen image before the overlay is drawn, so the box's middle shows
    // white.
    m->OnBeforePaint = [](QImage& screen) { screen.fill(Qt::white); };
    const QImage shot = m->grab().toImage();
    EXPECT_EQ(shot.pixel(80, 70) & 0xFFFFFF, 0xFFFFFFu);
    // A corner handle, drawn after the handler, shows on its white.
    int handle = 0;
    // Counts non-white pixels in the 11 x 11 square around the corner (40, 40).
    for (int y = 35; y <= 45; ++y)
        for (int x = 35; x <= 45; ++x)
            handle += (shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_GT(handle, 24);
}
