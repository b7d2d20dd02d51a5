// Which objects lie under a point: the hit test of one object, the ordered hit
// list, taking the topmost object into the edit buffer, snapping to a nearby
// vertex and the pixels an object covers.
#include "map/control/Geovant.h"

#include "map/MapRound.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>

namespace {

struct TBox {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Seeds the box with corner 0 and widens it over all four corners, so X1/Y1 end as the minimum and
// X2/Y2 as the maximum; e.g. corners (0,0), (4,0), (4,2), (0,2) give 0,0 to 4,2.
TBox cornersBox(const std::array<TZybMapPoint, 4>& corners)
{
    TBox b{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const TZybMapPoint& p : corners) {
        b.X1 = std::min(b.X1, p.X);
        b.Y1 = std::min(b.Y1, p.Y);
        b.X2 = std::max(b.X2, p.X);
        b.Y2 = std::max(b.Y2, p.Y);
    }
    return b;
}

// The frame box of the hit test: a box of no width or height is widened by
// one map unit on both sides.
TBox hitBox(const TZYBMapObjectMem& o)
{
    TBox b = cornersBox(o.Frame);
    if (b.X1 == b.X2) {
        b.X1 -= 1;
        b.X2 += 1;
    }
    if (b.Y1 == b.Y2) {
        b.Y1 -= 1;
        b.Y2 += 1;
    }
    return b;
}

// The edges count as inside, and grow widens the box by that amount on every side; ObjectHitAt
// passes the object's hit height here.
bool inBox(const TBox& b, float grow, float X, float Y)
{
    return X >= b.X1 - grow && X <= b.X2 + grow && Y >= b.Y1 - grow && Y <= b.Y2 + grow;
}

// Within t of segment A-B: inside the segment's box grown by half the
// tolerance, and the distance to the line through A and B, from the
// triangle's area and rounded to a whole map unit, at most t / 2.
bool segmentHit(TSinglePoint A, TSinglePoint B, float X, float Y, double t)
{
    // With a zero tolerance the box margin is still half a unit, so a point exactly on a
    // horizontal or vertical segment passes the box test.
    const double m = t == 0 ? 0.5 : t / 2;
    if (X < std::min(A.X, B.X) - m || X > std::max(A.X, B.X) + m || Y < std::min(A.Y, B.Y) - m ||
        Y > std::max(A.Y, B.Y) + m)
        return false;
    double a = std::hypot(double(B.X) - A.X, double(B.Y) - A.Y);
    const double b = std::hypot(double(X) - A.X, double(Y) - A.Y);
    const double c = std::hypot(double(X) - B.X, double(Y) - B.Y);
    // For a segment of no length a becomes tiny, and the formula then gives about the distance
    // from P to A: with a = 0.001 and b = c = d, s*(s-a)*(s-b)*(s-c) is about d² · 0.00000025, the
    // area about 0.0005·d and 2·area/a about d.
    if (a == 0)
        a = 0.001;
    const double s = (a + b + c) / 2;
    // Rounding can make the product slightly negative for a point on the line.
    const double area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - c)));
    // Height of the triangle over base a, by Heron's formula: A(0,0), B(10,0), P(5,3) gives area
    // 15 and 2·15/10 = 3, a hit when t is at least 6.
    return MapRoundValue(2 * area / a) <= t / 2;
}

// Only consecutive pairs are tested, so a list of fewer than two points never hits and the last
// point is not joined back to the first.
bool polylineHit(std::span<const TSinglePoint> points, float X, float Y, double t)
{
    for (size_t i = 1; i < points.size(); ++i)
        if (segmentHit(points[i - 1], points[i], X, Y, t))
            return true;
    return false;
}

// The cubic segments of a Bezier point list as a polyline: P(t) at t = 0,
// step, 2 step, ... up to 0.999999 for each segment, then the last point.
std::vector<TSinglePoint> flattenBezier(std::span<const TSinglePoint> points, double step)
{
    std::vector<TSinglePoint> out;
    if (points.empty())
        return out;
    const size_t high = points.size() - 1;
    // Consecutive cubics share an end point, so 3n+1 points give n segments; with 5 points only
    // points 0..3 are sampled, then point 4 is appended at the end.
    for (size_t start = 0; start + 3 <= high; start += 3) {
        const TSinglePoint p0 = points[start], p1 = points[start + 1], p2 = points[start + 2], p3 = points[start + 3];
        // Power-basis coefficients, so that P(t) = p0 + c·t + b·t² + a·t³ in each axis.
        const double cx = 3.0 * (double(p1.X) - p0.X), cy = 3.0 * (double(p1.Y) - p0.Y);
        const double bx = 3.0 * (double(p2.X) - p1.X) - cx, by = 3.0 * (double(p2.Y) - p1.Y) - cy;
        const double ax = double(p3.X) - p0.X - cx - bx, ay = double(p3.Y) - p0.Y - cy - by;
        for (int k = 0;; ++k) {
            const double t = k * step;
            // With BezierStep 0.05, k runs 0..19 and t 0..0.95: 20 samples per segment. t = 1 is
            // left out because it is the next segment's start or the point appended below.
            if (t > 0.999999)
                break;
            out.push_back({float(p0.X + cx * t + bx * t * t + ax * t * t * t),
                           float(p0.Y + cy * t + by * t * t + ay * t * t * t)});
        }
    }
    // With fewer than four points no segment is sampled and the result is just this last point.
    out.push_back(points[high]);
    return out;
}

constexpr double BezierStep = 0.05;

double radians(int degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

bool TGeovant::Shown3D() const
{
    // 3D counts only when it is switched on and the scale has reached MinScale3D.
    return Options.View3D() && SafeScale() >= Options.MinScale3D();
}

float TGeovant::HitHeight(const TZYBMapObjectMem& object) const
{
    // The stored height, which the OnHeightObject handler may change through the reference, but
    // only while 3D is shown.
    float h = object.Height;
    if (Shown3D() && OnHeightObject)
        OnHeightObject(object, h);
    return h;
}

// ---- One object ---------------------------------------------------------------------

int TGeovant::ObjectHitAt(float X, float Y, const TZybMapList& list, int index)
{
    // Returns index on a hit and -1 otherwise, also for an index outside the list.
    if (index < 0 || size_t(index) >= list.size())
        return -1;
    const TZYBMapObjectMem& o = list[size_t(index)];
    const float h = HitHeight(o);
    if (!IsHitType(o.TypeCode))
        return -1;
    const TBox box = hitBox(o);
    // Texts and notes skip the frame box: the text is tested on its frame quad and the note on its
    // icon size.
    if (o.Kind != cText && o.Kind != cZametka && !inBox(box, h, X, Y))
        return -1;
    const double scale = SafeScale();
    // ZoneFindLine is in screen pixels and ×100/scale turns it into map units, plus the pen width;
    // e.g. ZoneFindLine 4, scale 200, pen 2 give 4·100/200 + 2 = 4, so segmentHit accepts a
    // distance of up to 2.
    const double tolerance = Options.ZoneFindLine() * 100.0 / scale + o.Pen.Width;
    bool hit = false;
    switch (o.Kind) {
    case cPolygon: {
        if (!o.Points)
            break;
        const TZybPoints& base = *o.Points;
        hit = ::PointInPolygon(base, X, Y);
        // Past this only unhit polygons with a height, in 3D, with at most 100 vertices go on;
        // larger ones are tested on their base alone.
        if (hit || !Shown3D() || h < 0.000001f || base.size() > 100)
            break;
        // A raised building is hit on its roof and on its walls too.
        const double a = radians(Options.View3DAngle());
        // The roof is the base moved by h along the view angle: angle 0 gives (h, 0), angle 90
        // about (0, -h).
        const float ox = float(h * std::cos(a)), oy = float(-h * std::sin(a));
        std::vector<TSinglePoint> top(base.size());
        for (size_t i = 0; i < base.size(); ++i)
            top[i] = {base[i].X + ox, base[i].Y + oy};
        hit = ::PointInPolygon(top, X, Y);
        for (size_t i = 0; !hit && i < base.size(); ++i) {
            // Each wall is the quad between base edge i→j and the same roof edge; j wraps to 0 for
            // the closing edge.
            const size_t j = (i + 1) % base.size();
            const std::array<TSinglePoint, 4> side{base[i], base[j], top[j], top[i]};
            hit = ::PointInPolygon(side, X, Y);
        }
        break;
    }
    case cLine:
        hit = o.Points && o.Points->size() >= 2 && polylineHit(*o.Points, X, Y, tolerance);
        break;
    case cPixel:
        // A pixel is hit whenever it passed the box test above.
        hit = true;
        break;
    case cText: {
        const std::array<TSinglePoint, 4> frame = o.Frame;
        hit = ::PointInPolygon(frame, X, Y);
        break;
    }
    case cBitmap:
        hit = o.Raster && ::PointInPolygon(o.Raster->Corners, X, Y);
        break;
    case cBezier:
        hit = o.Points && polylineHit(flattenBezier(*o.Points, BezierStep), X, Y, tolerance);
        break;
    case cBezierFill:
        hit = o.Points && ::PointInPolygon(flattenBezier(*o.Points, BezierStep), X, Y);
        break;
    case cEllipse: {
        // An ellipse needs four points, turned into Bezier arcs by the painter and then tested as
        // a filled outline.
        if (!o.Points || o.Points->size() < 4)
            break;
        const TZybPoints& p = *o.Points;
        const auto arcs = TZybObjectPainter::EllipseBezierPoints({p[0], p[1], p[2], p[3]});
        hit = ::PointInPolygon(flattenBezier(arcs, BezierStep), X, Y);
        break;
    }
    case cZametka: {
        if (!o.Note)
            break;
        const TBitmap icon = Painter().NoteIcon(o.Note->LibName, o.Note->IconName);
        // The icon's pixel size in map units, halved: a 32 px icon at scale 100 spans 32 units, 16
        // on each side of the note's point.
        const double hw = icon.Width() * 100.0 / scale / 2;
        const double hh = icon.Height() * 100.0 / scale / 2;
        hit = X >= o.Note->X - hw && X <= o.Note->X + hw && Y >= o.Note->Y - hh && Y <= o.Note->Y + hh;
        break;
    }
    case cGroup:
        if (!o.Children)
            break;
        // A group is hit when any child is; the recursion uses indices into the child list and
        // stops at the first hit.
        for (size_t i = 0; !hit && i < o.Children->size(); ++i)
            hit = ObjectHitAt(X, Y, *o.Children, int(i)) >= 0;
        break;
    default:
        break;
    }
    return hit ? index : -1;
}

// ---- The hit list ---------------------------------------------------------------------

bool TGeovant::FindObjectsAt(float X, float Y)
{
    // Earlier results are dropped on every call; result turns true when at least one object is
    // kept.
    FoundObjects.clear();
    bool result = false;
    if (!Objects().empty()) {
        std::vector<int> candidates;
        TZybMapIndex& index = Index();
        // A main control, when there is one, decides whether the index is used.
        const bool useIndex = FMainGeovant ? FMainGeovant->UseIndex() : FUseIndex;
        if (useIndex && index.Active()) {
            // Copied: a handler may change the map and with it the index.
            const QPoint margin = NoteMargin();
            // The query box reaches the note margin around the point in every direction, which
            // ObjectScreenRect stores when it places a note.
            candidates = index.Query(X - margin.x(), Y - margin.y(), X + margin.x(), Y + margin.y());
        } else {
            candidates.resize(Objects().size());
            // Without the index every object is a candidate, in list order.
            std::iota(candidates.begin(), candidates.end(), 0);
        }
        std::optional<int> previous;
        for (const int i : candidates) {
            // Only a repeat of the immediately preceding candidate is skipped.
            if (previous == i)
                continue;
            previous = i;
            // Fetched on each pass, because the filter handler fired below may change the map.
            const TZybMapList& list = Objects();
            if (i < 0 || size_t(i) >= list.size())
                continue;
            if (list[size_t(i)].Kind == cZametka && SafeScale() < Options.MinScaleIcon())
                continue;
            if (ObjectHitAt(X, Y, list, i) != i)
                continue;
            if (FFilter) {
                const TZYBMapObjectMem& o = list[size_t(i)];
                // Under the filter an object must have a filter type, and OnFilteredObject can
                // still drop it by clearing visible.
                bool visible = IsFilterType(o.TypeCode);
                if (!visible)
                    continue;
                FireEvent(OnFilteredObject, o, visible);
                if (!visible)
                    continue;
            }
            FoundObjects.push_back(i);
            result = true;
        }
    }

    if (FoundObjects.size() > 1)
        OrderAsDrawn(FoundObjects);
    FireEvent(OnAfterFind, *this, result);
    return result;
}

void TGeovant::OrderAsDrawn(std::vector<int>& found)
{
    const TZybMapList& list = Objects();
    // A filter handler may have shortened the list meanwhile.
    std::erase_if(found, [&](int i) { return i < 0 || size_t(i) >= list.size(); });
    // The key sorts by plane slot and then by index: stride exceeds every index, so with 9 objects
    // slot 2 index 3 gives 23 and slot 1 index 8 gives 18, slot 1 first.
    const qint64 stride = qint64(list.size()) + 1;
    const auto key = [&](int i) { return qint64(PlaneSlot(list[size_t(i)].Plane)) * stride + i; };
    std::sort(found.begin(), found.end(), [&](int a, int b) { return key(a) < key(b); });
    if (!Shown3D())
        return;
    // Within a plane the redraw paints the flat objects in list order and then
    // the raised polygons in its depth order: the same order here, so that the
    // last entry is the object drawn last.
    PrepareRenderer();
    TZybMapRenderer& renderer = *FRenderer;
    TPlaneLists raised;
    for (auto run = found.begin(); run != found.end();) {
        // After the sort each plane's entries form one contiguous run.
        const int slot = PlaneSlot(list[size_t(*run)].Plane);
        const auto end =
            std::find_if(run, found.end(), [&](int i) { return PlaneSlot(list[size_t(i)].Plane) != slot; });
        std::vector<int>& deep = raised[0];
        deep.clear();
        // stable_partition keeps the flat objects in list order before the raised polygons of the
        // run.
        const auto flatEnd = std::stable_partition(run, end, [&](int i) {
            const TZYBMapObjectMem& o = list[size_t(i)];
            return !(o.Kind == cPolygon && renderer.Raised(o));
        });
        deep.assign(flatEnd, end);
        // The raised polygons go into slot 0 of a plane list for the renderer's DepthOrder, and
        // its order is written back after the flat ones.
        renderer.DepthOrder(raised, 0);
        std::copy(deep.begin(), deep.end(), flatEnd);
        run = end;
    }
}

int TGeovant::LocateAt(float X, float Y)
{
    bool found = FindObjectsAt(X, Y);
    int taken = -1;
    if (found) {
        if (!FFilter) {
            // Without a filter the object drawn last, the topmost, is taken.
            taken = FoundObjects.back();
        } else {
            // From the top down, the first object that still passes the filter and its handler is
            // taken.
            for (auto it = FoundObjects.rbegin(); it != FoundObjects.rend(); ++it) {
                const TZybMapList& list = Objects();
                if (*it < 0 || size_t(*it) >= list.size())
                    continue;
                const TZYBMapObjectMem& o = list[size_t(*it)];
                bool visible = IsFilterType(o.TypeCode);
                if (visible && OnFilteredObject)
                    OnFilteredObject(o, visible);
                if (visible) {
                    taken = *it;
                    break;
                }
            }
            found = taken >= 0;
        }
    }
    if (taken >= 0)
        EditObject(taken);
    else
        BufferActive = false;
    FireEvent(OnAfterLocate, *this, found);
    if (ReloadPropertyFrame)
        ReloadPropertyFrame();
    return taken;
}

// ---- Snapping -------------------------------------------------------------------------

void TGeovant::SnapToVertex(float& X, float& Y)
{
    if (!Options.ShowPointsObject())
        return;
    float px = X, py = Y;
    MapToScreen(px, py);
    // Pointer and vertices are compared in whole screen pixels.
    const int pointerX = MapRound(px), pointerY = MapRound(py);
    const double s = SafeScale();
    // The visible window in map units, from its origin and the widget size ×100/scale, padded by 3
    // units on each side.
    const float x1 = FData.Header.XWind - 3, y1 = FData.Header.YWind - 3;
    const float x2 = float(FData.Header.XWind + width() * 100.0 / s + 3);
    const float y2 = float(FData.Header.YWind + height() * 100.0 / s + 3);
    TPlaneLists lists, lists3D;
    // The redraw keeps its own clip rectangle.
    const TSingleRect clipWas = ClipRect();
    CollectVisible(lists, true, x1, y1, x2, y2, PlaneCount - 1, lists3D);
    // Half the side of the catch square: with SizeRect 4 a vertex within 7 px on both axes snaps.
    const int half = Options.SizeRect() + 3;
    const TZybMapList& objects = Objects();
    std::optional<TSinglePoint> snapped;
    // Top-down: the highest plane first, and within a plane what is drawn last.
    for (int slot = PlaneCount - 1; slot >= 0 && !snapped; --slot) {
        // Within a slot the 3D list is searched before the flat list.
        for (const std::vector<int>* l : {&lists3D[size_t(slot)], &lists[size_t(slot)]}) {
            for (auto it = l->rbegin(); it != l->rend() && !snapped; ++it) {
                const int i = *it;
                // The object in the edit buffer is skipped, so it never snaps to its own vertices.
                if (i == BufferIndex || i < 0 || size_t(i) >= objects.size())
                    continue;
                const TZYBMapObjectMem& o = objects[size_t(i)];
                if ((o.Kind != cPolygon && o.Kind != cLine) || !o.Points || !ObjectInClip(objects, i))
                    continue;
                // The first vertex in point order inside the square wins, not the nearest.
                for (const TZybMapPoint& v : *o.Points) {
                    float vx = v.X, vy = v.Y;
                    MapToScreen(vx, vy);
                    if (std::abs(MapRound(vx) - pointerX) <= half && std::abs(MapRound(vy) - pointerY) <= half) {
                        snapped = v;
                        break;
                    }
                }
            }
            if (snapped)
                break;
        }
    }
    FRenderer->SetClip(clipWas);
    if (snapped) {
        X = snapped->X;
        Y = snapped->Y;
    }
}

// ---- Screen rectangle -------------------------------------------------------------------

void TGeovant::ObjectScreenRect(const TZYBMapObjectMem& o, TRect& rect)
{
    // Map box to pixels, with min and max taken after the conversion so the rectangle stays
    // ordered.
    const auto toPixels = [this](const TBox& b) {
        float x1 = b.X1, y1 = b.Y1, x2 = b.X2, y2 = b.Y2;
        MapToScreen(x1, y1);
        MapToScreen(x2, y2);
        return TRect{MapRound(std::min(x1, x2)), MapRound(std::min(y1, y2)), MapRound(std::max(x1, x2)),
                     MapRound(std::max(y1, y2))};
    };
    const auto join = [](TRect& r, const TRect& other) {
        r.Left = std::min(r.Left, other.Left);
        r.Top = std::min(r.Top, other.Top);
        r.Right = std::max(r.Right, other.Right);
        r.Bottom = std::max(r.Bottom, other.Bottom);
    };

    // A group covers its frame joined with the rectangles of its note and group children, found
    // recursively.
    if (o.Kind == cGroup) {
        rect = toPixels(cornersBox(o.Frame));
        if (o.Children)
            for (const TZYBMapObjectMem& child : *o.Children)
                if (child.Kind == cZametka || child.Kind == cGroup) {
                    TRect r;
                    ObjectScreenRect(child, r);
                    join(rect, r);
                }
    } else if (o.Kind == cZametka) {
        // A note is centred on its point, or on frame corner 0 without note data; the margin is
        // the icon size × FSizeFactor plus 30 px and is also kept for the index query in
        // FindObjectsAt.
        float x = o.Note ? o.Note->X : o.Frame[0].X, y = o.Note ? o.Note->Y : o.Frame[0].Y;
        MapToScreen(x, y);
        const TBitmap icon = o.Note ? Painter().NoteIcon(o.Note->LibName, o.Note->IconName) : TBitmap();
        const QPoint margin{MapRound(icon.Width() * double(FSizeFactor) + 30),
                            MapRound(icon.Height() * double(FSizeFactor) + 30)};
        SetNoteMargin(margin);
        const int cx = MapRound(x), cy = MapRound(y);
        rect = {cx - margin.x(), cy - margin.y(), cx + margin.x(), cy + margin.y()};
    } else {
        // Other kinds start from frame corners 0 and 2.
        TBox b{o.Frame[0].X, o.Frame[0].Y, o.Frame[2].X, o.Frame[2].Y};
        if (o.Kind == cText) {
            b = cornersBox(o.Frame);
            // Text gets an uneven pad: 10 units left, 5 up, 25 right and 8 down.
            b = {b.X1 - 10, b.Y1 - 5, b.X2 + 25, b.Y2 + 8};
        } else if ((o.Kind == cBezier || o.Kind == cEllipse || o.Kind == cBezierFill) && o.Points &&
                   !o.Points->empty()) {
            const TZybPoints& p = *o.Points;
            b = {p[0].X, p[0].Y, p[0].X, p[0].Y};
            for (const TZybMapPoint& q : p) {
                b.X1 = std::min(b.X1, q.X);
                b.Y1 = std::min(b.Y1, q.Y);
                b.X2 = std::max(b.X2, q.X);
                b.Y2 = std::max(b.Y2, q.Y);
            }
            const float w = o.Pen.Width / 2;
            b = {b.X1 - w, b.Y1 - w, b.X2 + w, b.Y2 + w};
        }
        if (o.Kind == cPolygon && Shown3D()) {
            const float h = HitHeight(o);
            if (h > 0) {
                const double a = radians(Options.View3DAngle());
                // The box is stretched only toward the roof offset of h + 1: h = 9 at 45° gives
                // about 7 right and 7 up.
                const float dx = float(MapRoundValue((h + 1) * std::cos(a)));
                const float dy = float(MapRoundValue(-(h + 1) * std::sin(a)));
                b = {std::min(b.X1, b.X1 + dx), std::min(b.Y1, b.Y1 + dy), std::max(b.X2, b.X2 + dx),
                     std::max(b.Y2, b.Y2 + dy)};
            }
        }
        // Lines with bit 1 of the pen flags set get a full pen width on each side.
        if (o.Kind == cLine && (o.Pen.Flags & 1) != 0)
            b = {b.X1 - o.Pen.Width, b.Y1 - o.Pen.Width, b.X2 + o.Pen.Width, b.Y2 + o.Pen.Width};
        rect = toPixels(b);
    }

    // Grown by SizeRect + 8 px all round, then clamped to the widget at the end.
    const int grow = Options.SizeRect() + 8;
    rect = {rect.Left - grow, rect.Top - grow, rect.Right + grow, rect.Bottom + grow};
    if (o.HasAddress == 1) {
        // Room for the house number drawn about the centre.
        const QSizeF box = HouseNumberBox();
        const int needW = MapRound(box.width()), needH = MapRound(box.height());
        // Widened about its centre: width 20 and needW 50 give Left = cx - 25 and Right = Left +
        // 50.
        if (rect.Width() < needW) {
            const int cx = rect.Left + rect.Width() / 2;
            rect.Left = cx - needW / 2;
            rect.Right = rect.Left + needW;
        }
        if (rect.Height() < needH) {
            const int cy = rect.Top + rect.Height() / 2;
            rect.Top = cy - needH / 2;
            rect.Bottom = rect.Top + needH;
        }
    }
    rect = {std::clamp(rect.Left, 0, width()), std::clamp(rect.Top, 0, height()), std::clamp(rect.Right, 0, width()),
            std::clamp(rect.Bottom, 0, height())};
}
