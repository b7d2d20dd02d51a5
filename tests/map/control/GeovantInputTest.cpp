/*
 * Tests how TGeovant handles pointer input: edge scroll zones and borders of the work area,
 * auto-scroll while the left button is held in a zone, middle-button panning, double-click rules,
 * pixel scrolling and the remembered mouse map position. A press on the map runs a loop that
 * returns only after the release, so those tests drive the loop with whilePressed: a 1 ms QTimer
 * that moves the pointer, checks progress and finally sends the release from inside the loop. Each
 * test can then check the state after QTest::mousePress returns, together with the event log
 * recorded by logEvents.
 */
#include "map/control/Geovant.h"

#include "map/control/MapCursors.h"
#include "tests/map/control/MapInputTestUtil.h"
#include "tests/support/SampleMap.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs `step` every millisecond while the press handler loops, until it
// returns true.
void whilePressed(QTimer& timer, std::function<bool()> step)
{
    timer.setInterval(1);
    // The lambda captures the timer by reference, so the timer must outlive the press that it
    // drives; its ticks only arrive while the press loop processes events.
    QObject::connect(&timer, &QTimer::timeout, [&timer, step = std::move(step)] {
        // Stopping after the step returns true keeps later ticks from calling the step again once
        // the release has been sent.
        if (step())
            timer.stop();
    });
    timer.start();
}

} // namespace

// ---- Work area and zones ---------------------------------------------------------------------

TEST(GeovantInput, ScrollZones)
{
    struct Case {
        int x, y;
        int zone;
    };
    auto m = std::make_unique<TGeovant>();
    // Zones are 30 pixels deep along each edge; the thirds decide corners, e.g. (30,99) has y
    // below 100 and is top-left (1004), while (30,100) is plain left (1000).
    m->resize(300, 300); // thirds at 100 and 200
    m->Options.SetZoneScroll(30);
    // Codes traced from the cases: 1000 left, 1001 top, 1002 right, 1003 bottom, 1004–1007 the
    // corners clockwise from top-left; (31,150) lies one pixel past the strip and gives 0.
    const Case cases[] = {
        {0, 150, 1000},   {30, 100, 1000}, {300, 150, 1002}, {270, 200, 1002}, {150, 0, 1001},  {100, 30, 1001},
        {150, 300, 1003}, {200, 270, 1003}, {0, 0, 1004},    {30, 99, 1004},   {99, 30, 1004},  {300, 0, 1005},
        {201, 30, 1005},  {300, 300, 1006}, {270, 201, 1006}, {0, 300, 1007},  {99, 270, 1007}, {31, 150, 0},
        {150, 150, 0},    {150, 31, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->ScrollZoneAt(c.x, c.y), c.zone) << c.x << "," << c.y;
    m->Options.SetBorderLeft(10);
    // The zone is measured from the border, so x 40 is 30 pixels into the work area that starts at
    // 10.
    EXPECT_EQ(m->ScrollZoneAt(40, 150), 1000);
    EXPECT_FALSE(m->InWorkArea(9, 150));
    EXPECT_TRUE(m->InWorkArea(10, 150));
    // Both a set mpNoScroll and a zero ZoneScroll turn every zone off.
    m->Options.SetmpNoScroll(true);
    EXPECT_EQ(m->ScrollZoneAt(0, 150), 0);
    m->Options.SetmpNoScroll(false);
    m->Options.SetZoneScroll(0);
    EXPECT_EQ(m->ScrollZoneAt(0, 150), 0);
}

TEST(GeovantInput, PressOutsideTheWorkAreaOnlySetsTheCursor)
{
    auto m = shownMap();
    m->SetInstrument(iDragMap);
    m->Options.SetBorderLeft(20);
    Log log;
    // Hovering inside the work area first gives the drag hand, so the later cursor change can only
    // come from the press over the border.
    hover(*m, {100, 150});
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::ZybHand));
    logEvents(*m, log);
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {5, 150});
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::crDefault));
    EXPECT_FALSE(m->DraggingMap());
    EXPECT_FALSE(m->AutoScrolling());
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {5, 150});
    EXPECT_FLOAT_EQ(m->XWind(), 0);
    // The press and release are still reported, though nothing scrolls or drags.
    EXPECT_EQ(log, (Log{"down 1 5,150", "up 1 5,150"}));
}

TEST(GeovantInput, AutoScrollFollowsThePointerUntilTheRelease)
{
    auto m = shownMap();
    m->Options.SetStepScroll(20);
    m->Options.SetDelayScroll(2);
    Log log;
    hover(*m, {10, 150});
    // In a zone the cursor number equals the zone code.
    ASSERT_EQ(m->ScrollZone(), 1000);
    EXPECT_EQ(m->MapCursor(), 1000);
    logEvents(*m, log);

    QTimer timer;
    int stage = 0, idleTicks = 0;
    float pausedX = 0, pausedY = 0;
    // Stage 0 waits for a left scroll and moves into the top zone; stage 1 waits for an up scroll
    // and moves to the middle; stage 2 idles 20 ticks, checks that auto-scroll is still on, then
    // releases.
    whilePressed(timer, [&] {
        switch (stage) {
        case 0: // scrolled left: on to the top zone
            if (m->XWind() >= 0)
                return false;
            QTest::mouseMove(m.get(), {200, 10});
            stage = 1;
            return false;
        case 1: // scrolled up: out of every zone, where the loop only waits
            if (m->YWind() >= 0)
                return false;
            QTest::mouseMove(m.get(), {200, 150});
            pausedX = m->XWind();
            pausedY = m->YWind();
            stage = 2;
            return false;
        default:
            if (++idleTicks < 20)
                return false;
            EXPECT_TRUE(m->AutoScrolling());
            QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {200, 150});
            return true;
        }
    });
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {10, 150});
    // Reaching stage 2 shows the press returned only after the release sent from inside the loop.
    ASSERT_EQ(stage, 2);
    EXPECT_FALSE(m->AutoScrolling());
    EXPECT_FALSE(m->StateMouseDown);
    // No step happened while the pointer was outside every zone.
    EXPECT_FLOAT_EQ(m->XWind(), pausedX);
    EXPECT_FLOAT_EQ(m->YWind(), pausedY);
    // Whole steps of StepScroll pixels.
    EXPECT_FLOAT_EQ(std::fmod(m->XWind(), 20.0f), 0);
    EXPECT_FLOAT_EQ(std::fmod(m->YWind(), 20.0f), 0);
    // At least down, before scroll, two moves, up and after scroll are logged; the scroll brackets
    // the whole held press.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log.front(), "down 1 10,150");
    EXPECT_EQ(log[1], "before scroll");
    EXPECT_EQ(log[log.size() - 2], "up 1 200,150");
    EXPECT_EQ(log.back(), "after scroll");
}

TEST(GeovantInput, AutoScrollPausesWhileThePointerIsOutsideTheControl)
{
    auto m = shownMap();
    m->Options.SetStepScroll(20);
    m->Options.SetDelayScroll(2);
    hover(*m, {10, 150});
    ASSERT_EQ(m->ScrollZone(), 1000);
    QTimer timer;
    int stage = 0, idleTicks = 0;
    float outsideX = 0;
    whilePressed(timer, [&] {
        if (stage == 0) {
            if (m->XWind() >= 0)
                return false;
            // Past the left edge, where no zone is: the scrolling stops.
            QTest::mouseMove(m.get(), {-40, 150});
            stage = 1;
            return false;
        }
        if (stage == 1) {
            // The position is taken at the third idle tick to let a step already under way finish;
            // 27 ticks later it must not have moved.
            if (++idleTicks == 3)
                outsideX = m->XWind();
            if (idleTicks < 30)
                return false;
            EXPECT_TRUE(m->AutoScrolling());
            EXPECT_EQ(m->ScrollZone(), 0);
            EXPECT_FLOAT_EQ(m->XWind(), outsideX);
            // Back in the zone it goes on.
            QTest::mouseMove(m.get(), {10, 150});
            stage = 2;
            return false;
        }
        // Scrolling must resume past the paused position before the release.
        if (m->XWind() >= outsideX)
            return false;
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {10, 150});
        return true;
    });
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {10, 150});
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(m->AutoScrolling());
    EXPECT_LT(m->XWind(), outsideX);
}

// ---- Middle-button pan -------------------------------------------------------------------------

TEST(GeovantInput, PanStepGrowsWithTheDistance)
{
    using S = TGeovant::TPanStep;
    struct Case {
        QPoint p;
        S step;
    };
    const QPoint o(200, 150);
    // Direction codes: 0 left, 1 up, 2 right, 3 down, 4–7 the diagonals. A straight step takes the
    // offset on its own axis, e.g. (90,-10) gives 90 right; a diagonal takes the rounded offset
    // length, e.g. (30,-30) gives 42 and (30,31) gives 43. The centre gives an empty step.
    const Case cases[] = {
        {{290, 140}, {2, 90, 0, TZybMapCursors::ZybScrRight}}, // 10 < 60: straight right
        {{110, 160}, {0, 90, 0, TZybMapCursors::ZybScrLeft}},
        {{210, 100}, {1, 0, 50, TZybMapCursors::ZybScrUp}},
        {{200, 170}, {3, 0, 20, TZybMapCursors::ZybScrDown}},
        {{230, 120}, {5, 42, 42, TZybMapCursors::ZybScrRightUp}}, // beyond l = 20 on both axes
        {{170, 120}, {4, 42, 42, TZybMapCursors::ZybScrLeftUp}},
        {{170, 180}, {7, 42, 42, TZybMapCursors::ZybScrLeftDown}},
        {{230, 181}, {6, 43, 43, TZybMapCursors::ZybScrRightDown}},
        {{230, 170}, {3, 0, 20, TZybMapCursors::ZybScrDown}}, // 20 neither beyond nor within l = 20
        {{300, 150}, {2, 100, 0, TZybMapCursors::ZybScrRight}},
        {{200, 150}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGeovant::PanStepFor(o, c.p), c.step) << c.p.x() << "," << c.p.y();
}

TEST(GeovantInput, MiddleButtonPansUntilTheRelease)
{
    auto m = shownMap();
    m->Options.SetDelayScroll(2);
    // With the hand chosen, a middle-button pan must still not start a map drag.
    m->SetInstrument(iDragMap); // no instrument takes part in a pan
    Log log;
    hover(*m, {200, 150});
    logEvents(*m, log);
    QTimer timer;
    int cursorWhilePanning = 0;
    bool moved = false;
    whilePressed(timer, [&] {
        if (!moved) {
            // (290,140) is the straight-right case of the table, so each step is 90 pixels.
            QTest::mouseMove(m.get(), {290, 140});
            moved = true;
            return false;
        }
        // Waiting for 180 lets at least two steps pass before the release.
        if (m->XWind() < 180)
            return false;
        cursorWhilePanning = m->MapCursor();
        EXPECT_TRUE(m->Panning());
        QTest::mouseRelease(m.get(), Qt::MiddleButton, {}, {290, 140});
        return true;
    });
    QTest::mousePress(m.get(), Qt::MiddleButton, {}, {200, 150});
    EXPECT_FALSE(m->Panning());
    EXPECT_FALSE(m->DraggingMap());
    EXPECT_EQ(cursorWhilePanning, int(TZybMapCursors::ZybScrRight));
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::crDefault));
    EXPECT_FLOAT_EQ(std::fmod(m->XWind(), 90.0f), 0); // steps of 90 pixels right
    // The -10 vertical offset is dropped by a straight step.
    EXPECT_FLOAT_EQ(m->YWind(), 0);
    // A single before/after scroll pair brackets the whole pan.
    const Log want = {"down 4 200,150", "before scroll", "move 290,140", "up 4 290,140", "after scroll"};
    EXPECT_EQ(log, want);
}

// The program ends (its main window closed, SIGTERM) while the map scrolls under a
// held button: every wait returns at once from then on, and the scroll ends
// instead of going round for ever without one.
TEST(GeovantInput, ScrollingUnderAHeldButtonEndsWithTheProgram)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint press, pointer;
    };
    const Case cases[] = {
        {"edge scroll", Qt::LeftButton, {10, 150}, {10, 150}},
        {"middle-button pan", Qt::MiddleButton, {200, 150}, {290, 140}},
    };
    for (const Case& c : cases) {
        auto m = shownMap();
        m->Options.SetDelayScroll(2);
        m->SetInstrument(iDragMap);
        hover(*m, c.press);
        // Each turn of the scroll sets the cursor; past the end turns are
        // counted, and a scroll still going round is ended by the release.
        int turnsAfterEnd = -1;
        m->OnCursorChange = [&](int&, bool&) {
            // Ten thousand turns after the end count as an endless loop; the release then breaks
            // it so the test can report instead of hanging.
            if (turnsAfterEnd >= 0 && ++turnsAfterEnd == 10000) {
                ADD_FAILURE() << c.name << " went on after the program ended";
                QTest::mouseRelease(m.get(), c.button, {}, c.pointer);
            }
        };
        QTimer timer;
        bool moved = false;
        whilePressed(timer, [&] {
            if (!moved) {
                QTest::mouseMove(m.get(), c.pointer);
                moved = true;
                return false;
            }
            // The program is ended only once the map has really scrolled.
            if (m->XWind() == 0)
                return false;
            turnsAfterEnd = 0;
            // Exiting from inside the press loop is the situation under test: waits return at once
            // from then on.
            QCoreApplication::exit(0);
            return true;
        });
        bool returned = false;
        // The press is queued so that it runs inside exec, the way a real press runs inside the
        // program's loop.
        QTimer::singleShot(0, m.get(), [&] {
            QTest::mousePress(m.get(), c.button, {}, c.press);
            returned = true;
        });
        // The program's loop, which the end leaves once the press has returned.
        QCoreApplication::exec();
        EXPECT_TRUE(returned) << c.name;
        EXPECT_GE(turnsAfterEnd, 0) << c.name;
        EXPECT_FALSE(m->AutoScrolling()) << c.name;
        EXPECT_FALSE(m->Panning()) << c.name;
    }
}

// ---- Double click and keys ---------------------------------------------------------------------

TEST(GeovantInput, DoubleClickRules)
{
    struct Case {
        const char* what;
        TInstrument instrument;
        tZybCancelAction cancel;
        bool measureCleared;
        bool secondPressIgnored;
    };
    const Case cases[] = {
        {"measure ends on a double click", iMeasure, zybDblClick, true, true},
        {"measure with the right-button rule", iMeasure, zybRightButton, false, true},
        {"hand with the right-button rule", iDragMap, zybRightButton, false, true},
        {"hand: nothing to finish", iDragMap, zybDblClick, false, false},
        {"pick: never", iPick, zybRightButton, false, false},
    };
    for (const Case& c : cases) {
        auto m = shownMap();
        m->SetInstrument(c.instrument);
        m->Options.SetCancelAction(c.cancel);
        // Three points make a cleared measurement visible.
        m->MeasurePoints = {{1, 1}, {2, 2}, {3, 3}};
        int downs = 0, scrolls = 0, dblClicks = 0;
        m->OnMouseDown = [&](TGeovant&, Qt::MouseButton, TShiftState, int, int) { ++downs; };
        m->OnBeforeScroll = [&](TGeovant&) { ++scrolls; };
        m->OnDblClick = [&](TMyImage&) { ++dblClicks; };
        const QPoint p(100, 100);
        QTest::mousePress(m.get(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, p);
        const int scrollsBefore = scrolls;
        // The double click is built by hand so that it reaches the widget as a MouseButtonDblClick
        // event.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), m->mapToGlobal(QPointF(p)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m.get(), &dbl);
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, p);
        EXPECT_EQ(dblClicks, 1) << c.what;
        // One count is from the first press and one from the double-click press.
        EXPECT_EQ(downs, 2) << c.what; // the event fires even for an ignored press
        EXPECT_EQ(m->MeasurePoints.empty(), c.measureCleared) << c.what;
        // With the hand, a scroll on the second press means it started a drag instead of being
        // ignored.
        if (c.instrument == iDragMap) {
            EXPECT_EQ(scrolls - scrollsBefore, c.secondPressIgnored ? 0 : 1) << c.what;
        }
        // The flag holds for one press only.
        QTest::mouseClick(m.get(), Qt::LeftButton, {}, p);
        if (c.instrument == iDragMap) {
            EXPECT_EQ(scrolls - scrollsBefore, c.secondPressIgnored ? 1 : 2) << c.what;
        }
    }
}

// ---- Pixel scroll --------------------------------------------------------------------------------

TEST(GeovantInput, ScrollByRedrawsOnlyTheUncoveredStrips)
{
    // Polygons on whole map units, so that a shifted picture and a fresh one
    // round every corner alike.
    const auto fill = [](TGeovant& m) {
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 9; ++j) {
                // Widths of 17+i on 50-unit cells give corners on whole map units at scale 100.
                TZYBMapObjectMem o = rect(m, i * 50.0f + 5, j * 50.0f + 5, i * 50.0f + 5 + 17 + i, j * 50.0f + 40, j % 3);
                o.Brush.Color = 0x101010 * (i % 8) + 0x30 * j;
                o.Pen.Color = 0xFFFFFF - o.Brush.Color;
                m.Objects().push_back(o);
            }
        m.ComputeExtent();
    };
    // Each of the eight directions is tried, with offsets 37 and 23 that are not multiples of any
    // cell.
    for (int direction = 0; direction < 8; ++direction) {
        TGeovant scrolled;
        scrolled.resize(300, 200);
        fill(scrolled);
        scrolled.SetScale(100);
        scrolled.SetXWind(100);
        scrolled.SetYWind(100);
        int painted = 0;
        scrolled.OnPaintObject = [&](const TZYBMapObjectMem&, const TZYBMapObjectMem&, quint8&, TPen&, TBrush&,
                                     bool) { ++painted; };
        // Only objects inside the strips that the shift uncovers should be painted again.
        scrolled.ScrollBy(direction, 37, 23);
        const int partial = painted;

        TGeovant fresh;
        fresh.resize(300, 200);
        fill(fresh);
        fresh.SetScale(100);
        // The fresh map shows the same window, so any pixel difference comes from the shifted
        // copy.
        fresh.SetXWind(scrolled.XWind());
        fresh.SetYWind(scrolled.YWind());
        painted = 0;
        fresh.OnPaintObject = scrolled.OnPaintObject;
        fresh.NeedRedraw = true;
        fresh.Redraw();
        EXPECT_LT(partial, painted) << direction;
        EXPECT_EQ(scrolled.Picture(), fresh.Picture()) << direction;
    }
}

TEST(GeovantInput, PanEndsOnAReleaseOverTheBorder)
{
    auto m = shownMap();
    m->Options.SetDelayScroll(2);
    // Pointer y 20 lies over the 40-pixel top border, outside the work area, yet still sets an
    // upward pan.
    m->Options.SetBorderTop(40);
    int after = 0;
    m->OnAfterScroll = [&](TGeovant&) { ++after; };
    hover(*m, {200, 150});
    QTimer timer;
    int ticks = 0;
    whilePressed(timer, [&] {
        if (++ticks == 1) {
            QTest::mouseMove(m.get(), {200, 20});
            return false;
        }
        if (m->YWind() >= 0)
            return false;
        // Over the top border, outside the work area.
        QTest::mouseRelease(m.get(), Qt::MiddleButton, {}, {200, 20});
        return true;
    });
    QTest::mousePress(m.get(), Qt::MiddleButton, {}, {200, 150});
    EXPECT_FALSE(m->Panning());
    EXPECT_FALSE(m->StateMouseDown);
    // The release over the border ends the pan with exactly one after-scroll event.
    EXPECT_EQ(after, 1);
    const float y = m->YWind();
    // A 20 ms wait proves no scroll goes on after the release.
    QTest::qWait(20);
    EXPECT_FLOAT_EQ(m->YWind(), y);
}

TEST(GeovantInput, GrassTextureIsDrawn)
{
    TGeovant m;
    m.resize(60, 40);
    m.Options.SetTexture(true);
    QImage grass(4, 4, QImage::Format_RGB32);
    grass.fill(QColor(200, 10, 10));
    m.SetGrass(grass);
    // Refilling the source afterwards shows the map copied it.
    grass.fill(Qt::blue); // the map keeps its own copy
    // With no objects, the middle pixel shows the texture.
    EXPECT_EQ(QColor(m.Picture().pixel(30, 20)), QColor(200, 10, 10));
    EXPECT_EQ(QColor(m.Grass.pixel(0, 0)), QColor(200, 10, 10));
}

TEST(GeovantInput, WithoutZonesEdgePressesReachTheInstrument)
{
    for (const bool noScroll : {false, true}) {
        auto m = shownMap();
        m->SetInstrument(iDragMap);
        // Zones are turned off in both ways the options allow.
        if (noScroll)
            m->Options.SetmpNoScroll(true);
        else
            m->Options.SetZoneScroll(0);
        int before = 0;
        m->OnBeforeScroll = [&](TGeovant&) { ++before; };
        // x 3 would lie in the left zone, so the hand cursor shows the zones are gone.
        hover(*m, {3, 150});
        EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::ZybHand)) << noScroll;
        QTest::mousePress(m.get(), Qt::LeftButton, {}, {3, 150});
        EXPECT_FALSE(m->AutoScrolling()) << noScroll;
        EXPECT_TRUE(m->DraggingMap()) << noScroll;
        QTest::mouseMove(m.get(), {13, 150});
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {13, 150});
        EXPECT_EQ(before, 1) << noScroll;
        // Dragging 10 pixels right moves the window 10 map units left at the default scale.
        EXPECT_FLOAT_EQ(m->XWind(), -10) << noScroll;
    }
}

TEST(GeovantInput, TheMouseMapPositionIsWhereTheWorkAreaLastSawThePointer)
{
    auto m = shownMap();
    // Without zones, hovering near an edge cannot start a scroll that would move the window.
    m->Options.SetZoneScroll(0);
    m->Options.SetBorderTop(40);
    hover(*m, {120, 100});
    // At the default window and scale a pixel and a map unit coincide.
    EXPECT_FLOAT_EQ(m->GetMouseMapX(), 120);
    EXPECT_FLOAT_EQ(m->GetMouseMapY(), 100);
    // Over the border, and after the view moved: still the point last seen inside.
    QTest::mouseMove(m.get(), {150, 10});
    // Direction 2 shifts the window 30 units in x only, as the later check shows.
    m->ScrollBy(2, 30, 30);
    EXPECT_FLOAT_EQ(m->GetMouseMapX(), 120);
    EXPECT_FLOAT_EQ(m->GetMouseMapY(), 100);
    QTest::mouseMove(m.get(), {150, 60});
    // 150 plus the 30-unit shift gives 180; y is unchanged.
    EXPECT_FLOAT_EQ(m->GetMouseMapX(), 180);
    EXPECT_FLOAT_EQ(m->GetMouseMapY(), 60);
}
