/*
 * Tests TGeovant outside its drawing: pixel and map-unit conversions, scale changes and their
 * events, defaults after creation, menus, input events, showing the back buffer, linking maps to a
 * main map, loading from a stream, the spatial index, and blinking. The helpers make a control of
 * a given size and a serialised sample map, so loading tests run without files. The linked-map
 * tests rely on SetMainGeovant sharing the main map's objects, index and streets, and on either
 * side being destroyed first without the other keeping a pointer to it.
 */
#include "map/control/Geovant.h"

#include "map/control/MapCursors.h"
#include "tests/support/SampleMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A fresh control sized w x h, 800 x 600 unless given.
std::unique_ptr<TGeovant> makeMap(int w = 800, int h = 600)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    return m;
}

// Builds a generated map with the given object count, seed and town name, puts the name into its
// header, and returns it serialised with WriteMapStream.
QByteArray sampleStream(int objects = 1500, quint32 seed = 1, const QString& name = QStringLiteral("Новоградск"))
{
    TZybMapContent map = MakeSampleMap({.Objects = objects, .Seed = seed, .TownName = name});
    map.Header.NameMap = name;
    return WriteMapStream(map, 14);
}

} // namespace

// ---- Conversions ---------------------------------------------------------------------

TEST(GeovantView, ScreenToMapAndBack)
{
    struct Case {
        double scale;
        float xw, yw;
        float sx, sy; // pixels
        float mx, my; // map units
    };
    // Map = origin + pixel x 100 / scale: at scale 50, x is 100 + 10 x 2 = 120 and y is -50 + 20 x
    // 2 = -10; at 25 the factor is 4, giving -1000 + 12 = -988.
    const Case cases[] = {
        {100, 0, 0, 10, 20, 10, 20},
        {200, 5, 5, 10, 20, 10, 15},
        {50, 100, -50, 10, 20, 120, -10},
        {25, -1000, 1000, 3, 7, -988, 1028},
    };
    for (const Case& c : cases) {
        auto m = makeMap();
        m->SetScale(c.scale);
        m->SetXWind(c.xw);
        m->SetYWind(c.yw);
        float x = c.sx, y = c.sy;
        m->ScreenToMap(x, y);
        EXPECT_FLOAT_EQ(x, c.mx) << c.scale;
        EXPECT_FLOAT_EQ(y, c.my) << c.scale;
        // The inverse must bring back the original pixels exactly.
        m->MapToScreen(x, y);
        EXPECT_FLOAT_EQ(x, c.sx) << c.scale;
        EXPECT_FLOAT_EQ(y, c.sy) << c.scale;
    }
}

TEST(GeovantView, FactorsAreSinglePrecision)
{
    auto m = makeMap();
    m->SetScale(300);
    m->SetXWind(0);
    m->SetYWind(0);
    // f = 100 / 300 rounded to single precision: 5 pixels give 1.66666675,
    // where a double factor would give 1.66666663.
    float x = 5, y = 0;
    m->ScreenToMap(x, y);
    EXPECT_EQ(x, 1.6666667461395264f);
    EXPECT_NE(x, float(5 * (100.0 / 300.0)));
    // The inverse factor, 300 / 100 = 3 pixels per map unit, is exact in single precision.
    EXPECT_EQ(m->PixelsPerUnit(), 3.0f);
}

TEST(GeovantView, PointsRoundHalfToEvenAndSaturate)
{
    auto m = makeMap();
    // Scale 150 gives 1.5 pixels per unit.
    m->SetScale(150);
    m->SetXWind(0);
    m->SetYWind(0);
    const std::vector<TSinglePoint> pts = {{1, 1}, {3, 3}, {-1, -3}, {1e30f, -1e30f}, {float(kNaN), 2}};
    std::vector<TPoint> out(pts.size());
    m->PointsToScreen(pts, out);
    // 1 gives 1.5, rounded to the even 2; 3 gives 4.5, rounded to 4.
    EXPECT_EQ(out[0], (TPoint{2, 2}));    // 1.5
    EXPECT_EQ(out[1], (TPoint{4, 4}));    // 4.5
    EXPECT_EQ(out[2], (TPoint{-2, -4}));  // -1.5, -4.5
    // 1e30 and -1e30 saturate to the int32 limits instead of wrapping.
    EXPECT_EQ(out[3].X, INT32_MAX);
    EXPECT_EQ(out[3].Y, INT32_MIN);
    // A NaN coordinate becomes 0; the other coordinate converts normally.
    EXPECT_EQ(out[4], (TPoint{0, 3}));
}

TEST(GeovantView, PolylineReduction)
{
    auto m = makeMap();
    // Points 2..n all within one pixel of point 1.
    auto near = [](int n) {
        std::vector<TSinglePoint> p = {{10, 10}};
        for (int i = 1; i < n; ++i)
            p.push_back(i % 2 ? TSinglePoint{11, 10} : TSinglePoint{10, 11});
        return p;
    };
    // Ten points come back unreduced, while eleven or twelve collapse to the single first point.
    for (auto [n, kept] : {std::pair{12, 1}, std::pair{10, 10}, std::pair{11, 1}}) {
        const auto pts = near(n);
        std::vector<TPoint> out(pts.size());
        EXPECT_EQ(m->PolyToScreen(pts, out), kept) << n;
    }
}

TEST(GeovantView, PointInPolygon)
{
    const std::vector<TSinglePoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TSinglePoint> diamond = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    const std::vector<TSinglePoint> triangle = {{0, 0}, {20, 5}, {0, 10}};
    struct Case {
        const std::vector<TSinglePoint>* poly;
        // last is the index of the polygon's last vertex.
        int last;
        float x, y;
        bool inside;
    };
    // An index past the vertices (4 for the square), -1, or a two-vertex run counts as outside,
    // even for a point on that edge.
    const Case cases[] = {
        {&square, 3, 5, 5, true},   {&square, 3, 15, 5, false},  {&diamond, 3, 10, 10, true},
        {&diamond, 3, 25, 10, false}, {&triangle, 2, 25, 5, false}, {&triangle, 2, 5, 5, true},
        {&square, 4, 5, 5, false},  {&square, -1, 5, 5, false},  {&square, 1, 5, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGeovant::PointInPolygon(*c.poly, c.last, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(GeovantView, ZoomToRect)
{
    struct Case {
        float x1, y1, x2, y2;
        double scale;
        float xw, yw;
    };
    // 1600 x 600 map units in 800 x 600 pixels needs scale 50 by width and 100 by height; the
    // smaller wins, and yw -300 centres the 600-high rectangle in a 1200-high view.
    const Case cases[] = {
        {0, 0, 1600, 600, 50, 0, -300},       // width decides
        {1600, 600, 0, 0, 50, 0, -300},       // given right to left
        {100, 100, 100, 100, 60000, 100.5f - 800 / 600.0f / 2, 100}, // a point counts as 1 x 1
    };
    for (const Case& c : cases) {
        auto m = makeMap(800, 600);
        // Case three: a point is treated as 1 x 1, so height limits the scale to 600 x 100 = 60000
        // and the 800 / 600-unit-wide view is centred on x 100.5.
        m->ZoomToRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_DOUBLE_EQ(m->Scale(), c.scale);
        EXPECT_NEAR(m->XWind(), c.xw, 1e-3);
        EXPECT_NEAR(m->YWind(), c.yw, 1e-3);
    }
    auto m = makeMap(800, 600);
    // NaN and infinite corners are ignored, leaving scale 100 and origin 0.
    m->ZoomToRect(0, 0, float(kNaN), 10);
    m->ZoomToRect(0, 0, float(kInf), 10);
    EXPECT_DOUBLE_EQ(m->Scale(), 100);
    EXPECT_FLOAT_EQ(m->XWind(), 0);
    auto empty = makeMap(0, 0);
    // A window of no size has nothing to fit, so the scale stays 100.
    empty->ZoomToRect(0, 0, 100, 100);
    EXPECT_DOUBLE_EQ(empty->Scale(), 100);
}

TEST(GeovantView, ClipOutCodesAndObjectInClip)
{
    auto m = makeMap();
    m->SetClipRect(0, 0, 100, 100);
    struct Code {
        float x, y;
        int code;
    };
    // Bits are 1 left, 2 above, 4 right, 8 below; (100, 0) lies on the border and counts as
    // inside.
    for (const Code& c : {Code{50, 50, 0}, Code{-1, 50, 1}, Code{101, 50, 4}, Code{50, -1, 2}, Code{50, 101, 8},
                          Code{-1, -1, 3}, Code{101, 101, 12}, Code{100, 0, 0}})
        EXPECT_EQ(m->ClipOutCode(c.x, c.y), c.code) << c.x << "," << c.y;

    auto obj = [](float x1, float y1, float x2, float y2) {
        TZYBMapObjectMem o;
        o.Frame = {TSinglePoint{x1, y1}, TSinglePoint{x2, y1}, TSinglePoint{x2, y2}, TSinglePoint{x1, y2}};
        return o;
    };
    // A box fully inside, fully outside, crossing the clip with no corner inside, far away, and
    // enclosing the clip.
    TZybMapList list = {obj(10, 10, 20, 20), obj(-50, -50, -10, -10), obj(-50, 10, 150, 20), obj(200, 200, 300, 300),
                        obj(-10, -10, 110, 110)};
    const bool expected[] = {true, false, true, false, true};
    for (int i = 0; i < int(list.size()); ++i)
        EXPECT_EQ(m->ObjectInClip(list, i), expected[i]) << i;
    // Indices outside the list give false.
    EXPECT_FALSE(m->ObjectInClip(list, -1));
    EXPECT_FALSE(m->ObjectInClip(list, int(list.size())));
}

// ---- Scale -----------------------------------------------------------------------------

TEST(GeovantScale, KeepsTheCentre)
{
    struct Case {
        int w, h;
        double from;
        float xw, yw;
        double to;
        float xwAfter, ywAfter, vw, vh;
    };
    // The centre stays put: at 800 x 600, scale 100 to 200 halves the view to 400 x 300 units
    // around (400, 300), so the origin moves to (200, 150).
    const Case cases[] = {
        {800, 600, 100, 0, 0, 200, 200, 150, 400, 300},
        {800, 600, 200, 200, 150, 100, 0, 0, 800, 600},
        {800, 600, 100, 1000, -500, 50, 600, -800, 1600, 1200},
        {0, 0, 100, 10, 20, 400, 10, 20, 0, 0}, // a window of no size keeps its origin
    };
    for (const Case& c : cases) {
        auto m = makeMap(c.w, c.h);
        m->SetScale(c.from);
        m->SetXWind(c.xw);
        m->SetYWind(c.yw);
        m->SetScale(c.to);
        EXPECT_DOUBLE_EQ(m->Scale(), c.to);
        EXPECT_FLOAT_EQ(m->XWind(), c.xwAfter) << c.to;
        EXPECT_FLOAT_EQ(m->YWind(), c.ywAfter) << c.to;
        EXPECT_FLOAT_EQ(m->ViewWidth(), c.vw);
        EXPECT_FLOAT_EQ(m->ViewHeight(), c.vh);
        // ZoomFactor is the scale divided by 100.
        EXPECT_DOUBLE_EQ(m->ZoomFactor(), c.to * 0.01);
    }
}

TEST(GeovantScale, EventOrder)
{
    auto m = makeMap();
    std::vector<std::string> log;
    // The handler sees the requested value while Scale() still holds the old one, and may change
    // it: 50 becomes 75.
    m->OnBeforeChangeScale = [&](double& v) {
        log.push_back("before " + std::to_string(int(v)) + " at " + std::to_string(int(m->Scale())));
        if (v == 50)
            v = 75;
    };
    // Logs the stored scale, origin and view width; at 75 the width is 800 x 100 / 75 = 1066.
    m->OnChangeScale = [&](TGeovant& g) {
        // The scale is new and so is the view size (always the control's over the
        // scale); the origin is still the old scale's.
        log.push_back("change " + std::to_string(int(g.Scale())) + " xw " + std::to_string(int(g.XWind())) + " vw "
                      + std::to_string(int(g.ViewWidth())));
    };
    m->SetScale(50);
    m->SetScale(75);
    // After the first call the origin becomes 400 - 533 = -133; the second call at an unchanged
    // scale still fires both events and leaves that origin.
    const std::vector<std::string> expected = {"before 50 at 100", "change 75 xw 0 vw 1066", "before 75 at 75",
                                               "change 75 xw -133 vw 1066"};
    EXPECT_EQ(log, expected);
    EXPECT_DOUBLE_EQ(m->Scale(), 75);
    EXPECT_NEAR(m->ViewWidth(), 1066.67, 0.01);
}

TEST(GeovantScale, UnusableValuesAreIgnored)
{
    // Zero, negative, NaN and infinite scales are dropped before any event fires, and the origin
    // stays.
    for (double bad : {0.0, -5.0, kNaN, kInf, -kInf}) {
        auto m = makeMap();
        m->SetScale(250);
        const float xw = m->XWind();
        int events = 0;
        m->OnBeforeChangeScale = [&](double&) { ++events; };
        m->OnChangeScale = [&](TGeovant&) { ++events; };
        m->SetScale(bad);
        EXPECT_EQ(events, 0) << bad;
        EXPECT_DOUBLE_EQ(m->Scale(), 250);
        EXPECT_EQ(m->XWind(), xw);
    }
    // A handler that turns the value into nonsense is ignored as well.
    for (double bad : {0.0, -1.0, kNaN}) {
        auto m = makeMap();
        int changes = 0;
        // A handler returning an unusable value cancels the change: no change event, scale still
        // 100, conversions stay finite.
        m->OnBeforeChangeScale = [&](double& v) { v = bad; };
        m->OnChangeScale = [&](TGeovant&) { ++changes; };
        m->SetScale(300);
        EXPECT_EQ(changes, 0);
        EXPECT_DOUBLE_EQ(m->Scale(), 100);
        float x = 8, y = 8;
        m->ScreenToMap(x, y);
        EXPECT_TRUE(std::isfinite(x));
    }
}

TEST(GeovantScale, HandlerSettingScaleIsBounded)
{
    auto m = makeMap();
    int calls = 0;
    m->OnChangeScale = [&](TGeovant& g) {
        ++calls;
        // Each handler nests another SetScale one unit higher.
        g.SetScale(g.Scale() + 1);
    };
    m->SetScale(100);
    // With depth D, D handler runs store scales 100 through 100 + D - 1; the call nested one
    // deeper stores nothing.
    EXPECT_EQ(calls, TGeovant::MaxScaleDepth);
    EXPECT_DOUBLE_EQ(m->Scale(), 100 + TGeovant::MaxScaleDepth - 1);
    // The view follows the scale that was stored last.
    EXPECT_FLOAT_EQ(m->ViewWidth(), float(800 * 100.0 / m->Scale()));
}

TEST(GeovantScale, ClearTakesTheCentreAt99)
{
    auto m = makeMap(800, 600);
    int before = 0, change = 0;
    m->OnBeforeChangeScale = [&](double&) { ++before; };
    m->OnChangeScale = [&](TGeovant&) { ++change; };
    // Clear sets scale 100 with the origin centred as at scale 99: the 808.08-unit view at 99 has
    // centre 404.04, so xw = 404.04 - 400 = 4.04; each scale event fires once.
    m->Clear();
    EXPECT_DOUBLE_EQ(m->Scale(), 100);
    EXPECT_NEAR(m->XWind(), (800 * 100 / 99.0 - 800) / 2, 1e-4);
    EXPECT_NEAR(m->YWind(), (600 * 100 / 99.0 - 600) / 2, 1e-4);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(change, 1);
}

TEST(GeovantScale, IndexSize)
{
    auto m = makeMap();
    EXPECT_EQ(m->IndexSize(), 1000);
    struct Step {
        int set, stored;
    };
    // A refused size is replaced by 200, not the previous value: 250 right after the default 1000
    // gives 200, while 64000 and 100 are kept.
    for (const Step& s : {Step{250, 200}, Step{299, 200}, Step{50, 200}, Step{0, 200}, Step{-300, 200},
                          Step{70000, 200}, Step{64000, 64000}, Step{100, 100}}) {
        m->SetIndexSize(s.set);
        EXPECT_EQ(m->IndexSize(), s.stored) << s.set;
    }
}

// ---- Creation state ---------------------------------------------------------------------

TEST(GeovantCreate, StateAfterCreation)
{
    auto m = makeMap();
    EXPECT_DOUBLE_EQ(m->Scale(), 100);
    EXPECT_EQ(m->Mashtab(), 0);
    EXPECT_EQ(m->BackgroundColor(), clGreen);
    EXPECT_EQ(m->GuideColor(), clSilver);
    EXPECT_EQ(m->Instrument(), iPick);
    EXPECT_EQ(m->ScaleFind, 800);
    EXPECT_FALSE(m->UseIndex());
    EXPECT_EQ(m->BufferIndex, -1);
    EXPECT_EQ(m->TimerInterval(), 750);
    EXPECT_FALSE(m->BlinkTimerObject().isActive()); // nothing blinks
    EXPECT_EQ(m->Options.FontSystem(), QStringLiteral("Arial Cyr"));
    EXPECT_EQ(m->Options.FontSystem1(), QStringLiteral("Times New Roman Cyr"));
    EXPECT_EQ(m->Options.UndoLevels(), 20);
    EXPECT_GT(m->ScreenPixelsPerInch(), 0);
    EXPECT_GT(m->HouseNumberBox().width(), 0);
    EXPECT_EQ(m->ErrorPicture().size(), QSize(32, 32));
    EXPECT_EQ(m->ScrollSign().size(), QSize(32, 32));
    EXPECT_FALSE(m->Filter());
    // Every type code starts out set; the checks probe both ends, 0 and 512000, and one code in
    // HitTypeSet.
    EXPECT_TRUE(m->IsFilterType(0) && m->IsFilterType(512000) && m->HitTypeSet.Test(12345));
    // Codes outside the bit set are never in it, and setting them changes nothing.
    for (int code : {-1, 512001}) {
        // Codes outside 0..512000 are ignored by SetFilterType and never test as set.
        m->SetFilterType(code, true);
        EXPECT_FALSE(m->IsFilterType(code)) << code;
        EXPECT_FALSE(m->HitTypeSet.Test(code)) << code;
    }
    // Clearing one code leaves its neighbour set.
    m->SetFilterType(7, false);
    EXPECT_FALSE(m->IsFilterType(7));
    EXPECT_TRUE(m->IsFilterType(8));
}

TEST(GeovantCreate, PlaneListsClampThePlane)
{
    auto m = makeMap();
    // The slot is the plane plus 64, clamped to 0..128: -64 and -1000 share slot 0, 64 and 9999
    // share slot 128.
    m->PlaneList(-64).push_back(1);
    m->PlaneList(-1000).push_back(2);
    m->PlaneList(64).push_back(3);
    m->PlaneList(9999).push_back(4);
    // Plane 0 of the 3D lists is slot 64.
    m->Plane3DList(0).push_back(5);
    EXPECT_EQ(m->PlaneLists()[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(m->PlaneLists()[128], (std::vector<int>{3, 4}));
    EXPECT_EQ(m->Plane3DLists()[64], (std::vector<int>{5}));
    m->Clear();
    EXPECT_TRUE(m->PlaneLists()[0].empty());
    EXPECT_TRUE(m->Plane3DLists()[64].empty());
}

TEST(GeovantCreate, MenusCarryTheirCaptions)
{
    auto m = makeMap();
    const std::vector<TZybMenuItem>& table = m->MenuItems();
    ASSERT_EQ(table.size(), 11u);
    const char* names[] = {"zybMapMenuLock", "zybMapMenuLine1", "Group", "UnGroup", "CloneObject", "DeleteObject",
                           "zybMapMenuLine2", "ToFront", "ToBack", "zybMapMenuLine3", "ReinitCentre1"};
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Name, QLatin1String(names[i]));
        // Only Group and UnGroup, at positions 2 and 3, are disabled.
        EXPECT_EQ(table[i].Enabled, i != 2 && i != 3) << names[i];
    }
    EXPECT_EQ(table[0].Caption, QStringLiteral("Запрет редактирования"));
    EXPECT_EQ(table[10].Caption, QStringLiteral("Реинициализировать локальный центр объекта"));
    // The object menu holds the enabled records only: no grouping yet.
    const QList<QAction*> items = m->ObjectMenu()->actions();
    // The object menu gets the nine enabled records, so CloneObject follows the first separator at
    // position 2.
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Запрет редактирования"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("CloneObject"));
    const QList<QAction*> vertex = m->VertexMenu()->actions();
    ASSERT_EQ(vertex.size(), 3);
    EXPECT_EQ(vertex[2]->text(), QStringLiteral("Сопоставить узловую точку"));
    EXPECT_EQ(m->GraphVertexMenu()->actions().at(0)->text(), QStringLiteral("Удалить узел графа"));
    EXPECT_EQ(m->GraphEdgeMenu()->actions().at(0)->objectName(), QStringLiteral("DeleteEdge"));
    EXPECT_EQ(m->GraphEdgePointMenu()->actions().at(0)->objectName(), QStringLiteral("DeleteEdgePoint"));
    EXPECT_EQ(m->CentreMenu()->actions().at(0)->objectName(), QStringLiteral("ReinitCentre"));
}

TEST(GeovantCreate, OptionsReachTheDrawingStates)
{
    auto m = makeMap();
    int redraws = 0;
    m->OnAfterRisovan = [&](TCanvas&) { ++redraws; };
    // Each of these three drawing options passes its value to DrawObject and triggers one rebuild.
    m->Options.SetUseGDIPlus(true);
    EXPECT_EQ(m->DrawObject().GDIPlus(), 1);
    m->Options.SetAntiAliasing(zybSmoothingModeHighQuality);
    EXPECT_EQ(m->DrawObject().GetSmoothing(), 2);
    m->Options.SetAlphaBlending(100);
    EXPECT_EQ(m->DrawObject().Alpha, 100);
    EXPECT_EQ(redraws, 3);
    // The undo depth does not trigger a rebuild.
    m->Options.SetUndoLevels(5);
    EXPECT_EQ(redraws, 3);
    const QSizeF small = m->HouseNumberBox();
    // A larger house-number font widens the box measured for house numbers.
    m->Options.SetmpNumberDomSizeFont(24);
    EXPECT_GT(m->HouseNumberBox().width(), small.width());
}

TEST(GeovantCreate, PropertySetters)
{
    auto m = makeMap();
    // Leading and trailing whitespace is stripped from the file name.
    m->SetFileName(QStringLiteral("  карта.map \t"));
    EXPECT_EQ(m->FileName(), QStringLiteral("карта.map"));
    m->SetNameMap(QStringLiteral("Город"));
    EXPECT_EQ(m->Header().NameMap, QStringLiteral("Город"));
    m->SetMashtab(2000);
    EXPECT_EQ(m->Mashtab(), 2000);
    // The map scale is mirrored into the printer settings, which refuse a negative custom value.
    EXPECT_EQ(m->PrinterSettings.CustomMashtab(), 2000);
    m->PrinterSettings.SetCustomMashtab(-4);
    EXPECT_EQ(m->PrinterSettings.CustomMashtab(), 2000);
}

TEST(GeovantCreate, InstrumentAndCursor)
{
    auto m = makeMap();
    int changed = 0;
    m->OnChangeInstrument = [&](TGeovant&) { ++changed; };
    m->MeasurePoints = {{1, 1}};
    // Switching to iMeasure keeps the measured points; leaving it for iLinza clears them.
    m->SetInstrument(iMeasure);
    EXPECT_EQ(m->MeasurePoints.size(), 1u);
    m->SetInstrument(iLinza);
    EXPECT_TRUE(m->MeasurePoints.empty());
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::Linza));
    // OnChangeInstrument fired once per switch.
    EXPECT_EQ(changed, 2);

    // The main window's rule: the hand becomes the arrow.
    m->OnCursorChange = [](int& c, bool& active) {
        // The handler may replace the cursor code; 0 then stands for the plain arrow.
        if (c == TZybMapCursors::ZybHand) {
            c = 0;
            active = true;
        }
    };
    m->SetMapCursor(TZybMapCursors::ZybHand);
    EXPECT_EQ(m->MapCursor(), 0);
    // The arrow that replaced the hand is not a scroll-zone cursor, while ZybLeft is, and it
    // reaches the widget's own cursor.
    EXPECT_FALSE(m->InScrollZone());
    m->SetMapCursor(TZybMapCursors::ZybLeft);
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::ZybLeft));
    EXPECT_TRUE(m->InScrollZone());
    EXPECT_EQ(m->cursor().shape(), TZybMapCursors::Cursor(TZybMapCursors::ZybLeft).shape());
}

TEST(GeovantCreate, IconLibraries)
{
    auto m = makeMap();
    EXPECT_EQ(m->ZybMapIcon(), nullptr);
    // With no component set, the built-in library, named Default, is used.
    EXPECT_EQ(m->IconLibrary().LibraryName(0), QStringLiteral("Default"));
    auto city = std::make_unique<TZybIcon>();
    city->AddEmptyLibrary(QStringLiteral("mirv-tl"));
    m->SetZybMapIcon(city.get());
    EXPECT_EQ(&m->IconLibrary(), city.get());
    // A component freed before the map sends the map back to the built-in one.
    city.reset();
    // Freeing the component clears the map's pointer to it.
    EXPECT_EQ(m->ZybMapIcon(), nullptr);
    EXPECT_EQ(m->IconLibrary().LibraryName(0), QStringLiteral("Default"));
    // And a map freed first leaves the component without a dangling client.
    auto other = std::make_unique<TZybIcon>();
    m->SetZybMapIcon(other.get());
    m.reset();
    // After the map is freed first, refreshing the component must not reach it.
    other->RefreshViews();
}

TEST(GeovantCreate, PlatformInputEvents)
{
    auto m = makeMap();
    std::vector<std::string> log;
    m->OnMouseEnter = [&](TGeovant&) { log.push_back("enter"); };
    // StateMouseDown is already cleared when OnMouseLeave runs, so the log says "leave".
    m->OnMouseLeave = [&](TGeovant& g) { log.push_back(g.StateMouseDown ? "leave down" : "leave"); };
    m->OnKeyDown = [&](TGeovant&, int& key, TShiftState) {
        log.push_back("down " + std::to_string(key));
        // Zeroing the key in OnKeyDown suppresses the key-press event, but the key-up is still
        // reported.
        if (key == Qt::Key_B)
            key = 0;
    };
    m->OnKeyPress = [&](TGeovant&, QChar& c) { log.push_back(std::string("press ") + char(c.unicode())); };
    m->OnKeyUp = [&](TGeovant&, int& key, TShiftState) { log.push_back("up " + std::to_string(key)); };
    m->OnMouseWheel = [&](TGeovant&, TShiftState, int delta, QPoint, bool& handled) {
        log.push_back("wheel " + std::to_string(delta));
        // Marking a positive delta handled stops the wheel-up event; the unhandled negative delta
        // goes on to OnMouseWheelDown.
        handled = delta > 0;
    };
    m->OnMouseWheelDown = [&](TGeovant&, TShiftState, QPoint, bool&) { log.push_back("wheel down"); };
    m->OnMouseWheelUp = [&](TGeovant&, TShiftState, QPoint, bool&) { log.push_back("wheel up"); };

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(m.get(), &enter);
    m->StateMouseDown = true;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m.get(), &leave);
    EXPECT_FALSE(m->StateMouseDown);
    QTest::keyClick(m.get(), Qt::Key_A);
    QTest::keyClick(m.get(), Qt::Key_B);
    for (int delta : {120, -120}) {
        QWheelEvent wheel(QPointF(3, 3), QPointF(3, 3), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m.get(), &wheel);
    }
    const std::vector<std::string> expected = {"enter",
                                               "leave",
                                               "down " + std::to_string(Qt::Key_A),
                                               "press a",
                                               "up " + std::to_string(Qt::Key_A),
                                               "down " + std::to_string(Qt::Key_B),
                                               "up " + std::to_string(Qt::Key_B),
                                               "wheel 120",
                                               "wheel -120",
                                               "wheel down"};
    EXPECT_EQ(log, expected);
}

// ---- Paint --------------------------------------------------------------------------------

TEST(GeovantPaint, ShowsTheBackBuffer)
{
    auto m = makeMap(120, 80);
    // The guide lines would cover the corner marked below.
    m->Options.SetmpGuideLines(false);
    // clNavy is (0, 0, 128); the window's centre shows it once guide lines are off.
    m->SetBackgroundColor(clNavy);
    const QImage shot = m->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(120, 80));
    EXPECT_EQ(QColor(shot.pixel(60, 40)), QColor(0, 0, 128));

    // The handler edits only the image being shown; Picture() keeps the drawn pixel.
    m->OnBeforePaint = [](QImage& img) { img.setPixel(0, 0, qRgb(255, 0, 0)); };
    const QImage marked = m->grab().toImage();
    EXPECT_EQ(QColor(marked.pixel(0, 0)), QColor(255, 0, 0));
    // The back buffer itself stays as drawn.
    EXPECT_EQ(QColor(m->Picture().pixel(0, 0)), QColor(0, 0, 128));

    // Resizing grows both the shown image and the back buffer.
    m->resize(200, 90);
    EXPECT_EQ(m->grab().toImage().size(), QSize(200, 90));
    EXPECT_EQ(m->Picture().size(), QSize(200, 90));
}

TEST(GeovantPaint, SuspendedUpdatesDrawNothing)
{
    auto m = makeMap(50, 50);
    auto linked = makeMap(50, 50);
    linked->SetMainGeovant(m.get());
    int redraws = 0, linkedRedraws = 0;
    m->OnAfterRisovan = [&](TCanvas&) { ++redraws; };
    linked->OnAfterRisovan = [&](TCanvas&) { ++linkedRedraws; };
    m->BeginUpdate();
    // BeginUpdate on the main map also suspends the map linked to it.
    EXPECT_FALSE(linked->UpdatesEnabled());
    m->SetScale(300);
    linked->SetScale(200);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(linkedRedraws, 0);
    // Scale changes while suspended leave a pending redraw instead of a rebuild.
    EXPECT_TRUE(m->NeedRedraw);
    m->EndUpdate();
    EXPECT_TRUE(linked->UpdatesEnabled());
    // EndUpdate re-enables the linked map and both rebuild at least once.
    EXPECT_GE(redraws, 1);
    EXPECT_GE(linkedRedraws, 1);
    EXPECT_FALSE(m->NeedRedraw);
}

// ---- Linked maps ----------------------------------------------------------------------

TEST(GeovantLink, SharesObjectsIndexAndStreetsOnly)
{
    auto a = makeMap();
    auto b = makeMap();
    ASSERT_TRUE(a->LoadFromStream(sampleStream(400, 1, QStringLiteral("Новоградск"))));
    ASSERT_TRUE(b->LoadFromStream(sampleStream(120, 2, QStringLiteral("Береговой"))));
    b->SetScale(333);
    const TZybMapHeader bHeader = b->Header();
    const size_t bObjects = b->Objects().size();
    const double bMaxX = b->MapMaxX();
    ASSERT_NE(a->Objects().size(), bObjects);

    // Linking a map to itself is refused.
    b->SetMainGeovant(b.get());
    EXPECT_EQ(b->MainGeovant(), nullptr);

    b->SetMainGeovant(a.get());
    EXPECT_EQ(b->MainGeovant(), a.get());
    EXPECT_EQ(a->LinkedMaps(), std::vector<TGeovant*>{b.get()});
    // A linked map uses the main map's object list, index and streets, but keeps its own towns.
    EXPECT_EQ(&b->Objects(), &a->Objects());
    EXPECT_EQ(&b->Index(), &a->Index());
    EXPECT_EQ(&b->Streets(), &a->Streets());
    EXPECT_NE(&b->Towns(), &a->Towns());
    EXPECT_EQ(b->Header(), a->Header());
    EXPECT_EQ(b->MapMaxX(), a->MapMaxX());
    // The linked map's header, extents and zoom factor follow the main map.
    EXPECT_DOUBLE_EQ(b->ZoomFactor(), a->Scale() * 0.01);

    // A loop through the linked map is refused.
    a->SetMainGeovant(b.get());
    // a would become linked to its own linked map b, so the link is refused.
    EXPECT_EQ(a->MainGeovant(), nullptr);

    b->SetMainGeovant(nullptr);
    EXPECT_TRUE(a->LinkedMaps().empty());
    // Unlinking restores b's own objects, header, extents and scale 333.
    EXPECT_EQ(b->Objects().size(), bObjects);
    EXPECT_EQ(b->Header(), bHeader);
    EXPECT_EQ(b->MapMaxX(), bMaxX);
    EXPECT_DOUBLE_EQ(b->Scale(), 333);
}

TEST(GeovantLink, SyncCarriesCountsAndBuffer)
{
    auto a = makeMap();
    auto b = makeMap();
    auto c = makeMap();
    ASSERT_TRUE(a->LoadFromStream(sampleStream(100)));
    b->SetMainGeovant(a.get());
    c->SetMainGeovant(a.get());
    // A change made through b: an object appended to the shared list.
    b->Objects().push_back(a->Objects().front());
    // The object count is kept in the header and is not updated by the push itself.
    b->Data().Header.ObjectCount = int(b->Objects().size());
    b->BufferIndex = 5;
    b->BufferTown = QStringLiteral("Береговой");
    b->BufferStreet = QStringLiteral("Лесная");
    // All three maps hold BufferIndex 5 before the sync.
    a->BufferIndex = 5;
    c->BufferIndex = 5;
    b->SyncLinkedMaps();
    // Both the main map and the other linked map read the count from the shared list.
    EXPECT_EQ(a->GetObjectCount(), int(a->Objects().size()));
    EXPECT_EQ(c->GetObjectCount(), int(a->Objects().size()));
    EXPECT_EQ(a->BufferStreet, QStringLiteral("Лесная"));
    EXPECT_EQ(c->BufferStreet, QStringLiteral("Лесная"));
    // Upwards the town text is not carried, and the master hands its own down.
    EXPECT_EQ(a->BufferTown, QString());
    // Town text set on b is not carried up to a, and c gets the main map's empty value.
    EXPECT_EQ(c->BufferTown, QString());
}

TEST(GeovantLink, EitherSideMayGoFirst)
{
    {
        auto a = makeMap();
        auto b = makeMap();
        ASSERT_TRUE(a->LoadFromStream(sampleStream(50)));
        b->SetMainGeovant(a.get());
        a.reset();
        // Freeing the main map unlinks b, leaving it empty at scale 100.
        EXPECT_EQ(b->MainGeovant(), nullptr);
        EXPECT_TRUE(b->Objects().empty());
        EXPECT_DOUBLE_EQ(b->Scale(), 100);
        // Redraw and a blink tick afterwards must not touch the freed map.
        b->Redraw();
        b->BlinkTimer();
    }
    {
        auto a = makeMap();
        auto b = makeMap();
        auto c = makeMap();
        b->SetMainGeovant(a.get());
        c->SetMainGeovant(a.get());
        b.reset();
        // A freed linked map drops out of the main map's list, so the sync and a's destruction
        // reach only c.
        EXPECT_EQ(a->LinkedMaps(), std::vector<TGeovant*>{c.get()});
        a->SyncLinkedMaps();
        a.reset();
        EXPECT_EQ(c->MainGeovant(), nullptr);
    }
    {
        // Chain a <- b <- c, the middle one freed first.
        auto a = makeMap();
        auto b = makeMap();
        auto c = makeMap();
        ASSERT_TRUE(a->LoadFromStream(sampleStream(50)));
        b->SetMainGeovant(a.get());
        c->SetMainGeovant(b.get());
        // Through the chain, c shares a's objects.
        EXPECT_EQ(&c->Objects(), &a->Objects());
        // Freeing the middle map unlinks c and empties a's linked list.
        b.reset();
        EXPECT_EQ(c->MainGeovant(), nullptr);
        EXPECT_TRUE(c->Objects().empty());
        EXPECT_TRUE(a->LinkedMaps().empty());
    }
}

TEST(GeovantLink, ClearAndLoadOnALinkedMapUnlinkFirst)
{
    auto a = makeMap();
    auto b = makeMap();
    ASSERT_TRUE(a->LoadFromStream(sampleStream(200)));
    const size_t count = a->Objects().size();

    b->SetMainGeovant(a.get());
    // Clear on a linked map unlinks it first, leaving the main map's objects intact.
    b->Clear();
    EXPECT_EQ(b->MainGeovant(), nullptr);
    EXPECT_EQ(a->Objects().size(), count);
    EXPECT_TRUE(b->Objects().empty());

    b->SetMainGeovant(a.get());
    // Loading likewise unlinks first and gives b a list of its own.
    ASSERT_TRUE(b->LoadFromStream(sampleStream(60, 7)));
    EXPECT_EQ(b->MainGeovant(), nullptr);
    EXPECT_EQ(a->Objects().size(), count);
    EXPECT_NE(b->Objects().size(), count);
    EXPECT_TRUE(a->LinkedMaps().empty());
}

// ---- Loading ------------------------------------------------------------------------------

TEST(GeovantLoad, EventsDuringLoad)
{
    auto m = makeMap();
    std::vector<std::string> log;
    std::vector<int> progress;
    m->OnBeforeLoad = [&](TGeovant&) { log.push_back("before"); };
    m->OnProgress = [&](TGeovant&, int p) {
        progress.push_back(p);
        // Consecutive progress calls are logged as one entry, so the expected list does not depend
        // on how many steps the load reports.
        if (log.empty() || log.back() != "progress")
            log.push_back("progress");
    };
    m->OnChangeScale = [&](TGeovant&) { log.push_back("scale"); };
    m->OnAfterLoad = [&](TGeovant& g) { log.push_back("after " + std::to_string(g.GetObjectCount())); };
    m->OnUndoAction = [&](bool active) { log.push_back(active ? "undo on" : "undo off"); };
    ASSERT_TRUE(m->LoadFromStream(sampleStream(1500)));
    const std::string after = "after " + std::to_string(m->Objects().size());
    // Undo goes off twice, before and after OnBeforeLoad; the scale event fires before and after
    // progress; OnAfterLoad sees the full object count.
    const std::vector<std::string> expected = {"undo off", "before", "undo off", "scale", "progress", "scale", after};
    EXPECT_EQ(log, expected);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Progress never decreases and ends at 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(m->MapMaxX(), m->MapMinX());
}

TEST(GeovantLoad, StreamScaleThatCannotBeUsed)
{
    for (double bad : {0.0, -20.0, kNaN}) {
        TZybMapContent map = MakeSampleMap({.Objects = 30});
        // An unusable scale in the header falls back to 100, giving a view 800 units wide in 800
        // pixels.
        map.Header.Scale = bad;
        map.Header.XWind = 10;
        auto m = makeMap();
        ASSERT_TRUE(m->LoadFromStream(WriteMapStream(map, 14)));
        EXPECT_DOUBLE_EQ(m->Scale(), 100) << bad;
        EXPECT_FLOAT_EQ(m->ViewWidth(), 800);
    }
    TZybMapContent map = MakeSampleMap({.Objects = 30});
    map.Header.Scale = 400;
    map.Header.XWind = 10;
    map.Header.YWind = 20;
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(map, 14)));
    // A usable scale and origin from the header are kept.
    EXPECT_DOUBLE_EQ(m->Scale(), 400);
    EXPECT_FLOAT_EQ(m->XWind(), 10);
    EXPECT_FLOAT_EQ(m->YWind(), 20);
}

TEST(GeovantLoad, LockOptionComesBack)
{
    auto m = makeMap();
    m->Options.SetmpLocked(true);
    bool lockedDuringLoad = true;
    // mpLocked is off while loading and is back on after the load.
    m->OnAfterLoad = [&](TGeovant& g) { lockedDuringLoad = g.Options.mpLocked(); };
    ASSERT_TRUE(m->LoadFromStream(sampleStream(30)));
    EXPECT_FALSE(lockedDuringLoad);
    EXPECT_TRUE(m->Options.mpLocked());
}

TEST(GeovantLoad, IndexFollowsTheLoadedTown)
{
    auto m = makeMap();
    m->SetUseIndex(true);
    ASSERT_TRUE(m->LoadFromStream(sampleStream(1500, 5)));
    TZybMapIndex& index = m->Index();
    ASSERT_TRUE(index.Active());
    EXPECT_TRUE(m->UseIndex());

    const auto& objects = m->Objects();
    std::mt19937 rng(11);
    // Query rectangles are drawn from the map's extents widened by 500 units, so some fall partly
    // or wholly outside.
    std::uniform_real_distribution<double> ux(m->MapMinX() - 500, m->MapMaxX() + 500);
    std::uniform_real_distribution<double> uy(m->MapMinY() - 500, m->MapMaxY() + 500);
    for (int trial = 0; trial < 60; ++trial) {
        double x1 = ux(rng), x2 = ux(rng), y1 = uy(rng), y2 = uy(rng);
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        // Results must match the scan below in content and ascending order.
        const std::vector<int> got = index.Query(x1, y1, x2, y2);
        // The query covers the rectangle's cells widened by one on every side.
        const TZybCellRect q{std::max(index.CellColumn(x1) - 1, 0), std::max(index.CellRow(y1) - 1, 0),
                             std::min(index.CellColumn(x2) + 1, index.ColumnCount() - 1),
                             std::min(index.CellRow(y2) + 1, index.RowCount() - 1)};
        // The reference: every object whose cell rectangle overlaps the widened query rectangle,
        // borders included.
        std::vector<int> scan;
        for (int i = 0; i < int(objects.size()); ++i) {
            TZybFrame f;
            for (size_t k = 0; k < 4; ++k)
                f.P[k] = {objects[size_t(i)].Frame[k].X, objects[size_t(i)].Frame[k].Y};
            const TZybCellRect r = index.ObjectCellRect(f);
            if (r.Left <= q.Right && r.Right >= q.Left && r.Top <= q.Bottom && r.Bottom >= q.Top)
                scan.push_back(i);
        }
        ASSERT_EQ(got, scan) << "trial " << trial;
    }

    // Switched off, the index is empty; the load keeps the switch as it was.
    m->SetUseIndex(false);
    // Switching the index off empties it, and a later load keeps it off.
    EXPECT_FALSE(m->Index().Active());
    ASSERT_TRUE(m->LoadFromStream(sampleStream(100, 6)));
    EXPECT_FALSE(m->Index().Active());
    EXPECT_TRUE(m->Index().Query(-1e6, -1e6, 1e6, 1e6).empty());
}

TEST(GeovantLoad, CheckDeletesFromTheIndexToo)
{
    TZybMapContent map = MakeSampleMap({.Objects = 80});
    // An object that cannot be drawn.
    map.Objects[3].CenterX = std::numeric_limits<float>::quiet_NaN();
    auto m = makeMap();
    m->SetUseIndex(true);
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(map, 14)));
    const size_t n = m->Objects().size();
    // Object 3 came through the load with its NaN centre; object 5 gets one now.
    m->Data().Objects[5].CenterX = std::numeric_limits<float>::quiet_NaN();
    m->CheckObjects();
    // CheckObjects removes both.
    ASSERT_EQ(m->Objects().size(), n - 2);
    const std::vector<int> all = m->Index().Query(-1e7, -1e7, 1e7, 1e7);
    ASSERT_FALSE(all.empty());
    // The index holds no position at or past the shortened list's end.
    EXPECT_LT(all.back(), int(m->Objects().size()));
}

// ---- Blinking --------------------------------------------------------------------------

TEST(GeovantBlink, TimerIntervals)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(sampleStream(20)));
    m->SetBlinkObjects(std::vector<int>{0});
    struct Step {
        int set;
        bool active;
    };
    // Every positive interval, however large, starts the timer with that interval; 0 or below
    // stops it, though the value is still stored.
    for (const Step& s : {Step{300, true}, Step{10'000'000, true}, Step{0, false}, Step{-5, false}, Step{1, true},
                          Step{750, true}}) {
        m->SetTimerInterval(s.set);
        EXPECT_EQ(m->TimerInterval(), s.set);
        EXPECT_EQ(m->BlinkTimerObject().isActive(), s.active) << s.set;
        if (s.active) {
            EXPECT_EQ(m->BlinkTimerObject().interval(), s.set);
        }
    }
}

// The program's maps tick every 10 ms while blinking: with nothing listed the
// timer does not run at all, whatever the interval.
TEST(GeovantBlink, TimerRunsOnlyWhileSomethingBlinks)
{
    auto m = makeMap();
    const QTimer& timer = m->BlinkTimerObject();
    // With nothing listed, the timer stays stopped whatever the interval.
    m->SetTimerInterval(10);
    EXPECT_FALSE(timer.isActive());
    ASSERT_TRUE(m->LoadFromStream(sampleStream(20)));
    EXPECT_FALSE(timer.isActive());

    const std::vector<int> list = {1, 2};
    m->SetBlinkObjects(list);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 10);
    m->StopBlink();
    EXPECT_FALSE(timer.isActive());

    // A zero interval keeps the timer stopped with a list present; a positive one starts it again.
    m->SetTimerInterval(0);
    m->SetBlinkObjects(list);
    EXPECT_FALSE(timer.isActive()); // stopped by its interval
    m->SetTimerInterval(10);
    EXPECT_TRUE(timer.isActive());
    // Emptying the list stops the timer.
    m->SetBlinkObjects({});
    EXPECT_FALSE(timer.isActive());

    // StartBlink sets the list and interval together.
    m->StartBlink(list, 40, 1000);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 40);
    m->Clear(); // the list goes with the map
    EXPECT_FALSE(timer.isActive());

    // The timer starts from the list alone, and the first tick on an empty map clears the list and
    // stops it.
    m->SetBlinkObjects(list); // an empty map empties the list at the next tick
    EXPECT_TRUE(timer.isActive());
    m->BlinkTimer();
    EXPECT_TRUE(m->BlinkList().empty());
    EXPECT_FALSE(timer.isActive());
}

TEST(GeovantBlink, TicksFlipThePhase)
{
    auto m = makeMap();
    int redraws = 0;
    m->OnAfterRisovan = [&](TCanvas&) { ++redraws; };
    m->SetBlinkObjects(std::vector<int>{0, 1});
    // On an empty map the tick clears the list without redrawing.
    m->BlinkTimer(); // an empty map empties the list
    EXPECT_TRUE(m->BlinkList().empty());
    EXPECT_FALSE(m->BlinkPhase());
    EXPECT_EQ(redraws, 0);

    ASSERT_TRUE(m->LoadFromStream(sampleStream(40)));
    redraws = 0;
    m->BlinkTimer(); // nothing listed: nothing happens
    EXPECT_EQ(redraws, 0);
    const std::vector<int> list = {2, 3};
    m->SetBlinkObjects(list);
    EXPECT_EQ(redraws, 0);
    // Each tick flips the phase and rebuilds once.
    m->BlinkTimer();
    EXPECT_TRUE(m->BlinkPhase());
    m->BlinkTimer();
    EXPECT_FALSE(m->BlinkPhase());
    EXPECT_EQ(redraws, 2);
    // StopBlink with something listed rebuilds once; a second call with nothing listed does not.
    m->StopBlink();
    EXPECT_TRUE(m->BlinkList().empty());
    EXPECT_EQ(redraws, 3);
    m->StopBlink();
    EXPECT_EQ(redraws, 3);
}

TEST(GeovantBlink, TimerRunsTheTicks)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(sampleStream(20)));
    m->SetBlinkObjects(std::vector<int>{0});
    m->SetTimerInterval(5);
    QElapsedTimer t;
    t.start();
    // processEvents runs pending timer events for up to 20 ms per pass; the loop gives up after
    // five seconds.
    while (!m->BlinkPhase() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(m->BlinkPhase());
}

