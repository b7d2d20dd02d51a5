#pragma once
// The map renderer: draws a view of the map onto any canvas (the control's
// back buffer, the mini preview's picture, a printer or an image) in the
// redraw's steps: the background, the underlay, the collection of the visible
// objects into per-plane lists with their split into flat and raised
// polygons and the depth order of the raised ones, then plane by plane (lower
// planes first) the first pass, the second pass of the objects drawn in two
// passes and the raised polygons, and last the overlays drawn into the
// picture. It knows no widget: the owner hands it the view, the scene and
// its events.
#include "map/render/DrawObject.h"
#include "map/render/MapView.h"
#include "map/render/ObjectPainter.h"
#include "map/MapObject.h"
#include "map/SpatialIndex.h"

#include <QImage>
#include <QPointF>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class TCanvas;
class TZybHugeBitmap;
class TZybMapOptions;
class TZybTypeSet;

// What a drawing reads of the map besides the view.
struct TZybMapScene {
    // The object list; asked again after every handler, which may change the map.
    std::function<const TZybMapList&()> Objects;
    // The candidates come from the index while it is set and active, else
    // every object in list order.
    TZybMapIndex* Index = nullptr;
    const TZybMapOptions* Options = nullptr;
    // With Filter on, an object is drawn only when its type code is in
    // FilterSet (every type while it is unset) and OnFilteredObject leaves it
    // visible.
    bool Filter = false;
    const TZybTypeSet* FilterSet = nullptr;
    // The objects drawn as blink substitutes, unset for none; read as the
    // drawing goes, since handlers may change it.
    const std::vector<int>* Blink = nullptr;
    bool BlinkPhase = false;
    TColor Background = clGreen;
    // The background texture, drawn with the option Texture.
    QImage Grass;
    // The raster layer, unset for none.
    TZybHugeBitmap* ScanMap = nullptr;
    // The reference line of the depth order of raised polygons.
    std::pair<QPointF, QPointF> FarPoints;
    // The painter marks the nodes of lines and polygons (ShowPointsObject).
    bool MarkNodes = false;
};

// Which objects the second pass of a plane draws again.
enum class TZybSecondPass {
    // The two-pass objects but texts, inside the clip, blinking as in the first pass.
    Framed,
    // The same without frame test or blink substitution: a part of the window.
    Unframed,
    // Every two-pass object, texts too (the mini preview).
    WithTexts,
};

class TZybMapRenderer {
public:
    static constexpr int MinPlane = -64;
    static constexpr int MaxPlane = 64;
    static constexpr int PlaneCount = MaxPlane - MinPlane + 1;
    static constexpr quint8 MapCharset = 204;
    using TPlaneLists = std::array<std::vector<int>, PlaneCount>;
    // The whole map plane: nothing fails the frame test against it.
    static constexpr TSingleRect Everywhere{-1e30f, -1e30f, 1e30f, 1e30f};

    // Planes beyond -64..64 use the nearest end.
    static int PlaneSlot(int plane) { return std::clamp(plane, MinPlane, MaxPlane) - MinPlane; }

    explicit TZybMapRenderer(int pixelsPerInch);
    TZybMapRenderer(const TZybMapRenderer&) = delete;
    TZybMapRenderer& operator=(const TZybMapRenderer&) = delete;

    // The drawing object of the map and the painter of one object.
    TDrawObject& Draw() { return FDraw; }
    TZybObjectPainter& Painter() { return FPainter; }
    // What the painter reads; its icon lookup is the owner's to set.
    TZybPainterView& PainterView() { return FPainterView; }
    // Takes the drawing mode, opacity and smoothing of the options.
    void ApplyOptions(const TZybMapOptions& options);

    // The view and the scene of the drawings that follow.
    void SetView(const TZybMapView& view) { FView = view; }
    const TZybMapView& View() const { return FView; }
    void SetScene(TZybMapScene scene) { FScene = std::move(scene); }
    const TZybMapScene& Scene() const { return FScene; }

    // The renderer's own plane lists, filled by the drawings.
    TPlaneLists& PlaneLists() { return FPlaneLists; }
    TPlaneLists& Plane3DLists() { return FPlane3DLists; }
    void ClearPlaneLists();
    // The map rectangle against which frames are tested while collecting and painting.
    const TSingleRect& Clip() const { return FClip; }
    void SetClip(const TSingleRect& r) { FClip = r; }

    // ---- Whole drawings -------------------------------------------------------
    // The whole view: the background, OnBeforeDraw, the objects of `area`
    // (the window, grown for roofs leaning into it, when unset) over the
    // underlay of the window, the front raster layer, the overlays.
    void DrawView(TCanvas& canvas, std::optional<TSingleRect> area = {},
                  TZybSecondPass second = TZybSecondPass::Framed);
    // Only the given rectangles of the view, each under a clip region of its
    // own, with OnBeforeDraw for each; the overlays once after the last.
    void DrawRects(TCanvas& canvas, std::span<const TRect> rects);
    // One object on a scratch picture with the view as it is: false when the
    // painter fails on it. The drawing object keeps its canvas.
    bool TryPaint(const TZYBMapObjectMem& object, QImage& scratch);

    // ---- The steps -------------------------------------------------------------
    // The rectangle's pixels in the background colour (or texture).
    void Background(TCanvas& canvas, const TRect& r) const;
    // The brush of the background: its colour, or the texture with the option Texture.
    TBrush BackgroundBrush() const;
    // OnPaintBackground for the window rectangle in map units when it is
    // set; otherwise the raster layer when it lies under the objects.
    void Underlay(TCanvas& canvas, const TSingleRect& window);
    // The raster layer's picture of the window drawn over the canvas, with
    // the layer's opacity.
    void Raster(TCanvas& canvas, const TSingleRect& window);
    // The raster layer when it lies over the objects.
    void FrontLayer(TCanvas& canvas, const TSingleRect& window);
    // The window rectangle grown for roofs that lean into it, in 3D.
    TSingleRect GrowFor3D(TSingleRect r) const;
    // Fills the plane lists (and the raised lists up to high3D) with the
    // objects to draw for a map rectangle, which becomes the clip; nothing
    // while a collection runs.
    void Collect(TPlaneLists& lists, bool clear, const TSingleRect& r, int high3D, TPlaneLists& lists3D);
    // Whether a polygon is drawn raised in 3D (its height offered to OnHeightObject).
    bool Raised(const TZYBMapObjectMem& o);
    // What Collect tests a candidate against, as the spatial index keeps it.
    static TZybIndexEntry CollectEntry(const TZYBMapObjectMem& o);
    // The raised lists up to `high`, farthest from the reference line first,
    // so that nearer roofs cover them.
    void DepthOrder(TPlaneLists& lists3D, int high) const;
    // Plane by plane, lower planes first: the first pass, the second pass and
    // the raised polygons (at scales from MinScale3D).
    void PaintPlanes(TCanvas& canvas, const TPlaneLists& lists, const TPlaneLists& lists3D, TZybSecondPass second);
    // Notes always, everything else inside the clip.
    void FirstPass(TCanvas& canvas, const std::vector<int>& list);
    void SecondPass(TCanvas& canvas, const std::vector<int>& list, TZybSecondPass second);
    // The raised polygons of a plane, already in depth order, as in the first pass.
    void Extrusion(TCanvas& canvas, const std::vector<int>& list);
    // What is drawn over every object of the picture: OnAfterDraw.
    void Overlays(TCanvas& canvas);

    // ---- Events ----------------------------------------------------------------
    std::function<void(TCanvas&)> OnBeforeDraw;
    std::function<void(TCanvas&, float, float, float, float)> OnPaintBackground;
    std::function<void(const TZYBMapObjectMem&, bool&)> OnFilteredObject;
    std::function<void(const TZYBMapObjectMem&, float&)> OnHeightObject;
    std::function<void(const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush&)> OnBlinkObject;
    std::function<void(TCanvas&)> OnAfterDraw;

private:
    const TZybMapOptions& Options() const;
    // The objects of `collect` drawn plane by plane over the underlay of `window`.
    void DrawArea(TCanvas& canvas, const TSingleRect& collect, const TSingleRect& window, TZybSecondPass second);
    // Copies the view, the clip and the scene into what the painter reads.
    void PreparePainter();
    // The object at list index i, or null when the index is stale.
    const TZYBMapObjectMem* Listed(int i) const;
    // One listed object, or its blink substitute when it is in the blink list.
    void PaintListed(TCanvas& canvas, int index, bool flagBorder, bool blink);

    TZybMapView FView;
    TZybMapScene FScene;
    TDrawObject FDraw;
    TZybPainterView FPainterView;
    TZybObjectPainter FPainter;
    TSingleRect FClip;
    TPlaneLists FPlaneLists;
    TPlaneLists FPlane3DLists;
    bool FCollecting = false;
    // 0, 1, ... for walking a whole list.
    std::vector<int> FAllCandidates;
    // The objects of a whole-map walk that pass the size rules, kept for its room.
    std::vector<int> FBigEnough;
};
