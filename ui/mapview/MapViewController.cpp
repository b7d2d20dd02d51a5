#include "ui/mapview/MapViewController.h"

#include "directory/ErrorMessages.h"
#include "directory/Startup.h"
#include "directory/Town.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/mapview/FlightPlan.h"
#include "ui/widgets/WhileAlive.h"

#include <QScopeGuard>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

int nint(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// A type code shown or hidden only when it is not in that state already.
void switchLayers(TGeovant& map, std::initializer_list<int> codes, bool show)
{
    for (const int code : codes)
        if (map.IsFilterType(code) != show)
            map.SetFilterType(code, show);
}

// The layers of a scale, applied in this order. Code 31 is never shown again
// and 30 never hidden again here; city opening sets both.
void switchLayersForScale(TGeovant& map, const TOptions& o, double s)
{
    if (s < o.ScaleMA)
        switchLayers(map, {0}, false);
    if (s < o.ScaleFNT)
        switchLayers(map, {30}, true);
    if (s < o.ScaleSCND) {
        switchLayers(map, {99, 98, 97}, false);
        switchLayers(map, {105, 106, 32, 33}, true);
        switchLayers(map, {10, 11, 12, 13, 15, 16, 29, 101, 107, 2, 3}, false);
    }
    if (s > o.ScaleSCND) {
        switchLayers(map, {99, 98, 97}, true);
        switchLayers(map, {31, 32, 33, 105, 106}, false);
        switchLayers(map, {10, 11, 12, 13, 15, 16, 29, 3, 2, 1, 101, 107, 0}, true);
    }
}

// The slider's bounds, or the city's range as the slider would hold it.
std::pair<float, float> sliderBounds(const TTown& town)
{
    if (town.ScaleBar)
        return {town.ScaleBar->MinScale, town.ScaleBar->MaxScale};
    return {float(town.Options->MinScale), float(town.Options->MaxScale)};
}

} // namespace

TMapViewController::TMapViewController(TForm1& window, TWorld& world) : window_(window), world_(world) {}

// ---- Moving the view to objects ------------------------------------------------------

TObjectsFit TMapViewController::FitObjects(std::span<const int> ids, TTown& town, const QRect& room, double scale)
{
    TGeovant& map = *town.Map;
    if (!town.FlyMap) {
        auto* fly = new TGeovant(&map);
        fly->hide();
        fly->StopBlink();
        fly->SetTimerInterval(0);
        town.FlyMap = fly;
    }
    TGeovant& fly = *town.FlyMap;
    // Never drawn: it only works out views (the city map's EndUpdate lets its
    // linked maps draw again).
    fly.BeginUpdate();
    const QRect within = room.isEmpty() ? map.rect() : room;
    fly.resize(within.size());
    fly.ScaleFind = map.ScaleFind;
    fly.SetMainGeovant(&map);
    const auto detach = qScopeGuard([&fly] { fly.SetMainGeovant(nullptr); });
    fly.ZoomToObjects(ids, scale);
    TObjectsFit fit;
    fly.GetViewCenter(fit.X, fit.Y);
    fit.Scale = fly.Scale();
    // The room's centre shows the objects; the map's own centre lies that far from it.
    const QPointF shift = QRectF(map.rect()).center() - QRectF(within).center();
    fit.X += float(shift.x() * 100.0 / fit.Scale);
    fit.Y += float(shift.y() * 100.0 / fit.Scale);
    return fit;
}

void TMapViewController::JumpTo(TGeovant& map, const TObjectsFit& fit)
{
    // The scale first: setting it keeps the view's centre, which would move an
    // origin set before it.
    map.BeginUpdate();
    map.SetScale(fit.Scale);
    map.SetXWind(fit.X - map.ViewWidth() / 2);
    map.SetYWind(fit.Y - map.ViewHeight() / 2);
    map.EndUpdate();
}

void TMapViewController::ViewMapObj(std::span<const int> ids, TGeovant& map, const QRect& room)
{
    if (ids.empty())
        return;
    window_.Balloon->HideBalloon();
    TTown* town = world_.CurrentTown();
    // Callers pass the current city's map; any other map is left alone.
    if (!town || town->Map != &map || !town->Options)
        return;
    const TOptions& options = *town->Options;
    if (options.MapMove == 0) {
        map.StopBlink();
        const TObjectsFit fit = FitObjects(ids, *town, room, -1);
        const int objectView = map.Options.ObjectView();
        const zybSmothing smoothing = map.Options.AntiAliasing();
        Flying = true;
        const auto restore = qScopeGuard([&] {
            map.Options.SetObjectView(objectView);
            map.Options.SetAntiAliasing(smoothing);
            Flying = false;
        });
        map.Options.SetObjectView(100);
        map.Options.SetAntiAliasing(zybSmoothingModeNone);
        FlyTo(map, town->ScaleBar, fit.X, fit.Y, float(fit.Scale));
    } else if (options.MapMove == 1 && options.KMap > 0) {
        map.StopBlink();
        double scale = std::nearbyint(double(map.Mashtab()) / options.KMap);
        if (options.MinScale <= options.MaxScale)
            scale = std::clamp(scale, options.MinScale, options.MaxScale);
        if (room.isEmpty())
            map.ZoomToObjects(ids, scale);
        else
            JumpTo(map, FitObjects(ids, *town, room, scale));
        if (town->ScaleBar)
            town->ScaleBar->ShowScale(float(map.Scale()));
    }
    UpdateHouseNumberFont(map, map.Scale());
}

void TMapViewController::FlyTo(TGeovant& map, TLineMashtab* slider, float X, float Y, float scale)
{
    // Without a slider the flight uses the stops of the city's scale range.
    const TTown* town = world_.CurrentTown();
    if (!slider && !(town && town->Options)) {
        map.CenterAt(X, Y, scale);
        return;
    }
    const TScaleStops stops =
        slider ? TScaleStops{} : MakeScaleStops(town->Options->MinScale, town->Options->MaxScale);
    float cx = 0, cy = 0;
    map.GetViewCenter(cx, cy);
    const TFlightStart start{map.Scale(), cx, cy, map.width(),
                             slider ? slider->MinScale : float(town->Options->MinScale)};
    TFlightSlider positions;
    if (slider) {
        positions.ScaleToPosition = [slider](float s) { return slider->ScaleToPosition(s); };
        positions.PositionToScale = [slider](int p) { return slider->PositionToScale(p); };
    } else {
        positions.ScaleToPosition = [&stops](float s) { return stops.ScaleToPosition(s); };
        positions.PositionToScale = [&stops](int p) { return stops.PositionToScale(p); };
    }
    for (const TFlightStep& step : FlightPlan(start, positions, X, Y, scale)) {
        if (step.PauseBefore > 0)
            QThread::msleep(ulong(step.PauseBefore));
        map.CenterAt(step.X, step.Y, step.Scale);
        if (slider && step.Phase != TFlightStep::Travel)
            slider->ShowScale(float(map.Scale()));
        // Each frame is drawn at once; no input is handled during the flight.
        map.repaint();
        if (OnFlightFrame)
            OnFlightFrame(map);
        if (step.PauseAfter > 0)
            QThread::msleep(ulong(step.PauseAfter));
    }
}

// ---- Blinking --------------------------------------------------------------------------

void TMapViewController::StartBlink(std::span<const int> ids, TGeovant& map)
{
    BlinkStart.start();
    // The map ends the blink itself after about a second, even when no listed
    // object is ever painted.
    map.StartBlink(ids, 300, 1000);
}

void TMapViewController::Geovant1BlinkObject(TGeovant& sender, const TZYBMapObjectMem& object, TZYBMapPen& pen,
                                 TZYBMapBrush& brush)
{
    const TTown* town = world_.CurrentTown();
    const int cs = town && town->Options ? town->Options->CS : 0;
    if (object.Kind == cLine || object.Kind == cBezier || object.Kind == cBezierFill) {
        pen.Color = cs;
        brush.Color = 0x808080;
    } else if (brush.Color == 0xFFFF00 || brush.Color == 213) {
        pen.Color = 0xFF0000;
        brush.Color = 0xFF0000;
    } else {
        pen.Color = 157;
        brush.Color = cs;
    }
    if (!BlinkStart.isValid() || BlinkStart.elapsed() > 1000)
        sender.EndBlink();
}

// ---- Scale changes ---------------------------------------------------------------------

void TMapViewController::UpdateHouseNumberFont(TGeovant& map, double scale)
{
    const TTown* town = world_.WindowTown();
    const int font = town && town->Options ? town->Options->Font : 0;
    const double size = font > 0 ? std::trunc(scale / font) : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(size) || size < std::numeric_limits<int>::min() || size > std::numeric_limits<int>::max()) {
        ShowErrorMessage(19);
        return;
    }
    map.Options.SetmpNumberDomSizeFont(int(size));
}

void TMapViewController::Geovant1ChangeScale(TGeovant&)
{
    if (!MapReady)
        return;
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options)
        return;
    TGeovant& map = *town->Map;
    const TOptions& o = *town->Options;
    if (map.Instrument() == iLinza && !Flying) {
        // The lens zooms by itself: it is kept inside the city's range.
        if (map.Scale() < o.MinScale)
            map.SetScale(o.MinScale);
        else if (map.Scale() > o.MaxScale)
            map.SetScale(o.MaxScale);
    }
    {
        // Every move that changes the scale comes through here: bookmarks, finds,
        // the saved view, the mini map, the lens, the slider. The map draws right
        // after this handler, so the font change draws nothing of its own.
        const auto restore = qScopeGuard([&map, notify = map.Options.Notify()] { map.Options.SetNotify(notify); });
        map.Options.SetNotify(false);
        UpdateHouseNumberFont(map, map.Scale());
    }
    if (town->ScaleBar)
        town->ScaleBar->ShowScale(float(map.Scale()));
    if (QToolButton* zoomIn = window_.MapTools->sbZoomIn; zoomIn && map.Scale() < o.MaxScale)
        zoomIn->setEnabled(true);
    switchLayersForScale(map, o, map.Scale());
}

void TMapViewController::ChangeScale1(int delta)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    map.Options.SetNotify(false);
    const auto notify = qScopeGuard([&map] { map.Options.SetNotify(true); });
    float x0 = 0, y0 = 0;
    map.GetViewCenter(x0, y0);
    map.SetScale(map.Scale() + delta);
    float x1 = 0, y1 = 0;
    map.GetViewCenter(x1, y1);
    // Setting the window draws the map again at the kept centre.
    map.SetXWind(map.XWind() + (x0 - x1));
    map.SetYWind(map.YWind() + (y0 - y1));
}

void TMapViewController::sbZoomInClick()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options)
        return;
    const double s = town->Map->Scale();
    const double min = town->Options->MinScale, max = town->Options->MaxScale;
    const int a = nint(s / 2);
    if (s + a > min && s + a < max) {
        ChangeScale1(a);
        window_.MapTools->sbZoomOut->setEnabled(true);
    } else {
        ChangeScale1(nint(max - s));
        window_.MapTools->sbZoomIn->setEnabled(false);
    }
}

void TMapViewController::sbZoomOutClick()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options)
        return;
    const double s = town->Map->Scale();
    const double min = town->Options->MinScale, max = town->Options->MaxScale;
    const int a = -nint(s / 2);
    if (s + a > min && s + a < max)
        ChangeScale1(a);
    else
        ChangeScale1(nint(min - s));
}

// ---- Zoom about the mouse ----------------------------------------------------------------

// The window shrinks by the factor about the map point under the mouse, so
// that point stays under the mouse; the scale change sets the house-number font.
static void ZoomWindowAtMouse(TGeovant& map, double factor, QPoint mouse)
{
    float mx = float(mouse.x()), my = float(mouse.y());
    map.ScreenToMap(mx, my);
    const double x0 = map.XWind(), y0 = map.YWind();
    const double w = map.ViewWidth(), h = map.ViewHeight();
    const double left = mx - (mx - x0) / factor;
    const double top = my - (my - y0) / factor;
    map.ZoomToRect(float(left), float(top), float(left + w / factor), float(top + h / factor));
}

void TMapViewController::ZoomToScaleAtMouse(double newScale, QPoint mouse)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !std::isfinite(newScale) || newScale <= 0)
        return;
    TGeovant& map = *town->Map;
    map.BeginUpdate();
    ZoomWindowAtMouse(map, newScale / map.Scale(), mouse);
    // The rectangle's own scale can differ in the last bits: land on the value.
    if (map.Scale() != newScale) {
        float ax = float(mouse.x()), ay = float(mouse.y());
        map.ScreenToMap(ax, ay);
        map.SetScale(newScale);
        float bx = float(mouse.x()), by = float(mouse.y());
        map.ScreenToMap(bx, by);
        map.SetXWind(float(map.XWind() + (ax - bx)));
        map.SetYWind(float(map.YWind() + (ay - by)));
    }
    map.EndUpdate();
    map.repaint();
}

void TMapViewController::ZoomAtMouse(double factor, QPoint mouse)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options || !std::isfinite(factor) || factor <= 0)
        return;
    const double s = town->Map->Scale();
    const TOptions& o = *town->Options;
    if (s * factor < o.MinScale)
        factor = o.MinScale / s;
    else if (s * factor > o.MaxScale)
        factor = o.MaxScale / s;
    if (!std::isfinite(factor) || factor <= 0)
        return;
    TGeovant& map = *town->Map;
    map.BeginUpdate();
    ZoomWindowAtMouse(map, factor, mouse);
    map.EndUpdate();
    map.repaint();
}

void TMapViewController::Geovant1MouseWheel(TGeovant&, int wheelDelta, QPoint mousePos, bool& handled)
{
    handled = true;
    window_.Balloon->HideBalloon();
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options)
        return;
    TGeovant& map = *town->Map;
    const double s = map.Scale();
    // One notch of 120 changes the scale by 20 %.
    const double step = s * 0.1 * wheelDelta / 60;
    const double next = s + step;
    const auto [minF, maxF] = sliderBounds(*town);
    const double min = minF, max = maxF;
    if ((s == min && next < min) || (s == max && next > max))
        return;
    if (next < min) {
        if (s != min)
            ZoomToScaleAtMouse(min, mousePos);
    } else if (next > max) {
        if (s != max)
            ZoomToScaleAtMouse(max, mousePos);
    } else {
        ZoomAtMouse(next / s, mousePos);
    }
    if (town->ScaleBar)
        town->ScaleBar->ShowScale(float(map.Scale()));
}

// ---- 3D, the slider ----------------------------------------------------------------------

void TMapViewController::sB3dClick()
{
    const bool down = window_.MapTools->sB3d->isChecked();
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Options)
        return;
    town->Options->View3D = down;
    town->Map->Options.SetView3D(down);
}

void TMapViewController::OnMashtabChangeMy(float scale)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    // The map is drawn once.
    map.BeginUpdate();
    float cx = 0, cy = 0;
    map.GetViewCenter(cx, cy);
    map.CenterAt(cx, cy, scale);
    map.EndUpdate();
    map.repaint();
}

void TMapViewController::TownMapReady(TTown& town)
{
    if (!town.Map || !town.Options)
        return;
    delete town.ScaleBar.data();
    const QPoint anchor = scaleBarAnchor();
    auto* bar = new TLineMashtab(*town.Map, anchor.x(), anchor.y());
    bar->SetScales(*town.Options);
    bar->StartScale = float(town.Options->M1);
    bar->MaxScale = float(town.Options->MaxScale);
    bar->MinScale = float(town.Options->MinScale);
    bar->LoadImages();
    bar->Arrange();
    bar->ShowScale(float(town.Map->Scale()));
    bar->OnChange = WhileAlive(this, [this](float scale) { OnMashtabChangeMy(scale); });
    town.ScaleBar = bar;
    UpdateHouseNumberFont(*town.Map, town.Map->Scale());
}

QPoint TMapViewController::scaleBarAnchor() const
{
    // Left of the window's right edge, as far down as twice the map tool bar's top.
    const QWidget* toolBar = window_.MapTools->ToolPanel;
    return {window_.width() - 80, 2 * (toolBar ? toolBar->y() : 0)};
}

void TMapViewController::BindMapViewEvents(TGeovant& map)
{
    // The map tool bar acts on whichever city is current; bound with the first map.
    const TMapToolBar& tools = *window_.MapTools;
    connect(tools.sbZoomIn, &QToolButton::clicked, this, &TMapViewController::sbZoomInClick, Qt::UniqueConnection);
    connect(tools.sbZoomOut, &QToolButton::clicked, this, &TMapViewController::sbZoomOutClick, Qt::UniqueConnection);
    connect(tools.sB3d, &QToolButton::clicked, this, &TMapViewController::sB3dClick, Qt::UniqueConnection);
    map.OnMouseWheel = WhileAlive(this, [this](TGeovant& sender, TShiftState, int delta, QPoint pos, bool& handled) {
        Geovant1MouseWheel(sender, delta, pos, handled);
    });
    map.OnChangeScale = WhileAlive(this, [this](TGeovant& sender) { Geovant1ChangeScale(sender); });
    // The handler lives in the map, so the map outlives every call.
    map.OnBlinkObject = WhileAlive(this, [this, sender = &map](const TZYBMapObjectMem& object, TZYBMapPen& pen,
                                                               TZYBMapBrush& brush) {
        Geovant1BlinkObject(*sender, object, pen, brush);
    });
}
