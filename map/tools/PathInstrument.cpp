/*
 * Drives the shared path logic through the subclass hooks FirstPoints, Extend and Follow. Hold
 * tells whether a path is in progress, and every change goes through Repost with the screen rect
 * taken before it.
 */
#include "map/tools/PathInstrument.h"

#include "map/control/Geovant.h"

void TPathInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (!Map.Options.mpEdit())
        return;
    const TSinglePoint at = Map.PressMapPos();
    if (button == mbRight) {
        // A right press only acts under the right-button rule while a path is held; the end is
        // snapped to the press before Finish.
        if (Map.Options.CancelAction() != zybRightButton || !Hold())
            return;
        MoveEnd(Snapped(at));
        Finish();
        return;
    }
    if (!Hold()) {
        Begin(FirstPoints(at));
        return;
    }
    const TRect before = ScreenRect();
    Extend(Points(), at);
    Repost(before);
}

void TPathInstrument::MouseMove(TShiftState)
{
    // Without a held path, moves do nothing.
    if (Hold())
        MoveEnd(Pointer());
}

void TPathInstrument::MoveEnd(TSinglePoint p)
{
    const TRect before = ScreenRect();
    // When Follow reports the end already at the point, nothing is reposted.
    if (Follow(Points(), p))
        Repost(before);
}

bool TPathInstrument::DoubleClick()
{
    Finish();
    return true;
}
