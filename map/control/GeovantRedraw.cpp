// Rebuilding the back buffer plane by plane and composing the window from it.
#include "map/control/Geovant.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sets a re-entrancy flag for a scope and clears it on every way out.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

// A clip region on the buffer canvas for a scope.
class TClipScope {
public:
    TClipScope(TCanvas& canvas, const TRect& r) : FCanvas(canvas) { FCanvas.SetClipRect(r); }
    ~TClipScope() { FCanvas.ClearClip(); }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TCanvas& FCanvas;
};

// Drawn in two passes: the casing first, the inner line after every object of
// the plane. -1 marks a pixel line and has every bit set.
bool twoPass(const TZYBMapObjectMem& o)
{
    return o.Pen.Flags == -1 || (o.Pen.Flags & 2) != 0;
}

// The frame test of ObjectInClip, written out for the loops over every
// candidate: out only when both diagonals lie wholly beyond one side.
template <class Frame>
bool frameInClip(const Frame& f, const TSingleRect& c)
{
    const auto code = [&](const auto& p) {
        unsigned v = p.X < c.X1 ? 1u : p.X > c.X2 ? 4u : 0u;
        v |= p.Y < c.Y1 ? 2u : p.Y > c.Y2 ? 8u : 0u;
        return v;
    };
    return !((code(f[0]) & code(f[2])) && (code(f[1]) & code(f[3])));
}

TColor inverted(TColor c)
{
    return c ^ 0x00FFFFFF;
}

QPointF windowPoint(const TGeovant& map, TSinglePoint p)
{
    float x = p.X, y = p.Y;
    map.MapToScreen(x, y);
    return {x, y};
}

} // namespace

void TGeovant::BindPainter()
{
    FPaintView.Options = &Options;
    FPaintView.IconLookup = [this](const QString& library, const QString& icon) {
        return TBitmap(IconLibrary().GetIcon(library, icon));
    };
    TZybObjectPainter& p = *FPainter;
    p.OnPaintObject = [this](const TZYBMapObjectMem& group, const TZYBMapObjectMem& object, uint8_t& alpha, TPen& pen,
                             TBrush& brush, bool flagBorder) {
        if (OnPaintObject)
            OnPaintObject(group, object, alpha, pen, brush, flagBorder);
    };
    p.OnHeightObject = [this](const TZYBMapObjectMem& object, float& height) {
        if (OnHeightObject)
            OnHeightObject(object, height);
    };
    p.OnBlinkObject = [this](const TZYBMapObjectMem& object, TZYBMapPen& pen, TZYBMapBrush& brush) {
        if (OnBlinkObject)
            OnBlinkObject(object, pen, brush);
    };
    p.OnPixelLineEvent = [this](const TZYBMapObjectMem& object, int x, int y, int n, double koef, TCanvas& canvas) {
        if (OnPixelLineEvent)
            OnPixelLineEvent(object, x, y, n, koef, canvas);
    };
    p.OnPaintAddress = [this](const TZYBMapObjectMem& object, bool& visible, int& x, int& y, TColor objectColor,
                              TColor& fontColor, TColor& backColor, TColor& borderColor, int& fontSize,
                              QString& text) {
        if (OnPaintAddress)
            OnPaintAddress(object, visible, x, y, objectColor, fontColor, backColor, borderColor, fontSize, text);
    };
    // The check of the objects draws each one with the real painter on its
    // scratch image; an object that makes the painter fail is not drawable.
    FData.Hooks.DrawForCheck = [this](const TZYBMapObjectMem& object, QImage& scratch) {
        if (!TZybMapData::ObjectDrawable(object))
            return false;
        TCanvas canvas(&scratch);
        TCanvas* previous = FDraw->Canvas();
        struct Restore {
            TDrawObject& d;
            TCanvas* c;
            ~Restore() { d.SetCanvas(c); }
        } restore{*FDraw, previous};
        FillPaintView();
        try {
            FPainter->PaintObject(object, canvas, false);
        } catch (...) {
            return false;
        }
        return true;
    };
}

void TGeovant::FillPaintView()
{
    FPaintView.Scale = SafeScale();
    FPaintView.XWind = FData.Header.XWind;
    FPaintView.YWind = FData.Header.YWind;
    FPaintView.SizeFactor = FSizeFactor;
    FPaintView.ClipRect = FClip;
    FPaintView.Options = &Options;
    FPaintView.ShapeInstrument = FInstrument == iPolygon || FInstrument == iLine;
}

TSingleRect TGeovant::GrowFor3D(TSingleRect r) const
{
    const double scale = SafeScale();
    if (!Options.View3D() || scale < Options.MinScale3D())
        return r;
    const TExtPoint v = RotatePoint(TExtPoint{7000.0 / scale, 0}, TExtPoint{0, 0}, Options.View3DAngle());
    const float gx = float(std::abs(v.X) + 5);
    const float gy = float(std::abs(v.Y) + 5);
    return {r.X1 - gx, r.Y1 - gy, r.X2 + gx, r.Y2 + gy};
}

void TGeovant::FillBackground(const TRect& r)
{
    TCanvas& canvas = BufferCanvas();
    canvas.Brush.Color = FBackgroundColor;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap = Options.Texture() && Grass.width() > 0 ? Grass : QImage();
    canvas.FillRect(r);
    canvas.Brush.Bitmap = QImage();
}

void TGeovant::Underlay(float X1, float Y1, float X2, float Y2)
{
    if (OnPaintBackground)
        OnPaintBackground(BufferCanvas(), X1, Y1, X2, Y2);
}

void TGeovant::PaintListed(int index, bool flagBorder, bool blink)
{
    const TZybMapList& objects = Objects();
    // A handler may have shortened the list since it was collected.
    if (index < 0 || size_t(index) >= objects.size())
        return;
    const TZYBMapObjectMem& o = objects[size_t(index)];
    TCanvas& canvas = BufferCanvas();
    if (!blink || FBlinkList.empty() || std::find(FBlinkList.begin(), FBlinkList.end(), index) == FBlinkList.end()) {
        FPainter->PaintObject(o, canvas, flagBorder);
        return;
    }
    TZYBMapObjectMem copy = o;
    struct Reset {
        bool& b;
        ~Reset() { b = false; }
    } reset{FPainter->BlinkPaint};
    FPainter->BlinkPaint = FBlinkPhase;
    if (FBlinkPhase) {
        copy.Pen.Color = inverted(copy.Pen.Color);
        copy.Brush.Color = inverted(copy.Brush.Color);
        if (OnBlinkObject)
            OnBlinkObject(copy, copy.Pen, copy.Brush);
    }
    FPainter->PaintObject(copy, canvas, flagBorder);
}

void TGeovant::PaintPlanes(bool partial)
{
    const bool extrude = SafeScale() >= Options.MinScale3D();
    // The object at list index i, or null when the index is stale.
    const auto listed = [this](int i) -> const TZYBMapObjectMem* {
        const TZybMapList& objects = Objects();
        return i < 0 || size_t(i) >= objects.size() ? nullptr : &objects[size_t(i)];
    };
    // The first pass of a list: notes always, everything else inside the clip.
    const auto firstPass = [&](const std::vector<int>& list) {
        for (int i : list)
            if (const TZYBMapObjectMem* o = listed(i); o && (o->Kind == cZametka || frameInClip(o->Frame, FClip)))
                PaintListed(i, false, true);
    };
    for (size_t slot = 0; slot < size_t(PlaneCount); ++slot) {
        // Handlers run while painting: walk copies of the lists.
        const std::vector<int> list = FPlaneLists[slot];
        firstPass(list);
        for (int i : list) {
            const TZYBMapObjectMem* o = listed(i);
            if (!o || !twoPass(*o) || o->Kind == cText)
                continue;
            if (partial)
                PaintListed(i, true, false);
            else if (frameInClip(o->Frame, FClip))
                PaintListed(i, true, true);
        }
        if (extrude && !FPlane3DLists[slot].empty())
            firstPass(std::vector<int>(FPlane3DLists[slot]));
    }
}

void TGeovant::Redraw()
{
    if (!FUpdatesEnabled || FRebuilding)
        return;
    const TFlagScope rebuilding(FRebuilding);

    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    if (!NeedRedraw && Picture().width() == w && Picture().height() == h)
        return;
    const double scale = SafeScale();
    const float X1 = FData.Header.XWind;
    const float Y1 = FData.Header.YWind;
    const float X2 = float(X1 + w * 100.0 / scale);
    const float Y2 = float(Y1 + h * 100.0 / scale);
    const TSingleRect collect = GrowFor3D({X1, Y1, X2, Y2});

    SetBufferSize(w, h);
    TCanvas& canvas = BufferCanvas();
    FillBackground({0, 0, w, h});
    FDraw->SetCanvas(&canvas);
    if (OnBeforeRisovan)
        OnBeforeRisovan(canvas);
    PaintArea(collect, {X1, Y1, X2, Y2}, false);
    if (OnAfterRisovan)
        OnAfterRisovan(canvas);
    NeedRedraw = false;
}

// The objects of `collect` drawn plane by plane over the underlay of `window`.
void TGeovant::PaintArea(const TSingleRect& collect, const TSingleRect& window, bool partial)
{
    CollectVisible(FPlaneLists, true, collect.X1, collect.Y1, collect.X2, collect.Y2, PlaneCount - 1, FPlane3DLists);
    FClip = collect;
    Underlay(window.X1, window.Y1, window.X2, window.Y2);
    FSizeFactor = 1.0f;
    FillPaintView();
    const TZybObjectPainter::TIconReuse icons(*FPainter);
    PaintPlanes(partial);
}

void TGeovant::RedrawRects(std::span<const TRect> rects)
{
    if (!FUpdatesEnabled || FRebuilding)
        return;
    const TFlagScope rebuilding(FRebuilding);
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    SetBufferSize(w, h);
    TCanvas& canvas = BufferCanvas();
    const double scale = SafeScale();
    const float wx1 = FData.Header.XWind;
    const float wy1 = FData.Header.YWind;
    const float wx2 = float(wx1 + w * 100.0 / scale);
    const float wy2 = float(wy1 + h * 100.0 / scale);
    for (const TRect& r : rects) {
        const TClipScope clip(canvas, r);
        const float f = float(100.0 / scale);
        const TSingleRect collect = GrowFor3D(
            {r.Left * f + wx1, r.Top * f + wy1, r.Right * f + wx1, r.Bottom * f + wy1});
        FillBackground(r);
        if (OnBeforeRisovan)
            OnBeforeRisovan(canvas);
        FDraw->SetCanvas(&canvas);
        PaintArea(collect, {wx1, wy1, wx2, wy2}, true);
    }
    if (OnAfterRisovan)
        OnAfterRisovan(canvas);
    NeedRedraw = false;
}

void TGeovant::CollectVisible(TPlaneLists& lists, bool clear, float X1, float Y1, float X2, float Y2, int high3D,
                              TPlaneLists& lists3D)
{
    if (FCollecting)
        return;
    const TFlagScope collecting(FCollecting);
    if (clear) {
        for (auto& l : lists)
            l.clear();
        for (auto& l : lists3D)
            l.clear();
    }
    const double scale = SafeScale();
    const double quarterW = width() * 100.0 / scale / 4;
    const double quarterH = height() * 100.0 / scale / 4;
    FClip = {X1, Y1, X2, Y2};
    const TZybMapList& objects = Objects();
    if (objects.empty())
        return;

    std::vector<int> candidates;
    TZybMapIndex& index = Index();
    const bool useIndex = FMainGeovant ? FMainGeovant->UseIndex() : FUseIndex;
    if (useIndex && index.Active()) {
        // Copied: a filter handler may change the map and with it the index.
        candidates = index.Query(X1 - quarterW, Y1 - quarterH, X2 + quarterW, Y2 + quarterH);
    } else {
        candidates.resize(objects.size());
        for (size_t i = 0; i < candidates.size(); ++i)
            candidates[i] = int(i);
    }

    const double k = FZoom;
    const bool view3D = Options.View3D() && scale >= Options.MinScale3D();
    const double lineMin = Options.mpLineWidthMin();
    const double minIcon = Options.MinScaleIcon();
    const int objectView = Options.ObjectView();
    int previous = -1;
    // Read again after every handler, which may change the map.
    const TZybMapList* current = &Objects();
    for (const int i : candidates) {
        if (i == previous)
            continue;
        previous = i;
        if (i < 0 || size_t(i) >= current->size())
            continue;
        const TZYBMapObjectMem& o = (*current)[size_t(i)];
        if (o.Kind != cZametka && !frameInClip(o.Frame, FClip))
            continue;
        if (Filter) {
            if (!FilterSet.Test(o.TypeCode))
                continue;
            if (OnFilteredObject) {
                bool visible = true;
                OnFilteredObject(o, visible);
                current = &Objects();
                if (!visible)
                    continue;
            }
        }
        if (o.Kind == cLine && o.Pen.Width > 0) {
            if (o.Pen.Width * k < lineMin)
                continue;
        } else if (o.Kind == cZametka) {
            if (scale < minIcon)
                continue;
        } else if (std::fabs(double(o.Frame[2].X) - o.Frame[0].X) * k <= objectView &&
                   std::fabs(double(o.Frame[2].Y) - o.Frame[0].Y) * k <= objectView) {
            continue;
        }
        const size_t slot = size_t(PlaneSlot(o.Plane));
        if (view3D && o.Kind == cPolygon) {
            float heightValue = o.Height;
            if (OnHeightObject) {
                OnHeightObject(o, heightValue);
                current = &Objects();
            }
            (heightValue > 0.000001f ? lists3D : lists)[slot].push_back(i);
        } else {
            lists[slot].push_back(i);
        }
    }

    if (!view3D)
        return;
    // Farthest from the reference line first, so that nearer roofs cover them.
    const TExtPoint a{FFarPoints.first.x(), FFarPoints.first.y()};
    const TExtPoint b{FFarPoints.second.x(), FFarPoints.second.y()};
    const TZybMapList& list = Objects();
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
    const int high = std::clamp(high3D, -1, PlaneCount - 1);
    for (int slot = 0; slot <= high; ++slot) {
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

void TGeovant::Paint(QPainter& window)
{
    if (!FUpdatesEnabled || Picture().isNull() || FPainting)
        return;
    const TFlagScope painting(FPainting);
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
    QImage screen = Picture().copy();
    if (OnBeforePaint)
        OnBeforePaint(screen);
    DrawSelection(screen);
    window.drawImage(QPoint(0, 0), screen);
}

void TGeovant::PaintRect(const TRect& rect)
{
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
    PaintRect(UnionRects(rects));
}

void TGeovant::DrawSelection(QImage& screen)
{
    const bool region = Options.ShowRegion() && SelectedObjects.size() > 1;
    if (!region && !SelectedObject)
        return;
    QPainter p(&screen);
    const auto xorFrame = [&](const QPolygonF& frame) {
        const TPainterState state(p);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Dot gaps take the brush colour, the inverse of the background; the
        // dots the background colour, each combined with what lies beneath.
        p.setPen(QPen(ToQColor(inverted(FBackgroundColor)), 1, Qt::SolidLine));
        p.drawPolygon(frame);
        p.setPen(QPen(ToQColor(FBackgroundColor ^ inverted(FBackgroundColor)), 1, Qt::DotLine));
        p.drawPolygon(frame);
    };
    if (region) {
        const TZybMapList& objects = Objects();
        float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
        for (int i : SelectedObjects) {
            if (i < 0 || size_t(i) >= objects.size())
                continue;
            for (const TSinglePoint& c : objects[size_t(i)].Frame) {
                x1 = std::min(x1, c.X);
                y1 = std::min(y1, c.Y);
                x2 = std::max(x2, c.X);
                y2 = std::max(y2, c.Y);
            }
        }
        if (x1 <= x2 && y1 <= y2)
            xorFrame(QPolygonF({windowPoint(*this, {x1, y1}), windowPoint(*this, {x2, y1}),
                                windowPoint(*this, {x2, y2}), windowPoint(*this, {x1, y2})}));
    }
    if (!SelectedObject)
        return;
    QPolygonF frame;
    for (const TSinglePoint& c : Buffer.Frame)
        frame << windowPoint(*this, c);
    if (Options.BorderSelectedObject() && SelectedObjects.size() < 2)
        xorFrame(frame);
    if ((Buffer.Locked != 0 && Options.mpLocked()) || !Options.mpEdit())
        return;
    const double s = Options.SizeRect();
    const auto square = [&](QPointF c) { return QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s); };
    const TPainterState state(p);
    switch (FTypeOperand) {
    case 0: {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::black);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(square(frame[i]));
            p.drawRect(square((frame[i] + frame[(i + 1) % 4]) / 2));
        }
        break;
    }
    case 1: {
        const quint8 kind = Buffer.Kind;
        if (kind == cBitmap || kind == cEllipse || kind == cGroup || kind == cText || kind == cZametka ||
            !Buffer.Points)
            break;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const TZybPoints& pts = *Buffer.Points;
        const bool bezier = kind == cBezier || kind == cBezierFill;
        for (size_t i = 0; i < pts.size(); ++i) {
            const QPointF c = windowPoint(*this, pts[i]);
            const size_t phase = i % 3;
            if (!bezier || phase == 0) {
                p.setPen(QPen(Qt::white, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(square(c));
                continue;
            }
            // The first control point belongs to the anchor before it, the second to the one after.
            const size_t anchor = phase == 1 ? i - 1 : std::min(i + 1, pts.size() - 1);
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.drawLine(c, windowPoint(*this, pts[anchor]));
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::blue);
            p.drawRect(square(c));
        }
        break;
    }
    case 2: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(frame[i], s + 2, s + 2);
        if (Buffer.Kind == cZametka)
            break;
        const QPointF centre = windowPoint(*this, {Buffer.CenterX, Buffer.CenterY});
        const double arm = s + 3;
        for (const auto& [colour, shift] : {std::pair{Qt::black, 0.0}, std::pair{Qt::white, 1.0}}) {
            const QPointF c = centre + QPointF(shift, shift);
            p.setPen(QPen(colour, 1));
            p.drawEllipse(c, s, s);
            p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
            p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        }
        break;
    }
    default:
        break;
    }
}
