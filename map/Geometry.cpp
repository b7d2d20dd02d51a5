/*
 * Plane geometry helpers for the map: point-to-segment and point-to-line distance, rectangle union
 * and fitting, edge outcodes, angles, rotation, segment crossing, point-in-polygon, world-to-pixel
 * conversion and polyline clipping. Two byte-level helpers sit with them: a bitmap info-header
 * reader and a byte hash. The functions keep no state and do not call each other in any fixed
 * order. Several pass intermediate results through MapRoundValue or MapRound before comparing or
 * returning them.
 */
#include "map/Geometry.h"

#include "map/MapRound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr double degToRad = std::numbers::pi / 180.0;

template <typename Point, typename Coord>
uint8_t outCodeOf(Point p, Coord x1, Coord y1, Coord x2, Coord y2)
{
    // Bit 1 means left of x1, 4 right of x2, 2 above y1 and 8 below y2. A point lying on an edge
    // counts as inside, and two points that share a bit lie beyond the same edge.
    uint8_t code = 0;
    if (p.X < x1)
        code |= 1;
    else if (p.X > x2)
        code |= 4;
    if (p.Y < y1)
        code |= 2;
    else if (p.Y > y2)
        code |= 8;
    return code;
}

} // namespace

bool PointNearSegment(TSinglePoint P1, TSinglePoint P2, TSinglePoint P, float Tolerance)
{
    const double half = Tolerance / 2.0;
    // The bounding box is widened by half the tolerance, or by 0.5 when the tolerance is 0. The
    // rounded distance to the infinite line must then not exceed half. With tolerance 4, segment
    // (0,0)–(10,0) and point (5,2): the point is inside the box, and d = |5·0 − 2·10| / 10 = 2 ≤
    // 2, so the result is true.
    const double t = Tolerance == 0 ? 0.5 : half;
    if (P.X < std::min(P1.X, P2.X) - t || P.X > std::max(P1.X, P2.X) + t
        || P.Y < std::min(P1.Y, P2.Y) - t || P.Y > std::max(P1.Y, P2.Y) + t)
        return false;
    const double dx = double(P2.X) - P1.X;
    const double dy = double(P2.Y) - P1.Y;
    double len = std::hypot(dx, dy);
    // For a zero-length segment the cross product is 0, so d is 0 and the point counts as near
    // whenever it falls inside the widened box.
    if (len == 0)
        len = 0.001;
    const double d = std::fabs((double(P.X) - P1.X) * dy - (double(P.Y) - P1.Y) * dx) / len;
    return MapRoundValue(d) <= half;
}

double PointLineDistance(TExtPoint A, TExtPoint B, TExtPoint P)
{
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    double len = std::hypot(dx, dy);
    // The distance is to the infinite line through A and B, not to the segment. When A and B
    // coincide it comes out as 0.
    if (len == 0)
        len = 0.00001;
    return MapRoundValue(std::fabs((P.X - A.X) * dy - (P.Y - A.Y) * dx) / len);
}

TRect UnionRects(std::span<const TRect> rects)
{
    // An empty span gives a default TRect. Each edge is combined on its own, so the result is a
    // true union only for rectangles with Left ≤ Right and Top ≤ Bottom.
    if (rects.empty())
        return {};
    TRect r = rects.front();
    for (const TRect& q : rects.subspan(1)) {
        r.Left = std::min(r.Left, q.Left);
        r.Top = std::min(r.Top, q.Top);
        r.Right = std::max(r.Right, q.Right);
        r.Bottom = std::max(r.Bottom, q.Bottom);
    }
    return r;
}

std::optional<TBmpInfo> ReadBmpInfo(QIODevice& stream)
{
    constexpr qint64 fileHeader = 14;
    constexpr qint64 infoBytes = 44;
    // Needs an open, random-access device holding at least 58 bytes. After the call the device is
    // positioned past the bytes read.
    if (!stream.isOpen() || stream.isSequential() || stream.size() < fileHeader + infoBytes)
        return std::nullopt;
    if (!stream.seek(fileHeader))
        return std::nullopt;
    const QByteArray b = stream.read(infoBytes);
    if (b.size() != infoBytes)
        return std::nullopt;
    // Values are decoded little-endian at offsets within the read block; Width, at offset 4, comes
    // from bytes 18–21 of the file.
    const auto u8 = [&](int i) { return uint32_t(uint8_t(b[i])); };
    const auto u16 = [&](int i) { return uint16_t(u8(i) | (u8(i + 1) << 8)); };
    const auto u32 = [&](int i) { return u8(i) | (u8(i + 1) << 8) | (u8(i + 2) << 16) | (u8(i + 3) << 24); };
    const auto i32 = [&](int i) { return std::bit_cast<int32_t>(u32(i)); };
    TBmpInfo info;
    info.Size = u32(0);
    info.Width = i32(4);
    info.Height = i32(8);
    info.Planes = u16(12);
    info.BitCount = u16(14);
    info.Compression = u32(16);
    info.SizeImage = u32(20);
    info.XPelsPerMeter = i32(24);
    info.YPelsPerMeter = i32(28);
    info.ClrUsed = u32(32);
    info.ClrImportant = u32(36);
    // Following takes the four bytes after the first 40 that are decoded above.
    info.Following = u32(40);
    return info;
}

uint32_t HashBytes(const void* data, size_t n)
{
    // Each step reads the 32-bit word that starts at the byte. The key is read
    // as if copied with three zero bytes after it: the last words take zeros as
    // their missing high bytes and nothing past the key is touched.
    const auto* key = static_cast<const uint8_t*>(data);
    const auto at = [&](size_t i) { return i < n ? uint32_t(key[i]) : 0u; };
    uint32_t h = 0;
    // For the key {0x01, 0x02}: at k = 0, w = 0x0201 and h = 0x0201. At k = 1, w = 0x02 and h =
    // rotl(0x0201, 5) ^ 2 = 0x4022. An empty key gives 0.
    for (size_t k = 0; k < n; ++k) {
        const uint32_t w = at(k) | (at(k + 1) << 8) | (at(k + 2) << 16) | (at(k + 3) << 24);
        h = std::rotl(h, 5) ^ w;
    }
    return h;
}

void MinMax(std::span<const float> values, float& Min, float& Max)
{
    // For an empty span Min and Max are left untouched.
    if (values.empty())
        return;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    Min = *lo;
    Max = *hi;
}

TRect FitGraphic(const TRect& Rect, QSize graphic, bool Stretch)
{
    if (graphic.isEmpty())
        return Rect;
    const int gw = graphic.width();
    const int gh = graphic.height();
    double factor = 1;
    // The graphic is scaled only down unless Stretch is set, its aspect ratio is kept and it is
    // centred. For a graphic of 200×100 in a rect from (0,0) that is 100 wide and 50 high, the
    // factor is 0.5. That gives hw = 50, hh = 25 and a centre of (50, 25), so the result is
    // (0,0,100,50).
    if (gw > Rect.Width() || gh > Rect.Height() || Stretch)
        factor = std::min(double(Rect.Width()) / gw, double(Rect.Height()) / gh);
    // Halving truncates, so an odd scaled size loses one pixel: 101 becomes 2·50.
    const int32_t hw = MapRound(gw * factor) / 2;
    const int32_t hh = MapRound(gh * factor) / 2;
    // The sum is formed in 64 bits so that large coordinates cannot overflow before halving.
    const int32_t cx = int32_t((int64_t(Rect.Left) + Rect.Right) / 2);
    const int32_t cy = int32_t((int64_t(Rect.Top) + Rect.Bottom) / 2);
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

uint8_t OutCode(const TRect& Rect, TPoint P)
{
    return outCodeOf(P, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

uint8_t OutCode(const TSingleRect& Rect, TSinglePoint P)
{
    return outCodeOf(P, Rect.X1, Rect.Y1, Rect.X2, Rect.Y2);
}

bool PointInRect(const TRect& Rect, TPoint P)
{
    return OutCode(Rect, P) == 0;
}

bool PointInRect(const TSingleRect& Rect, TSinglePoint P)
{
    return OutCode(Rect, P) == 0;
}

bool SegmentMayCrossRect(const TRect& Rect, TPoint P1, TPoint P2)
{
    // The only segments ruled out are those whose two ends lie beyond the same edge. A true result
    // may still miss the rectangle, for example when the segment passes near a corner.
    return (OutCode(Rect, P1) & OutCode(Rect, P2)) == 0;
}

bool SegmentMayCrossRect(const TSingleRect& Rect, TSinglePoint P1, TSinglePoint P2)
{
    return (OutCode(Rect, P1) & OutCode(Rect, P2)) == 0;
}

float VectorAngle(TSinglePoint P1, TSinglePoint P2)
{
    const double dx = double(P2.X) - P1.X;
    const double dy = double(P2.Y) - P1.Y;
    // Y grows downward, so an upward vector gives 90 and angles turn counterclockwise on screen.
    // Two equal points give 270.
    if (dx == 0)
        return dy < 0 ? 90.0f : 270.0f;
    if (dy == 0)
        return dx > 0 ? 0.0f : 180.0f;
    // For (0,0)→(1,−1), atan2(1, 1) gives 45 degrees.
    double a = std::atan2(-dy, dx) / degToRad;
    if (a < 0)
        a += 360;
    const float f = float(a);
    // Rounding to float can turn a value just below 360 into 360.0f; it is wrapped to 0 so that
    // the range stays [0, 360).
    return f >= 360.0f ? 0.0f : f;
}

TExtPoint RotatePoint(TExtPoint P, TExtPoint Centre, double Angle)
{
    const double a = Angle * degToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double x = P.X - Centre.X;
    const double y = P.Y - Centre.Y;
    // With Angle 90, the point (1,0) about the origin goes to (0,−1), upward in a y-down frame.
    // This is the same sense as VectorAngle.
    return {Centre.X + x * c + y * s, Centre.Y - x * s + y * c};
}

TSinglePoint RotatePoint(TSinglePoint P, TSinglePoint Centre, double Angle)
{
    const TExtPoint r = RotatePoint(TExtPoint{P.X, P.Y}, TExtPoint{Centre.X, Centre.Y}, Angle);
    return {float(r.X), float(r.Y)};
}

TPoint RotatePoint(TPoint P, TPoint Centre, double Angle)
{
    const TExtPoint r = RotatePoint(TExtPoint{double(P.X), double(P.Y)},
                                    TExtPoint{double(Centre.X), double(Centre.Y)}, Angle);
    return {MapRound(r.X), MapRound(r.Y)};
}

void SortIntegers(std::span<int32_t> values, int low, int high)
{
    // Both bounds are clamped into the span and high is inclusive. An empty span makes high −1, so
    // the function returns.
    low = std::max(low, 0);
    high = std::min<int64_t>(high, int64_t(values.size()) - 1);
    if (low >= high)
        return;
    std::sort(values.begin() + low, values.begin() + high + 1);
}

TSinglePoint PointAlong(TSinglePoint P1, TSinglePoint P2, double Distance)
{
    const double dx = double(P2.X) - P1.X;
    const double dy = double(P2.Y) - P1.Y;
    // The length is rounded first. A Distance greater than the length gives a point beyond P2, a
    // negative one goes back past P1, and a rounded length of 0 returns P1.
    const double len = MapRoundValue(std::hypot(dx, dy));
    if (len == 0)
        return P1;
    return {float(P1.X + dx * Distance / len), float(P1.Y + dy * Distance / len)};
}

float Distance(TSinglePoint P1, TSinglePoint P2)
{
    return float(std::hypot(double(P2.X) - P1.X, double(P2.Y) - P1.Y));
}

bool SegmentsCross(TSinglePoint P1, TSinglePoint P2, TSinglePoint P3, TSinglePoint P4, TSinglePoint& P)
{
    // P is zeroed so that it is set even when the result is false. Parallel or collinear segments
    // give d == 0 and false.
    P = {};
    const double ax = double(P2.X) - P1.X, ay = double(P2.Y) - P1.Y;
    const double bx = double(P4.X) - P3.X, by = double(P4.Y) - P3.Y;
    const double d = ax * by - ay * bx;
    if (d == 0)
        return false;
    const double cx = double(P3.X) - P1.X, cy = double(P3.Y) - P1.Y;
    const double t = (cx * by - cy * bx) / d;
    const double u = (cx * ay - cy * ax) / d;
    // The inequalities are strict, so segments that only touch at an end do not count. For
    // (0,0)–(2,2) against (0,2)–(2,0), d = −8 and t = u = 0.5, so P = (1,1).
    if (!(t > 0 && t < 1 && u > 0 && u < 1))
        return false;
    P = {float(P1.X + t * ax), float(P1.Y + t * ay)};
    return true;
}

bool PointInPolygon(std::span<const TSinglePoint> points, float X, float Y)
{
    if (points.empty())
        return false;
    // Uses the even-odd rule, with the last point joined back to the first. Horizontal edges are
    // skipped. An edge counts only when Y lies in (lo.Y, hi.Y], so a vertex shared by two edges is
    // counted once. A crossing counts when it lies at or to the right of X.
    bool inside = false;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const TSinglePoint a = points[i];
        const TSinglePoint b = points[(i + 1) % n];
        if (a.Y == b.Y || (a.Y < Y && b.Y < Y))
            continue;
        const TSinglePoint lo = a.Y < b.Y ? a : b;
        const TSinglePoint hi = a.Y < b.Y ? b : a;
        if (Y <= lo.Y || Y > hi.Y)
            continue;
        const double t = (double(Y) - a.Y) / (double(b.Y) - a.Y);
        if (double(X) <= a.X + t * (double(b.X) - a.X))
            inside = !inside;
    }
    return inside;
}

namespace {

TPoint toPixel(TSinglePoint p, float XWind, float YWind, float k)
{
    // The window origin is subtracted before scaling by k, so k is in pixels per world unit.
    const float x = (p.X - XWind) * k;
    const float y = (p.Y - YWind) * k;
    return {MapRound(x), MapRound(y)};
}

} // namespace

void PointsToScreen(std::span<const TSinglePoint> points, float XWind, float YWind, float k,
                    std::span<TPoint> out)
{
    const size_t n = std::min(points.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = toPixel(points[i], XWind, YWind, k);
}

int PolyToScreen(std::span<const TSinglePoint> points, float XWind, float YWind, float k,
                 std::span<TPoint> out)
{
    const size_t n = std::min(points.size(), out.size());
    // Ten points or fewer are all converted. Beyond that, each pixel is written into the next slot
    // but kept only when its Manhattan distance to the last kept pixel exceeds 1; otherwise the
    // next pixel overwrites it. For pixels (0,0), (1,0) and (3,0), the pair (0,0) and (3,0) is
    // kept.
    if (n <= 10) {
        PointsToScreen(points.first(n), XWind, YWind, k, out);
        return int(n);
    }
    out[0] = toPixel(points[0], XWind, YWind, k);
    size_t kept = 1;
    for (size_t i = 1; i < n; ++i) {
        const TPoint p = toPixel(points[i], XWind, YWind, k);
        out[kept] = p;
        const int64_t d = std::llabs(int64_t(p.X) - out[kept - 1].X) + std::llabs(int64_t(p.Y) - out[kept - 1].Y);
        if (d > 1)
            ++kept;
    }
    return int(kept);
}

void ClipPolyline(std::span<const TPoint> line, double X1, double Y1, double X2, double Y2,
                  std::vector<TExtPoint>& points, std::vector<int>& counts)
{
    // points holds the runs back to back, and counts[i] gives how many points run i has.
    points.clear();
    counts.clear();
    size_t runStart = 0;
    bool open = false;
    const auto close = [&] {
        if (!open)
            return;
        // A run left with fewer than two points is removed again.
        if (points.size() - runStart >= 2)
            counts.push_back(int(points.size() - runStart));
        else
            points.resize(runStart);
        open = false;
    };
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TExtPoint a{double(line[i].X), double(line[i].Y)};
        const TExtPoint b{double(line[i + 1].X), double(line[i + 1].Y)};
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        // Liang-Barsky: the parameter range of the segment inside the rectangle.
        double t0 = 0;
        double t1 = 1;
        bool inside = true;
        // p == 0 means the segment is parallel to that edge, and it lies wholly outside when q <
        // 0.
        const auto edge = [&](double p, double q) {
            if (p == 0) {
                if (q < 0)
                    inside = false;
                return;
            }
            const double t = q / p;
            if (p < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        };
        edge(-dx, a.X - X1);
        edge(dx, X2 - a.X);
        edge(-dy, a.Y - Y1);
        edge(dy, Y2 - a.Y);
        if (!inside || t0 > t1) {
            close();
            continue;
        }
        // A segment that enters from outside starts a new run.
        if (t0 > 0)
            close();
        if (!open) {
            runStart = points.size();
            points.push_back(t0 > 0 ? TExtPoint{a.X + t0 * dx, a.Y + t0 * dy} : a);
            open = true;
        }
        // Consecutive segments inside the rectangle share an end, so only b is added. For a
        // rectangle from 0 to 10 on both axes and the line (−5,5), (5,5), (15,5), the result is
        // one run (0,5), (5,5), (10,5) and counts holds {3}.
        points.push_back(t1 < 1 ? TExtPoint{a.X + t1 * dx, a.Y + t1 * dy} : b);
        if (t1 < 1)
            close();
    }
    close();
}
