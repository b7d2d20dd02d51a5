// The hand: a press takes hold of the map, moves drag the view, the release lets go.
#include "map/control/Geovant.h"

#include "map/control/MapCursors.h"
#include "tests/map/control/MapInputTestUtil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(HandInstrument, HandDragMovesTheWindowWithThePointer)
{
    struct Case {
        const char* what;
        double scale;
        QPoint from, to;
        float dxw, dyw;
    };
    const Case cases[] = {
        {"right, one axis", 100, {100, 100}, {130, 100}, -30, 0},
        {"up, one axis, scale 200", 200, {200, 150}, {200, 125}, 0, 12.5f},
        {"both axes", 100, {100, 100}, {140, 70}, -40, 30},
        {"both axes, scale 50", 50, {100, 100}, {120, 130}, -40, -60},
    };
    for (const Case& c : cases) {
        auto m = shownMap(c.scale);
        m->SetInstrument(iDragMap);
        Log log;
        int scaleChanges = 0;
        hover(*m, c.from);
        EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::ZybHand)) << c.what;
        logEvents(*m, log);
        m->OnChangeScale = [&](TGeovant&) { ++scaleChanges; };
        const float x0 = m->XWind(), y0 = m->YWind();
        QTest::mousePress(m.get(), Qt::LeftButton, {}, c.from);
        EXPECT_TRUE(m->DraggingMap()) << c.what;
        EXPECT_TRUE(m->StateMouseDown) << c.what;
        // Halfway, then the rest: every move follows the pointer from the press.
        QTest::mouseMove(m.get(), (c.from + c.to) / 2);
        QTest::mouseMove(m.get(), c.to);
        EXPECT_FLOAT_EQ(m->XWind(), x0 + c.dxw) << c.what;
        EXPECT_FLOAT_EQ(m->YWind(), y0 + c.dyw) << c.what;
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, c.to);
        EXPECT_FALSE(m->DraggingMap()) << c.what;
        EXPECT_FALSE(m->StateMouseDown) << c.what;
        EXPECT_EQ(scaleChanges, 0) << c.what; // scrolled, not re-centred
        const auto point = [](QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
        const Log want = {"down 1 " + point(c.from), "before scroll", "move " + point((c.from + c.to) / 2),
                          "move " + point(c.to), "up 1 " + point(c.to), "after scroll"};
        EXPECT_EQ(log, want) << c.what;
    }
}

TEST(HandInstrument, HandDragEndsWithTheGesture)
{
    auto m = shownMap();
    m->SetInstrument(iDragMap);
    m->Options.SetBorderBottom(20);
    Log log;
    logEvents(*m, log);

    // Released over the border strip: the drag still ends.
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(m.get(), {120, 200});
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {120, 295});
    EXPECT_FALSE(m->DraggingMap());
    EXPECT_FALSE(m->StateMouseDown);
    const float x = m->XWind(), y = m->YWind();
    QTest::mouseMove(m.get(), {200, 200});
    EXPECT_FLOAT_EQ(m->XWind(), x);
    EXPECT_FLOAT_EQ(m->YWind(), y);
    EXPECT_EQ(std::count(log.begin(), log.end(), "after scroll"), 1);

    // The pointer leaving the control ends it without the event.
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {100, 100});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m.get(), &leave);
    EXPECT_FALSE(m->DraggingMap());
    QTest::mouseMove(m.get(), {150, 150});
    EXPECT_FLOAT_EQ(m->XWind(), x);
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {150, 150});
    EXPECT_EQ(std::count(log.begin(), log.end(), "after scroll"), 1);

    // With LockScrollOutMap the centre stays within the map's extent.
    m->Objects().push_back(rect(*m, 0, 0, 400, 300));
    m->ComputeExtent();
    m->Options.SetLockScrollOutMap(true);
    m->SetXWind(0);
    m->SetYWind(0);
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(m.get(), {200, 100}); // centre 100, 150: inside
    EXPECT_FLOAT_EQ(m->XWind(), -100);
    QTest::mouseMove(m.get(), {350, 100}); // centre -50: outside, ignored
    EXPECT_FLOAT_EQ(m->XWind(), -100);
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {350, 100});
}

TEST(HandInstrument, TheReleaseEndsTheDragOfTheInstrumentThatTookThePress)
{
    auto m = shownMap();
    m->SetInstrument(iDragMap);
    Log log;
    logEvents(*m, log);
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {100, 100});
    // Another instrument chosen while the hand holds the map: moves reach
    // the new one, the release still lets go of the map.
    m->SetInstrument(iPick);
    const float x = m->XWind();
    QTest::mouseMove(m.get(), {150, 100});
    EXPECT_FLOAT_EQ(m->XWind(), x);
    EXPECT_TRUE(m->DraggingMap());
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {150, 100});
    EXPECT_FALSE(m->DraggingMap());
    EXPECT_EQ(std::count(log.begin(), log.end(), "after scroll"), 1);
}
