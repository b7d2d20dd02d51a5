/*
 * Drags the view: a press announces OnBeforeScroll and stores the view centre and the press pixel,
 * each move recentres the view on that centre shifted by the pointer's offset, and the release
 * announces OnAfterScroll.
 */
#include "map/tools/HandInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>
#include <QScopedValueRollback>

void THandInstrument::MouseDown(TMouseButton, TShiftState)
{
    FDragging = true;
    const QPointer<TGeovant> map(&Map);
    FireEvent(Map.OnBeforeScroll, Map);
    // The OnBeforeScroll handler may destroy the map; the QPointer stops any further work on it
    // then.
    if (!map)
        return;
    float cx = 0, cy = 0;
    Map.GetViewCenter(cx, cy);
    FCentre = {cx, cy};
    FPress = Map.PressPos();
}

void THandInstrument::MouseMove(TShiftState)
{
    if (!FDragging || FMoving)
        return;
    // FMoving blocks a nested move while CenterAt runs.
    const QScopedValueRollback moving(FMoving, true);
    const double s = Map.SafeScale();
    const QPoint pointer = Map.MousePos();
    // Pixels become map units as offset times 100 over the scale: 50 pixels at scale 200 give 25
    // units, subtracted so the map follows the pointer.
    const double a = (pointer.x() - FPress.x()) * 100.0 / s;
    const double b = (pointer.y() - FPress.y()) * 100.0 / s;
    const double x = FCentre.X - a;
    const double y = FCentre.Y - b;
    // With LockScrollOutMap set, a centre outside the map's bounds leaves the view where it is.
    if (Map.Options.LockScrollOutMap() &&
        (x < Map.MapMinX() || x > Map.MapMaxX() || y < Map.MapMinY() || y > Map.MapMaxY()))
        return;
    Map.CenterAt(float(x), float(y), Map.Scale());
}

void THandInstrument::MouseUp(TMouseButton, TShiftState, bool)
{
    if (!FDragging)
        return;
    FDragging = false;
    FireEvent(Map.OnAfterScroll, Map);
}
