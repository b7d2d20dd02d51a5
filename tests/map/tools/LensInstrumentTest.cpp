// The lens through real mouse events: a click zooms a step in about the
// pointer, a right click a step out, a dragged band zooms to the band; the
// band shows while it is dragged and never outlives its gesture.
#include "map/control/Geovant.h"

#include "map/tools/LensInstrument.h"
#include "tests/map/tools/GestureTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The map point in the middle of the window.
TSinglePoint centre(TGeovant& m)
{
    float x = float(m.width()) / 2, y = float(m.height()) / 2;
    m.ScreenToMap(x, y);
    return {x, y};
}

} // namespace

TEST(LensInstrument, ClicksZoomAStepAboutThePointer)
{
    struct Case {
        const char* what;
        bool doubled;
        int step;
        const char* gesture;
        double scale;
    };
    const Case cases[] = {
        {"a click zooms in by the lens step", false, 50, "L 100,80", 150},
        {"a click under the doubling rule doubles", true, 50, "L 100,80", 200},
        {"another step", false, 20, "L 100,80", 120},
        {"a right click zooms out by the step", false, 50, "R 100,80", 50},
        {"a right click under the doubling rule halves", true, 50, "R 100,80", 50},
        {"a band smaller than 7 units is a click", false, 50, "P 94,74; M 100,80; U 100,80", 150},
    };
    for (const Case& c : cases) {
        auto m = toolMap(iLinza);
        m->Options.SetmpLinzaDouble(c.doubled);
        m->Options.SetStepLinza(c.step);
        play(*m, QString::fromLatin1(c.gesture));
        EXPECT_DOUBLE_EQ(m->Scale(), c.scale) << c.what;
        // About the pointer: map point (100, 80).
        EXPECT_NEAR(centre(*m).X, 100, 1) << c.what;
        EXPECT_NEAR(centre(*m).Y, 80, 1) << c.what;
    }
    // The largest scale holds.
    auto m = toolMap(iLinza);
    m->SetScale(90000);
    play(*m, QStringLiteral("L 100,80"));
    EXPECT_DOUBLE_EQ(m->Scale(), TLensInstrument::MaxScale);
}

TEST(LensInstrument, ABandZoomsToItself)
{
    auto m = toolMap(iLinza);
    play(*m, QStringLiteral("P 10,10; M 60,40; M 110,90"));
    const auto& lens = dynamic_cast<const TLensInstrument&>(m->CurrentInstrument());
    ASSERT_TRUE(lens.Banding());
    EXPECT_EQ(lens.BandStart(), (TSinglePoint{10, 10}));
    EXPECT_EQ(lens.BandEnd(), (TSinglePoint{110, 90}));
    // Drawn over the map by XOR: the band's corner no longer has the background's colour.
    const QColor background = m->grab().toImage().pixelColor(200, 200);
    EXPECT_NE(m->grab().toImage().pixelColor(10, 10), background);
    play(*m, QStringLiteral("U 110,90"));
    EXPECT_FALSE(lens.Banding());
    // 100 x 80 units in a window of 400 x 300 pixels.
    EXPECT_DOUBLE_EQ(m->Scale(), 375);
    EXPECT_NEAR(centre(*m).X, 60, 0.5);
    EXPECT_NEAR(centre(*m).Y, 50, 0.5);
    m->Redraw();
    EXPECT_EQ(m->grab().toImage().pixelColor(10, 10), m->grab().toImage().pixelColor(200, 200)) << "the band is gone";
}

TEST(LensInstrument, ABandEndedElsewhereZoomsNowhere)
{
    // Released off the control: the band ends, the view stays.
    auto m = toolMap(iLinza);
    play(*m, QStringLiteral("P 10,10; M 110,90; U -20,90"));
    EXPECT_FALSE(dynamic_cast<const TLensInstrument&>(m->CurrentInstrument()).Banding());
    EXPECT_DOUBLE_EQ(m->Scale(), 100);

    // Another instrument chosen during the drag: its release zooms nothing.
    m = toolMap(iLinza);
    play(*m, QStringLiteral("P 10,10; M 110,90"));
    m->SetInstrument(iDragMap);
    m->SetInstrument(iLinza);
    play(*m, QStringLiteral("U 110,90"));
    EXPECT_DOUBLE_EQ(m->Scale(), 100);
    EXPECT_FALSE(dynamic_cast<const TLensInstrument&>(m->CurrentInstrument()).Banding());
}
