#pragma once
// The drawing back end of the map. Every map object, label, raster and overlay
// is drawn through one of its nine operations, each in two variants chosen by
// the mode: the classic one (mode 0) draws with the canvas's own rules, without
// anti-aliasing and opaque; the other (mode 1) converts the canvas pen, brush
// and font into cached drawing objects with the opacity `Alpha`, and smooths
// edges by the smoothing mode. Both draw through the canvas's one painter.
#include "map/render/Canvas.h"
#include "map/render/DrawCaches.h"
#include "map/Geometry.h"
#include "map/MapColor.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <functional>
#include <span>

class TDrawObject {
public:
    // `screenPixelsPerInch` 0 reads the screen's vertical resolution (96
    // without a screen).
    explicit TDrawObject(int screenPixelsPerInch = 0);

    // Binds the canvas to draw on (not owned); callers bind again before every
    // drawing pass and after every change of mode.
    void SetCanvas(TCanvas* canvas) { canvas_ = canvas; }
    TCanvas* Canvas() const { return canvas_; }

    // 1 selects the smoothed, translucent variants; any other value the classic ones.
    void SetGDIPlus(int mode) { mode_ = mode == 1 ? 1 : 0; }
    int GDIPlus() const { return mode_; }
    // 0 default, 1 high speed, 2 high quality, 3 none, 4 anti-alias: 2 and 4 smooth edges.
    void SetSmoothing(int mode) { smoothing_ = mode; }
    int GetSmoothing() const { return smoothing_; }
    // True when shapes get smoothed edges: the smoothed mode with smoothing 2 or 4.
    bool EdgesSmoothed() const { return mode_ == 1 && smoothEdges(); }
    void ClearCaches();

    int ScreenPixelsPerInch() const { return ppi_; }

    uint8_t Alpha = 255;
    // 0 round caps and joins, 1 square caps and mitre joins (smoothed mode only).
    int32_t CapStyle = 0;
    // Kept for the map's options; fonts here are Unicode, so no character set
    // changes what is drawn.
    uint8_t Charset = 1;
    QString FontName;
    int32_t FontSize = 0;
    TColor FontColor = clBlack;
    uint8_t FontStyle = 0;

    void Polygon(std::span<const TPoint> points);
    // The picture Polygon gives, drawn in the smoothed mode in bands a few
    // rows high when the shape blends (translucent, hatched or a picture):
    // the raster engine hands a blend of many spans to its thread pool, and
    // waking the pool costs more than filling a small shape such as a wall.
    void PolygonInBands(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void PolyBezier(std::span<const TPoint> points);
    void PolyBezierFill(std::span<const TPoint> points);
    void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // Text anchored at the top left of its first line, turned by Angle tenths
    // of a degree counter-clockwise about (X, Y); Halo 1 outlines it in the
    // canvas brush colour.
    void TextOut(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle);
    void Draw(int32_t X, int32_t Y, const TBitmap* Graphic);
    void StretchDraw(const TRect& Rect, const TBitmap* Bitmap);
    // The picture on the quadrilateral P1 upper left, P2 upper right, P3 lower
    // right, P4 lower left.
    void DrawQuad(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                  int32_t Y4, const TBitmap* Bitmap);

    // The smoothed-mode conversions of the canvas state, through the caches.
    struct TPlusFont {
        QFont Font;
        float EmSize = 0;
        float Baseline = 0;
    };
    const QPen& ConvertPen();
    const QBrush& ConvertBrush();
    const TPlusFont& ConvertFont();
    // The classic-mode font for FontName, FontSize and the angle, through its cache.
    const QFont& SelectGdiFont(int Angle);

    int PenCacheCount() const { return penCache_.Count(); }
    int BrushCacheCount() const { return brushCache_.Count(); }
    int FontCacheCount() const { return fontCache_.Count(); }
    int GdiFontCacheCount() const { return gdiFontCache_.Count(); }
    int HaloPictureCount() const { return int(haloPictures_.size()); }

    // What an outlined text's picture is drawn from.
    struct THaloKey {
        QString Text;
        QString Font;
        int32_t Size = 0;
        int32_t Angle = 0;
        TColor FontColor = 0;
        TColor HaloColor = 0;
        uint8_t Style = 0;
        uint8_t Alpha = 255;
        // 1 background filled, 2 smoothed mode, 4 smoothed edges.
        uint8_t Flags = 0;
        bool operator==(const THaloKey&) const = default;
    };

private:
    bool smoothEdges() const { return smoothing_ == 2 || smoothing_ == 4; }
    void applyPlus(QPainter& p) const;
    template <class Fn>
    void drawPlus(Fn&& paint) const;
    template <class Fn>
    void drawPlusKept(Fn&& paint) const;
    bool penClear() const { return canvas_->Pen.Style == psClear; }
    void textGdi(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle);
    void textPlus(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle);

    // The points as a polygon in a buffer that is kept between calls.
    const QPolygon& polygonOf(std::span<const TPoint> points);

    // An outlined text drawn once, placed by its offset from the anchor.
    struct THaloPicture {
        QImage Image;
        QPoint Offset;
    };
    // The kept picture for the key, drawn by `paint` (at the origin, on a
    // painter already turned by Angle) on first use; nullptr when it would be
    // too large to keep.
    static bool keepsHalo(const QPainter& p);
    const THaloPicture* keptHalo(const THaloKey& key) const
    {
        const auto it = haloPictures_.constFind(key);
        return it == haloPictures_.cend() ? nullptr : &it.value();
    }
    const THaloPicture* haloPicture(const THaloKey& key, int Angle, const QRectF& bounds,
                                    const std::function<void(QPainter&)>& paint);

    TCanvas* canvas_ = nullptr;
    QPolygon polygon_;
    QHash<THaloKey, THaloPicture> haloPictures_;
    int64_t haloPixels_ = 0;
    int mode_ = 0;
    int smoothing_ = 1;
    int ppi_ = 96;
    TDrawCache<QPen> penCache_;
    TDrawCache<QBrush> brushCache_;
    TDrawCache<TPlusFont> fontCache_;
    TDrawCache<QFont> gdiFontCache_;
};

size_t qHash(const TDrawObject::THaloKey& key, size_t seed = 0);
