/*
 * Builds the selection region in the map's RegionPoints and reports the objects inside through the
 * map's OnRegion and OnAfterRegion handlers. FDrawing marks a region in progress; Reset clears
 * both it and the points. A polygon reports on each press that adds a point and on each move, a
 * rectangle only at release, and each handler call is followed by a check that the map still
 * exists.
 */
#include "map/tools/RegionInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>

namespace {

// The handler gets a copy: it may change the selection it is given.
void FireSelection(TGeovant& map, const std::function<void(TGeovant&, const std::vector<int>&)>& event)
{
    if (!event)
        return;
    map.SelectInRegion(map.RegionPoints);
    const std::vector<int> selection = map.SelectedObjects;
    event(map, selection);
}

} // namespace

void TRegionInstrument::DoRegion()
{
    FireSelection(Map, Map.OnRegion);
}

void TRegionInstrument::DoAfterRegion()
{
    FireSelection(Map, Map.OnAfterRegion);
}

void TRegionInstrument::MouseDown(TMouseButton button, TShiftState)
{
    std::vector<TSinglePoint>& points = Map.RegionPoints;
    const TSinglePoint at = Map.PressMapPos();
    if (!FPolygon) {
        points = {at, at, at, at};
        FDrawing = true;
        Map.update();
        return;
    }
    if (button == mbRight) {
        if (FDrawing && Map.Options.CancelAction() == zybRightButton)
            End();
        return;
    }
    if (points.empty()) {
        // Three copies of the press start a polygon; moves drag only the last point and each press
        // appends a new last one.
        points = {at, at, at};
        FDrawing = true;
    } else {
        points.push_back(at);
    }
    Map.update();
    DoRegion();
}

void TRegionInstrument::MouseMove(TShiftState)
{
    std::vector<TSinglePoint>& points = Map.RegionPoints;
    if (!FDrawing || points.size() < 2)
        return;
    const TSinglePoint p{Map.GetMouseMapX(), Map.GetMouseMapY()};
    if (FPolygon) {
        if (points.back() == p)
            return;
        points.back() = p;
        Map.update();
        DoRegion();
        return;
    }
    const TSinglePoint first = points.front();
    // Corners in order, e.g. first (10,20) and pointer (30,5) give (10,20),(30,20),(30,5),(10,5).
    points = {first, {p.X, first.Y}, p, {first.X, p.Y}};
    Map.update();
}

void TRegionInstrument::MouseUp(TMouseButton, TShiftState, bool inWorkArea)
{
    if (FPolygon || !FDrawing)
        return;
    if (inWorkArea) {
        // OnRegion may leave the map gone, so it is checked before OnAfterRegion and again before
        // the reset.
        const QPointer<TGeovant> map(&Map);
        DoRegion();
        if (!map)
            return;
        DoAfterRegion();
        if (!map)
            return;
    }
    Reset();
    Map.update();
}

bool TRegionInstrument::DoubleClick()
{
    if (!FPolygon)
        return false;
    if (FDrawing)
        End();
    return true;
}

void TRegionInstrument::End()
{
    const QPointer<TGeovant> map(&Map);
    DoAfterRegion();
    if (!map)
        return;
    Reset();
    Map.update();
}

void TRegionInstrument::Reset()
{
    Map.RegionPoints.clear();
    FDrawing = false;
}
