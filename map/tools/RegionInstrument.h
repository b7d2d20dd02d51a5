#pragma once
// Selecting a region (iRegion, a polygon; iRegionRect, a rectangle) over the
// map's region points: a double click ends the polygon, and choosing another
// instrument drops the points.
#include "map/tools/Instrument.h"

class TRegionInstrument : public TMapInstrument {
public:
    TRegionInstrument(TGeovant& map, bool polygon) : TMapInstrument(map), FPolygon(polygon) {}

    bool DoubleClick() override { return FPolygon; }
    void Reset() override;

private:
    bool FPolygon;
};
