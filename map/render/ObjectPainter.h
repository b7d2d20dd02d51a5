#pragma once
// The object painter of the map control: draws one map object record on a
// canvas through the control's drawing object — the shape by its kind, its
// house number, and squares on its nodes while a shape instrument is active —
// and keeps the pen and brush caches and the per-object pen rules.
//
// The map renderer owns one painter and fills a TZybPainterView that the
// painter reads on every call; the painter's events are std::function members
// that the owner of the renderer forwards to its own events.
#include "map/render/DrawCaches.h"
#include "map/render/DrawObject.h"
#include "map/render/Extrusion.h"
#include "map/render/LineStyle.h"
#include "map/render/MapView.h"
#include "map/MapObject.h"

#include <QImage>
#include <QScopeGuard>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TZybMapOptions;

// What the painter reads: the view and what it is drawn with.
struct TZybPainterView : TZybMapView {
    // Map rectangle against which group children are tested.
    TSingleRect ClipRect{-1e30f, -1e30f, 1e30f, 1e30f};
    const TZybMapOptions* Options = nullptr;
    // True while the line or polygon instrument is active.
    bool ShapeInstrument = false;
    // The icon of a library by name; an empty bitmap when there is none.
    std::function<TBitmap(const QString& library, const QString& icon)> IconLookup;
    // Drawn for a note whose icon is not found: the map's "Error!" picture.
    QImage ErrorPicture;
    // The reference line of the walls' depth order (the map's far points).
    std::pair<QPointF, QPointF> FarPoints;
};

class TZybObjectPainter {
public:
    TZybObjectPainter(TDrawObject& draw, const TZybPainterView& view);

    // Draws one object; FlagBorder selects the second pass of a two-pass object.
    void PaintObject(const TZYBMapObjectMem& MapObject, TCanvas& Canvas, bool FlagBorder);

    // Sets the canvas pen: mode 0 normal, 2 casing of a Bézier, 3 casing of a line.
    void PreparePen(int mode, const TZYBMapObjectMem& MapObject);
    const TPen& PenFor(TColor colour, TPenStyle style, int32_t width);
    const TBrush& BrushFor(TColor colour, TBrushStyle style);
    // Anchor of a polygon's house number, in map units.
    void LabelPoint(const TZYBMapObjectMem& MapObject, float& X, float& Y) const;
    static TColor ContrastColor(TColor colour);
    // The icon, or the "Error!" placeholder.
    TBitmap NoteIcon(const QString& library, const QString& icon) const;
    void DrawNodes(const TZYBMapObjectMem& MapObject, TCanvas& Canvas);
    // The 13 points of four Bézier arcs inscribed in the frame (corners 1 and 3 opposite).
    static std::array<TSinglePoint, 13> EllipseBezierPoints(const std::array<TSinglePoint, 4>& corners);
    // 1, 2, 4 or 8: the smallest JPEG decode scale that still covers a picture
    // of imageWidth pixels drawn screenWidth pixels wide.
    static int JpegDecodeDivisor(double screenWidth, int imageWidth);
    // The ellipse inscribed in a frame of window points.
    void DrawEllipse(const std::array<TPoint, 4>& corners);
    // A polygon of window points raised by `height` pixels: its walls with
    // the canvas brush darkened by a quarter, then its roof with the brush
    // itself. Only in the 3D view at scales from MinScale3D, for a positive
    // height and at most TZybExtrusion::MaxPoints points; otherwise nothing
    // is drawn and the result is false.
    bool DrawExtruded(std::span<const TPoint> points, int32_t height);
    // A line of window points in the style OnPaintPolyLine chooses
    // (standard without a handler): a plain polyline, or a railway, a solid
    // line in the pen colour with a dashed one in the brush colour inside.
    // Other styles draw nothing.
    void DrawPolyline(const TZYBMapObjectMem& MapObject, std::span<const TPoint> points);

    // Set by the redraw pipeline while it paints a blink substitute in the blink phase.
    bool BlinkPaint = false;
    // The size in pixels of the last note icon drawn (or measured by the
    // map), plus 30 each way; the map's hit test takes it as the half size of
    // its index query around a point.
    QPoint NoteMargin;

    // While the returned guard lives, each note icon is looked up once and
    // then reused: the renderer holds one around its passes, in which the icon
    // libraries stay as they are.
    [[nodiscard]] auto ReuseIcons()
    {
        // A town has a handful of icons; the rest are looked up each time.
        FKeptIcons.reserve(64);
        FReuseIcons = true;
        return qScopeGuard([this] {
            FReuseIcons = false;
            FKeptIcons.clear();
        });
    }

    // Events. Group is the outermost group being painted, or the object itself.
    std::function<void(const TZYBMapObjectMem& Group, const TZYBMapObjectMem& MapObject, uint8_t& Alpha, TPen& Pen,
                       TBrush& Brush, bool FlagBorder)>
        OnPaintObject;
    std::function<void(const TZYBMapObjectMem& MapObject, float& Height)> OnHeightObject;
    std::function<void(const TZYBMapObjectMem& MapObject, TZYBMapPen& Pen, TZYBMapBrush& Brush)> OnBlinkObject;
    std::function<void(const TZYBMapObjectMem& MapObject, int X, int Y, int NumberPixel, double Koef,
                       TCanvas& Canvas)>
        OnPixelLineEvent;
    // The style of a line and its window points; the handler may change both.
    std::function<void(const TZYBMapObjectMem& MapObject, tZybLine& Style, std::vector<TPoint>& Points)>
        OnPaintPolyLine;
    std::function<void(const TZYBMapObjectMem& MapObject, bool& Visible, int& X, int& Y, TColor ObjectColor,
                       TColor& FontColor, TColor& BackgroundColor, TColor& BorderColor, int& FontSize,
                       QString& Text)>
        OnPaintAddress;

    // State after the last call.
    bool CasingFlag() const { return FCasing; }
    const QString& AddressText() const { return FAddressText; }
    int LabelWidth() const { return FLabelWidth; }
    int LabelHeight() const { return FLabelHeight; }
    // The window points of the last point object.
    std::span<const TPoint> ScreenPoints() const { return {FPoints.data(), size_t(FPointCount)}; }
    int PenCacheCount() const { return FPens.Count(); }
    int BrushCacheCount() const { return FBrushes.Count(); }
    void ClearCaches();

private:
    void paintGroup(const TZYBMapObjectMem& group, TCanvas& canvas, bool flagBorder);
    void paintChild(const TZYBMapObjectMem& child, TCanvas& canvas, bool flagBorder);
    // Returns whether a house number may follow.
    bool paintShape(const TZYBMapObjectMem& o, TCanvas& canvas, bool flagBorder, bool& extruded);
    void paintBitmap(const TZYBMapObjectMem& o, TCanvas& canvas);
    void paintPixelLine(const TZYBMapObjectMem& o, TCanvas& canvas);
    void paintHouseNumber(const TZYBMapObjectMem& o, TCanvas& canvas, bool extruded);
    void firePaintObject(const TZYBMapObjectMem& o, TCanvas& canvas);
    int transformPoly(const TZybPoints& points);
    int transformAll(const TZybPoints& points);
    TPoint toScreen(float x, float y) const;
    int32_t pixels(float mapUnits) const;
    const TBitmap* decodedRaster(const std::shared_ptr<TZybMapRaster>& raster, double screenWidth);
    void pixelSegment(const TZYBMapObjectMem& o, TCanvas& canvas, TPoint a, TPoint b);

    TDrawObject& FDraw;
    const TZybPainterView& FView;
    TDrawCache<TPen> FPens;
    TDrawCache<TBrush> FBrushes;
    bool FCasing = false;
    // Within one top-level call.
    double FK = 1;
    float FSize = 1;
    bool FInGroup = false;
    const TZYBMapObjectMem* FGroupObject = nullptr;
    float FHeight = 0;
    std::vector<TPoint> FPoints;
    int FPointCount = 0;
    QString FAddressText;
    int FLabelWidth = 0;
    int FLabelHeight = 0;
    TZybExtrusion FExtrusion;
    // The points handed to OnPaintPolyLine.
    std::vector<TPoint> FLinePoints;
    // The kept icon for a note while icons are reused; nullptr otherwise, or
    // when the town has more icons than are kept.
    const TBitmap* keptNoteIcon(const QString& library, const QString& icon);
    struct TKeptIcon {
        QString Library;
        QString Icon;
        TBitmap Bitmap;
    };
    bool FReuseIcons = false;
    std::vector<TKeptIcon> FKeptIcons;

    // Decoded pictures of raster objects, per raster and decode scale.
    struct TRasterCacheItem {
        std::weak_ptr<TZybMapRaster> Owner;
        const char* Data = nullptr;
        qsizetype Size = 0;
        int FullWidth = 0;
        int Divisor = 1;
        TBitmap Bitmap;
        int Uses = 0;
    };
    std::vector<TRasterCacheItem> FRasters;
};
