// The measure instrument: a key takes back the last fixed point.
#include "map/control/Geovant.h"

#include "tests/map/control/MapInputTestUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

TEST(MeasureInstrument, KeyWhileMeasuringDropsTheLastFixedPoint)
{
    auto m = shownMap();
    m->SetInstrument(iMeasure);
    m->MeasurePoints = {{1, 1}, {2, 2}, {3, 3}};
    std::vector<size_t> counts;
    m->OnKeyDown = [&](TGeovant& g, int&, TShiftState) { counts.push_back(g.MeasurePoints.size()); };
    QTest::keyClick(m.get(), Qt::Key_Backspace);
    EXPECT_EQ(m->MeasurePoints, (std::vector<TSinglePoint>{{1, 1}, {3, 3}}));
    QTest::keyClick(m.get(), Qt::Key_A); // two points: nothing to drop
    EXPECT_EQ(m->MeasurePoints.size(), 2u);
    EXPECT_EQ(counts, (std::vector<size_t>{2, 2}));
}
