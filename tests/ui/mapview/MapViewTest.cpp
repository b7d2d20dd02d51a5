// Moving a sample city's map view from the main window: the jump and the
// flight to objects, the house-number font, the wheel and the zoom buttons,
// the layers that follow the scale, the blink colours and the blink's end.
#include "directory/ErrorMessages.h"
#include "directory/Town.h"
#include "map/control/Geovant.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Fixture that shows the main window and loads the region's second sample city, stopping with a
// failure if the load or its map or options are missing. It then passes the splash and gives
// queued events 20 ms to run, so every test starts from a shown, laid-out map.
class MapView : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(dm.World.LoadTown(region->cities[1].name, false));
        // The loaded city is looked up through World.Current rather than kept from LoadTown, so
        // each test acts on whatever the world now treats as current.
        town = dm.World.Town(dm.World.Current);
        // map() and options() dereference Map and Options without checks, so all three pointers
        // must be non-null before any test body runs.
        ASSERT_TRUE(town && town->Map && town->Options);
        passSplash(*town);
        QTest::qWait(20);
    }
    void TearDown() override
    {
        // One test turns diagnostics on and turns them off only at its end; a failed ASSERT there
        // returns early, so the reset here keeps the flag from leaking into later tests.
        ShowDiagnostics = false;
        SampleWindowTest::TearDown();
    }
    TGeovant& map() { return *town->Map; }
    TOptions& options() { return *town->Options; }

    // A building with an address, the one farthest from the view centre.
    int farBuilding()
    {
        // Linear scan over all map objects that keeps only polygons with an address and ranks them
        // by straight-line distance from the view centre. bestDist starts at -1, so even a
        // building exactly at the centre is chosen. On a tie the first one wins, because the
        // comparison is strict. The result is -1 when no such building exists, which the callers
        // check with ASSERT_GE.
        float cx = 0, cy = 0;
        map().GetViewCenter(cx, cy);
        int best = -1;
        double bestDist = -1;
        const auto& objects = map().Objects();
        for (size_t i = 0; i < objects.size(); ++i) {
            const TZYBMapObjectMem& o = objects[i];
            if (o.Kind != cPolygon || !o.HasAddress)
                continue;
            const double d = std::hypot(o.CenterX - cx, o.CenterY - cy);
            if (d > bestDist) {
                bestDist = d;
                best = int(i);
            }
        }
        return best;
    }
    QPointF boxCentre(int index)
    {
        // Frame must hold at least one point, since f[0] seeds the box. The result is the box's
        // midpoint, not the mean of the points: frame points (0,0), (10,4) and (10,0) give (5,2).
        const auto& f = map().Objects()[size_t(index)].Frame;
        float x1 = f[0].X, x2 = f[0].X, y1 = f[0].Y, y2 = f[0].Y;
        for (const auto& p : f) {
            x1 = std::min(x1, p.X);
            x2 = std::max(x2, p.X);
            y1 = std::min(y1, p.Y);
            y2 = std::max(y2, p.Y);
        }
        return {(x1 + x2) / 2.0, (y1 + y2) / 2.0};
    }
    QPointF viewCentre()
    {
        float x = 0, y = 0;
        map().GetViewCenter(x, y);
        return {x, y};
    }
    void wheel(int delta, QPoint at)
    {
        // Builds a wheel event with no pixel delta and an angle delta of (0, delta); 120 is one
        // notch upwards. sendEvent delivers it synchronously, so the scale has already changed
        // when wheel returns.
        QWheelEvent e(QPointF(at), map().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&map(), &e);
    }

    // Null until SetUp has loaded the city.
    TTown* town = nullptr;
};

TEST_F(MapView, TheOpenedCityHasItsSliderOnTheMap)
{
    ASSERT_TRUE(town->ScaleBar);
    TLineMashtab& bar = *town->ScaleBar;
    // The slider must be bound to this city's map, take its range from the city options, and have
    // its thumb as a child of the map widget.
    EXPECT_EQ(bar.Map(), &map());
    EXPECT_FLOAT_EQ(bar.MinScale, float(options().MinScale));
    EXPECT_FLOAT_EQ(bar.MaxScale, float(options().MaxScale));
    EXPECT_TRUE(bar.Piece(TLineMashtab::ThumbPiece)->isVisible());
    EXPECT_EQ(bar.Piece(TLineMashtab::ThumbPiece)->parentWidget(), &map());
    // The thumb follows every scale change, and moving it zooms the map.
    map().SetScale(options().MaxScale);
    EXPECT_EQ(bar.ThumbY(), bar.ThumbTop);
    // MoveThumb takes a y coordinate on the track, so the bottom stop maps to the smallest scale.
    bar.MoveThumb(bar.ThumbBottom);
    EXPECT_DOUBLE_EQ(map().Scale(), options().MinScale);
}

TEST_F(MapView, JumpNeedsAPositiveDivisorAndKeepsTheCityRange)
{
    const int target = farBuilding();
    ASSERT_GE(target, 0);
    // In jump mode with KMap 0, ViewMapObj must leave the scale and the window origin exactly as
    // they were.
    options().MapMove = 1;
    options().KMap = 0;
    const double scale = map().Scale();
    const float x = map().XWind(), y = map().YWind();
    const int ids[] = {target};
    window->ViewMapObj(ids, map());
    EXPECT_EQ(map().Scale(), scale);
    EXPECT_EQ(map().XWind(), x);
    EXPECT_EQ(map().YWind(), y);

    // Mashtab / KMap far above the maximum: the jump lands on the maximum.
    options().KMap = 1;
    // A mashtab of 50 times the maximum gives a target scale above the city range. The jump must
    // clamp it to MaxScale, centre the view on the object's box within one unit, and put the thumb
    // at the top.
    map().SetMashtab(int(options().MaxScale * 50));
    window->ViewMapObj(ids, map());
    EXPECT_DOUBLE_EQ(map().Scale(), options().MaxScale);
    const QPointF c = viewCentre(), b = boxCentre(target);
    EXPECT_NEAR(c.x(), b.x(), 1);
    EXPECT_NEAR(c.y(), b.y(), 1);
    EXPECT_EQ(town->ScaleBar->ThumbY(), town->ScaleBar->ThumbTop);
}

TEST_F(MapView, OtherMoveSettingsOnlySizeTheHouseNumbers)
{
    const int ids[] = {farBuilding()};
    // Move mode 2 neither scales nor pans; it only resizes the house numbers. At scale 100 with
    // divisor 3, int(100 / 3) gives 33.
    options().MapMove = 2;
    options().Font = 3;
    map().SetScale(100);
    map().Options.SetmpNumberDomSizeFont(6);
    const float x = map().XWind(), y = map().YWind();
    window->ViewMapObj(ids, map());
    EXPECT_EQ(map().Scale(), 100);
    EXPECT_EQ(map().XWind(), x);
    EXPECT_EQ(map().YWind(), y);
    EXPECT_EQ(map().Options.mpNumberDomSizeFont(), 33);
    // Nothing at all for an empty list.
    map().Options.SetmpNumberDomSizeFont(6);
    // With an empty id list the font is not touched, so the value 6 set just before must survive.
    window->ViewMapObj({}, map());
    EXPECT_EQ(map().Options.mpNumberDomSizeFont(), 6);
}

TEST_F(MapView, ADivisorOfZeroKeepsTheFontAndReportsError19)
{
    map().Options.SetmpNumberDomSizeFont(14);
    options().Font = 0;
    // With diagnostics on, a zero divisor leaves the font at 14 and records exactly one message,
    // error 19. The second call, with diagnostics off, must add no message and still leave the
    // font alone.
    ShowDiagnostics = true;
    MessageRecorder messages;
    window->MapView->UpdateHouseNumberFont(map(), 200);
    EXPECT_EQ(map().Options.mpNumberDomSizeFont(), 14);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], ErrorMessages(19));
    ShowDiagnostics = false;
    window->MapView->UpdateHouseNumberFont(map(), 200);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(map().Options.mpNumberDomSizeFont(), 14);
}

TEST_F(MapView, FlightBringsTheObjectIntoViewAndRestoresTheMap)
{
    const int target = farBuilding();
    ASSERT_GE(target, 0);
    options().MapMove = 0;
    map().Options.SetObjectView(3);
    map().Options.SetAntiAliasing(zybSmoothingModeHighQuality);
    int frames = 0;
    bool flyingSeen = false;
    // The frame callback runs once per flight frame. flyingSeen latches true if any frame is drawn
    // while Flying is set, with ObjectView forced to 100 and anti-aliasing off.
    window->MapView->OnFlightFrame = [&](TGeovant& m) {
        ++frames;
        flyingSeen = flyingSeen || (window->MapView->Flying && m.Options.ObjectView() == 100 &&
                                    m.Options.AntiAliasing() == zybSmoothingModeNone);
    };
    const int ids[] = {target};
    window->ViewMapObj(ids, map());
    EXPECT_GT(frames, 5);
    EXPECT_TRUE(flyingSeen);
    // After the flight the map's own ObjectView and anti-aliasing settings must be back, and the
    // view centred on the building's box within two units.
    EXPECT_FALSE(window->MapView->Flying);
    EXPECT_EQ(map().Options.ObjectView(), 3);
    EXPECT_EQ(map().Options.AntiAliasing(), zybSmoothingModeHighQuality);
    const QPointF c = viewCentre(), b = boxCentre(target);
    EXPECT_NEAR(c.x(), b.x(), 2);
    EXPECT_NEAR(c.y(), b.y(), 2);
    // The last step lands on an integer slider position inside the range.
    TLineMashtab& bar = *town->ScaleBar;
    // The final scale must be a fixed point of the slider's round trip, so it lies exactly on an
    // integer position.
    EXPECT_FLOAT_EQ(float(map().Scale()), bar.PositionToScale(bar.ScaleToPosition(float(map().Scale()))));
    EXPECT_LE(map().Scale(), options().MaxScale);
    ASSERT_TRUE(town->FlyMap);
    // The helper map used for the flight must end hidden, detached from the main map, and the same
    // size as the main map.
    EXPECT_FALSE(town->FlyMap->isVisible());
    EXPECT_EQ(town->FlyMap->MainGeovant(), nullptr);
    EXPECT_EQ(town->FlyMap->size(), map().size());

    // After a resize the fit is computed for the new size.
    window->resize(700, 500);
    QTest::qWait(20);
    // Starting from the minimum scale makes a second flight happen after the resize, so the fit is
    // recomputed for the new size.
    map().SetScale(options().MinScale);
    window->ViewMapObj(ids, map());
    EXPECT_EQ(town->FlyMap->size(), map().size());
    const QPointF c2 = viewCentre();
    EXPECT_NEAR(c2.x(), b.x(), 2);
    EXPECT_NEAR(c2.y(), b.y(), 2);
}

TEST_F(MapView, WheelStopsAtTheMaximumAndLandsOnItAtTheMousePoint)
{
    TLineMashtab& bar = *town->ScaleBar;
    const QPoint mouse(200, 150);
    const double max = bar.MaxScale;
    // Just below the maximum: one notch would pass it.
    map().SetScale(max * 0.9);
    float mx = float(mouse.x()), my = float(mouse.y());
    map().ScreenToMap(mx, my);
    wheel(120, mouse);
    EXPECT_EQ(map().Scale(), max);
    float ax = float(mouse.x()), ay = float(mouse.y());
    map().ScreenToMap(ax, ay);
    EXPECT_NEAR(ax, mx, 0.5);
    EXPECT_NEAR(ay, my, 0.5);
    EXPECT_EQ(bar.ThumbY(), bar.ThumbTop);
    // At the maximum, upwards does nothing.
    const float x = map().XWind(), y = map().YWind();
    // At the maximum an upward notch must change neither the scale nor the window origin.
    wheel(120, QPoint(10, 10));
    EXPECT_EQ(map().Scale(), max);
    EXPECT_EQ(map().XWind(), x);
    EXPECT_EQ(map().YWind(), y);
    // Downwards a notch takes 20 %, about the mouse point.
    wheel(-120, mouse);
    EXPECT_NEAR(map().Scale(), max * 0.8, 1e-3);
    float bx = float(mouse.x()), by = float(mouse.y());
    map().ScreenToMap(bx, by);
    EXPECT_NEAR(bx, mx, 0.5);
    EXPECT_NEAR(by, my, 0.5);
}

TEST_F(MapView, TheFirstNotchAfterOpeningOrAResizeZoomsOneStepAboutThePointer)
{
    // The control's size changes with no scale change between: the view size
    // the wheel builds its window from must follow.
    const auto notch = [this](QPoint mouse, int delta) {
        // Each notch scales by 1 + 0.2 * delta / 120, so +120 gives 1.2 times and -120 gives 0.8
        // times. The pointer's map point may drift at most 100 / scale units, half a unit at scale
        // 200. The house-number font must then be int(scale / Font), but never below 6.
        const double before = map().Scale();
        float mx = float(mouse.x()), my = float(mouse.y());
        map().ScreenToMap(mx, my);
        wheel(delta, mouse);
        EXPECT_NEAR(map().Scale(), before * (1 + 0.2 * delta / 120), before * 1e-4) << delta;
        float ax = float(mouse.x()), ay = float(mouse.y());
        map().ScreenToMap(ax, ay);
        EXPECT_NEAR(ax, mx, 100 / map().Scale()) << delta;
        EXPECT_NEAR(ay, my, 100 / map().Scale()) << delta;
        EXPECT_EQ(map().Options.mpNumberDomSizeFont(), std::max(6, int(map().Scale() / options().Font)));
    };
    ASSERT_GT(options().Font, 0);
    // Right after opening: the city's view was set before the window's layout.
    ASSERT_LT(map().Scale() * 1.2, options().MaxScale);
    notch({150, 120}, 120);
    for (const QSize size : {QSize(900, 650), QSize(1200, 900)}) {
        window->resize(size);
        QTest::qWait(20);
        // The view size in map units must follow the widget size: a width of 800 px at scale 200
        // gives 800 * 100 / 200 = 400 units.
        EXPECT_FLOAT_EQ(map().ViewWidth(), float(map().width() * 100.0 / map().Scale()));
        EXPECT_FLOAT_EQ(map().ViewHeight(), float(map().height() * 100.0 / map().Scale()));
        notch({map().width() - 60, 40}, -120);
    }
}

TEST_F(MapView, EveryScaleChangeSizesTheHouseNumbers)
{
    options().Font = 4;
    const int target = farBuilding();
    ASSERT_GE(target, 0);
    const int ids[] = {target};
    const double mid = (options().MinScale + options().MaxScale) / 2;
    struct Move {
        const char* name;
        std::function<void()> run;
    };
    const Move moves[] = {
        {"scale", [&] { map().SetScale(mid); }},
        {"fit to objects", [&] { map().ZoomToObjects(ids, -1); }},
        {"centre at", [&] { map().CenterAt(0, 0, options().MaxScale); }},
        {"rectangle", [&] { map().ZoomToRect(0, 0, 2000, 1500); }},
        {"slider", [&] { town->ScaleBar->MoveThumb(town->ScaleBar->ThumbBottom); }},
        {"zoom button", [&] { window->MapView->sbZoomInClick(); }},
    };
    for (const Move& move : moves) {
        // 99 is set before each move as a marker: if a move skips the font update, the marker
        // stays and the check fails. At scale 30 with divisor 4 the expected font is int(7.5) = 7;
        // at scale 20 it is 5, raised to 6.
        map().Options.SetmpNumberDomSizeFont(99);
        move.run();
        EXPECT_EQ(map().Options.mpNumberDomSizeFont(), std::max(6, int(map().Scale() / 4))) << move.name;
    }
    // Only the scale change's own drawing: the font draws nothing of its own.
    int drawings = 0;
    // Counts drawing passes; one scale change must cause exactly one.
    map().OnAfterRisovan = [&](TCanvas&) { ++drawings; };
    map().SetScale(mid * 1.1);
    EXPECT_EQ(drawings, 1);
    map().OnAfterRisovan = nullptr;
}

TEST_F(MapView, ZoomInIsEnabledAgainBelowTheMaximum)
{
    map().SetScale(options().MaxScale * 0.75);
    // From 0.75 of the maximum, zoom-in is clamped to the maximum and disables its own button.
    // Zoom-out then halves the scale and enables both buttons again.
    window->MapView->sbZoomInClick();
    EXPECT_DOUBLE_EQ(map().Scale(), options().MaxScale);
    EXPECT_FALSE(window->MapTools->sbZoomIn->isEnabled());
    window->MapView->sbZoomOutClick();
    EXPECT_DOUBLE_EQ(map().Scale(), options().MaxScale / 2);
    EXPECT_TRUE(window->MapTools->sbZoomIn->isEnabled());
    EXPECT_TRUE(window->MapTools->sbZoomOut->isEnabled());
    // Zooming out past the minimum lands on it; the centre stays.
    const QPointF c = viewCentre();
    // One unit above the minimum, zoom-out would go below it; the scale must land on the minimum
    // with the centre kept within one unit.
    map().SetScale(options().MinScale + 1);
    window->MapView->sbZoomOutClick();
    EXPECT_DOUBLE_EQ(map().Scale(), options().MinScale);
    EXPECT_NEAR(viewCentre().x(), c.x(), 1);
    EXPECT_NEAR(viewCentre().y(), c.y(), 1);
}

TEST_F(MapView, TheLensIsKeptInsideTheCityRange)
{
    options().Font = 30;
    map().SetInstrument(iLinza);
    // With the lens active, SetScale clamps to the city range; at the maximum the font must be
    // int(MaxScale / 30).
    map().SetScale(options().MaxScale * 3);
    EXPECT_DOUBLE_EQ(map().Scale(), options().MaxScale);
    EXPECT_EQ(map().Options.mpNumberDomSizeFont(), int(options().MaxScale / 30));
    map().SetScale(options().MinScale / 2);
    EXPECT_DOUBLE_EQ(map().Scale(), options().MinScale);
    // Other instruments are not clamped here.
    map().SetInstrument(iDragMap);
    // With the drag tool, the same call must keep three times the maximum unchanged.
    map().SetScale(options().MaxScale * 3);
    EXPECT_DOUBLE_EQ(map().Scale(), options().MaxScale * 3);
}

TEST_F(MapView, TheButtonsAnd3DActOnTheCurrentCity)
{
    map().SetScale(options().MinScale * 2);
    window->MapTools->sbZoomIn->click();
    // The toolbar button acts on the current city: from twice the minimum scale, one click must
    // give three times the minimum.
    EXPECT_DOUBLE_EQ(map().Scale(), options().MinScale * 3);
    const bool before = options().View3D;
    EXPECT_EQ(window->MapTools->sB3d->isChecked(), before);
    // The 3D button must flip both the city option and the map's own View3D setting, and a second
    // click must flip them back.
    window->MapTools->sB3d->click();
    EXPECT_EQ(options().View3D, !before);
    EXPECT_EQ(map().Options.View3D(), !before);
    window->MapTools->sB3d->click();
    EXPECT_EQ(map().Options.View3D(), before);
}

TEST_F(MapView, LayersFollowAZoomSequence)
{
    // Thresholds of the test's own: ScaleMA 8, ScaleFNT 25, ScaleSCND 60.
    options().ScaleMA = 8;
    options().ScaleFNT = 25;
    options().ScaleSCND = 60;
    // shown asks the map whether a layer code passes its filter, after each SetScale runs its
    // threshold rules.
    const auto shown = [this](int code) { return map().IsFilterType(code); };
    map().SetScale(100);
    EXPECT_TRUE(shown(99));
    EXPECT_FALSE(shown(31));
    EXPECT_FALSE(shown(32));
    EXPECT_TRUE(shown(10));
    EXPECT_TRUE(shown(0));

    // 40 lies between ScaleFNT and ScaleSCND: code 99 and code 10 go hidden, while 32 and 105
    // appear.
    map().SetScale(40);
    EXPECT_FALSE(shown(99));
    EXPECT_TRUE(shown(32));
    EXPECT_TRUE(shown(105));
    EXPECT_FALSE(shown(10));
    EXPECT_TRUE(shown(1)); // the lower group leaves code 1 alone
    EXPECT_FALSE(shown(31)); // 31 is never shown again on a scale change

    map().SetScale(20);
    EXPECT_TRUE(shown(30));
    EXPECT_TRUE(shown(0));
    // Below ScaleMA, code 0 is hidden again.
    map().SetScale(5);
    EXPECT_FALSE(shown(0));

    map().SetScale(60); // exactly the threshold: the two last rows do nothing
    EXPECT_FALSE(shown(99));
    EXPECT_FALSE(shown(0));

    map().SetScale(200);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(99));
    EXPECT_TRUE(shown(10));
    EXPECT_FALSE(shown(32));
    EXPECT_TRUE(shown(30)); // 30 is never hidden again on a scale change
}

struct BlinkCase {
    // Kind and Brush go into the blink handler; WantPen and WantBrush are the colours it must
    // leave in the pen and brush.
    quint8 Kind;
    qint32 Brush; // as the handler receives it
    qint32 WantPen;
    qint32 WantBrush;
};

TEST_F(MapView, BlinkColoursByKindAndBrush)
{
    // CS is the colour the handler gives to line-type pens and to one polygon case.
    options().CS = 0x00AA11;
    // Each line kind must get pen CS and a 0x808080 brush, whatever brush it comes with. A polygon
    // with brush 0xFFFF00 or 213 must turn red in both pen and brush, and a polygon with 0x0000FF
    // must get pen 157 and brush CS.
    const std::vector<BlinkCase> cases = {
        {cLine, 0x123456, 0x00AA11, 0x808080},
        {cBezier, 0xFFFF00, 0x00AA11, 0x808080},
        {cBezierFill, 213, 0x00AA11, 0x808080},
        {cPolygon, 0xFFFF00, 0xFF0000, 0xFF0000},
        {cPolygon, 213, 0xFF0000, 0xFF0000},
        {cPolygon, 0x0000FF, 157, 0x00AA11},
    };
    // A blink must be running before the handler is called directly; starting it also sets the 300
    // ms timer checked at the end.
    window->StartBlink(std::vector<int>{0}, map());
    for (const BlinkCase& c : cases) {
        TZYBMapObjectMem o;
        o.Kind = c.Kind;
        o.Brush.Color = c.Brush;
        TZYBMapPen pen{1, 0, 1, 0};
        TZYBMapBrush brush{c.Brush, 0};
        window->MapView->Geovant1BlinkObject(map(), o, pen, brush);
        EXPECT_EQ(pen.Color, c.WantPen) << int(c.Kind) << " " << c.Brush;
        EXPECT_EQ(brush.Color, c.WantBrush) << int(c.Kind) << " " << c.Brush;
    }
    // Within the first second the blink goes on.
    EXPECT_EQ(map().TimerInterval(), 300);
}

TEST_F(MapView, TheHandlerGetsTheInvertedColoursOfABlinkingBuilding)
{
    const int target = farBuilding();
    options().MapMove = 1;
    options().KMap = 1;
    map().SetMashtab(200);
    const int ids[] = {target};
    window->ViewMapObj(ids, map());
    TZYBMapObjectMem& o = map().Objects()[size_t(target)];
    o.Brush.Color = 0x0000FF; // shown inverted as 0xFFFF00 in the on phase
    std::vector<std::pair<qint32, qint32>> seen;
    // Keeps the handler ViewMapObj bound, so the wrapper can record the incoming brush colour,
    // call it, and then record the colour it leaves.
    auto bound = map().OnBlinkObject;
    map().OnBlinkObject = [&](const TZYBMapObjectMem& obj, TZYBMapPen& pen, TZYBMapBrush& brush) {
        const qint32 received = brush.Color;
        bound(obj, pen, brush);
        seen.emplace_back(received, brush.Color);
    };
    window->StartBlink(ids, map());
    // A single timer tick switches the blink into its on phase, so the handler has run before the
    // checks.
    map().BlinkTimer(); // the on phase
    ASSERT_TRUE(map().BlinkPhase());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, 0xFFFF00);
    EXPECT_EQ(seen.front().second, 0xFF0000);
}

TEST_F(MapView, TheBlinkEndsAfterAboutASecondEvenOffScreen)
{
    // A listed object far outside the window is never painted, so only the
    // map's own backstop can end the blink.
    map().SetScale(options().MaxScale);
    const int ids[] = {farBuilding()};
    map().ZoomToObjects(ids, options().MaxScale);
    // Shifting the window origin by a million units moves the view far from the object, so the
    // object is never painted.
    map().SetXWind(map().XWind() + 1e6f);
    window->StartBlink(ids, map());
    EXPECT_EQ(map().TimerInterval(), 300);
    EXPECT_TRUE(map().BlinkEnding());
    // Waits up to five seconds for the map's own backstop to drop the timer to the off interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return map().TimerInterval() == TGeovant::BlinkOffInterval; }, 5000));
    // The list stays: the blink stops in its phase.
    EXPECT_EQ(map().BlinkList().size(), 1u);
    EXPECT_FALSE(map().BlinkEnding());
}

TEST_F(MapView, AFlightAndABlinkDrawTheirFrames)
{
    // MAPVIEW_SHOTS names a folder to keep the frames in, for looking at them.
    const QString shots = qEnvironmentVariable("MAPVIEW_SHOTS");
    const int target = farBuilding();
    options().MapMove = 0;
    std::vector<QImage> frames;
    // Grabs each flight frame as an image; the first and last must differ.
    window->MapView->OnFlightFrame = [&](TGeovant& m) { frames.push_back(m.grab().toImage()); };
    const int ids[] = {target};
    window->ViewMapObj(ids, map());
    window->MapView->OnFlightFrame = nullptr;
    ASSERT_GT(frames.size(), 5u);
    EXPECT_NE(frames.front(), frames.back());

    window->StartBlink(ids, map());
    // Two timer ticks go from off to on and back to off, so the on image must differ while the two
    // off images match.
    const QImage off = map().grab().toImage();
    map().BlinkTimer();
    const QImage on = map().grab().toImage();
    map().BlinkTimer();
    const QImage offAgain = map().grab().toImage();
    EXPECT_NE(off, on);
    EXPECT_EQ(off, offAgain);
    // Frames are written out only when MAPVIEW_SHOTS is set, with two-digit zero-padded names such
    // as flight-07.png.
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].save(QDir(shots).filePath(QStringLiteral("flight-%1.png").arg(int(i), 2, 10, QLatin1Char('0'))));
    off.save(QDir(shots).filePath(QStringLiteral("blink-off.png")));
    on.save(QDir(shots).filePath(QStringLiteral("blink-on.png")));
    window->grab().save(QDir(shots).filePath(QStringLiteral("window.png")));
}

} // namespace
