#include "map/tools/BezierInstrument.h"

#include <algorithm>

TZybPoints TBezierInstrument::FirstPoints(TSinglePoint at) const
{
    return {at, at, at, at};
}

void TBezierInstrument::Extend(TZybPoints& points, TSinglePoint at)
{
    points.insert(points.end(), {at, at, at});
}

bool TBezierInstrument::Follow(TZybPoints& points, TSinglePoint p)
{
    if (points.size() < 4 || (points.back() == p && points[points.size() - 2] == p))
        return false;
    points[points.size() - 2] = p;
    points.back() = p;
    return true;
}

bool TBezierInstrument::Tidy(TZYBMapObjectMem& object)
{
    TZybPoints& points = *object.Points;
    // The press of a double click started a segment where the last one ends.
    const size_t n = points.size();
    if (n >= 7 && std::all_of(points.end() - 3, points.end(), [&](const TSinglePoint& p) { return p == points[n - 4]; }))
        points.resize(n - 3);
    return points.size() >= 4 && (points.size() - 1) % 3 == 0 &&
           std::any_of(points.begin(), points.end(), [&](const TSinglePoint& p) { return !(p == points.front()); });
}

void TBezierInstrument::DropMoving(TZybPoints& points)
{
    // The segment being drawn goes; a first one leaves no curve.
    points.resize(points.size() >= 7 ? points.size() - 3 : 1);
}
