#include "map/tools/PolylineInstrument.h"

#include "map/control/Geovant.h"

#include <algorithm>

void TPolylineInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (!Map.Options.mpEdit())
        return;
    const TSinglePoint at = Map.PressMapPos();
    if (button == mbRight) {
        if (Map.Options.CancelAction() != zybRightButton || !Hold())
            return;
        Points().back() = Snapped(at);
        Finish();
        return;
    }
    if (!Hold()) {
        Begin({Snapped(at), at});
        return;
    }
    const TRect before = ScreenRect();
    TZybPoints& points = Points();
    points.back() = Snapped(at);
    points.push_back(at);
    Repost(before);
}

void TPolylineInstrument::MouseMove(TShiftState)
{
    if (!Hold())
        return;
    const TSinglePoint pointer = Pointer();
    if (Points().empty() || Points().back() == pointer)
        return;
    const TRect before = ScreenRect();
    Points().back() = pointer;
    Repost(before);
}

bool TPolylineInstrument::DoubleClick()
{
    Finish();
    return true;
}

bool TPolylineInstrument::Tidy(TZYBMapObjectMem& object)
{
    TZybPoints& points = *object.Points;
    // The press of a double click put a vertex where the last one already is.
    if (points.size() > 1 && points.back() == points[points.size() - 2])
        points.pop_back();
    if (object.Kind == cPolygon && points.size() == 2)
        object.Kind = cLine;
    return points.size() >= 2 &&
           std::any_of(points.begin(), points.end(), [&](const TSinglePoint& p) { return !(p == points.front()); });
}

void TPolylineInstrument::DropMoving(TZybPoints& points)
{
    if (!points.empty())
        points.pop_back();
}
