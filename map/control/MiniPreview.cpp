/*
 * Shows a whole map scaled to fit a small widget, with a frame and crosshair marking the part the
 * map currently shows; pressing or dragging with the left button centres the map at that point.
 * Every preview registers itself in a process-wide list, and the free functions find the preview
 * of a map by searching that list. A linked preview watches the map's paint and resize events: a
 * changed map extent re-renders the picture, a changed view only redraws the frame. Render draws
 * the map into FRendered, and DrawFrame copies that picture into the buffer and draws the frame
 * over it, so a frame needs a rendered picture first.
 */
#include "map/control/MiniPreview.h"

#include "map/control/Geovant.h"
#include "map/render/MapRenderer.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Every live preview; the link of a map to its preview is looked up here.
std::vector<TSmallPreView*>& previews()
{
    static std::vector<TSmallPreView*> all;
    return all;
}

// Rounds half to even, as the frame arithmetic always has.
long roundEven(double v)
{
    // lrint uses the current rounding mode, by default to nearest with halves to even: 2.5 gives
    // 2, 3.5 gives 4.
    return std::lrint(v);
}

} // namespace

TSmallPreView::TSmallPreView(QWidget* parent) : TMyImage(parent)
{
    // Registered here and removed in the destructor, so SmallView only ever finds live previews.
    previews().push_back(this);
}

TSmallPreView::~TSmallPreView()
{
    auto& all = previews();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

TGeovant* TSmallPreView::Map() const
{
    return FMap.data();
}

// Fits the extent into the pixel size with one scale for both axes (the smaller fit) and centres
// it; e.g. 1000 x 500 units in 200 x 200 pixels gives scale min(20, 40) = 20, so 1000 x 1000 units
// are shown, X0 = minX and Y0 = minY − 250. A zero, NaN or infinite extent returns false, and a
// zero-sized widget counts as 1 pixel.
bool TSmallPreView::Place(double minX, double minY, double maxX, double maxY, QSize size, TPlacement& out)
{
    const double ew = std::fabs(maxX - minX);
    const double eh = std::fabs(maxY - minY);
    if (!(ew > 0) || !(eh > 0) || !std::isfinite(ew) || !std::isfinite(eh))
        return false;
    const double pw = std::max(1, size.width());
    const double ph = std::max(1, size.height());
    out.Scale = std::min(100.0 / (ew / pw), 100.0 / (eh / ph));
    out.X0 = minX + ew / 2 - pw * 100.0 / out.Scale / 2;
    out.Y0 = minY + eh / 2 - ph * 100.0 / out.Scale / 2;
    return true;
}

void TSmallPreView::Link(TGeovant* map)
{
    // The event filter moves from the old map to the new one; FFramed is cleared so the next check
    // redraws the frame.
    if (FMap)
        FMap->removeEventFilter(this);
    FMap = map;
    FFramed = {};
    if (map)
        map->installEventFilter(this);
}

void TSmallPreView::SetObjectView(int value)
{
    // Negative values are ignored; 0 is accepted and makes Render keep the map's own object view.
    // A change needs a full re-render.
    if (value < 0 || value == FObjectView)
        return;
    FObjectView = value;
    if (FMap)
        DrawSmallView(*FMap);
}

void TSmallPreView::SetColor(TColor value)
{
    // A new colour only touches the frame, not the rendered map.
    if (value == FColor)
        return;
    FColor = value;
    if (FMap)
        UpdateSmallViewFrame(*FMap);
}

// The values whose change moves the frame: origin, scale and the map widget's size.
TSmallPreView::TFrameView TSmallPreView::ViewOf(const TGeovant& map)
{
    return {map.XWind(), map.YWind(), map.Scale(), map.size()};
}

void TSmallPreView::Render(TGeovant& map)
{
    TPlacement place;
    // With an unusable extent nothing is rendered and the previous picture and stored extent stay.
    if (!Place(map.MapMinX(), map.MapMinY(), map.MapMaxX(), map.MapMaxY(), size(), place))
        return;
    // The options the preview switches for its rendering, given back on every
    // way out without telling the map.
    TZybMapOptions& o = map.Options;
    const auto restore = qScopeGuard([&o, notify = o.Notify(), points = o.ShowPointsObject(),
                                      objectView = o.ObjectView(), numbers = o.mpNumberDom(), view3D = o.View3D()] {
        o.SetShowPointsObject(points);
        o.SetObjectView(objectView);
        o.SetmpNumberDom(numbers);
        o.SetView3D(view3D);
        o.SetNotify(notify);
    });
    // Notifications go off first so none of the switches below notify the map.
    o.SetNotify(false);
    o.SetShowPointsObject(false);
    if (FObjectView > 0)
        o.SetObjectView(FObjectView);
    o.SetmpNumberDom(false);
    o.SetView3D(false);

    // At least 1 x 1 so a widget that is not laid out yet still gets a valid image.
    QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    {
        TCanvas canvas(&picture, map.ScreenPixelsPerInch());
        TZybMapRenderer renderer(map.ScreenPixelsPerInch());
        renderer.ApplyOptions(o);
        renderer.PainterView().IconLookup = [&map](const QString& library, const QString& icon) {
            return TBitmap(map.IconLibrary().GetIcon(library, icon));
        };
        renderer.PainterView().ErrorPicture = map.ErrorPicture();
        TZybObjectPainter& painter = renderer.Painter();
        painter.OnPaintObject = map.OnPaintObject;
        painter.OnPixelLineEvent = map.OnPixelLineEvent;
        // Only the preview's own event filters the objects; the map's filter
        // does not apply here.
        renderer.OnFilteredObject = OnFilteredObject;

        // The same view arithmetic as the map's own: Zoom is Scale × 0.01, e.g. 20 → 0.2.
        TZybMapView view;
        view.Scale = place.Scale;
        view.XWind = float(place.X0);
        view.YWind = float(place.Y0);
        view.Width = picture.width();
        view.Height = picture.height();
        view.Zoom = place.Scale * 0.01;
        renderer.SetView(view);
        TZybMapScene scene;
        // The lambda reads the map's list when drawing, not when the scene is built.
        scene.Objects = [&map]() -> const TZybMapList& { return map.Objects(); };
        scene.Options = &o;
        scene.Filter = true;
        scene.Background = map.BackgroundColor();
        scene.Grass = map.Grass;
        renderer.SetScene(std::move(scene));
        // The whole map, every object in list order, without frame test.
        renderer.DrawView(canvas, TZybMapRenderer::Everywhere, TZybSecondPass::WithTexts);
    }
    // The size and extent are stored for Paint and eventFilter, which compare them to decide on a
    // new render.
    FRendered = picture;
    FRenderedSize = size();
    FExtent[0] = map.MapMinX();
    FExtent[1] = map.MapMinY();
    FExtent[2] = map.MapMaxX();
    FExtent[3] = map.MapMaxY();
}

void TSmallPreView::DrawFrame(TGeovant& map)
{
    if (width() <= 0 || height() <= 0 || map.Objects().empty() || FRendered.isNull())
        return;
    TPlacement place;
    // Placed against the size the picture was rendered at, so the frame matches the picture even
    // after a resize.
    if (!Place(map.MapMinX(), map.MapMinY(), map.MapMaxX(), map.MapMaxY(), FRenderedSize, place))
        return;
    FFramed = ViewOf(map);
    SetBufferSize(FRendered.width(), FRendered.height());
    TCanvas& c = BufferCanvas();
    c.CopyRect({0, 0, FRendered.width(), FRendered.height()}, FRendered, {0, 0, FRendered.width(), FRendered.height()});

    const double f = place.Scale * 0.01;
    const double scale = map.Scale() > 0 ? map.Scale() : 100.0;
    // Map units relative to the preview's origin, rounded, then scaled by f and rounded again:
    // with f 0.2, X0 0, XWind 250, an 800-pixel map at scale 200 (400 units wide) gives left 50
    // and right round(0.2 × 650) = 130.
    const int left = int(roundEven(double(roundEven(map.XWind() - place.X0)) * f));
    const int right = int(roundEven(f * double(roundEven(map.XWind() + map.width() * 100.0 / scale - place.X0))));
    const int top = int(roundEven(double(roundEven(map.YWind() - place.Y0)) * f));
    const int bottom = int(roundEven(f * double(roundEven(map.YWind() + map.height() * 100.0 / scale - place.Y0))));

    // abs keeps the centre between the edges even if right lies left of left.
    const int cx = left + std::abs(left - right) / 2;
    const int cy = top + std::abs(top - bottom) / 2;
    c.Pen = TPen{};
    c.Pen.Width = 1;
    c.Pen.Style = psDot;
    c.Pen.Mode = pmCopy;
    // A dotted crosshair across the whole preview through the frame's centre, in FColor and then
    // black one pixel further.
    for (const auto& [colour, shift] : {std::pair{FColor, 0}, std::pair{clBlack, 1}}) {
        c.Pen.Color = colour;
        c.MoveTo(cx + shift, 0);
        c.LineTo(cx + shift, height());
        c.MoveTo(0, cy + shift);
        c.LineTo(width(), cy + shift);
    }
    c.Brush.Style = bsClear;
    c.Pen.Style = psSolid;
    // Widths 5, 4, 3 drawn widest first leave black and navy bands around the FColor line; the
    // clear brush keeps the picture visible inside, and the solid brush is set back afterwards.
    for (const auto& [colour, w] : {std::pair{clBlack, 5}, std::pair{clNavy, 4}, std::pair{FColor, 3}}) {
        c.Pen.Color = colour;
        c.Pen.Width = w;
        c.Rectangle(left, top, right, bottom);
    }
    c.Brush.Style = bsSolid;
    update();
}

void TSmallPreView::Paint(QPainter& window)
{
    // DrawSmallView repaints this widget, so a paint started inside the render below returns at
    // once.
    if (FRendering)
        return;
    if (FMap && size() != FRenderedSize) {
        FRendering = true;
        DrawSmallView(*FMap);
        FRendering = false;
        FRenderedSize = size();
    }
    if (FMap && !FMap->Objects().empty() && !FRendered.isNull()) {
        TMyImage::Paint(window);
        return;
    }
    // Without a map, objects or picture the widget is filled with the map's background, or green
    // when no map is linked.
    window.fillRect(rect(), ToQColor(FMap ? FMap->BackgroundColor() : clGreen));
}

void TSmallPreView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TMyImage::MouseDown(button, shift, x, y);
    // Only the left button drags, and only with a map; the press itself already centres the map at
    // the point.
    if (button != mbLeft || !FMap)
        return;
    FDragging = true;
    MoveToSmallViewPoint(*FMap, x, y);
    UpdateSmallViewFrame(*FMap);
}

void TSmallPreView::MouseMove(TShiftState shift, int x, int y)
{
    TMyImage::MouseMove(shift, x, y);
    if (!FDragging || !FMap)
        return;
    MoveToSmallViewPoint(*FMap, x, y);
    UpdateSmallViewFrame(*FMap);
    // Repaints at once rather than waiting for update(), so the frame follows the mouse.
    repaint();
}

void TSmallPreView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TMyImage::MouseUp(button, shift, x, y);
    FDragging = false;
}

bool TSmallPreView::eventFilter(QObject* watched, QEvent* e)
{
    // The map repaints after every change of its view and after a load: the
    // picture follows a new extent, the frame a new view.
    if (FMap && watched == FMap.data() && (e->type() == QEvent::Paint || e->type() == QEvent::Resize) &&
        !FRendering) {
        TGeovant& map = *FMap;
        const bool extentChanged = FExtent[0] != map.MapMinX() || FExtent[1] != map.MapMinY() ||
                                   FExtent[2] != map.MapMaxX() || FExtent[3] != map.MapMaxY();
        if (extentChanged)
            DrawSmallView(map);
        else if (ViewOf(map) != FFramed)
            UpdateSmallViewFrame(map);
    }
    return TMyImage::eventFilter(watched, e);
}

TSmallPreView* SmallView(const TGeovant& map)
{
    // Linear search over all registered previews; the first one linked to this map wins.
    for (TSmallPreView* p : previews())
        if (p->Map() == &map)
            return p;
    return nullptr;
}

bool SetSmallView(TGeovant& map, TSmallPreView* preview)
{
    // A preview linked to a different map is refused with an error message and false; a null
    // preview only unlinks the map's current one.
    if (preview && preview->Map() && preview->Map() != &map) {
        platform::showMessage(QStringLiteral("Ошибка! С компонентом ") + preview->objectName() +
                                  QStringLiteral(" уже связан другой компонент Geovant"),
                              platform::MessageIcon::Error);
        return false;
    }
    // One preview per map: a preview linked before lets go.
    if (TSmallPreView* old = SmallView(map); old && old != preview)
        old->Link(nullptr);
    if (preview)
        preview->Link(&map);
    return true;
}

void DrawSmallView(TGeovant& map)
{
    TSmallPreView* preview = SmallView(map);
    if (!preview)
        return;
    // Render first: DrawFrame draws nothing without a rendered picture.
    preview->Render(map);
    preview->DrawFrame(map);
    preview->update();
}

void UpdateSmallViewFrame(TGeovant& map)
{
    if (TSmallPreView* preview = SmallView(map))
        preview->DrawFrame(map);
}

void MoveToSmallViewPoint(TGeovant& map, int X, int Y)
{
    const TSmallPreView* preview = SmallView(map);
    if (!preview)
        return;
    TSmallPreView::TPlacement place;
    if (!TSmallPreView::Place(map.MapMinX(), map.MapMinY(), map.MapMaxX(), map.MapMaxY(), preview->size(), place))
        return;
    // The inverse of Place: with scale 20 and X0 0, preview pixel 50 becomes map x 250; the map's
    // scale is kept.
    map.CenterAt(float(X * 100.0 / place.Scale + place.X0), float(Y * 100.0 / place.Scale + place.Y0), map.Scale());
}
