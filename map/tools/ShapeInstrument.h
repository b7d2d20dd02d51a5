#pragma once
// Creating polygons and lines (iPolygon, iLine, whose nodes the painter marks)
// and Bézier curves (iBezier, iBezierFill): a double click finishes the shape.
#include "map/tools/Instrument.h"

class TShapeInstrument : public TMapInstrument {
public:
    TShapeInstrument(TGeovant& map, bool marksNodes) : TMapInstrument(map), FMarksNodes(marksNodes) {}

    bool MarksNodes() const override { return FMarksNodes; }
    bool DoubleClick() override { return true; }

private:
    bool FMarksNodes;
};
