/*
 * Press classification and dialog running for the placing tools, each checking that the map
 * survived the calls it makes.
 */
#include "map/tools/PlaceInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>

TPlaceInstrument::TPressTarget TPlaceInstrument::Target(TMouseButton button)
{
    if (button != mbLeft || !Map.Options.mpEdit())
        return TPressTarget::Nothing;
    const QPointer<TGeovant> map(&Map);
    const TSinglePoint at = Map.PressMapPos();
    const int found = Map.LocateAt(at.X, at.Y);
    // Checked after LocateAt, so a map gone meanwhile yields Nothing instead of a read through a
    // dead reference.
    if (!map)
        return TPressTarget::Nothing;
    return found >= 0 && Map.Buffer.Kind == FKind ? TPressTarget::Existing : TPressTarget::New;
}

bool TPlaceInstrument::RunDialog(const std::function<void()>& dialog)
{
    const QPointer<TGeovant> map(&Map);
    dialog();
    if (!map)
        return false;
    Map.StateMouseDown = false;
    return true;
}
