/*
 * Draws the map's shapes, texts and pictures in one of two modes: mode 0 hands each call to the
 * TCanvas's classic operations, while the smoothed mode draws on the canvas's single painter. In
 * the smoothed mode the canvas's pen and brush, and a font built from the object's own font
 * fields, are converted to painter objects and kept in small TDrawCaches keyed by the values they
 * come from. Shapes go through drawPlus, which applies the smoothed hints and leaves the pen and
 * brush set; drawing that turns the painter or changes its opacity goes through drawPlusKept,
 * which restores the painter state on return. Haloed text is rendered once into a picture keyed by
 * everything that affects its pixels, then copied onto the device while the painter maps straight
 * to device pixels. Each drawing call returns without drawing while no canvas is set.
 */
#include "map/render/DrawObject.h"

#include "map/MapRound.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Font cache keys hold only this many UTF-16 units of the name, so two names that agree in their
// first 30 units share a cache entry.
constexpr int fontNameKeyLength = 30;
// Outlined texts kept as pictures: the labels of many views, none larger than
// a long street name, and all of them within a few megabytes.
constexpr qsizetype haloPictureCapacity = 4096;
// A halo picture larger than this many pixels is not kept; the text is then drawn straight onto
// the device.
constexpr int64_t haloPictureMaxPixels = 512 * 128;
// When the kept pictures would pass this pixel total, or their count reaches the capacity, the
// whole set is dropped at once rather than one picture at a time.
constexpr int64_t haloPictureBudgetPixels = 4 * 1024 * 1024;
// Bands of PolygonInBands: a wall's outline crosses a row in a few spans, and
// the engine keeps a blend of fewer than 96 spans on the calling thread. Each
// band traces the whole outline again, so taller shapes are drawn whole.
constexpr int blendBandRows = 12;
// With 12 rows per band, banding covers shapes whose reach spans 13 to 144 rows; shorter and
// taller shapes go to Polygon as one call.
constexpr int blendBandsMax = 12;

// Logical coordinates are the device's pixels.
bool inDevicePixels(const QPainter& p)
{
    // All three must hold: a device, a device pixel ratio of 1, and no transform, so that logical
    // and device pixels coincide.
    return p.device() && p.device()->devicePixelRatio() == 1 && p.transform().isIdentity();
}

} // namespace

// A positive argument is taken as it is; otherwise the primary screen's logical vertical DPI is
// used, rounded and at least 1. With neither, ppi_ keeps its declared default.
TDrawObject::TDrawObject(int screenPixelsPerInch)
{
    if (screenPixelsPerInch > 0) {
        ppi_ = screenPixelsPerInch;
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        ppi_ = std::max(1, MapRound(s->logicalDotsPerInchY()));
    }
}

// Drops every kept halo picture, with its pixel count, and every converted pen, brush and font;
// later calls rebuild them on demand.
void TDrawObject::ClearCaches()
{
    haloPictures_.clear();
    haloPixels_ = 0;
    penCache_.Clear();
    brushCache_.Clear();
    fontCache_.Clear();
    gdiFontCache_.Clear();
}

// The returned reference points into the pen cache and may be overwritten by a later conversion,
// so callers use it at once; setPen copies it.
const QPen& TDrawObject::ConvertPen()
{
    const TPen& cp = canvas_->Pen;
    TCacheKey key;
    // Only colour, width, style, Alpha and CapStyle key the pen, so the canvas pen's Mode,
    // Geometric, EndCap and Join do not affect this conversion.
    key.Int32(cp.Color).Int32(cp.Width).Byte(cp.Style).Byte(Alpha).Int32(CapStyle);
    if (const QPen* hit = penCache_.Find(key))
        return *hit;
    QPen pen(ToQColor(cp.Color, Alpha));
    // A negative width becomes 0, which the painter draws as a one-pixel cosmetic pen.
    pen.setWidth(std::max(cp.Width, 0));
    // CapStyle 0 gives round caps and joins, 1 gives square caps with mitred joins, and any other
    // value gives flat caps with mitred joins.
    if (CapStyle == 0) {
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
    } else if (CapStyle == 1) {
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        pen.setCapStyle(Qt::FlatCap);
    }
    // Styles without a dash pattern of their own are drawn solid.
    const QList<qreal> dashes = ScaledDashPattern(cp.Style, pen.capStyle() != Qt::FlatCap);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    // A miss stores the new pen, replacing the least used entry once 25 are held.
    return penCache_.Insert(key, pen);
}

const QBrush& TDrawObject::ConvertBrush()
{
    const TBrush& cb = canvas_->Brush;
    TCacheKey key;
    if (!cb.Bitmap.isNull()) {
        // A pattern key is 14 bytes and a colour key 6, so the two kinds can never match each
        // other; the image's cache key tells patterns apart, and Alpha is not applied to them.
        key.Int32(0).Byte(0).Byte(255).Int64(cb.Bitmap.cacheKey());
        if (const QBrush* hit = brushCache_.Find(key))
            return *hit;
        return brushCache_.Insert(key, QBrush(cb.Bitmap));
    }
    key.Int32(cb.Color).Byte(cb.Style).Byte(Alpha);
    if (const QBrush* hit = brushCache_.Find(key))
        return *hit;
    const QColor c = ToQColor(cb.Color, Alpha);
    // bsClear, and any style not listed below, gives no fill.
    QBrush brush = Qt::NoBrush;
    switch (cb.Style) {
    case bsSolid: brush = QBrush(c); break;
    case bsHorizontal: brush = QBrush(c, Qt::HorPattern); break;
    case bsVertical: brush = QBrush(c, Qt::VerPattern); break;
    case bsFDiagonal: brush = QBrush(c, Qt::FDiagPattern); break;
    case bsBDiagonal: brush = QBrush(c, Qt::BDiagPattern); break;
    case bsCross: brush = QBrush(c, Qt::CrossPattern); break;
    case bsDiagCross: brush = QBrush(c, Qt::DiagCrossPattern); break;
    default: break;
    }
    return brushCache_.Insert(key, brush);
}

const TDrawObject::TPlusFont& TDrawObject::ConvertFont()
{
    // Bold is set only when FontStyle equals fsBold exactly; bold with italic (3) gives a regular
    // font, and the other style bits are not used here.
    const bool bold = FontStyle == fsBold;
    TCacheKey key;
    key.Text(QStringView(FontName).left(fontNameKeyLength)).Int32(FontSize).Byte(bold ? 1 : 0);
    if (const TPlusFont* hit = fontCache_.Find(key))
        return *hit;
    // Runs before each new font is built, so the substitutes exist before the family is resolved.
    RegisterMapFontSubstitutes();
    // The em size is kept between 1 and 32767 pixels, whatever FontSize and ppi_ hold.
    const int em = int(std::clamp<int64_t>(int64_t(MapRound(double(FontSize) * 73.0 / ppi_)) + 1, 1, 32767));
    TPlusFont f;
    f.Font = QFont(FontName);
    f.Font.setPixelSize(em);
    f.Font.setBold(bold);
    f.Font.setStyleStrategy(QFont::PreferAntialias);
    f.EmSize = float(em);
    // The descent is stored as the baseline offset; textPlus draws the text baseline at this
    // offset plus the ascent below the given point.
    f.Baseline = float(QFontMetricsF(f.Font).descent());
    return fontCache_.Insert(key, f);
}

// The angle only separates cache entries; the font itself is built unturned, without style bits,
// and textGdi turns the painter and sets the style on a copy.
const QFont& TDrawObject::SelectGdiFont(int Angle)
{
    TCacheKey key;
    key.Text(QStringView(FontName).left(fontNameKeyLength)).Int32(FontSize).Int32(Angle);
    if (const QFont* hit = gdiFontCache_.Find(key))
        return *hit;
    return gdiFontCache_.Insert(key, MakeCellFont(FontName, FontSize, 0, false));
}

// Only the three smoothing hints are changed, and only when they differ from what is wanted, so a
// painter already in the right state is left untouched; Antialiasing is wanted only while
// smoothEdges() holds.
void TDrawObject::applyPlus(QPainter& p) const
{
    const QPainter::RenderHints wanted = QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                                         (smoothEdges() ? QPainter::Antialiasing : QPainter::RenderHints());
    constexpr QPainter::RenderHints smoothing =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    if ((p.renderHints() & smoothing) != wanted) {
        p.setRenderHints(smoothing, false);
        p.setRenderHints(wanted, true);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBackgroundMode(Qt::TransparentMode);
}

// The smoothed mode's drawing: on the canvas's one painter with the smoothed
// rules applied. Shapes set the pen and brush they draw with and leave them
// set; drawing that turns the painter or changes its opacity keeps the state
// around the call.
template <class Fn>
void TDrawObject::drawPlus(Fn&& paint) const
{
    QPainter* p = canvas_->Painter();
    if (!p)
        return;
    applyPlus(*p);
    paint(*p);
}

template <class Fn>
void TDrawObject::drawPlusKept(Fn&& paint) const
{
    QPainter* p = canvas_->Painter();
    if (!p)
        return;
    // The guard restores the transform, opacity and clip that paint changes when drawPlusKept
    // returns.
    const auto state = SavedState(*p);
    applyPlus(*p);
    paint(*p);
}

// Reuses polygon_, so the returned polygon is valid only until the next call.
const QPolygon& TDrawObject::polygonOf(std::span<const TPoint> points)
{
    polygon_.resize(qsizetype(points.size()));
    QPoint* out = polygon_.data();
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = QPoint(points[i].X, points[i].Y);
    return polygon_;
}

void TDrawObject::Polygon(std::span<const TPoint> points)
{
    if (!canvas_)
        return;
    // Mode 0 passes every call through, empty or not; the smoothed mode skips an empty point list.
    if (mode_ == 0) {
        canvas_->Polygon(points);
        return;
    }
    if (points.empty())
        return;
    drawPlus([&](QPainter& p) {
        // One call fills and then outlines, as two calls would.
        p.setPen(penClear() ? QPen(Qt::NoPen) : ConvertPen());
        p.setBrush(ConvertBrush());
        p.drawPolygon(polygonOf(points), Qt::OddEvenFill);
    });
}

// Banding is used only in mode 1, for a fill that blends (Alpha below 255, a pattern image, or a
// hatch), on a painter in device pixels; any other case goes to Polygon.
void TDrawObject::PolygonInBands(std::span<const TPoint> points)
{
    const auto blends = [this] {
        const TBrush& brush = canvas_->Brush;
        return Alpha != 255 || !brush.Bitmap.isNull() || (brush.Style != bsSolid && brush.Style != bsClear);
    };
    QPainter* p = canvas_ && mode_ == 1 && blends() ? canvas_->Painter() : nullptr;
    if (!p || !inDevicePixels(*p) || points.empty()) {
        Polygon(points);
        return;
    }
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
    // The outline reaches beyond the points; the first and the last band run
    // on to the device's edges, so no ink is cut off whatever the reach.
    const int64_t reach = int64_t(std::max(canvas_->Pen.Width, 1)) + 2;
    const int deviceHeight = p->device()->height();
    const int64_t top = std::max<int64_t>(int64_t(low->Y) - reach, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(high->Y) + reach, deviceHeight);
    // A shape spanning 12 rows or fewer fits in one band; one spanning more than 144 rows would
    // need more than 12 passes over the outline.
    if (bottom - top <= blendBandRows || bottom - top > int64_t(blendBandRows) * blendBandsMax) {
        Polygon(points);
        return;
    }
    // The clip in force is kept, so each band is intersected with it and it is put back
    // afterwards.
    const bool clipped = p->hasClipping();
    const QRegion clip = clipped ? p->clipRegion() : QRegion();
    const int width = p->device()->width();
    drawPlus([&](QPainter& q) {
        q.setPen(penClear() ? QPen(Qt::NoPen) : ConvertPen());
        q.setBrush(ConvertBrush());
        const QPolygon& polygon = polygonOf(points);
        for (int64_t y = top; y < bottom; y += blendBandRows) {
            const int from = y == top ? 0 : int(y);
            const int to = y + blendBandRows >= bottom ? deviceHeight : int(y + blendBandRows);
            const QRect band(0, from, width, to - from);
            if (!clipped)
                q.setClipRect(band);
            else if (clip.rectCount() == 1)
                q.setClipRect(clip.boundingRect() & band);
            else
                q.setClipRegion(clip & band);
            q.drawPolygon(polygon, Qt::OddEvenFill);
        }
        // Restores the caller's clip, or turns clipping off when there was none, so later drawing
        // is not confined to the last band.
        if (clipped)
            q.setClipRegion(clip);
        else
            q.setClipping(false);
    });
}

void TDrawObject::Polyline(std::span<const TPoint> points)
{
    if (!canvas_)
        return;
    if (mode_ == 0) {
        canvas_->Polyline(points);
        return;
    }
    // With fewer than 2 points or a clear pen nothing is drawn; the brush is set to none so no
    // fill appears.
    if (points.size() < 2 || penClear())
        return;
    drawPlus([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(ConvertPen());
        DrawPolylineNearDevice(p, polygonOf(points));
    });
}

void TDrawObject::PolyBezier(std::span<const TPoint> points)
{
    // The point count is checked before the mode, so counts such as 5 or 6 draw nothing in either
    // mode; 4, 7 and 10 are accepted.
    if (!canvas_ || !IsBezierCount(points.size()))
        return;
    if (mode_ == 0) {
        canvas_->PolyBezier(points);
        return;
    }
    if (penClear())
        return;
    drawPlus([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(ConvertPen());
        p.drawPath(BezierPath(points));
    });
}

void TDrawObject::PolyBezierFill(std::span<const TPoint> points)
{
    if (!canvas_ || !IsBezierCount(points.size()))
        return;
    if (mode_ == 0) {
        canvas_->PolyBezierFill(points);
        return;
    }
    drawPlus([&](QPainter& p) {
        QPainterPath path = BezierPath(points);
        // The figure is closed back to its first point; the fill comes first and the outline over
        // it, and fillPath and strokePath leave the painter's pen and brush as they were.
        path.closeSubpath();
        path.setFillRule(Qt::OddEvenFill);
        p.fillPath(path, ConvertBrush());
        if (!penClear())
            p.strokePath(path, ConvertPen());
    });
}

void TDrawObject::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    if (!canvas_)
        return;
    if (mode_ == 0) {
        canvas_->Ellipse(X1, Y1, X2, Y2);
        return;
    }
    drawPlus([&](QPainter& p) {
        // The box is normalised, so a box given right to left or bottom to top
        // lands where its corners are.
        QPainterPath path;
        // Width and height are computed in double so that corners near the int limits do not
        // overflow.
        path.addEllipse(QRectF(std::min(X1, X2), std::min(Y1, Y2), std::abs(double(X2) - X1), std::abs(double(Y2) - Y1)));
        p.fillPath(path, ConvertBrush());
        if (!penClear())
            p.strokePath(path, ConvertPen());
    });
}

void TDrawObject::TextOut(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle)
{
    if (!canvas_ || Text.isEmpty())
        return;
    // Mode 0 draws with the classic rules and mode 1 smoothed; empty text draws nothing in either.
    if (mode_ == 0)
        textGdi(X, Y, Halo, Text, Angle);
    else
        textPlus(X, Y, Halo, Text, Angle);
}

size_t qHash(const TDrawObject::THaloKey& k, size_t seed)
{
    // Every field of the key goes into the hash, matching the fields that decide a halo picture's
    // pixels.
    return qHashMulti(seed, k.Text, k.Font, k.Size, k.Angle, k.FontColor, k.HaloColor, k.Style, k.Alpha, k.Flags);
}

// Pictures are kept in device pixels, for a painter that is not turned.
bool TDrawObject::keepsHalo(const QPainter& p)
{
    return inDevicePixels(p);
}

const TDrawObject::THaloPicture* TDrawObject::haloPicture(const THaloKey& key, int Angle, const QRectF& bounds,
                                                          const std::function<void(QPainter&)>& paint)
{
    // A kept picture is returned without drawing; the caller's paint runs only on a miss.
    if (const THaloPicture* kept = keptHalo(key))
        return kept;
    QTransform turn;
    // Angle is in tenths of a degree, turned the other way on the painter: 900 turns the text by
    // -90 degrees.
    if (Angle != 0)
        turn.rotate(-Angle / 10.0);
    // A pixel more all round than the turned ink, for rounding and smoothing.
    const QRect r = turn.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Returns nullptr for an empty or too large picture; the callers then draw the text straight
    // onto the device.
    if (r.isEmpty() || int64_t(r.width()) * r.height() > haloPictureMaxPixels)
        return nullptr;
    QImage picture(r.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter q(&picture);
        // Paint draws with its origin at the text's point, so that point lands at -r.topLeft() in
        // the picture; storing r.topLeft() as Offset puts it back at (X, Y) when drawn.
        q.translate(-r.left(), -r.top());
        q.setTransform(turn, true);
        paint(q);
    }
    const int64_t pixels = int64_t(r.width()) * r.height();
    // A full store is emptied before the new picture goes in, so the returned pointer must be used
    // before any other picture is stored.
    if (haloPictures_.size() >= haloPictureCapacity || haloPixels_ + pixels > haloPictureBudgetPixels) {
        haloPictures_.clear();
        haloPixels_ = 0;
    }
    haloPixels_ += pixels;
    return &haloPictures_.insert(key, THaloPicture{std::move(picture), r.topLeft()}).value();
}

void TDrawObject::textGdi(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle)
{
    // A cell height of 0 has no size to draw at.
    if (FontSize == 0)
        return;
    // The canvas keeps this font after the call.
    canvas_->Font.Name = FontName;
    canvas_->Font.Height = FontSize;
    canvas_->Font.Color = FontColor;
    canvas_->Font.Style = FontStyle;

    QPainter* p = canvas_->Painter();
    if (!p)
        return;
    const TColor brushColour = canvas_->Brush.Color;
    // Only a solid brush without a pattern image paints a background box behind the text.
    const bool fill = canvas_->Brush.Style == bsSolid && canvas_->Brush.Bitmap.isNull();
    const auto font = [&] {
        QFont f = SelectGdiFont(Angle);
        f.setBold(FontStyle & fsBold);
        f.setItalic(FontStyle & fsItalic);
        f.setUnderline(FontStyle & fsUnderline);
        f.setStrikeOut(FontStyle & fsStrikeOut);
        return f;
    };
    // The text at the origin, on a painter turned and set for classic drawing.
    const auto paint = [&](QPainter& q, const QFont& f) {
        q.setRenderHint(QPainter::Antialiasing, false);
        q.setRenderHint(QPainter::TextAntialiasing, false);
        q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        q.setBackgroundMode(Qt::TransparentMode);
        const QFontMetricsF fm(f);
        const double ascent = fm.ascent();
        if (Halo == 1) {
            QPainterPath path;
            path.addText(0, ascent, f, Text);
            // The halo is a 3-pixel round stroke of the text outline in the brush colour, drawn
            // under the fill box and the text.
            q.strokePath(path, QPen(ToQColor(brushColour), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        if (fill)
            q.fillRect(QRectF(0, 0, fm.horizontalAdvance(Text), fm.height()), ToQColor(brushColour));
        q.setFont(f);
        q.setPen(ToQColor(FontColor));
        q.drawText(QPointF(0, ascent), Text);
    };
    if (Halo == 1) {
        // The canvas pen is left 3 wide, solid and in the brush colour after a haloed text.
        canvas_->Pen.Width = 3;
        canvas_->Pen.Style = psSolid;
        canvas_->Pen.Color = canvas_->Brush.Color;
        // Alpha is always 255 here and Flags holds only the fill bit (0 or 1), while textPlus
        // always sets bit 2, so the two modes never share a picture.
        const THaloKey key{Text, FontName, FontSize, Angle, FontColor, brushColour, FontStyle, 255, uint8_t(fill ? 1 : 0)};
        const bool keep = keepsHalo(*p);
        const THaloPicture* picture = keep ? keptHalo(key) : nullptr;
        if (!picture && keep) {
            const QFont f = font();
            const QFontMetricsF fm(f);
            // The halo reaches a pixel and a half beyond the ink.
            const QRectF ink = fm.boundingRect(Text).translated(0, fm.ascent()).adjusted(-2, -2, 2, 2);
            // The box is widened to the full cell, since the background fill can reach beyond the
            // ink.
            picture = haloPicture(key, Angle, ink.united(QRectF(0, 0, fm.horizontalAdvance(Text), fm.height())),
                                  [&](QPainter& q) { paint(q, f); });
        }
        if (picture) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            // In floating point: a damaged coordinate near the int limits must not overflow.
            p->drawImage(QPointF(X, Y) + QPointF(picture->Offset), picture->Image);
            return;
        }
    }
    // Direct drawing, used without a halo or when no picture is kept: the painter is saved, set to
    // the canvas's rules, moved to (X, Y) and turned, then restored on return.
    const auto state = SavedState(*p);
    canvas_->ApplyGdiState(*p);
    p->translate(X, Y);
    if (Angle != 0)
        p->rotate(-Angle / 10.0);
    paint(*p, font());
}

void TDrawObject::textPlus(int32_t X, int32_t Y, int Halo, const QString& Text, int Angle)
{
    // Taken by value, not as a reference into the font cache.
    const TPlusFont font = ConvertFont();
    const TBrush& cb = canvas_->Brush;
    // The text at the origin, on a painter turned and set for smoothed drawing.
    const auto paint = [&](QPainter& p) {
        const QFontMetricsF fm(font.Font);
        const double b = font.Baseline;
        const double base = b + fm.ascent();
        p.setFont(font.Font);
        // At full opacity the halo is four copies of the text one pixel off in each direction in
        // the brush colour, then the text on top.
        if (Halo == 1 && Alpha == 255) {
            p.setPen(ToQColor(cb.Color));
            p.drawText(QPointF(-1, base), Text);
            p.drawText(QPointF(0, base - 1), Text);
            p.drawText(QPointF(1, base), Text);
            p.drawText(QPointF(0, base + 1), Text);
            p.setPen(ToQColor(FontColor));
            p.drawText(QPointF(0, base), Text);
        } else if (Halo == 1) {
            // Below full opacity a 3-pixel stroke and one fill are drawn instead, so overlapping
            // copies do not stack their translucency.
            QPainterPath path;
            path.addText(0, base, font.Font, Text);
            p.strokePath(path, QPen(ToQColor(cb.Color, Alpha), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.fillPath(path, ToQColor(FontColor, Alpha));
        } else {
            // Without a halo, a solid brush paints a box of the text's advance and height,
            // starting at the baseline offset.
            if (cb.Style == bsSolid)
                p.fillRect(QRectF(0, b, fm.horizontalAdvance(Text), fm.height()), ConvertBrush());
            p.setPen(ToQColor(FontColor, Alpha));
            p.drawText(QPointF(0, base), Text);
        }
    };
    if (Halo == 1) {
        QPainter* p = canvas_->Painter();
        if (!p)
            return;
        const THaloKey key{Text, FontName, FontSize, Angle, FontColor, cb.Color, uint8_t(FontStyle == fsBold ? 1 : 0),
                           Alpha, uint8_t(2 | (smoothEdges() ? 4 : 0))};
        const bool keep = keepsHalo(*p);
        const THaloPicture* picture = keep ? keptHalo(key) : nullptr;
        if (!picture && keep) {
            const QFontMetricsF fm(font.Font);
            const double base = font.Baseline + fm.ascent();
            // The margin of 3 pixels leaves room for the stroked halo of the lower opacity branch.
            const QRectF ink = fm.boundingRect(Text).translated(0, base).adjusted(-3, -3, 3, 3);
            picture = haloPicture(key, Angle, ink, [&](QPainter& q) {
                // The picture's fresh painter gets the smoothed rules before the text is drawn.
                applyPlus(q);
                paint(q);
            });
        }
        if (picture) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            // In floating point: a damaged coordinate near the int limits must not overflow.
            p->drawImage(QPointF(X, Y) + QPointF(picture->Offset), picture->Image);
            return;
        }
    }
    drawPlusKept([&](QPainter& p) {
        p.translate(X, Y);
        if (Angle != 0)
            p.rotate(-Angle / 10.0);
        paint(p);
    });
}

void TDrawObject::Draw(int32_t X, int32_t Y, const TBitmap* Graphic)
{
    if (!canvas_ || !Graphic || Graphic->Empty())
        return;
    if (mode_ == 0) {
        canvas_->Draw(X, Y, *Graphic);
        return;
    }
    drawPlusKept([&](QPainter& p) {
        // The opacity set here is undone when drawPlusKept returns.
        p.setOpacity(Alpha / 255.0);
        p.drawImage(QPoint(X, Y), Graphic->Image);
    });
}

void TDrawObject::StretchDraw(const TRect& Rect, const TBitmap* Bitmap)
{
    if (!canvas_ || !Bitmap || Bitmap->Empty())
        return;
    if (mode_ == 0) {
        // Mode 0 leaves the canvas brush solid in the picture's key colour after the call.
        canvas_->Brush.Color = Bitmap->KeyColor();
        canvas_->Brush.Style = bsSolid;
        canvas_->StretchDraw(Rect, *Bitmap);
        return;
    }
    drawPlusKept([&](QPainter& p) {
        p.setOpacity(Alpha / 255.0);
        // The size is computed in double so that edges near the int limits do not overflow; a
        // transparent picture is drawn with its key colour left out.
        p.drawImage(QRectF(Rect.Left, Rect.Top, double(Rect.Right) - Rect.Left, double(Rect.Bottom) - Rect.Top),
                     Bitmap->Transparent ? Bitmap->Masked() : Bitmap->Image);
    });
}

void TDrawObject::DrawQuad(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                           int32_t Y4, const TBitmap* Bitmap)
{
    if (!canvas_ || !Bitmap || Bitmap->Empty())
        return;
    const float angle = VectorAngle({float(X1), float(Y1)}, {float(X2), float(Y2)});
    // A first edge with no measurable angle is drawn as a stretch into the box from P1 to P3.
    if (std::fabs(angle) <= 0.0001f) {
        StretchDraw(TRect{X1, Y1, X3, Y3}, Bitmap);
        return;
    }
    // The picture's rectangle goes onto the parallelogram P1, P2, P4.
    const double w = Bitmap->Width();
    const double h = Bitmap->Height();
    // The picture's x axis goes along P1 to P2 and its y axis along P1 to P4; example: a 100 by 50
    // picture with P1 (10,10), P2 (10,110), P4 (-40,10) maps (100,0) to P2 and (0,50) to P4.
    const QTransform onto((double(X2) - X1) / w, (double(Y2) - Y1) / w, (double(X4) - X1) / h,
                          (double(Y4) - Y1) / h, X1, Y1);
    // Collinear corners give a transform that cannot be inverted, and nothing is drawn.
    if (!onto.isInvertible())
        return;
    drawPlusKept([&](QPainter& p) {
        p.setTransform(onto, true);
        const QImage& image = Bitmap->Transparent ? Bitmap->Masked() : Bitmap->Image;
        // Mode 0 turns edge smoothing off after the smoothed rules were applied, while smooth
        // scaling of the picture stays on; other modes draw at Alpha's opacity.
        if (mode_ == 0) {
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            p.setOpacity(Alpha / 255.0);
        }
        p.drawImage(QPointF(0, 0), image);
    });
}
