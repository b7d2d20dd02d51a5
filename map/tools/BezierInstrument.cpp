#include "map/tools/BezierInstrument.h"

#include "map/control/Geovant.h"

#include <algorithm>

void TBezierInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (!Map.Options.mpEdit())
        return;
    const TSinglePoint at = Map.PressMapPos();
    if (button == mbRight) {
        if (Map.Options.CancelAction() != zybRightButton || !Hold())
            return;
        Follow(Snapped(at));
        Finish();
        return;
    }
    if (!Hold()) {
        Begin({at, at, at, at});
        return;
    }
    const TRect before = ScreenRect();
    Points().insert(Points().end(), {at, at, at});
    Repost(before);
}

void TBezierInstrument::MouseMove(TShiftState)
{
    if (Hold())
        Follow(Pointer());
}

void TBezierInstrument::Follow(TSinglePoint p)
{
    TZybPoints& points = Points();
    if (points.size() < 4 || (points.back() == p && points[points.size() - 2] == p))
        return;
    const TRect before = ScreenRect();
    points[points.size() - 2] = p;
    points.back() = p;
    Repost(before);
}

bool TBezierInstrument::DoubleClick()
{
    Finish();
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
