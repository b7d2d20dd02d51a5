// The measure instrument through real mouse events: the points it sets, the
// lengths and the text it reports, and what clears it.
#include "map/control/Geovant.h"

#include "map/tools/MeasureInstrument.h"
#include "tests/map/tools/GestureTestUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Reported {
    // The fields start at -1, so a handler that was never called shows in the checks.
    double total = -1;
    double last = -1;
    QString text;
    int count = 0;
};

void report(TGeovant& m, Reported& r)
{
    // The handler holds `r` by reference, so `r` must stay alive for as long as the map may
    // report.
    m.OnMeasure = [&r](TGeovant&, double total, double last, QString& text) {
        r.total = total;
        r.last = last;
        r.text = text;
        ++r.count;
    };
}

const TMeasureInstrument& measure(TGeovant& m)
{
    // The reference dynamic_cast throws std::bad_cast unless the measure instrument is current.
    return dynamic_cast<const TMeasureInstrument&>(m.CurrentInstrument());
}

} // namespace

TEST(MeasureInstrument, GesturesGiveTheirLengths)
{
    struct Case {
        const char* what;
        int mashtab;
        tZybCancelAction cancel;
        const char* gesture;
        std::vector<TSinglePoint> points;
        double total, last;
        const char* text;
    };
    // At mashtab 1000, one map unit counts as one metre. Trace of the first case: (0,0) to
    // (300,400) is 500, then (300,400) to (300,0) is 400. The total is 900, and the last segment,
    // 400, is the one the text shows. Mashtab 2000 doubles the lengths, and mashtab 0 gives 0.
    // After a clear, the last report made before it remains. In the key case, dropping (60,80)
    // gives a total of 50 + 100 = 150.
    const Case cases[] = {
        {"two segments, the end on the pointer", 1000, zybRightButton, "L 0,0; M 300,400; L 300,400; M 300,0",
         {{0, 0}, {300, 400}, {300, 0}}, 900, 400, "L= 400.0 m."},
        {"one segment: the last is the whole", 1000, zybRightButton, "L 10,10; M 40,50", {{10, 10}, {40, 50}}, 50,
         50, "L= 50.0 m."},
        {"print scale 1:2000", 2000, zybRightButton, "L 10,10; M 40,50", {{10, 10}, {40, 50}}, 100, 100,
         "L= 100.0 m."},
        {"a fresh map without print scale", 0, zybRightButton, "L 10,10; M 40,50", {{10, 10}, {40, 50}}, 0, 0,
         "L= 0.0 m."},
        {"one decimal", 1000, zybRightButton, "L 0,0; M 1,1", {{0, 0}, {1, 1}}, 1.41421356, 1.41421356,
         "L= 1.4 m."},
        {"a right press clears", 1000, zybRightButton, "L 0,0; M 30,40; R 30,40; M 60,80", {}, 50, 50,
         "L= 50.0 m."},
        {"a right press under the double-click rule only moves the end", 1000, zybDblClick,
         "L 0,0; R 30,40; M 60,80", {{0, 0}, {60, 80}}, 100, 100, "L= 100.0 m."},
        // The double click's own press starts a segment of no length first.
        {"a double click clears", 1000, zybDblClick, "L 0,0; M 30,40; D 30,40; M 60,80", {}, 50, 0, "L= 0.0 m."},
        {"a key takes back the last fixed point", 1000, zybRightButton,
         "L 0,0; M 30,40; L 30,40; M 60,80; L 60,80; M 90,80; K; M 90,120", {{0, 0}, {30, 40}, {90, 120}}, 150,
         100, "L= 100.0 m."},
    };
    for (const Case& c : cases) {
        auto m = toolMap(iMeasure, 500, 500);
        // Overrides the mashtab of 1000 that toolMap sets.
        m->SetMashtab(c.mashtab);
        m->Options.SetCancelAction(c.cancel);
        Reported r;
        report(*m, r);
        play(*m, QString::fromLatin1(c.gesture));
        // MeasurePoints holds the fixed points plus the end that follows the pointer.
        EXPECT_EQ(m->MeasurePoints, c.points) << c.what;
        EXPECT_NEAR(r.total, c.total, 1e-4) << c.what;
        EXPECT_NEAR(r.last, c.last, 1e-4) << c.what;
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(measure(*m).Drawing(), !c.points.empty()) << c.what;
    }
}

TEST(MeasureInstrument, TheHandlerMayReplaceTheText)
{
    auto m = toolMap(iMeasure);
    m->SetMashtab(1000);
    int calls = 0;
    m->OnMeasure = [&](TGeovant&, double total, double, QString& text) {
        ++calls;
        // The handler may overwrite the text. Here a total of 25 becomes "Всего 25".
        text = QStringLiteral("Всего %1").arg(total);
    };
    play(*m, QStringLiteral("L 0,0; M 0,25"));
    EXPECT_EQ(calls, 2); // the press, then the move
    EXPECT_EQ(measure(*m).MeasureText(), QStringLiteral("Всего 25"));
}

TEST(MeasureInstrument, TheTextTakesTheUsersDecimalSeparator)
{
    // The locale must be set before play, because the text is built during each report. It is
    // restored before the checks so other tests see the C locale. 123 units at mashtab 10000 give
    // 1230.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto m = toolMap(iMeasure);
    m->SetMashtab(10000);
    play(*m, QStringLiteral("L 0,0; M 123,0"));
    QLocale::setDefault(QLocale::c());
    // No group separator either.
    EXPECT_EQ(measure(*m).MeasureText(), QStringLiteral("L= 1230,0 m."));
}

TEST(MeasureInstrument, AnotherInstrumentDropsThePoints)
{
    auto m = toolMap(iMeasure);
    play(*m, QStringLiteral("L 0,0; M 30,40; L 30,40"));
    // Changing to another instrument empties the points.
    m->SetInstrument(iDragMap);
    EXPECT_TRUE(m->MeasurePoints.empty());
    m->SetInstrument(iMeasure);
    EXPECT_FALSE(measure(*m).Drawing());
    // Moves before the next press add nothing.
    play(*m, QStringLiteral("M 50,50; M 60,60"));
    EXPECT_TRUE(m->MeasurePoints.empty());
}

TEST(MeasureInstrument, KeyWhileMeasuringDropsTheLastFixedPoint)
{
    auto m = shownMap();
    m->SetInstrument(iMeasure);
    m->MeasurePoints = {{1, 1}, {2, 2}, {3, 3}};
    std::vector<size_t> counts;
    // The handler records the point count it sees. The first entry, 2, shows that the drop happens
    // before OnKeyDown runs.
    m->OnKeyDown = [&](TGeovant& g, int&, TShiftState) { counts.push_back(g.MeasurePoints.size()); };
    QTest::keyClick(m.get(), Qt::Key_Backspace);
    // The middle point {2,2} is the last fixed point, so it is dropped, while {3,3}, the end that
    // follows the pointer, stays.
    EXPECT_EQ(m->MeasurePoints, (std::vector<TSinglePoint>{{1, 1}, {3, 3}}));
    QTest::keyClick(m.get(), Qt::Key_A); // two points: nothing to drop
    EXPECT_EQ(m->MeasurePoints.size(), 2u);
    EXPECT_EQ(counts, (std::vector<size_t>{2, 2}));
}

TEST(MeasureInstrument, PolylineLength)
{
    auto m = hiddenMap();
    m->SetMashtab(500);
    EXPECT_EQ(m->PolylineLength({}), 0);
    const std::vector<TSinglePoint> one{{5, 5}};
    EXPECT_EQ(m->PolylineLength(one), 0);
    const std::vector<TSinglePoint> path{{0, 0}, {0, 100}, {100, 100}, {100, 100}};
    // The segments are 100 + 100 + 0 = 200 units. At mashtab 500 that gives 100, and the repeated
    // point adds nothing.
    EXPECT_DOUBLE_EQ(m->PolylineLength(path), 100);
}
