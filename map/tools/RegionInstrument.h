#pragma once
// Selecting a region: iRegion a polygon, iRegionRect a rectangle, over the
// map's region points. The polygon starts at a left press, takes a point at
// each further press and follows the pointer after a press of either button;
// it ends with OnAfterRegion on a right press (right-button rule) or a double
// click (double-click rule). The rectangle is dragged open from a press and
// ends at the release. Every change tells OnRegion the objects inside;
// choosing another instrument drops the points.
#include "map/tools/Instrument.h"

class TRegionInstrument : public TMapInstrument {
public:
    TRegionInstrument(TGeovant& map, bool polygon) : TMapInstrument(map), FPolygon(polygon) {}

    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton button) const override { return button == mbLeft || FPolygon; }
    void MouseMove(TShiftState shift) override;
    // The rectangle's events need the pointer in the work area; elsewhere the
    // region is only dropped.
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    bool DoubleClick() override;
    void Reset() override;

    bool Polygon() const { return FPolygon; }
    // OnRegion and OnAfterRegion with the objects inside the region; the
    // selection is computed only for an event that is set.
    void DoRegion();
    void DoAfterRegion();

private:
    // OnAfterRegion, then the region is dropped and the control repaints.
    void End();

    bool FPolygon;
    bool FDrawing = false;
};
