#include "map/render/Extrusion.h"

#include <algorithm>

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
    for (size_t j = 0; j < n; ++j) {
        const size_t k = (j + 1) % n;
        TZybWall wall;
        wall.Corners = {FRoof[j], FRoof[k], footprint[k], footprint[j]};
        TSinglePoint cross;
        SegmentsCross(single(FRoof[j]), single(footprint[k]), single(FRoof[k]), single(footprint[j]), cross);
        wall.Key = PointLineDistance(a, b, TExtPoint{cross.X, cross.Y});
        FWalls.push_back(wall);
    }
    // Ascending by key, then drawn from the last: the farthest walls first.
    std::stable_sort(FWalls.begin(), FWalls.end(), [](const TZybWall& x, const TZybWall& y) { return x.Key < y.Key; });
    std::reverse(FWalls.begin(), FWalls.end());
    return true;
}
