/*
 * Draws a box in two presses: the first left press begins it with four equal points, moves stretch
 * it from that corner, and any press while it is held stretches it to that spot and finishes it.
 */
#include "map/tools/BoxInstrument.h"

#include "map/control/Geovant.h"

void TBoxInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (!Map.Options.mpEdit())
        return;
    const TSinglePoint at = Map.PressMapPos();
    if (Hold()) {
        Stretch(at);
        Finish();
        return;
    }
    if (button == mbLeft)
        Begin({at, at, at, at});
}

void TBoxInstrument::MouseMove(TShiftState)
{
    if (Hold())
        Stretch(Pointer());
}

void TBoxInstrument::Stretch(TSinglePoint pointer)
{
    TZybPoints& points = Points();
    // Nothing is reposted when the shape no longer has four points or the pointer still sits on
    // the opposite corner.
    if (points.size() != 4 || points[2] == pointer)
        return;
    const TRect before = ScreenRect();
    const TSinglePoint start = points[0];
    points[1] = {pointer.X, start.Y};
    points[2] = pointer;
    points[3] = {start.X, pointer.Y};
    Repost(before);
}

bool TBoxInstrument::Tidy(TZYBMapObjectMem& object)
{
    const TZybPoints& points = *object.Points;
    return points.size() == 4 && points[0].X != points[2].X && points[0].Y != points[2].Y;
}
