#include "map/render/Extrusion.h"

#include <algorithm>

namespace {

int64_t cross(TPoint a, TPoint b)
{
    return int64_t(a.X) * b.Y - int64_t(a.Y) * b.X;
}

TPoint edge(std::span<const TPoint> points, size_t j)
{
    const TPoint a = points[j], b = points[(j + 1) % points.size()];
    return {b.X - a.X, b.Y - a.Y};
}

// +1 or -1 by the turning direction of a convex footprint, 0 for any other:
// every turn the same way, and the edges go round once.
int convexTurn(std::span<const TPoint> points)
{
    int turn = 0;
    int xFlips = 0, yFlips = 0;
    int64_t lastX = 0, lastY = 0;
    const size_t n = points.size();
    for (size_t j = 0; j < n; ++j) {
        const TPoint e = edge(points, j);
        const int64_t c = cross(e, edge(points, (j + 1) % n));
        if (c != 0) {
            const int t = c > 0 ? 1 : -1;
            if (turn != 0 && t != turn)
                return 0;
            turn = t;
        }
        if (e.X != 0) {
            xFlips += lastX != 0 && (lastX > 0) != (e.X > 0);
            lastX = e.X;
        }
        if (e.Y != 0) {
            yFlips += lastY != 0 && (lastY > 0) != (e.Y > 0);
            lastY = e.Y;
        }
    }
    return xFlips <= 2 && yFlips <= 2 ? turn : 0;
}

} // namespace

TPoint TZybExtrusion::RoofOffset(int32_t height, int angle)
{
    return RotatePoint(TPoint{height, 0}, TPoint{0, 0}, angle);
}

bool TZybExtrusion::Build(std::span<const TPoint> footprint, int32_t height, int angle,
                          const std::pair<QPointF, QPointF>& reference)
{
    FRoof.clear();
    FWalls.clear();
    if (footprint.size() > size_t(MaxPoints))
        return false;
    const TPoint shift = RoofOffset(height, angle);
    for (const TPoint& p : footprint)
        FRoof.push_back({p.X + shift.X, p.Y + shift.Y});
    // The reference line lies 10^9 units away, so only double keeps the
    // keys of neighbouring walls apart.
    const TExtPoint a{reference.first.x(), reference.first.y()};
    const TExtPoint b{reference.second.x(), reference.second.y()};
    const auto single = [](TPoint p) { return TSinglePoint{float(p.X), float(p.Y)}; };
    const size_t n = footprint.size();
    const int turn = convexTurn(footprint);
    for (size_t j = 0; j < n; ++j) {
        const size_t k = (j + 1) % n;
        TZybWall wall;
        wall.Corners = {FRoof[j], FRoof[k], footprint[k], footprint[j]};
        TSinglePoint cross;
        SegmentsCross(single(FRoof[j]), single(footprint[k]), single(FRoof[k]), single(footprint[j]), cross);
        wall.Key = PointLineDistance(a, b, TExtPoint{cross.X, cross.Y});
        // The roof leans across the edge, away from the outside.
        wall.Hidden = turn != 0 && ::cross(edge(footprint, j), shift) * turn < 0;
        FWalls.push_back(wall);
    }
    // Ascending by key, then drawn from the last: the farthest walls first.
    std::stable_sort(FWalls.begin(), FWalls.end(), [](const TZybWall& x, const TZybWall& y) { return x.Key < y.Key; });
    std::reverse(FWalls.begin(), FWalls.end());
    return true;
}
