/*
 * Vertex lists for polygon and line drawing keep the moving vertex last: Extend fixes it snapped
 * and appends a new one, Follow moves it, DropMoving removes it.
 */
#include "map/tools/PolylineInstrument.h"

#include <algorithm>

TZybPoints TPolylineInstrument::FirstPoints(TSinglePoint at) const
{
    return {Snapped(at), at};
}

void TPolylineInstrument::Extend(TZybPoints& points, TSinglePoint at)
{
    points.back() = Snapped(at);
    points.push_back(at);
}

bool TPolylineInstrument::Follow(TZybPoints& points, TSinglePoint p)
{
    if (points.empty() || points.back() == p)
        return false;
    points.back() = p;
    return true;
}

bool TPolylineInstrument::Tidy(TZYBMapObjectMem& object)
{
    TZybPoints& points = *object.Points;
    // The press of a double click put a vertex where the last one already is.
    if (points.size() > 1 && points.back() == points[points.size() - 2])
        points.pop_back();
    // Two vertices enclose nothing, so the shape is kept as a line.
    if (object.Kind == cPolygon && points.size() == 2)
        object.Kind = cLine;
    // Accepted only with two or more points not all at one spot; a lone press leaves one point
    // after the pop above and fails.
    return points.size() >= 2 &&
           std::any_of(points.begin(), points.end(), [&](const TSinglePoint& p) { return !(p == points.front()); });
}

void TPolylineInstrument::DropMoving(TZybPoints& points)
{
    if (!points.empty())
        points.pop_back();
}
