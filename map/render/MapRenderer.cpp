/*
 * Draws a map view onto a canvas: the background fill, an underlay (handler or back raster), the
 * map's objects plane by plane, the front raster and an after-draw handler. Collect sorts object
 * indices into one flat and one raised list per plane and sets FClip; the passes then read FClip
 * and look each index up again in the scene, because the OnFilteredObject, OnHeightObject and
 * OnBlinkObject handlers may change the map while drawing runs. Objects are painted by FPainter,
 * which draws through FDraw and reads FPainterView, so PreparePainter must run before painting.
 * FCollecting keeps a collection from starting inside another.
 */
#include "map/render/MapRenderer.h"

#include "map/render/Canvas.h"
#include "map/render/DrawRules.h"
#include "map/print/HugeBitmap.h"
#include "map/MapOptions.h"
#include "map/SpatialIndex.h"
#include "map/TypeSet.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <cmath>
#include <numeric>

// FPainter is built on FDraw and FPainterView; the view is filled by PreparePainter before each
// painting.
TZybMapRenderer::TZybMapRenderer(int pixelsPerInch) : FDraw(pixelsPerInch), FPainter(FDraw, FPainterView)
{
    FDraw.Charset = MapCharset;
}

const TZybMapOptions& TZybMapRenderer::Options() const
{
    // With no options in the scene, a default-constructed option set is read; it is one static
    // object for the program.
    static const TZybMapOptions defaults;
    return FScene.Options ? *FScene.Options : defaults;
}

void TZybMapRenderer::ApplyOptions(const TZybMapOptions& options)
{
    // Smoothing is passed as a plain number, so only antialiasing values 2 and 4 smooth edges in
    // FDraw.
    FDraw.SetGDIPlus(options.UseGDIPlus() ? 1 : 0);
    FDraw.Alpha = options.AlphaBlending();
    FDraw.Charset = MapCharset;
    FDraw.SetSmoothing(int(options.AntiAliasing()));
}

void TZybMapRenderer::ClearPlaneLists()
{
    // Both the flat and the raised lists are emptied.
    for (auto& l : FPlaneLists)
        l.clear();
    for (auto& l : FPlane3DLists)
        l.clear();
}

// ---- Whole drawings ----------------------------------------------------------------

void TZybMapRenderer::DrawView(TCanvas& canvas, std::optional<TSingleRect> area, TZybSecondPass second)
{
    const TSingleRect window = FView.Window();
    // An explicit area is collected as given; otherwise the window is grown so that roofs of
    // raised objects just outside it, leaning in, are still collected.
    const TSingleRect collect = area ? *area : GrowFor3D(window);
    // Width and height are raised to at least 1, so an empty view still fills a 1x1 rectangle.
    Background(canvas, {0, 0, std::max(FView.Width, 1), std::max(FView.Height, 1)});
    // Bound before OnBeforeDraw and every drawing step, since FDraw draws through whatever canvas
    // it holds.
    FDraw.SetCanvas(&canvas);
    if (OnBeforeDraw)
        OnBeforeDraw(canvas);
    DrawArea(canvas, collect, window, second);
    FrontLayer(canvas, window);
    Overlays(canvas);
}

void TZybMapRenderer::DrawRects(TCanvas& canvas, std::span<const TRect> rects)
{
    const TSingleRect window = FView.Window();
    for (const TRect& r : rects) {
        // The guard clears the clip on every exit from the iteration, a throw included.
        canvas.SetClipRect(r);
        const auto unclip = qScopeGuard([&canvas] { canvas.ClearClip(); });
        // Only the rectangle, turned into map coordinates and grown for 3D, is collected; the
        // underlay and the front layer still get the whole window and are cut by the clip.
        const TSingleRect collect = GrowFor3D(FView.MapRect(r));
        Background(canvas, r);
        if (OnBeforeDraw)
            OnBeforeDraw(canvas);
        FDraw.SetCanvas(&canvas);
        // Unframed: two-pass objects are drawn again without a frame test and without blinking.
        DrawArea(canvas, collect, window, TZybSecondPass::Unframed);
        FrontLayer(canvas, window);
    }
    // Overlays run once, after every rectangle and with no clip set.
    Overlays(canvas);
}

void TZybMapRenderer::DrawArea(TCanvas& canvas, const TSingleRect& collect, const TSingleRect& window,
                               TZybSecondPass second)
{
    // PlaneCount - 1 as the highest plane has every plane's raised list put in depth order.
    Collect(FPlaneLists, true, collect, PlaneCount - 1, FPlane3DLists);
    // Set again because Collect returns before setting FClip when a collection is already running.
    FClip = collect;
    Underlay(canvas, window);
    PaintPlanes(canvas, FPlaneLists, FPlane3DLists, second);
}

bool TZybMapRenderer::TryPaint(const TZYBMapObjectMem& object, QImage& scratch)
{
    // Paints one object onto a scratch image; any exception from painting is swallowed and
    // reported as false.
    TCanvas canvas(&scratch);
    TCanvas* const previous = FDraw.Canvas();
    // FDraw's earlier canvas is bound again on every return, so a drawing in progress keeps its
    // target.
    const auto rebind = qScopeGuard([this, previous] { FDraw.SetCanvas(previous); });
    PreparePainter();
    try {
        FPainter.PaintObject(object, canvas, false);
    } catch (...) {
        return false;
    }
    return true;
}

// ---- Background and underlay -------------------------------------------------------

TBrush TZybMapRenderer::BackgroundBrush() const
{
    TBrush b;
    b.Color = FScene.Background;
    b.Style = bsSolid;
    // The grass texture is used only when the option asks for it and the image has a width; an
    // empty image leaves the plain colour.
    b.Bitmap = Options().Texture() && FScene.Grass.width() > 0 ? FScene.Grass : QImage();
    return b;
}

void TZybMapRenderer::Background(TCanvas& canvas, const TRect& r) const
{
    canvas.Brush = BackgroundBrush();
    canvas.FillRect(r);
    // The texture is dropped after the fill so later brush use of this canvas does not carry it.
    canvas.Brush.Bitmap = QImage();
}

void TZybMapRenderer::Underlay(TCanvas& canvas, const TSingleRect& window)
{
    // A background handler replaces the back raster layer entirely.
    if (OnPaintBackground)
        OnPaintBackground(canvas, window.X1, window.Y1, window.X2, window.Y2);
    else if (FScene.ScanMap && FScene.ScanMap->LayerType == zybBack)
        Raster(canvas, window);
}

void TZybMapRenderer::Raster(TCanvas& canvas, const TSingleRect& window)
{
    TZybHugeBitmap* layer = FScene.ScanMap;
    const QImage* device = canvas.Device();
    if (!layer || !device)
        return;
    // Compose gets the device size, the background brush, the window and the zoom; a null result
    // draws nothing.
    const QImage* picture =
        layer->Compose(device->size(), BackgroundBrush(), window.X1, window.Y1, window.X2, window.Y2, FView.Zoom);
    if (!picture)
        return;
    const TBitmap bitmap(*picture);
    FDraw.SetCanvas(&canvas);
    // The layer's own opacity holds only for this draw; the rollback restores FDraw.Alpha on
    // return.
    const QScopedValueRollback alpha(FDraw.Alpha, layer->AlphaBlending());
    FDraw.Draw(0, 0, &bitmap);
}

void TZybMapRenderer::FrontLayer(TCanvas& canvas, const TSingleRect& window)
{
    if (FScene.ScanMap && FScene.ScanMap->LayerType == zybFront)
        Raster(canvas, window);
}

// ---- Collection ----------------------------------------------------------------------

TSingleRect TZybMapRenderer::GrowFor3D(TSingleRect r) const
{
    const TZybMapOptions& o = Options();
    if (!o.View3D() || FView.Scale < o.MinScale3D())
        return r;
    // The margin is the largest roof shift, 7000 / Scale turned by the view angle, plus 5 on each
    // side; at scale 100 and angle 0, v is (70, 0), so gx is 75 and gy is 5.
    const TExtPoint v = RotatePoint(TExtPoint{7000.0 / FView.Scale, 0}, TExtPoint{0, 0}, o.View3DAngle());
    const float gx = float(std::abs(v.X) + 5);
    const float gy = float(std::abs(v.Y) + 5);
    return {r.X1 - gx, r.Y1 - gy, r.X2 + gx, r.Y2 + gy};
}

void TZybMapRenderer::Collect(TPlaneLists& lists, bool clear, const TSingleRect& r, int high3D, TPlaneLists& lists3D)
{
    // A collection started from a handler while one runs returns at once and leaves the lists as
    // they are.
    if (FCollecting)
        return;
    // Restored on every return below.
    const QScopedValueRollback collecting(FCollecting, true);
    if (clear) {
        for (auto& l : lists)
            l.clear();
        for (auto& l : lists3D)
            l.clear();
    }
    const double scale = FView.Scale;
    // A quarter of the view in map coordinates: a width of 800 at scale 100 gives 800, so the
    // query grows by 200 on each side.
    const double quarterW = FView.Width * 100.0 / scale / 4;
    const double quarterH = FView.Height * 100.0 / scale / 4;
    FClip = r;
    const TZybMapList* current = &FScene.Objects();
    // An empty map leaves the lists cleared and FClip set.
    if (current->empty())
        return;

    // Kept between collections: a large list is not laid out afresh each time.
    std::vector<int>& all = FAllCandidates;
    const auto takeAll = [&] {
        // Rebuilt as 0 .. n-1 only when the object count changes.
        if (all.size() != current->size()) {
            all.resize(current->size());
            std::iota(all.begin(), all.end(), 0);
        }
    };
    std::vector<int> copy;
    const std::vector<int>* candidates = &all;
    bool everyEntry = false;
    // The index's compact entries stand for the records while it keeps one
    // for every listed object; a handler may change the map, so after one
    // has run the records are read again.
    const std::vector<TZybIndexEntry>* entries = nullptr;
    // An inactive index is treated as none, and every object becomes a candidate.
    TZybMapIndex* index = FScene.Index && FScene.Index->Active() ? FScene.Index : nullptr;
    if (index) {
        const double x1 = r.X1 - quarterW, y1 = r.Y1 - quarterH, x2 = r.X2 + quarterW, y2 = r.Y2 + quarterH;
        // The entries are read only while the index holds exactly one per object.
        if (index->Entries().size() == current->size())
            entries = &index->Entries();
        // A rectangle over the whole map would be answered with the whole list.
        if (entries && index->CoversAll(x1, y1, x2, y2)) {
            everyEntry = true;
        } else {
            candidates = &index->Query(x1, y1, x2, y2);
            // Copied when a handler may change the map and with it the index.
            if (OnFilteredObject || OnHeightObject) {
                copy = *candidates;
                candidates = &copy;
            }
        }
    } else {
        takeAll();
    }

    const TZybMapOptions& options = Options();
    const double k = FView.Zoom;
    const bool view3D = options.View3D() && scale >= options.MinScale3D();
    const double lineMin = options.mpLineWidthMin();
    const double minIcon = options.MinScaleIcon();
    const int objectView = options.ObjectView();
    // Written as a negated comparison so that a NaN scale keeps notes too.
    const bool noteBig = !(scale < minIcon);
    // Lines thinner, notes at a smaller scale and other objects smaller than
    // the options allow are left out. Every rule is worked out and one is
    // taken: candidates come in no order of kind or size, so branching on
    // each would mostly guess wrong.
    const auto bigEnough = [&](const TZybIndexEntry& e) {
        // A line of width 2 at zoom 0.5 is 1 wide; with lineMin 1.5 it is dropped. A framed object
        // is dropped only when both sides times the zoom are at most objectView.
        const bool widthRule = (e.Kind == cLine) & (e.PenWidth > 0);
        const bool note = e.Kind == cZametka;
        const bool wide = !(e.PenWidth * k < lineMin);
        const bool large = !(int(std::fabs(double(e.Frame[2].X) - e.Frame[0].X) * k <= objectView) &
                             int(std::fabs(double(e.Frame[2].Y) - e.Frame[0].Y) * k <= objectView));
        return widthRule ? wide : note ? noteBig : large;
    };
    // The type set filters only while the scene's filter is on.
    const TZybTypeSet* types = FScene.Filter ? FScene.FilterSet : nullptr;
    // Looked up again after every handler, which may change the map.
    const auto at = [&](int i) -> const TZYBMapObjectMem* {
        // An index out of range gives nullptr.
        return i < 0 || size_t(i) >= current->size() ? nullptr : &(*current)[size_t(i)];
    };
    const auto place = [&](int i, const TZybIndexEntry& e) {
        const size_t slot = size_t(PlaneSlot(e.Plane));
        if (view3D && e.Kind == cPolygon) {
            // Raised may run OnHeightObject; after it, the list is read again and entries are
            // dropped, so later objects build their entry from the record.
            const bool raised = Raised(*at(i));
            if (OnHeightObject) {
                current = &FScene.Objects();
                entries = nullptr;
            }
            (raised ? lists3D : lists)[slot].push_back(i);
        } else {
            lists[slot].push_back(i);
        }
    };

    // Every listed object, with no handler to change the map on the way: the
    // size rules first, from the index's own arrays of sizes and rules, which
    // leave out most objects of a view this wide, and only then the entry.
    // For a zoom of 0 or more the larger side within a limit is both sides
    // within it, so this keeps the choice of the test below.
    if (everyEntry && k >= 0 && !(FScene.Filter && OnFilteredObject) && !(view3D && OnHeightObject)) {
        const TSingleRect clip = FClip;
        const double* const sizes = index->EntrySizes().data();
        const TZybSizeRule* const rules = index->EntryRules().data();
        const double view = objectView;
        const int n = int(entries->size());
        // Written for every object, kept for those that pass: no branch to guess wrong.
        std::vector<int>& big = FBigEnough;
        // Only grown, never shrunk, and kept between collections.
        if (big.size() < size_t(n))
            big.resize(size_t(n));
        size_t count = 0;
        for (int i = 0; i < n; ++i) {
            const double size = sizes[i] * k;
            const TZybSizeRule rule = rules[i];
            // Each index is written at the next free place, but count moves on only when the rule
            // passes, so a failing index is overwritten by the next one.
            big[count] = i;
            count += size_t(rule == TZybSizeRule::Frame ? !(size <= view)
                            : rule == TZybSizeRule::Pen ? !(size < lineMin)
                                                        : noteBig);
        }
        // The entries of the objects left lie far apart: each is asked for
        // ahead of its turn, so that their reads overlap.
        constexpr size_t ahead = 16;
        const TZybIndexEntry* const entry = entries->data();
        for (size_t j = 0; j < count; ++j) {
            if (j + ahead < count) {
                const TZybIndexEntry* later = entry + big[j + ahead];
                __builtin_prefetch(later);
                // The first and the last byte are both asked for, covering an entry that straddles
                // two cache lines.
                __builtin_prefetch(reinterpret_cast<const char*>(later + 1) - 1);
            }
            const int i = big[j];
            const TZybIndexEntry& e = entry[i];
            // Notes skip the frame test; the bitwise or evaluates both sides without a branch.
            if (((e.Kind == cZametka) | FrameInClip(e.Frame, clip)) && (!types || types->Test(e.TypeCode)))
                place(i, e);
        }
        if (view3D)
            DepthOrder(lists3D, high3D);
        return;
    }
    // The fast path was refused, so the candidates must be every object rather than a query
    // answer.
    if (everyEntry)
        takeAll();
    // Only repeats that follow one another in the candidates are skipped.
    int previous = -1;
    for (const int i : *candidates) {
        if (i == previous)
            continue;
        previous = i;
        TZybIndexEntry own;
        const TZybIndexEntry* e = nullptr;
        // The index's entry when one exists for this index, else one built from the record; an
        // index out of range is skipped.
        if (entries && i >= 0 && size_t(i) < entries->size()) {
            e = &(*entries)[size_t(i)];
        } else if (const TZYBMapObjectMem* o = at(i)) {
            own = CollectEntry(*o);
            e = &own;
        } else {
            continue;
        }
        const bool inClip = (e->Kind == cZametka) | FrameInClip(e->Frame, FClip);
        const bool typed = !types || types->Test(e->TypeCode);
        if (FScene.Filter && OnFilteredObject) {
            // The handler sees every object of the clip that the type filter lets through.
            if (!(inClip & typed))
                continue;
            bool visible = true;
            // The handler may hide the object or change the map; the entry is then rebuilt from
            // the record as it now stands, and only then is the size rule applied.
            OnFilteredObject(*at(i), visible);
            current = &FScene.Objects();
            entries = nullptr;
            const TZYBMapObjectMem* o = at(i);
            if (!visible || !o)
                continue;
            own = CollectEntry(*o);
            e = &own;
            if (!bigEnough(*e))
                continue;
        } else if (!(inClip & typed & bigEnough(*e))) {
            continue;
        }
        place(i, *e);
    }
    if (view3D)
        DepthOrder(lists3D, high3D);
}

TZybIndexEntry TZybMapRenderer::CollectEntry(const TZYBMapObjectMem& o)
{
    // Lines with a positive pen width are judged by the pen, notes by no size, everything else
    // (lines of width 0 included) by the frame.
    const TZybSizeRule rule = o.Kind == cLine && o.Pen.Width > 0 ? TZybSizeRule::Pen
                              : o.Kind == cZametka             ? TZybSizeRule::None
                                                               : TZybSizeRule::Frame;
    return {o.Frame, o.Pen.Width, o.TypeCode, o.Plane, o.Kind, rule};
}

bool TZybMapRenderer::Raised(const TZYBMapObjectMem& o)
{
    float height = o.Height;
    if (OnHeightObject)
        OnHeightObject(o, height);
    // A height must exceed one millionth to count as raised; the handler may change it first.
    return height > 0.000001f;
}

void TZybMapRenderer::DepthOrder(TPlaneLists& lists3D, int high) const
{
    // Each raised polygon is keyed by its farthest point from the FarPoints line and sorted
    // descending, so the farthest is drawn first; non-polygons and invalid indices key 0 and go
    // last, and the stable sort keeps collection order between equal keys.
    const TExtPoint a{FScene.FarPoints.first.x(), FScene.FarPoints.first.y()};
    const TExtPoint b{FScene.FarPoints.second.x(), FScene.FarPoints.second.y()};
    const TZybMapList& list = FScene.Objects();
    const auto key = [&](int i) {
        if (i < 0 || size_t(i) >= list.size())
            return 0.0;
        const TZYBMapObjectMem& o = list[size_t(i)];
        if (o.Kind != cPolygon || !o.Points)
            return 0.0;
        double best = 0;
        for (const TSinglePoint& p : *o.Points)
            best = std::max(best, PointLineDistance(a, b, TExtPoint{p.X, p.Y}));
        return best;
    };
    // high is clamped, so -1 orders no plane.
    for (int slot = 0; slot <= std::clamp(high, -1, PlaneCount - 1); ++slot) {
        std::vector<int>& l = lists3D[size_t(slot)];
        if (l.size() < 2)
            continue;
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(l.size());
        for (int i : l)
            keyed.emplace_back(key(i), i);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (size_t j = 0; j < l.size(); ++j)
            l[j] = keyed[j].second;
    }
}

// ---- The passes ----------------------------------------------------------------------

void TZybMapRenderer::PreparePainter()
{
    // The renderer's view is copied into the view base of FPainterView, then the clip of the last
    // collection and the scene's settings are added.
    static_cast<TZybMapView&>(FPainterView) = FView;
    FPainterView.ClipRect = FClip;
    FPainterView.Options = FScene.Options;
    FPainterView.ShapeInstrument = FScene.MarkNodes;
    FPainterView.FarPoints = FScene.FarPoints;
}

const TZYBMapObjectMem* TZybMapRenderer::Listed(int i) const
{
    const TZybMapList& objects = FScene.Objects();
    return i < 0 || size_t(i) >= objects.size() ? nullptr : &objects[size_t(i)];
}

void TZybMapRenderer::PaintPlanes(TCanvas& canvas, const TPlaneLists& lists, const TPlaneLists& lists3D,
                                  TZybSecondPass second)
{
    PreparePainter();
    // Held until PaintPlanes returns.
    const auto icons = FPainter.ReuseIcons();
    const bool extrude = FView.Scale >= Options().MinScale3D();
    for (size_t slot = 0; slot < size_t(PlaneCount); ++slot) {
        // Handlers run while painting: walk copies of the lists.
        const std::vector<int> list = lists[slot];
        FirstPass(canvas, list);
        SecondPass(canvas, list, second);
        if (extrude && !lists3D[slot].empty())
            Extrusion(canvas, std::vector<int>(lists3D[slot]));
    }
}

void TZybMapRenderer::FirstPass(TCanvas& canvas, const std::vector<int>& list)
{
    // The records of a view lie far apart in the list, and the first pass
    // is often the first to read them since they were last drawn: each is
    // asked for a few objects ahead, its points one step later, when the
    // record has arrived.
    constexpr size_t recordAhead = 8, pointsAhead = 4;
    // A record of 200 bytes is asked for at offsets 0, 64, 128 and 192, then at its last byte,
    // 199.
    for (size_t j = 0; j < list.size(); ++j) {
        if (j + recordAhead < list.size())
            if (const TZYBMapObjectMem* later = Listed(list[j + recordAhead])) {
                const char* const record = reinterpret_cast<const char*>(later);
                for (size_t at = 0; at < sizeof *later; at += 64)
                    __builtin_prefetch(record + at);
                __builtin_prefetch(record + sizeof *later - 1);
            }
        if (j + pointsAhead < list.size())
            if (const TZYBMapObjectMem* later = Listed(list[j + pointsAhead]); later && later->Points) {
                __builtin_prefetch(later->Points.get());
                __builtin_prefetch(later->Points->data());
            }
        const int i = list[j];
        // Notes bypass the frame test; the first pass paints without border and with blinking.
        if (const TZYBMapObjectMem* o = Listed(i); o && (o->Kind == cZametka || FrameInClip(o->Frame, FClip)))
            PaintListed(canvas, i, false, true);
    }
}

void TZybMapRenderer::SecondPass(TCanvas& canvas, const std::vector<int>& list, TZybSecondPass second)
{
    for (int i : list) {
        const TZYBMapObjectMem* o = Listed(i);
        // Text objects take a second pass only under WithTexts.
        if (!o || !IsTwoPass(*o) || (o->Kind == cText && second != TZybSecondPass::WithTexts))
            continue;
        // Unframed skips both the frame test and blinking.
        if (second == TZybSecondPass::Unframed)
            PaintListed(canvas, i, true, false);
        else if (FrameInClip(o->Frame, FClip))
            PaintListed(canvas, i, true, true);
    }
}

void TZybMapRenderer::Extrusion(TCanvas& canvas, const std::vector<int>& list)
{
    FirstPass(canvas, list);
}

void TZybMapRenderer::PaintListed(TCanvas& canvas, int index, bool flagBorder, bool blink)
{
    // A handler may have shortened the list since it was collected.
    const TZYBMapObjectMem* o = Listed(index);
    if (!o)
        return;
    const std::vector<int>* blinking = FScene.Blink;
    // The blink list is searched linearly for every painted object.
    if (!blink || !blinking || blinking->empty() ||
        std::find(blinking->begin(), blinking->end(), index) == blinking->end()) {
        FPainter.PaintObject(*o, canvas, flagBorder);
        return;
    }
    // A copy, so inverting colours leaves the map's record unchanged.
    TZYBMapObjectMem copy = *o;
    // BlinkPaint is reset on every exit, a throw from painting included.
    const auto reset = qScopeGuard([this] { FPainter.BlinkPaint = false; });
    // Outside the blink phase the copy is painted with its own colours.
    FPainter.BlinkPaint = FScene.BlinkPhase;
    if (FScene.BlinkPhase) {
        InvertForBlink(copy);
        // The handler may set other colours after the inversion.
        if (OnBlinkObject)
            OnBlinkObject(copy, copy.Pen, copy.Brush);
    }
    FPainter.PaintObject(copy, canvas, flagBorder);
}

void TZybMapRenderer::Overlays(TCanvas& canvas)
{
    // Runs last, after the front layer.
    if (OnAfterDraw)
        OnAfterDraw(canvas);
}
