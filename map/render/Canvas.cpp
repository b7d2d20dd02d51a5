/*
 * Implements a GDI-style canvas over a QImage. TCanvas keeps Pen, Brush and Font as plain state
 * and opens a QPainter on the device only when the first drawing call needs one. Each drawing call
 * passes that state through ApplyGdiState, which reuses cached QPen and QBrush conversions, then
 * draws. The clip is stored on the canvas so that a painter opened later receives it. End must
 * close the painter before the device is replaced or the canvas is destroyed. Free helpers cover
 * clipping of long polylines, dash patterns scaled to pen width, colour-key masking of TBitmap,
 * and sizing fonts by cell height.
 */
#include "map/render/Canvas.h"

#include "map/MapRound.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <mutex>

// Copies each point into an integer QPolygon, keeping the order; polygonOf does the same but into
// a reused member buffer.
QPolygon ToQPolygon(std::span<const TPoint> points)
{
    QPolygon poly(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        poly.setPoint(int(i), points[i].X, points[i].Y);
    return poly;
}

// Draws unchanged unless the pen is solid, the painter has a device and the transform is identity.
// In that case, a line with any point outside the device grown by a margin is cut by ClipPolyline
// into runs, and each run is drawn on its own.
void DrawPolylineNearDevice(QPainter& p, const QPolygon& poly)
{
    const QPen& pen = p.pen();
    const QPaintDevice* device = p.device();
    if (pen.style() != Qt::SolidLine || !device || !p.transform().isIdentity()) {
        p.drawPolyline(poly);
        return;
    }
    // Far enough out for square caps and for mitres up to the pen's limit.
    const double w = std::max(pen.widthF(), 1.0);
    // Example: width 3 with Qt's default mitre limit 2 gives a margin of 3 × (2 + 1) + 4 = 13
    // pixels around the device.
    const double margin = w * (std::max(pen.miterLimit(), 1.0) + 1) + 4;
    const double x1 = -margin, y1 = -margin, x2 = device->width() + margin, y2 = device->height() + margin;
    const bool near = std::all_of(poly.cbegin(), poly.cend(), [&](const QPoint& q) {
        return q.x() >= x1 && q.x() <= x2 && q.y() >= y1 && q.y() <= y2;
    });
    if (near) {
        p.drawPolyline(poly);
        return;
    }
    // ClipPolyline takes TPoint, so the polygon is copied back. Its output is one flat point list,
    // and counts holds the length of each consecutive run.
    std::vector<TPoint> line(size_t(poly.size()));
    for (qsizetype i = 0; i < poly.size(); ++i)
        line[size_t(i)] = TPoint{poly[i].x(), poly[i].y()};
    std::vector<TExtPoint> points;
    std::vector<int> counts;
    ClipPolyline(line, x1, y1, x2, y2, points, counts);
    // Translucent parts that cross would blend twice where one line blends once.
    if (counts.size() > 1 && pen.color().alpha() < 255) {
        p.drawPolyline(poly);
        return;
    }
    // One QPolygonF is reused for every run, and at moves past the points already drawn. Example:
    // counts {3, 2} draws points 0–2, then points 3–4.
    QPolygonF run;
    size_t at = 0;
    for (const int n : counts) {
        run.resize(n);
        for (int i = 0; i < n; ++i)
            run[i] = QPointF(points[at + size_t(i)].X, points[at + size_t(i)].Y);
        at += size_t(n);
        p.drawPolyline(run);
    }
}

namespace {

// TRect's Right and Bottom are exclusive, so the size is their difference. It is computed in
// double so that extreme coordinates cannot overflow. Example: {10, 20, 30, 25} gives x 10, y 20,
// 20 × 5.
QRectF rectOf(const TRect& r)
{
    return QRectF(r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top);
}

// Beyond this no device has pixels; integer rectangles handed to the painter
// stay inside it so that their arithmetic cannot overflow.
constexpr int32_t deviceLimit = 1 << 24;

// Each edge is clamped to ±2^24. One is subtracted from the far corner because QRect's
// bottom-right is inclusive. Example: {0, 0, 10, 10} becomes QRect (0, 0)–(9, 9), which is 10 × 10
// pixels.
QRect boundedRect(const TRect& r)
{
    const auto c = [](int32_t v) { return std::clamp(v, -deviceLimit, deviceLimit); };
    return QRect(QPoint(c(r.Left), c(r.Top)), QPoint(c(r.Right) - 1, c(r.Bottom) - 1));
}

// Maps each pen mode to a raster operation or composition mode. pmCopy blends normally, pmNop
// keeps the destination untouched, and any unlisted value falls back to SourceOver.
QPainter::CompositionMode compositionOf(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNop: return QPainter::CompositionMode_Destination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmCopy: return QPainter::CompositionMode_SourceOver;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    }
    return QPainter::CompositionMode_SourceOver;
}

} // namespace

// Returns a pattern in pen-width units for geometric pens. Non-dashed styles get an empty list,
// and the caller then keeps a solid line. Example: psDashDot with caps {3, 1, 1, 1} becomes {2, 2,
// 0.01, 2}. The period stays 6, and the 0.01 floor keeps the dot's dash positive.
QList<qreal> ScaledDashPattern(TPenStyle style, bool capsExtendEnds)
{
    QList<qreal> pattern;
    switch (style) {
    case psDash: pattern = {3, 1}; break;
    case psDot: pattern = {1, 1}; break;
    case psDashDot: pattern = {3, 1, 1, 1}; break;
    case psDashDotDot: pattern = {3, 1, 1, 1, 1, 1}; break;
    default: return {};
    }
    if (capsExtendEnds) {
        // Round and square caps add half a width at both ends of every dash;
        // take it from the dash and give it to the gap, so the period and the
        // look stay those of flat dashes.
        for (qsizetype i = 0; i < pattern.size(); ++i)
            pattern[i] = (i % 2 == 0) ? std::max<qreal>(pattern[i] - 1, 0.01) : pattern[i] + 1;
    }
    return pattern;
}

// An explicit TransparentColor wins. Otherwise the bottom-left pixel is the key, and an empty
// bitmap gives black.
TColor TBitmap::KeyColor() const
{
    if (TransparentColor)
        return *TransparentColor;
    if (Empty())
        return clBlack;
    return FromQColor(QColor::fromRgb(Image.pixel(0, Image.height() - 1)));
}

// The result is cached against the image's cacheKey and the key colour, and rebuilt only when
// either changes. Pixels whose RGB equals the key become fully transparent, whatever their alpha.
const QImage& TBitmap::Masked() const
{
    // Masking the top byte leaves RGB alone, so the cache check and the pixel test compare colours
    // only.
    const TColor key = KeyColor() & 0xFFFFFF;
    if (!masked_.isNull() && maskedFor_ == Image.cacheKey() && maskedKey_ == key)
        return masked_;
    QImage m = Image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
    for (int y = 0; y < m.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m.scanLine(y));
        for (int x = 0; x < m.width(); ++x)
            if ((line[x] & 0xFFFFFF) == keyRgb)
                line[x] = 0;
    }
    masked_ = m.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    maskedFor_ = Image.cacheKey();
    maskedKey_ = key;
    return masked_;
}

// std::call_once registers the fallback families a single time, even when several threads reach
// it. Each older family name gets more common families in order of preference.
void RegisterMapFontSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(QStringLiteral("Arial Cyr"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman Cyr"),
                                   {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Courier New Cyr"),
                                   {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    });
}

// height follows the GDI sign rule: negative is the em height in pixels, positive is the cell
// height (ascent + descent), and zero means the default 11. INT32_MIN maps straight to the maximum
// because negating it would overflow. Example: height 20 with a probe cell of 115 at 100 px gives
// round(2000 / 115) = 17 px.
QFont MakeCellFont(const QString& name, int32_t height, uint8_t style, bool antialias)
{
    RegisterMapFontSubstitutes();
    constexpr int maxEm = 32767;
    QFont f(name);
    f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & fsStrikeOut);
    int em = 11; // a height of 0 asks for the default: 8 points at 96 pixels per inch
    if (height < 0) {
        em = height == INT32_MIN ? maxEm : -height;
    } else if (height > 0) {
        // The cell height is ascent plus descent; scale it to the em height.
        QFont probe = f;
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        em = cell > 0 ? MapRound(double(height) * 100.0 / cell) : height;
    }
    f.setPixelSize(std::clamp(em, 1, maxEm));
    return f;
}

TCanvas::TCanvas(QImage* device, int pixelsPerInch) : device_(device)
{
    SetPixelsPerInch(pixelsPerInch);
}

// Ending the painter here releases the device before the canvas goes away.
TCanvas::~TCanvas()
{
    End();
}

// The open painter is bound to the old image, so it is ended before the device changes; the next
// call to Painter opens a new one.
void TCanvas::SetDevice(QImage* device)
{
    End();
    device_ = device;
}

void TCanvas::End()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

// Opens the painter lazily and keeps it. It returns null when there is no device, the image is
// null or begin fails; every drawing method then does nothing. The stored clip is applied to each
// newly opened painter.
QPainter* TCanvas::Painter()
{
    if (painter_)
        return painter_.get();
    if (!device_ || device_->isNull())
        return nullptr;
    auto p = std::make_unique<QPainter>();
    if (!p->begin(device_))
        return nullptr;
    if (clip_)
        p->setClipRegion(*clip_);
    painter_ = std::move(p);
    return painter_.get();
}

// Converts points to pixels at the canvas resolution and stores them as a negative (em) height.
// Example: 10 pt at 96 ppi gives 13 px, so Height is −13. INT32_MIN is replaced because negating
// it would overflow.
void TCanvas::SetFontSize(int32_t points)
{
    const int32_t h = MulDiv(points, ppi_, 72);
    Font.Height = h == INT32_MIN ? INT32_MAX : -h;
}

int32_t TCanvas::FontSize() const
{
    const int32_t s = MulDiv(Font.Height, 72, ppi_);
    return s == INT32_MIN ? INT32_MAX : -s;
}

// An empty or inverted rectangle gives an empty region, so later drawing is clipped away rather
// than left unclipped.
void TCanvas::SetClipRect(const TRect& r)
{
    SetClipRegion(QRegion(r.Right > r.Left && r.Bottom > r.Top ? boundedRect(r) : QRect()));
}

// Storing the region as well as setting it lets a painter opened later by Painter() pick it up.
void TCanvas::SetClipRegion(const QRegion& region)
{
    clip_ = region;
    if (painter_)
        painter_->setClipRegion(region);
}

void TCanvas::ClearClip()
{
    clip_.reset();
    if (painter_)
        painter_->setClipping(false);
}

// There are three kinds of pen. Geometric pens take their caps, joins and width-scaled dashes from
// the state. Plain pens wider than 1 are solid with round caps. One-pixel plain pens get fixed
// pixel dash patterns, and only these honour psAlternate. psClear gives no pen, and widths below 1
// become 1.
QPen TCanvas::GdiPen() const
{
    if (Pen.Style == psClear)
        return Qt::NoPen;
    QPen p(ToQColor(Pen.Color));
    const int w = std::max(Pen.Width, 1);
    p.setWidth(w);
    if (Pen.Geometric) {
        p.setCapStyle(Pen.EndCap == pecRound ? Qt::RoundCap : Pen.EndCap == pecSquare ? Qt::SquareCap : Qt::FlatCap);
        p.setJoinStyle(Pen.Join == pjRound ? Qt::RoundJoin : Pen.Join == pjBevel ? Qt::BevelJoin : Qt::MiterJoin);
        const QList<qreal> dashes = ScaledDashPattern(Pen.Style, Pen.EndCap != pecFlat);
        if (!dashes.isEmpty())
            p.setDashPattern(dashes);
        return p;
    }
    if (w > 1) {
        // Wide plain pens have no dashes.
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    }
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (Pen.Style) {
    case psDash: p.setDashPattern({18, 6}); break;
    case psDot: p.setDashPattern({3, 3}); break;
    case psDashDot: p.setDashPattern({9, 6, 3, 6}); break;
    case psDashDotDot: p.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    case psAlternate: p.setDashPattern({1, 1}); break;
    default: break;
    }
    return p;
}

// A brush bitmap overrides both colour and style; an unknown style gives no brush.
QBrush TCanvas::GdiBrush() const
{
    if (!Brush.Bitmap.isNull())
        return QBrush(Brush.Bitmap);
    const QColor c = ToQColor(Brush.Color);
    switch (Brush.Style) {
    case bsSolid: return QBrush(c);
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    return Qt::NoBrush;
}

QFont TCanvas::GdiFont() const
{
    return MakeCellFont(Font.Name, Font.Height, Font.Style, false);
}

// Finds a previous conversion of an equal Pen by linear search, or converts it. Once
// convertedCapacity entries exist, nextPen_ overwrites them in turn. The returned reference points
// into the cache, so it is used at once, before another conversion can replace or move it.
const QPen& TCanvas::convertedPen() const
{
    for (const TConvertedPen& c : convertedPens_)
        if (c.For == Pen)
            return c.Pen;
    TConvertedPen made{Pen, GdiPen()};
    if (convertedPens_.size() < convertedCapacity) {
        convertedPens_.push_back(std::move(made));
        return convertedPens_.back().Pen;
    }
    TConvertedPen& slot = convertedPens_[nextPen_];
    nextPen_ = (nextPen_ + 1) % convertedCapacity;
    slot = std::move(made);
    return slot.Pen;
}

// Bitmaps are compared by null-ness and cacheKey, not by pixel contents.
const QBrush& TCanvas::convertedBrush() const
{
    for (const TConvertedBrush& c : convertedBrushes_)
        if (c.For.Color == Brush.Color && c.For.Style == Brush.Style && c.For.Bitmap.isNull() == Brush.Bitmap.isNull() &&
            c.For.Bitmap.cacheKey() == Brush.Bitmap.cacheKey())
            return c.Brush;
    TConvertedBrush made{Brush, GdiBrush()};
    if (convertedBrushes_.size() < convertedCapacity) {
        convertedBrushes_.push_back(std::move(made));
        return convertedBrushes_.back().Brush;
    }
    TConvertedBrush& slot = convertedBrushes_[nextBrush_];
    nextBrush_ = (nextBrush_ + 1) % convertedCapacity;
    slot = std::move(made);
    return slot.Brush;
}

// Smoothing is switched off, and the background is reset only when it actually differs. The
// background is opaque only for a solid brush without a bitmap. Callers that fill or blit
// afterwards override the composition mode that is taken from Pen.Mode.
void TCanvas::ApplyGdiState(QPainter& p) const
{
    constexpr QPainter::RenderHints smoothing =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    if (p.renderHints() & smoothing)
        p.setRenderHints(smoothing, false);
    p.setPen(convertedPen());
    p.setBrush(convertedBrush());
    const bool opaque = Brush.Style == bsSolid && Brush.Bitmap.isNull();
    p.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    const QColor background = ToQColor(Brush.Color);
    if (p.background().style() != Qt::SolidPattern || p.background().color() != background)
        p.setBackground(background);
    p.setCompositionMode(compositionOf(Pen.Mode));
}

// Fills with the brush alone, ignoring the pen mode and drawing no outline.
void TCanvas::FillRect(const TRect& r)
{
    QPainter* p = Painter();
    if (!p)
        return;
    ApplyGdiState(*p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(rectOf(r), GdiBrush());
}

// The corners are normalised first. The rectangle is shrunk by one so that a one-pixel outline
// stays inside the exclusive right and bottom edges. Example: (0, 0, 10, 10) draws the outline on
// pixels 0 through 9.
void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    QPainter* p = Painter();
    if (!p)
        return;
    ApplyGdiState(*p);
    const QRectF r = rectOf(TRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    p->drawRect(r.adjusted(0, 0, -1, -1));
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    QPainter* p = Painter();
    if (!p)
        return;
    ApplyGdiState(*p);
    // The right and bottom edges of the box lie outside the ellipse.
    const double w = std::max(std::fabs(double(x2) - x1) - 1, 0.0);
    const double h = std::max(std::fabs(double(y2) - y1) - 1, 0.0);
    p->drawEllipse(QRectF(std::min(x1, x2), std::min(y1, y2), w, h));
}

// The returned reference is the member buffer, so the next call overwrites it.
const QPolygon& TCanvas::polygonOf(std::span<const TPoint> points)
{
    polygon_.resize(qsizetype(points.size()));
    QPoint* out = polygon_.data();
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = QPoint(points[i].X, points[i].Y);
    return polygon_;
}

// Odd-even fill leaves overlapping self-intersections hollow; an empty span draws nothing.
void TCanvas::Polygon(std::span<const TPoint> points)
{
    QPainter* p = Painter();
    if (!p || points.empty())
        return;
    ApplyGdiState(*p);
    p->drawPolygon(polygonOf(points), Qt::OddEvenFill);
}

// Fewer than two points draw nothing.
void TCanvas::Polyline(std::span<const TPoint> points)
{
    QPainter* p = Painter();
    if (!p || points.size() < 2)
        return;
    ApplyGdiState(*p);
    DrawPolylineNearDevice(*p, polygonOf(points));
}

// The first point starts the path. Each following triple gives two control points and an end
// point, and leftover points are ignored. Example: 7 points make two cubics, from points 1–3 and
// 4–6.
QPainterPath BezierPath(std::span<const TPoint> points)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    return path;
}

// Counts rejected by IsBezierCount draw nothing. The brush is removed so that only the outline is
// drawn.
void TCanvas::PolyBezier(std::span<const TPoint> points)
{
    QPainter* p = Painter();
    if (!p || !IsBezierCount(points.size()))
        return;
    ApplyGdiState(*p);
    p->setBrush(Qt::NoBrush);
    p->drawPath(BezierPath(points));
}

// The path is closed back to its first point, filled odd-even with the brush and outlined with the
// pen.
void TCanvas::PolyBezierFill(std::span<const TPoint> points)
{
    QPainter* p = Painter();
    if (!p || !IsBezierCount(points.size()))
        return;
    QPainterPath path = BezierPath(points);
    path.closeSubpath();
    path.setFillRule(Qt::OddEvenFill);
    ApplyGdiState(*p);
    p->drawPath(path);
}

void TCanvas::MoveTo(int32_t x, int32_t y)
{
    PenPos = {x, y};
}

// PenPos advances even when no painter could be opened, so later LineTo calls keep the expected
// path.
void TCanvas::LineTo(int32_t x, int32_t y)
{
    QPainter* p = Painter();
    if (p) {
        ApplyGdiState(*p);
        p->drawLine(PenPos.X, PenPos.Y, x, y);
        }
    PenPos = {x, y};
}

// (x, y) is the top-left of the text, with the baseline at y + ascent. A solid brush first fills a
// box of the text's advance by the font height. The text itself uses Font.Color with no
// background.
void TCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    QPainter* p = Painter();
    if (!p || text.isEmpty())
        return;
    const auto state = SavedState(*p);
    ApplyGdiState(*p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QFont f = GdiFont();
    const QFontMetricsF fm(f);
    if (Brush.Style == bsSolid && Brush.Bitmap.isNull())
        p->fillRect(QRectF(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush.Color));
    p->setFont(f);
    p->setPen(ToQColor(Font.Color));
    p->setBackgroundMode(Qt::TransparentMode);
    p->drawText(QPointF(x, y + fm.ascent()), text);
}

// The font's fractional advance and height are rounded to whole pixels.
QSize TCanvas::TextExtent(const QString& text)
{
    const QFontMetricsF fm(GdiFont());
    return {MapRound(fm.horizontalAdvance(text)), MapRound(fm.height())};
}

// Transparent bitmaps draw through Masked, so pixels of the key colour are left out.
void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap)
{
    QPainter* p = Painter();
    if (!p || bitmap.Empty())
        return;
    ApplyGdiState(*p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QPoint(x, y), bitmap.Transparent ? bitmap.Masked() : bitmap.Image);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap)
{
    QPainter* p = Painter();
    if (!p || bitmap.Empty())
        return;
    ApplyGdiState(*p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(rectOf(r), bitmap.Transparent ? bitmap.Masked() : bitmap.Image);
}

// Source composition without smoothing copies pixels as they are, alpha included. The image is
// scaled when the two rectangles differ in size.
void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect)
{
    QPainter* p = Painter();
    if (!p || source.isNull())
        return;
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setOpacity(1);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(rectOf(dest), source, rectOf(sourceRect));
}

// Reads the image directly, not through the painter; a missing device or a point outside it gives
// black.
TColor TCanvas::Pixel(int32_t x, int32_t y) const
{
    if (!device_ || !device_->valid(x, y))
        return clBlack;
    return FromQColor(QColor::fromRgb(std::as_const(*device_).pixel(x, y)));
}

// Source composition writes the colour over the pixel, replacing its alpha as well.
void TCanvas::SetPixel(int32_t x, int32_t y, TColor c)
{
    QPainter* p = Painter();
    if (!p)
        return;
    p->setOpacity(1);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}
