// The pick instrument: a press selects the topmost object under the pointer.
#include "map/control/Geovant.h"

#include "tests/map/control/MapInputTestUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PickInstrument, PickPressSelectsTheTopmostObject)
{
    auto m = shownMap();
    m->Objects().push_back(rect(*m, 10, 10, 100, 100, 4));
    m->Objects().push_back(rect(*m, 50, 50, 150, 150, 1));
    m->Objects().push_back(rect(*m, 200, 10, 250, 60));
    std::vector<std::vector<int>> regions;
    m->OnRegion = [&](TGeovant&, const std::vector<int>& r) { regions.push_back(r); };
    Log log;
    m->OnMouseDown = [&](TGeovant& g, Qt::MouseButton, TShiftState, int, int) {
        log.push_back("down, buffer " + std::to_string(g.BufferActive ? g.BufferIndex : -1));
    };
    m->OnAfterLocate = [&](TGeovant& g, bool found) {
        log.push_back(std::string("located ") + (found ? "yes" : "no") + ", buffer " +
                      std::to_string(g.BufferActive ? g.BufferIndex : -1));
    };
    ASSERT_EQ(m->Instrument(), iPick);

    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {70, 70});
    EXPECT_TRUE(m->SelectedObject);
    EXPECT_EQ(m->BufferIndex, 0);
    EXPECT_TRUE(m->UndoArmed);
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {220, 30});
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {70, 70}); // toggled off again
    EXPECT_EQ(m->SelectedObjects, std::vector<int>{2});
    EXPECT_EQ(regions, (std::vector<std::vector<int>>{{0}, {0, 2}, {2}}));

    // A right press selects without touching the region selection.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, {120, 120});
    EXPECT_EQ(m->BufferIndex, 1);
    EXPECT_EQ(m->SelectedObjects, std::vector<int>{2});
    EXPECT_EQ(regions.size(), 3u);

    // Empty map: nothing selected any more.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {300, 250});
    EXPECT_FALSE(m->SelectedObject);
    EXPECT_FALSE(m->BufferActive);
    EXPECT_FALSE(m->UndoArmed);
    EXPECT_TRUE(m->SelectedObjects.empty());
    const Log want = {"down, buffer -1", "located yes, buffer 0", "down, buffer 0", "located yes, buffer 2",
                      "down, buffer 2",  "located yes, buffer 0", "down, buffer 0", "located yes, buffer 1",
                      "down, buffer 1",  "located no, buffer -1"};
    EXPECT_EQ(log, want);
}
