// Rebuilding the back buffer through the map renderer and composing the
// window from it and the overlays.
#include "map/control/Geovant.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

// Every hook captures the map and calls FireEvent, so the renderer always reaches the handler in
// place at the moment the event fires.
void TGeovant::BindRenderer()
{
    TZybMapRenderer& r = *FRenderer;
    r.PainterView().IconLookup = [this](const QString& library, const QString& icon) {
        return TBitmap(IconLibrary().GetIcon(library, icon));
    };
    r.PainterView().ErrorPicture = FErrorPicture;
    // Handlers are looked up when the event fires: the application may set
    // them at any time.
    r.OnBeforeDraw = [this](TCanvas& canvas) { FireEvent(OnBeforeRisovan, canvas); };
    r.OnBlinkObject = [this](const TZYBMapObjectMem& object, TZYBMapPen& pen, TZYBMapBrush& brush) {
        FireEvent(OnBlinkObject, object, pen, brush);
    };
    r.OnAfterDraw = [this](TCanvas& canvas) { FireEvent(OnAfterRisovan, canvas); };

    TZybObjectPainter& p = r.Painter();
    p.OnPaintObject = [this](const TZYBMapObjectMem& group, const TZYBMapObjectMem& object, uint8_t& alpha, TPen& pen,
                             TBrush& brush, bool flagBorder) {
        FireEvent(OnPaintObject, group, object, alpha, pen, brush, flagBorder);
    };
    p.OnHeightObject = [this](const TZYBMapObjectMem& object, float& height) {
        FireEvent(OnHeightObject, object, height);
    };
    p.OnBlinkObject = [this](const TZYBMapObjectMem& object, TZYBMapPen& pen, TZYBMapBrush& brush) {
        FireEvent(OnBlinkObject, object, pen, brush);
    };
    p.OnPixelLineEvent = [this](const TZYBMapObjectMem& object, int x, int y, int n, double koef, TCanvas& canvas) {
        FireEvent(OnPixelLineEvent, object, x, y, n, koef, canvas);
    };
    p.OnPaintAddress = [this](const TZYBMapObjectMem& object, bool& visible, int& x, int& y, TColor objectColor,
                              TColor& fontColor, TColor& backColor, TColor& borderColor, int& fontSize,
                              QString& text) {
        FireEvent(OnPaintAddress, object, visible, x, y, objectColor, fontColor, backColor, borderColor, fontSize, text);
    };
    // The check of the objects draws each one with the real painter on its
    // scratch image; an object that makes the painter fail is not drawable.
    FData.Hooks.DrawForCheck = [this](const TZYBMapObjectMem& object, QImage& scratch) {
        if (!TZybMapData::ObjectDrawable(object))
            return false;
        PrepareRenderer();
        return FRenderer->TryPaint(object, scratch);
    };
}

// Takes a snapshot of the scale, the window origin, the widget size, the zoom and the size factor
// that the renderer draws with.
TZybMapView TGeovant::View() const
{
    TZybMapView v;
    v.Scale = SafeScale();
    v.XWind = FData.Header.XWind;
    v.YWind = FData.Header.YWind;
    v.Width = width();
    v.Height = height();
    v.Zoom = FZoom;
    v.SizeFactor = FSizeFactor;
    return v;
}

// Rebuilds the renderer's scene before each use. The object list is passed as a function, so it is
// read when drawing happens.
void TGeovant::PrepareRenderer()
{
    FRenderer->SetView(View());
    TZybMapScene scene;
    scene.Objects = [this]() -> const TZybMapList& { return Objects(); };
    // A map tied to a main map follows the main map's choice of using the spatial index.
    const bool useIndex = FMainGeovant ? FMainGeovant->UseIndex() : FUseIndex;
    scene.Index = useIndex ? &Index() : nullptr;
    scene.Options = &Options;
    scene.Filter = FFilter;
    scene.FilterSet = &FFilterSet;
    scene.Blink = &FBlinkList;
    scene.BlinkPhase = FBlinkPhase;
    scene.Background = FBackgroundColor;
    scene.Grass = Grass;
    scene.ScanMap = FScanMap;
    scene.FarPoints = FFarPoints;
    scene.MarkNodes = CurrentInstrument().MarksNodes();
    FRenderer->SetScene(std::move(scene));
    // The raster layer is the underlay only while the map has no handler of its own.
    if (OnPaintBackground)
        FRenderer->OnPaintBackground = [this](TCanvas& canvas, float X1, float Y1, float X2, float Y2) {
            FireEvent(OnPaintBackground, canvas, X1, Y1, X2, Y2);
        };
    else
        FRenderer->OnPaintBackground = nullptr;
    // Asked of every candidate of a collection: bound only while the map has
    // a handler.
    if (OnFilteredObject)
        FRenderer->OnFilteredObject = [this](const TZYBMapObjectMem& object, bool& visible) {
            FireEvent(OnFilteredObject, object, visible);
        };
    else
        FRenderer->OnFilteredObject = nullptr;
    if (OnHeightObject)
        FRenderer->OnHeightObject = [this](const TZYBMapObjectMem& object, float& height) {
            FireEvent(OnHeightObject, object, height);
        };
    else
        FRenderer->OnHeightObject = nullptr;
    // Without a handler every line is a plain one and its points are not copied.
    if (OnPaintPolyLineEvent)
        Painter().OnPaintPolyLine = [this](const TZYBMapObjectMem& object, tZybLine& style,
                                           std::vector<TPoint>& points) {
            FireEvent(OnPaintPolyLineEvent, object, style, points);
        };
    else
        Painter().OnPaintPolyLine = nullptr;
}

void TGeovant::Redraw()
{
    // The guard stops a handler from starting a rebuild during one; the rollback clears the flag
    // on every return.
    if (!FUpdatesEnabled || FRebuilding)
        return;
    const QScopedValueRollback rebuilding(FRebuilding, true);
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    // A full rebuild is skipped when nothing is marked dirty and the buffer already has the
    // widget's size; a size of zero is clamped to 1.
    if (!NeedRedraw && Picture().width() == w && Picture().height() == h)
        return;
    SetBufferSize(w, h);
    FSizeFactor = 1.0f;
    PrepareRenderer();
    FRenderer->DrawView(BufferCanvas());
    NeedRedraw = false;
}

// Unlike Redraw, this always resizes the buffer and draws only the given rectangles, then clears
// the dirty mark.
void TGeovant::RedrawRects(std::span<const TRect> rects)
{
    if (!FUpdatesEnabled || FRebuilding)
        return;
    const QScopedValueRollback rebuilding(FRebuilding, true);
    SetBufferSize(std::max(width(), 1), std::max(height(), 1));
    FSizeFactor = 1.0f;
    PrepareRenderer();
    FRenderer->DrawRects(BufferCanvas(), rects);
    NeedRedraw = false;
}

void TGeovant::CollectVisible(TPlaneLists& lists, bool clear, float X1, float Y1, float X2, float Y2, int high3D,
                              TPlaneLists& lists3D)
{
    PrepareRenderer();
    FRenderer->Collect(lists, clear, {X1, Y1, X2, Y2}, high3D, lists3D);
}

// When the widget grows from 800×600 to 1000×700, the strips {800,0,1000,700} and {0,600,800,700}
// are redrawn. Shrinking draws nothing new.
void TGeovant::Paint(QPainter& window)
{
    if (!FUpdatesEnabled || Picture().isNull() || FPainting)
        return;
    const QScopedValueRollback painting(FPainting, true);
    const int oldW = Picture().width();
    const int oldH = Picture().height();
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    if (oldW != w || oldH != h) {
        // The buffer keeps what it shows; only the uncovered strips are drawn.
        SetBufferSize(w, h);
        if (w > oldW)
            RedrawRect({oldW, 0, w, h});
        if (h > oldH)
            RedrawRect({0, oldH, std::min(oldW, w), h});
    }
    // The overlays draw on a copy, so the back buffer keeps only the map.
    QImage screen = Picture().copy();
    for (const std::unique_ptr<TMapOverlay>& overlay : FOverlays)
        overlay->Paint(screen);
    window.drawImage(QPoint(0, 0), screen);
}

void TGeovant::PaintRect(const TRect& rect)
{
    // With several objects selected, the whole widget is repainted. During Paint no further
    // repaint is requested.
    if (SelectedObjects.size() > 1) {
        update();
        return;
    }
    if (!FPainting)
        update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TGeovant::PaintRects(std::span<const TRect> rects)
{
    if (rects.empty())
        return;
    // All rectangles are merged into one union, so a single repaint covers them all.
    PaintRect(UnionRects(rects));
}
