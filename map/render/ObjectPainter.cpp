/*
 * Draws single map objects onto a canvas through the drawing object, turning map units into pixels
 * with the view's origin and the factor FK × FSize (Scale × 0.01 × SizeFactor). PaintObject is the
 * entry point: it skips objects without the data their kind needs, binds the drawing object to the
 * canvas, sets FK and FSize unless a group is being drawn, and hands the object to paintGroup or
 * paintShape; polygons may become walls and a roof in DrawExtruded, and a house number label may
 * follow. Pens and brushes come from keyed caches, decoded raster pictures from a small counted
 * cache, and note icons from an optional reserved list. The handlers may change the pen, brush,
 * opacity, height, points and label of each shape while it is drawn, and FPoints, FHeight, FK and
 * FSize carry state from one step to the next.
 */
#include "map/render/ObjectPainter.h"

#include "map/render/DrawRules.h"
#include "map/MapOptions.h"
#include "map/MapRound.h"
#include "platform/TextUtil.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QScopedValueRollback>

#include <cmath>
#include <cstdlib>

namespace {

// The most decoded raster pictures decodedRaster keeps; once it is full, each new one replaces an
// entry instead of being added.
constexpr int rasterCacheCapacity = 25;

// Used wherever the view has no options: a default-constructed options object, made once on first
// use.
const TZybMapOptions& defaultOptions()
{
    static const TZybMapOptions options;
    return options;
}

// Style bytes above psAlternate become psSolid, so a value from the map data outside the enum's
// range still draws a solid line.
TPenStyle penStyleOf(quint8 v)
{
    return v <= psAlternate ? TPenStyle(v) : psSolid;
}

// Style bytes above bsDiagCross become bsSolid, as penStyleOf does for pens.
TBrushStyle brushStyleOf(quint8 v)
{
    return v <= bsDiagCross ? TBrushStyle(v) : bsSolid;
}

// PaintObject draws nothing without this, so a point-based object with an empty point list is
// skipped, as is any kind that is neither listed here nor a point kind.
bool hasShape(const TZYBMapObjectMem& o)
{
    switch (o.Kind) {
    case cText: return bool(o.Text);
    case cBitmap: return bool(o.Raster);
    case cZametka: return bool(o.Note);
    case cGroup: return bool(o.Children);
    default: return IsPointKind(o.Kind) && o.Points && !o.Points->empty();
    }
}

} // namespace

TZybObjectPainter::TZybObjectPainter(TDrawObject& draw, const TZybPainterView& view)
    : FDraw(draw), FView(view)
{
}

// Drops the cached pens, brushes and decoded rasters; the kept note icons are left as they are.
void TZybObjectPainter::ClearCaches()
{
    FPens.Clear();
    FBrushes.Clear();
    FRasters.clear();
}

const TPen& TZybObjectPainter::PenFor(TColor colour, TPenStyle style, int32_t width)
{
    TCacheKey key;
    // The key is colour, style and width; the pen mode is not part of it because every cached pen
    // is made with pmCopy.
    key.Int32(colour).Byte(style).Int32(width);
    if (const TPen* hit = FPens.Find(key))
        return *hit;
    TPen pen;
    pen.Color = colour;
    pen.Style = style;
    pen.Width = width;
    pen.Mode = pmCopy;
    return FPens.Insert(key, pen);
}

const TBrush& TZybObjectPainter::BrushFor(TColor colour, TBrushStyle style)
{
    TCacheKey key;
    key.Int32(colour).Byte(style);
    if (const TBrush* hit = FBrushes.Find(key))
        return *hit;
    TBrush brush;
    brush.Color = colour;
    brush.Style = style;
    return FBrushes.Insert(key, brush);
}

// Compares the brightest channel with 150: RGB(200,40,40) has a maximum of 200 and gets black
// text, RGB(100,120,90) has 120 and gets white.
TColor TZybObjectPainter::ContrastColor(TColor colour)
{
    const int m = std::max({int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour))});
    return m >= 150 ? clBlack : clWhite;
}

TBitmap TZybObjectPainter::NoteIcon(const QString& library, const QString& icon) const
{
    // An unset lookup or an empty bitmap from it gives the view's error picture, so a note always
    // has something to stretch.
    if (FView.IconLookup) {
        TBitmap b = FView.IconLookup(library, icon);
        if (!b.Empty())
            return b;
    }
    return TBitmap(FView.ErrorPicture);
}

const TBitmap* TZybObjectPainter::keptNoteIcon(const QString& library, const QString& icon)
{
    // With reuse off, or once the reserved room is used up, null tells the caller to look the icon
    // up for this one drawing.
    if (!FReuseIcons)
        return nullptr;
    for (const TKeptIcon& k : FKeptIcons)
        if (k.Icon == icon && k.Library == library)
            return &k.Bitmap;
    // Room is reserved, so kept icons stay in place while notes are drawn.
    if (FKeptIcons.size() >= FKeptIcons.capacity())
        return nullptr;
    // Only a pair not yet kept gets here, so the lookup runs once per library and icon name while
    // reuse lasts.
    FKeptIcons.push_back({library, icon, NoteIcon(library, icon)});
    return &FKeptIcons.back().Bitmap;
}

TPoint TZybObjectPainter::toScreen(float x, float y) const
{
    // Uses the same factor as the point lists; at Scale 200 and SizeFactor 1 a point 10 units
    // right of XWind lands about 20 pixels from the left edge.
    const TSinglePoint in{x, y};
    TPoint out;
    PointsToScreen({&in, 1}, FView.XWind, FView.YWind, float(FK * FSize), {&out, 1});
    return out;
}

int32_t TZybObjectPainter::pixels(float mapUnits) const
{
    // A map length in pixels, rounded: a pen 1.5 units wide at Scale 200 and SizeFactor 1 becomes
    // 3 pixels.
    return MapRound(double(mapUnits) * FK * FSize);
}

int TZybObjectPainter::transformPoly(const TZybPoints& points)
{
    // The shared point buffer only grows, so one allocation serves all later objects of that size
    // or smaller.
    if (FPoints.size() < points.size())
        FPoints.resize(points.size());
    // Callers draw only the count PolyToScreen returns, which may be less than the number of map
    // points; transformAll below keeps every point.
    FPointCount = PolyToScreen(points, FView.XWind, FView.YWind, float(FK * FSize), FPoints);
    return FPointCount;
}

int TZybObjectPainter::transformAll(const TZybPoints& points)
{
    if (FPoints.size() < points.size())
        FPoints.resize(points.size());
    // Every point is converted one for one, which the Bézier kinds, dots and node marks rely on,
    // since their points cannot be dropped.
    PointsToScreen(points, FView.XWind, FView.YWind, float(FK * FSize), {FPoints.data(), points.size()});
    FPointCount = int(points.size());
    return FPointCount;
}

void TZybObjectPainter::PreparePen(int mode, const TZYBMapObjectMem& o)
{
    TCanvas* canvas = FDraw.Canvas();
    // Mode 0 is the plain outline in the pen colour; any other mode is a casing in the brush
    // colour, widened by mode pixels.
    FCasing = mode != 0;
    const TColor colour = mode == 0 ? o.Pen.Color : o.Brush.Color;
    const TPenStyle style = penStyleOf(o.Pen.Style);
    const bool plus = FDraw.GDIPlus() == 1;
    // A width of zero or less draws one pixel wide whatever the scale.
    int32_t width = o.Pen.Width > 0 ? pixels(o.Pen.Width) : 1;
    if (o.Pen.Flags != 0 || (style != psSolid && o.Pen.Width > 0)) {
        if ((o.Pen.Flags & 2) && o.Kind != cLine)
            width += 2;
        width += mode;
        if (plus)
            FDraw.CapStyle = o.Pen.Flags & 1;
    } else if (plus) {
        // Under GDI+ an object without flags sets the cap style back to 0, so the previous
        // object's cap does not carry over.
        FDraw.CapStyle = 0;
    }
    if (canvas)
        canvas->Pen = PenFor(colour, style, width);
}

void TZybObjectPainter::PaintObject(const TZYBMapObjectMem& o, TCanvas& canvas, bool flagBorder)
{
    if (!hasShape(o))
        return;
    // The drawing object is switched only when the canvas changes, and it stays bound to that
    // canvas after the call.
    if (FDraw.Canvas() != &canvas)
        FDraw.SetCanvas(&canvas);
    // Inside a group the outer call's scale, size factor and address text stay in force, so every
    // child is drawn at the group's values.
    if (!FInGroup) {
        FAddressText.clear();
        FK = FView.Scale * 0.01;
        FSize = FView.SizeFactor;
    }
    if (o.Kind == cGroup) {
        paintGroup(o, canvas, flagBorder);
        return;
    }
    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    FHeight = 0;
    {
        // The drawing object's opacity is the object's only while it is
        // drawn, also when a handler throws.
        const QScopedValueRollback alpha(FDraw.Alpha);
        // The options' opacity is scaled by the object's: an option of 200 and an object alpha of
        // 128 give round(200 × 128 ÷ 255) = 100.
        const uint8_t shapeAlpha = uint8_t(MapRound(double(opts.AlphaBlending()) * o.Alpha / 255.0));
        FDraw.Alpha = shapeAlpha;
        bool extruded = false;
        const bool number = paintShape(o, canvas, flagBorder, extruded);
        if (number) {
            // The label keeps the shape's opacity, not the one a handler chose.
            FDraw.Alpha = shapeAlpha;
            paintHouseNumber(o, canvas, extruded);
        }
    }
    // Node marks are drawn after the label, only for polygons and lines, with the option on and
    // the view's shape instrument set.
    if (opts.ShowPointsObject() && FView.ShapeInstrument && (o.Kind == cPolygon || o.Kind == cLine))
        DrawNodes(o, canvas);
}

void TZybObjectPainter::paintGroup(const TZYBMapObjectMem& group, TCanvas& canvas, bool)
{
    // Only the outermost group records itself and clears the group state on the way out; nested
    // groups leave it alone, and the scope guard clears it even when a child throws.
    const bool outer = !FInGroup;
    if (outer)
        FGroupObject = &group;
    FInGroup = true;
    const auto leave = qScopeGuard([this, outer] {
        if (outer) {
            FInGroup = false;
            FGroupObject = nullptr;
        }
    });

    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    // Frame sides in pixels at the map scale, without the size factor: a child 3 × 2 units at
    // Scale 100 with ObjectView 4 is skipped in both loops.
    const auto tooSmall = [&](const TZYBMapObjectMem& c) {
        const double w = std::fabs(double(c.Frame[2].X) - c.Frame[0].X) * FK;
        const double h = std::fabs(double(c.Frame[2].Y) - c.Frame[0].Y) * FK;
        return w <= opts.ObjectView() && h <= opts.ObjectView();
    };
    // The first loop draws the outline pass of each child inside the clip, and the second draws
    // the fill pass of the two-pass children, which then covers every outline of the group.
    for (const TZYBMapObjectMem& child : *group.Children) {
        if (!FrameInClip(child.Frame, FView.ClipRect))
            continue;
        // Notes skip the size test and blink substitution and go straight to PaintObject.
        if (child.Kind == cZametka) {
            PaintObject(child, canvas, false);
            continue;
        }
        if (tooSmall(child))
            continue;
        paintChild(child, canvas, false);
    }
    for (const TZYBMapObjectMem& child : *group.Children) {
        if (!IsTwoPass(child) || child.Kind == cZametka || tooSmall(child))
            continue;
        paintChild(child, canvas, true);
    }
}

void TZybObjectPainter::paintChild(const TZYBMapObjectMem& child, TCanvas& canvas, bool flagBorder)
{
    // While blinking, an inverted copy is drawn, and OnBlinkObject may change its pen and brush
    // further; the child in the group is not touched.
    if (!BlinkPaint) {
        PaintObject(child, canvas, flagBorder);
        return;
    }
    TZYBMapObjectMem copy = child;
    InvertForBlink(copy);
    if (OnBlinkObject)
        OnBlinkObject(copy, copy.Pen, copy.Brush);
    PaintObject(copy, canvas, flagBorder);
}

void TZybObjectPainter::firePaintObject(const TZYBMapObjectMem& o, TCanvas& canvas)
{
    if (!OnPaintObject)
        return;
    // During blinking only bitmaps and notes are offered to the handler.
    if (BlinkPaint && o.Kind != cBitmap && o.Kind != cZametka)
        return;
    uint8_t alpha = FDraw.Alpha;
    // Inside a group the handler gets the outermost group as its first argument and the child as
    // the second; the canvas pen and brush and the opacity go by reference.
    OnPaintObject(FInGroup && FGroupObject ? *FGroupObject : o, o, alpha, canvas.Pen, canvas.Brush, FCasing);
    // The opacity the handler chose is written back, so it applies to the shape; PaintObject
    // resets it for the label.
    FDraw.Alpha = alpha;
}

// Returns whether a house number label may follow; pixel lines drawn through their handler, notes
// and unknown kinds return false, and extruded reports that walls and a roof were drawn.
bool TZybObjectPainter::paintShape(const TZYBMapObjectMem& o, TCanvas& canvas, bool flagBorder, bool& extruded)
{
    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    // Filled shapes of a two-pass object: the outline first, the fill after
    // every object of the plane.
    const auto fillBrush = [&](bool splitFill) {
        // With a split fill, the outline pass (flagBorder false) gets a clear brush and the fill
        // pass gets a clear pen of the same colour and width; without one the object's own brush
        // style is used.
        canvas.Brush = BrushFor(o.Brush.Color, splitFill && !flagBorder ? bsClear : brushStyleOf(o.Brush.Style));
        if (splitFill && flagBorder)
            canvas.Pen = PenFor(canvas.Pen.Color, psClear, canvas.Pen.Width);
    };
    switch (o.Kind) {
    case cPolygon: {
        const int n = transformPoly(*o.Points);
        PreparePen(0, o);
        FHeight = o.Height;
        // The object's height is offered to OnHeightObject only with the 3D view on; elsewhere the
        // stored height stands.
        if (opts.View3D() && OnHeightObject)
            OnHeightObject(o, FHeight);
        // With fewer than two screen points nothing is drawn, but the label may still follow.
        if (n < 2)
            return true;
        // A raised polygon is not split into two passes, since its walls and roof are drawn in one
        // go.
        fillBrush(IsTwoPass(o) && FHeight == 0);
        firePaintObject(o, canvas);
        const std::span<const TPoint> pts(FPoints.data(), size_t(n));
        // The height is converted to pixels; a false result means no walls were drawn, and the
        // flat polygon is drawn instead.
        extruded = DrawExtruded(pts, pixels(FHeight));
        if (!extruded)
            FDraw.Polygon(pts);
        return true;
    }
    case cLine: {
        const int n = transformPoly(*o.Points);
        // Pen flags of -1 mark a line drawn pixel by pixel through OnPixelLineEvent; with no
        // handler nothing of it is drawn.
        if (o.Pen.Flags == -1) {
            if (!OnPixelLineEvent)
                return true;
            firePaintObject(o, canvas);
            for (int i = 0; i + 1 < n; ++i)
                pixelSegment(o, canvas, FPoints[size_t(i)], FPoints[size_t(i) + 1]);
            return false;
        }
        if (n > 1) {
            // On the outline pass of a two-pass line the casing is drawn in the brush colour and
            // widened by 3, and the fill pass then draws the pen colour at its own width over it.
            PreparePen(IsTwoPass(o) && !flagBorder ? 3 : 0, o);
            firePaintObject(o, canvas);
            const std::span<const TPoint> pts(FPoints.data(), size_t(n));
            DrawPolyline(o, pts);
        }
        return true;
    }
    case cPixel: {
        const int n = transformAll(*o.Points);
        canvas.Brush = BrushFor(o.Brush.Color, bsSolid);
        PreparePen(0, o);
        firePaintObject(o, canvas);
        // A point is a dot of the pen's width in the pen's colour.
        const TPen pen = canvas.Pen;
        const TBrush brush = canvas.Brush;
        // Dots are filled circles of the pen's colour and width drawn with a clear pen; the pen
        // and brush the handler left are put back afterwards.
        if (pen.Style != psClear) {
            const int d = std::max(pen.Width, 1);
            canvas.Brush = BrushFor(pen.Color, bsSolid);
            canvas.Pen = PenFor(pen.Color, psClear, 1);
            const bool plus = FDraw.GDIPlus() == 1;
            for (int i = 0; i < n; ++i) {
                const TPoint p = FPoints[size_t(i)];
                // One-pixel dots outside GDI+ are set directly, since a one-pixel ellipse may not
                // show.
                if (d == 1 && !plus) {
                    canvas.SetPixel(p.X, p.Y, pen.Color);
                    continue;
                }
                const int l = p.X - d / 2;
                const int t = p.Y - d / 2;
                // The classic ellipse leaves out the box's right and bottom edges.
                const int extra = plus ? 0 : 1;
                // A dot 5 wide at (10,10) gives the box (8,8)-(14,14) outside GDI+ and
                // (8,8)-(13,13) under GDI+.
                FDraw.Ellipse(l, t, l + d + extra, t + d + extra);
            }
            canvas.Pen = pen;
            canvas.Brush = brush;
        }
        return true;
    }
    case cText: {
        const TZYBMapText& t = *o.Text;
        const int32_t size = pixels(t.FontSize);
        // Text smaller than 5 pixels is skipped, though the label may still follow.
        if (size <= 4)
            return true;
        // A two-pass text is drawn with a halo: a cross brush style and a TextOut mode of 1.
        const bool halo = IsTwoPass(o);
        canvas.Brush.Bitmap = QImage();
        canvas.Brush.Color = o.Brush.Color;
        canvas.Brush.Style = halo ? bsCross : brushStyleOf(o.Brush.Style);
        canvas.Pen.Color = o.Pen.Color;
        const TPoint anchor = toScreen(t.X, t.Y);
        FDraw.FontSize = size;
        // FontChoice 1 picks the second system font of the options; any other value picks the
        // first.
        FDraw.FontName = t.FontChoice == 1 ? opts.FontSystem1() : opts.FontSystem();
        firePaintObject(o, canvas);
        // The font colour is read after the handler, so a handler recolours the text through the
        // canvas pen.
        FDraw.FontColor = canvas.Pen.Color;
        FDraw.FontStyle = 0;
        FDraw.TextOut(anchor.X, anchor.Y, halo ? 1 : 0, t.Text, t.Angle);
        return true;
    }
    case cBitmap:
        paintBitmap(o, canvas);
        return true;
    case cBezier: {
        const int n = transformAll(*o.Points);
        // The outline pass of a two-pass Bézier gets a casing widened by 2.
        PreparePen(IsTwoPass(o) && !flagBorder ? 2 : 0, o);
        canvas.Brush = BrushFor(o.Brush.Color, brushStyleOf(o.Brush.Style));
        firePaintObject(o, canvas);
        FDraw.PolyBezier({FPoints.data(), size_t(n)});
        return true;
    }
    case cEllipse: {
        std::array<TPoint, 4> c;
        // The four frame corners are converted, so a turned frame gives a turned ellipse in
        // DrawEllipse.
        PointsToScreen(o.Frame, FView.XWind, FView.YWind, float(FK * FSize), c);
        PreparePen(0, o);
        fillBrush(IsTwoPass(o));
        firePaintObject(o, canvas);
        DrawEllipse(c);
        return true;
    }
    case cZametka: {
        const TZYBMapZametka& note = *o.Note;
        const TPoint anchor = toScreen(note.X, note.Y);
        TBitmap looked;
        // The local copy below outlives the pointer's use, so a looked-up icon stays valid until
        // StretchDraw.
        const TBitmap* kept = keptNoteIcon(note.LibName, note.IconName);
        if (!kept) {
            looked = NoteIcon(note.LibName, note.IconName);
            kept = &looked;
        }
        const TBitmap& icon = *kept;
        // An icon is sized by the size factor alone, not the map scale: a 16 × 16 icon at
        // SizeFactor 1 and anchor (100,50) is drawn at (92,42)-(108,58), and NoteMargin becomes 46
        // × 46.
        const int w = MapRound(icon.Width() * double(FSize));
        const int h = MapRound(icon.Height() * double(FSize));
        const int left = MapRound(anchor.X - w / 2.0);
        const int top = MapRound(anchor.Y - h / 2.0);
        NoteMargin = {w + 30, h + 30};
        canvas.Brush.Style = bsClear;
        canvas.Pen.Mode = pmCopy;
        firePaintObject(o, canvas);
        FDraw.StretchDraw(TRect{left, top, left + w, top + h}, &icon);
        return false;
    }
    case cBezierFill: {
        const int n = transformAll(*o.Points);
        PreparePen(0, o);
        fillBrush(IsTwoPass(o));
        firePaintObject(o, canvas);
        FDraw.PolyBezierFill({FPoints.data(), size_t(n)});
        return true;
    }
    default:
        return false;
    }
}

void TZybObjectPainter::paintBitmap(const TZYBMapObjectMem& o, TCanvas& canvas)
{
    const TZybMapRaster& r = *o.Raster;
    std::array<TPoint, 4> c;
    // The handler is fired before decoding, and the top edge from corner 0 to corner 1 in pixels
    // picks the JPEG decode scale.
    PointsToScreen(r.Corners, FView.XWind, FView.YWind, float(FK * FSize), c);
    firePaintObject(o, canvas);
    const double across = std::hypot(double(c[1].X) - c[0].X, double(c[1].Y) - c[0].Y);
    if (const TBitmap* picture = decodedRaster(o.Raster, across)) {
        FDraw.DrawQuad(c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y, picture);
        return;
    }
    // No picture: a dash-dot outline with both diagonals.
    canvas.Pen = PenFor(clWhite, psDashDot, 1);
    const std::array<TPoint, 5> outline{c[0], c[1], c[2], c[3], c[0]};
    FDraw.Polyline(outline);
    const std::array<TPoint, 2> d1{c[0], c[2]};
    const std::array<TPoint, 2> d2{c[1], c[3]};
    FDraw.Polyline(d1);
    FDraw.Polyline(d2);
}

const TBitmap* TZybObjectPainter::decodedRaster(const std::shared_ptr<TZybMapRaster>& raster, double screenWidth)
{
    const TZybMapRaster& r = *raster;
    // Only format 0 (BMP) and 1 (JPEG) are decoded; anything else, or an empty image, draws the
    // dash-dot outline instead.
    if (r.Image.isEmpty() || (r.Format != 0 && r.Format != 1))
        return nullptr;
    // An entry matches while its raster still lives, is the same object, and holds the same bytes
    // at the same address and size.
    const auto same = [&](const TRasterCacheItem& e) {
        return !e.Owner.expired() && e.Owner.lock() == raster && e.Data == r.Image.constData() &&
               e.Size == r.Image.size();
    };
    // The full width decides the decode scale of a JPEG picture.
    int fullWidth = 0;
    // When a matching entry exists, only its width is taken, so the header is not read again; the
    // height is then read later from the reader.
    int fullHeight = 0;
    for (const TRasterCacheItem& e : FRasters)
        if (same(e)) {
            fullWidth = e.FullWidth;
            break;
        }
    const QByteArray format = r.Format == 0 ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg");
    if (fullWidth == 0) {
        QBuffer buffer;
        buffer.setData(r.Image);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        const QSize s = reader.size();
        fullWidth = s.width();
        fullHeight = s.height();
        // A size the reader cannot tell gives a width of zero or less and no picture.
        if (fullWidth <= 0)
            return nullptr;
    }
    // A picture shown at 300 pixels from a JPEG 2000 wide has a ratio of 0.15 and a divisor of 4.
    const int divisor = r.Format == 1 ? JpegDecodeDivisor(screenWidth, fullWidth) : 1;
    for (TRasterCacheItem& e : FRasters)
        if (same(e) && e.Divisor == divisor) {
            // Failed decodes are cached as empty bitmaps, so they return null again without
            // another decode.
            ++e.Uses;
            return e.Bitmap.Empty() ? nullptr : &e.Bitmap;
        }

    QBuffer buffer;
    buffer.setData(r.Image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (fullHeight == 0)
        fullHeight = reader.size().height();
    if (divisor > 1 && fullHeight > 0)
        reader.setScaledSize(QSize((fullWidth + divisor - 1) / divisor, (fullHeight + divisor - 1) / divisor));
    const QImage decoded = reader.read();
    TRasterCacheItem item;
    item.Owner = raster;
    item.Data = r.Image.constData();
    item.Size = r.Image.size();
    item.FullWidth = fullWidth;
    item.Divisor = divisor;
    if (!decoded.isNull() && decoded.width() > 0) {
        // The picture over its transparent colour, so that its own alpha cannot
        // leave holes that the key does not know of.
        QImage picture(decoded.size(), QImage::Format_RGB32);
        // The canvas is filled with the transparent colour first, so pixels the picture's own
        // alpha leaves open show that colour.
        picture.fill(ToQColor(r.TransparentColor));
        QPainter p(&picture);
        p.drawImage(0, 0, decoded);
        p.end();
        item.Bitmap = TBitmap(picture);
        // Only the low 24 bits, the colour without its top byte, serve as the key.
        item.Bitmap.TransparentColor = r.TransparentColor & 0xFFFFFF;
        // JPEG pictures are drawn opaque.
        item.Bitmap.Transparent = r.Format == 0 && r.Transparent != 0;
    }
    if (FRasters.size() >= size_t(rasterCacheCapacity)) {
        // The scan starts at the first entry and moves its pick to any later entry whose raster is
        // gone or that has fewer uses than the current pick.
        size_t victim = 0;
        for (size_t i = 1; i < FRasters.size(); ++i)
            if (FRasters[i].Owner.expired() || FRasters[i].Uses < FRasters[victim].Uses)
                victim = i;
        FRasters[victim] = std::move(item);
        const TRasterCacheItem& e = FRasters[victim];
        return e.Bitmap.Empty() ? nullptr : &e.Bitmap;
    }
    FRasters.push_back(std::move(item));
    const TRasterCacheItem& e = FRasters.back();
    return e.Bitmap.Empty() ? nullptr : &e.Bitmap;
}

int TZybObjectPainter::JpegDecodeDivisor(double screenWidth, int imageWidth)
{
    if (imageWidth <= 0)
        return 1;
    const double ratio = screenWidth / imageWidth;
    // The divisor is 1, 2, 4 or 8: ratios of 0.6, 0.3, 0.2 and 0.1 give 1, 2, 4 and 8.
    return ratio > 0.5 ? 1 : ratio > 0.25 ? 2 : ratio > 0.125 ? 4 : 8;
}

void TZybObjectPainter::pixelSegment(const TZYBMapObjectMem& o, TCanvas& canvas, TPoint a, TPoint b)
{
    const QImage* device = canvas.Device();
    if (!device)
        return;
    // The right and bottom edges are the picture's width and height, one past the last pixel.
    const TRect window{0, 0, device->width(), device->height()};
    // Cohen-Sutherland: move an outside end onto the edge its code names.
    for (;;) {
        // Bits 1, 2 and 4 name the left, top and right sides, and any other bit the bottom; moving
        // an end onto the edge clears that bit on the next turn.
        uint8_t ca = OutCode(window, a);
        const uint8_t cb = OutCode(window, b);
        if ((ca | cb) == 0)
            break;
        if (ca & cb)
            return;
        if (ca == 0) {
            // The outside end is always moved; a swap makes the pixels run from the other end, and
            // the numbering follows.
            std::swap(a, b);
            ca = cb;
        }
        // Dividing by dx happens only for an end beyond the left or right edge, and then the other
        // end is not past that same edge, so dx is not zero.
        const double dx = double(b.X) - a.X;
        const double dy = double(b.Y) - a.Y;
        if (ca & 1) {
            a.Y = MapRound(a.Y + dy * (window.Left - a.X) / dx);
            a.X = window.Left;
        } else if (ca & 2) {
            a.X = MapRound(a.X + dx * (window.Top - a.Y) / dy);
            a.Y = window.Top;
        } else if (ca & 4) {
            a.Y = MapRound(a.Y + dy * (window.Right - a.X) / dx);
            a.X = window.Right;
        } else {
            a.X = MapRound(a.X + dx * (window.Bottom - a.Y) / dy);
            a.Y = window.Bottom;
        }
    }
    // Every pixel from the first end up to, not including, the second.
    const int64_t dx = int64_t(b.X) - a.X;
    const int64_t dy = int64_t(b.Y) - a.Y;
    // The longer axis sets the count: (2,3) to (6,3) reports (2,3) to (5,3) as pixels 0 to 3, and
    // a zero-length segment reports none.
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    int number = 0;
    for (int64_t i = 0; i < steps; ++i) {
        const int x = MapRound(a.X + double(dx) * i / steps);
        const int y = MapRound(a.Y + double(dy) * i / steps);
        OnPixelLineEvent(o, x, y, number++, FSize, canvas);
    }
}

void TZybObjectPainter::paintHouseNumber(const TZYBMapObjectMem& o, TCanvas& canvas, bool extruded)
{
    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    // A label is drawn only above MinScaleAddress, for objects with an address, and with the house
    // number option on.
    if (!(FView.Scale > opts.MinScaleAddress()) || !o.HasAddress || !o.Address || !opts.mpNumberDom())
        return;
    QString text = o.Address->House.Text();
    if (o.Address->House1.Length > 0)
        text += QLatin1Char('/') + o.Address->House1.Text();
    FAddressText = text;
    // The frame's centre; a polygon's point is moved into the polygon by LabelPoint.
    float ax = o.Frame[0].X + std::fabs(o.Frame[2].X - o.Frame[0].X) / 2;
    float ay = o.Frame[0].Y + std::fabs(o.Frame[2].Y - o.Frame[0].Y) / 2;
    if (o.Kind == cPolygon)
        LabelPoint(o, ax, ay);
    const TPoint anchor = toScreen(ax, ay);

    TColor fontColor = ContrastColor(o.Brush.Color);
    TColor background = o.Brush.Color;
    TColor border = opts.mpNumberDomBorderColor();
    int fontSize = opts.mpNumberDomSizeFont();
    canvas.Font.Name = opts.FontSystem();
    canvas.Font.Style = 0;
    canvas.SetFontSize(opts.mpNumberDomSizeFont());
    // The size is measured with the option's font size before the handler runs, so a size the
    // handler sets does not recentre the text.
    const QSize extent = canvas.TextExtent(platform::trimText(text));
    FLabelWidth = extent.width();
    FLabelHeight = extent.height();
    int x = MapRound(anchor.X - FLabelWidth * 0.5);
    int y = MapRound(anchor.Y - FLabelHeight * 0.5);
    bool visible = true;
    // The handler may hide the label, move it, or change its colours, font size and text.
    if (OnPaintAddress)
        OnPaintAddress(o, visible, x, y, o.Brush.Color, fontColor, background, border, fontSize, text);
    if (!visible || text.isEmpty())
        return;

    canvas.Brush.Bitmap = QImage();
    canvas.Brush.Color = background;
    canvas.Brush.Style = opts.mpNumberDomFill() ? bsSolid : bsClear;
    // Onto the roof, where the building was drawn with one.
    if (extruded && opts.View3D() && FView.Scale >= opts.MinScale3D() && FHeight > 0.000001f) {
        // The roof offset is the height in pixels turned by the 3D angle: a height of 10 units at
        // Scale 100 and an angle of 0 moves the label 10 pixels along x.
        const TExtPoint r = RotatePoint(TExtPoint{double(FHeight) * FK * FSize, 0}, TExtPoint{}, opts.View3DAngle());
        x += MapRound(r.X);
        y += MapRound(r.Y);
    }
    if (opts.mpNumberDomBorder()) {
        canvas.Brush.Color = border;
        // A border is signalled as with text halos: a cross brush and a TextOut mode of 1.
        canvas.Brush.Style = bsCross;
    }
    const bool plus = FDraw.GDIPlus() == 1;
    FDraw.FontName = opts.FontSystem();
    // Points to pixels at the canvas's resolution plus a margin: 8 points at 96 pixels per inch
    // give 10, then 12 under GDI+ and 14 otherwise.
    FDraw.FontSize = MulDiv(fontSize, canvas.PixelsPerInch(), 72) + (plus ? 2 : 4);
    FDraw.FontColor = fontColor;
    FDraw.FontStyle = opts.mpNumberDomBold() ? fsBold : 0;
    if (!plus)
        canvas.Font.Style = FDraw.FontStyle;
    FDraw.TextOut(x, y, opts.mpNumberDomBorder() ? 1 : 0, text, 0);
}

void TZybObjectPainter::LabelPoint(const TZYBMapObjectMem& o, float& X, float& Y) const
{
    if (!o.Points || o.Points->empty())
        return;
    const TZybPoints& pts = *o.Points;
    // A point already inside stays; otherwise a 10 × 10 grid over the frame is searched for the
    // inside point nearest to it.
    if (PointInPolygon(pts, X, Y))
        return;
    const auto& f = o.Frame;
    // Steps are a tenth of the edges from corner 0 to corner 1 and to corner 3: a frame from 0 to
    // 100 tries x from 10 to 100 and y from 0 to 90.
    const float sx = std::fabs(f[1].X - f[0].X) / 10;
    const float sy = std::fabs(f[3].Y - f[0].Y) / 10;
    double best = -1;
    float bx = X;
    float by = Y;
    for (int row = 0; row < 10; ++row) {
        const float y = f[0].Y + row * sy;
        for (int col = 1; col <= 10; ++col) {
            const float x = f[0].X + col * sx;
            if (!PointInPolygon(pts, x, y))
                continue;
            const double d = (double(x) - X) * (double(x) - X) + (double(y) - Y) * (double(y) - Y);
            if (best < 0 || d < best) {
                best = d;
                bx = x;
                by = y;
            }
        }
    }
    // With no grid point inside, the original point stays.
    X = bx;
    Y = by;
}

void TZybObjectPainter::DrawNodes(const TZYBMapObjectMem& o, TCanvas& canvas)
{
    const QImage* device = canvas.Device();
    if (!device || !o.Points)
        return;
    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    const int s = opts.SizeRect();
    // The node marks overwrite the shared point buffer, so it no longer holds the shape's screen
    // points.
    const int n = transformAll(*o.Points);
    // XOR-mode squares, 2 × SizeRect wide, on points within the picture; only the pen mode is set
    // back to copy afterwards, so the pen stays white and the brush red.
    canvas.Pen = TPen{clWhite, 1, psSolid, pmXor};
    canvas.Brush = TBrush{clRed, bsSolid, {}};
    for (int i = 0; i < n; ++i) {
        const TPoint p = FPoints[size_t(i)];
        if (p.X < 0 || p.Y < 0 || p.X > device->width() || p.Y > device->height())
            continue;
        canvas.Rectangle(p.X - s, p.Y - s, p.X + s, p.Y + s);
    }
    canvas.Pen.Mode = pmCopy;
}

std::array<TSinglePoint, 13> TZybObjectPainter::EllipseBezierPoints(const std::array<TSinglePoint, 4>& c)
{
    // Each arc's control points lie on the frame edges that meet at its corner,
    // 0.2761423749154 of the edge from the arc's ends, which is 0.5522847498 of
    // the way from an edge's midpoint to the corner.
    constexpr double kappa = 0.5522847498;
    // Starting at the midpoint of edge 0-1, each of corners 1, 2, 3 and 0 adds two control points
    // and the next midpoint, so out[12] closes the curve at m[0].
    const auto mid = [](TSinglePoint a, TSinglePoint b) { return TSinglePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; };
    const auto towards = [](TSinglePoint from, TSinglePoint corner) {
        return TSinglePoint{float(from.X + (double(corner.X) - from.X) * kappa),
                            float(from.Y + (double(corner.Y) - from.Y) * kappa)};
    };
    std::array<TSinglePoint, 4> m{mid(c[0], c[1]), mid(c[1], c[2]), mid(c[2], c[3]), mid(c[3], c[0])};
    std::array<TSinglePoint, 13> out;
    out[0] = m[0];
    for (int i = 0; i < 4; ++i) {
        const TSinglePoint corner = c[size_t((i + 1) % 4)];
        const TSinglePoint from = m[size_t(i)];
        const TSinglePoint to = m[size_t((i + 1) % 4)];
        // For the frame (0,0),(2,0),(2,2),(0,2): m[0] = (1,0), and the arc round corner (2,0) gets
        // (1.552,0), (2,0.448) and ends at (2,1).
        out[size_t(3 * i + 1)] = towards(from, corner);
        out[size_t(3 * i + 2)] = towards(to, corner);
        out[size_t(3 * i + 3)] = to;
    }
    return out;
}

void TZybObjectPainter::DrawEllipse(const std::array<TPoint, 4>& c)
{
    // A frame whose sides run along the axes is drawn as a plain ellipse between opposite corners;
    // a turned one becomes a filled Bézier path.
    if (c[3].X == c[0].X && c[1].Y == c[0].Y) {
        FDraw.Ellipse(c[0].X, c[0].Y, c[2].X, c[2].Y);
        return;
    }
    std::array<TSinglePoint, 4> f;
    for (size_t i = 0; i < 4; ++i)
        f[i] = TSinglePoint{float(c[i].X), float(c[i].Y)};
    const auto b = EllipseBezierPoints(f);
    std::array<TPoint, 13> pts;
    for (size_t i = 0; i < b.size(); ++i)
        pts[i] = TPoint{MapRound(b[i].X), MapRound(b[i].Y)};
    FDraw.PolyBezierFill(pts);
}

bool TZybObjectPainter::DrawExtruded(std::span<const TPoint> points, int32_t height)
{
    const TZybMapOptions& opts = FView.Options ? *FView.Options : defaultOptions();
    TCanvas* canvas = FDraw.Canvas();
    // A negative height would turn the walls inside out: such polygons stay
    // flat, as the collection and the hit test take them.
    if (!canvas || !opts.View3D() || !(FView.Scale >= opts.MinScale3D()) || height <= 0 ||
        !FExtrusion.Build(points, height, opts.View3DAngle(), FView.FarPoints))
        return false;
    // The roof's brush is saved before the walls take a darker one, and drawn with it last.
    const TBrush roof = canvas->Brush;
    // The channels of the 0x00BBGGRR value each by three quarters.
    const auto darker = [](TColor c) {
        const auto quarter = [](int v) { return MapRound(v * 0.75); };
        // (200,100,40) becomes (150,75,30).
        return TColor(quarter(GetRValue(c)) | quarter(GetGValue(c)) << 8 | quarter(GetBValue(c)) << 16);
    };
    // Walls turned away may stay hidden under an opaque building: solid fill, and
    // an outline that is solid with round joins or none. Smoothed edges of a
    // hidden wall still show in the fringe of the roof's outline, so there
    // every wall is drawn.
    const TPen& pen = canvas->Pen;
    // Round joins are taken from the cap style under GDI+, and from a cosmetic pen or a round join
    // otherwise.
    const bool roundJoins = FDraw.GDIPlus() == 1 ? FDraw.CapStyle == 0 : !pen.Geometric || pen.Join == pjRound;
    const bool opaque = roof.Style == bsSolid && roof.Bitmap.isNull() && (FDraw.GDIPlus() != 1 || FDraw.Alpha == 255) &&
                        pen.Mode == pmCopy && (pen.Style == psClear || (pen.Style == psSolid && roundJoins)) &&
                        !FDraw.EdgesSmoothed();
    canvas->Brush = BrushFor(darker(roof.Color), roof.Style);
    // Only walls turned away that come before every front wall are left out:
    // the front walls and the roof drawn after them cover them whole. One that
    // comes later, as on thin slanted footprints, may cover part of a front
    // wall in the picture and is drawn.
    bool frontDrawn = false;
    // The walls come in the order the extrusion built them, and each is drawn in bands, as the
    // roof after them.
    for (const TZybWall& wall : FExtrusion.Walls()) {
        if (opaque && wall.Hidden && !frontDrawn)
            continue;
        frontDrawn = frontDrawn || !wall.Hidden;
        FDraw.PolygonInBands(wall.Corners);
    }
    canvas->Brush = roof;
    FDraw.PolygonInBands(FExtrusion.Roof());
    return true;
}

void TZybObjectPainter::DrawPolyline(const TZYBMapObjectMem& o, std::span<const TPoint> points)
{
    tZybLine style = zybLineStandart;
    if (OnPaintPolyLine) {
        FLinePoints.assign(points.begin(), points.end());
        OnPaintPolyLine(o, style, FLinePoints);
        // The handler gets a copy of the points, may change the style and the points, and may
        // shorten the list but not lengthen it, since the span is cut to the smaller count.
        points = std::span<const TPoint>(FLinePoints).first(std::min(points.size(), FLinePoints.size()));
    }
    switch (style) {
    case zybLineStandart:
        FDraw.Polyline(points);
        return;
    case zybLineRailRoad: {
        TCanvas* canvas = FDraw.Canvas();
        if (!canvas)
            return;
        int inner = 3;
        int outer = 5;
        // The widths follow the pen's width in pixels at the map scale: 2 units at Scale 150 give
        // 3, so dashes 4 and bed 6, and the size factor is applied after that.
        if (o.Pen.Width > 0.00001f) {
            const int d = MapRound(double(o.Pen.Width) * FK);
            inner = d + 1;
            outer = d + 3;
        }
        // The dashes' gaps show the solid line, not the brush left by another object.
        canvas->Brush = BrushFor(o.Brush.Color, bsClear);
        canvas->Pen = PenFor(o.Pen.Color, psSolid, MapRound(outer * double(FSize)));
        // Only bit 0 of the flags names a cap style; bit 1 is the border.
        FDraw.CapStyle = o.Pen.Flags & 1;
        FDraw.Polyline(points);
        const int32_t width = MapRound(inner * double(FSize));
        if (FDraw.GDIPlus() == 1) {
            // Under GDI+ a cached dashed pen is used; otherwise a geometric pen with square ends,
            // built anew each time and not cached.
            canvas->Pen = PenFor(o.Brush.Color, psDash, width);
        } else {
            TPen dashes;
            dashes.Color = o.Brush.Color;
            dashes.Width = width;
            dashes.Style = psDash;
            dashes.Geometric = true;
            dashes.EndCap = pecSquare;
            canvas->Pen = dashes;
        }
        FDraw.Polyline(points);
        return;
    }
    }
}
