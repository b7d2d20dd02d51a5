#pragma once
// The drawing surface of the map: a pen, a brush and a font over one image,
// drawn through the single painter that the canvas owns. Every operation sets
// the painter state it draws with (pen, brush, background, raster operation,
// smoothing) and leaves it set; operations that turn the painter, change its
// opacity or font restore them. So the operations of the canvas and of the
// drawing object (TDrawObject) can share the painter in any order without
// saving its whole state for every shape.
//
// The canvas's own operations follow the classic window-system rules: no
// anti-aliasing, opaque colours, raster operations by pen mode, and an opaque
// background (for text and the gaps of dashed lines) only while the brush is
// solid.
#include "map/Geometry.h"
#include "map/MapColor.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QScopeGuard>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

enum TPenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};

enum TPenMode : uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

enum TPenEndCap : uint8_t { pecRound, pecSquare, pecFlat };
enum TPenJoin : uint8_t { pjRound, pjBevel, pjMiter };

enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Font style bits.
inline constexpr uint8_t fsBold = 1;
inline constexpr uint8_t fsItalic = 2;
inline constexpr uint8_t fsUnderline = 4;
inline constexpr uint8_t fsStrikeOut = 8;

struct TPen {
    bool operator==(const TPen&) const = default;
    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    // A geometric pen keeps its dashes at every width, scaled by the width,
    // with the end caps and joins given here. A plain pen wider than one pixel
    // is solid with round ends and joins.
    bool Geometric = false;
    TPenEndCap EndCap = pecRound;
    TPenJoin Join = pjRound;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern that tiles from the image's origin; it overrides colour and style.
    QImage Bitmap;
};

struct TFont {
    QString Name = QStringLiteral("Arial");
    // Pixels: negative is the em height, positive the cell height (ascent plus
    // descent), as window-system fonts are sized.
    int32_t Height = -11;
    TColor Color = clBlack;
    uint8_t Style = 0;
    uint8_t Charset = 1;
};

// A picture with the colour key it may be drawn with.
class TBitmap {
public:
    TBitmap() = default;
    explicit TBitmap(QImage image) : Image(std::move(image)) {}

    QImage Image;
    bool Transparent = false;
    // The colour that is left out when Transparent is set; empty means the
    // bottom-left pixel.
    std::optional<TColor> TransparentColor;

    bool Empty() const { return Image.isNull() || Image.width() <= 0 || Image.height() <= 0; }
    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
    TColor KeyColor() const;
    // The picture with every pixel of the key colour fully transparent; made
    // once per picture and key.
    const QImage& Masked() const;

private:
    mutable QImage masked_;
    mutable qint64 maskedFor_ = 0;
    mutable TColor maskedKey_ = 0;
};

// Dash lengths in pen widths for the dashed styles (empty for the others).
// With caps that extend every dash by half a width at both ends, the dashes
// are shortened and the gaps lengthened by one width to keep the same look.
QList<qreal> ScaledDashPattern(TPenStyle style, bool capsExtendEnds);

// Map font names that carry a code-page suffix to the families on this system.
void RegisterMapFontSubstitutes();
// A font of `height` pixels in the window-system sense (see TFont::Height).
QFont MakeCellFont(const QString& name, int32_t height, uint8_t style, bool antialias);

class TCanvas {
public:
    explicit TCanvas(QImage* device = nullptr, int pixelsPerInch = 96);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The image drawn on; the painter ends before the device changes.
    void SetDevice(QImage* device);
    QImage* Device() const { return device_; }
    // Ends the painter, for instance before the image is resized.
    void End();
    // The one painter on the device, begun on first use; nullptr without a
    // device. Callers that draw with it directly set the pen and brush they
    // draw with, and save and restore what else they change.
    QPainter* Painter();

    int PixelsPerInch() const { return ppi_; }
    void SetPixelsPerInch(int ppi) { ppi_ = ppi > 0 ? ppi : 96; }

    TPen Pen;
    TBrush Brush;
    TFont Font;
    // The font size in points at the canvas's resolution: a positive size is
    // an em height, and a font given by its cell height reads as negative.
    void SetFontSize(int32_t points);
    int32_t FontSize() const;
    TPoint PenPos;

    void SetClipRect(const TRect& r);
    void SetClipRegion(const QRegion& region);
    void ClearClip();
    std::optional<QRegion> ClipRegion() const { return clip_; }

    void FillRect(const TRect& r);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void PolyBezier(std::span<const TPoint> points);
    // The closed Bézier figure, outlined with the pen and filled with the brush.
    void PolyBezierFill(std::span<const TPoint> points);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void TextOut(int32_t x, int32_t y, const QString& text);
    QSize TextExtent(const QString& text);
    int TextWidth(const QString& text) { return TextExtent(text).width(); }
    int TextHeight(const QString& text) { return TextExtent(text).height(); }
    // The picture at (x, y) in its own size; with its key left out when transparent.
    void Draw(int32_t x, int32_t y, const TBitmap& bitmap);
    void StretchDraw(const TRect& r, const TBitmap& bitmap);
    // Copies the source rectangle of a picture into the destination rectangle,
    // stretched when the sizes differ.
    void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);
    TColor Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, TColor c);

    // The pen, brush and font as the canvas's own operations draw them.
    QPen GdiPen() const;
    QBrush GdiBrush() const;
    QFont GdiFont() const;
    // Sets up a saved painter state for the canvas's own drawing rules.
    void ApplyGdiState(QPainter& p) const;

private:
    // The points as a polygon in a buffer that is kept between calls.
    const QPolygon& polygonOf(std::span<const TPoint> points);

    QImage* device_ = nullptr;
    // The last few pens and brushes converted, with what they were converted
    // from: objects drawn one after another share a handful of them.
    static constexpr size_t convertedCapacity = 4;
    struct TConvertedPen {
        TPen For;
        QPen Pen;
    };
    struct TConvertedBrush {
        TBrush For;
        QBrush Brush;
    };
    const QPen& convertedPen() const;
    const QBrush& convertedBrush() const;
    mutable std::vector<TConvertedPen> convertedPens_;
    mutable size_t nextPen_ = 0;
    mutable std::vector<TConvertedBrush> convertedBrushes_;
    mutable size_t nextBrush_ = 0;
    QPolygon polygon_;
    std::unique_ptr<QPainter> painter_;
    std::optional<QRegion> clip_;
    int ppi_ = 96;
};

// Saves the painter's state; the guard returned gives it back on every way
// out of the scope.
[[nodiscard]] inline auto SavedState(QPainter& p)
{
    p.save();
    return qScopeGuard([&p] { p.restore(); });
}

// Bézier curves take a start point and three points for each segment.
constexpr bool IsBezierCount(size_t n)
{
    return n >= 4 && (n - 1) % 3 == 0;
}
// The path of Bézier segments from points 0, 3, 6, ... (start, two control
// points, end).
QPainterPath BezierPath(std::span<const TPoint> points);
QPolygon ToQPolygon(std::span<const TPoint> points);
// Draws a polyline with the painter's pen. A solid line that reaches far
// beyond the device, as a street across the whole town does at street level,
// is drawn as its parts near the device: stroking then costs what the visible
// part costs, and the cut ends with their caps and joins stay out of sight.
void DrawPolylineNearDevice(QPainter& p, const QPolygon& poly);
