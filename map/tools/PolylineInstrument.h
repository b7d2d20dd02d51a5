#pragma once
// Drawing a polygon (iPolygon) or a line (iLine), whose nodes the painter
// marks. The first left press fixes the first vertex and starts the next,
// which follows the pointer; each further left press fixes it and starts
// another. Fixed vertices are snapped onto nearby vertices of other objects.
// A polygon of two vertices is kept as a line.
#include "map/tools/PathInstrument.h"

class TPolylineInstrument : public TPathInstrument {
public:
    using TPathInstrument::TPathInstrument;

    bool MarksNodes() const override { return true; }

protected:
    TZybPoints FirstPoints(TSinglePoint at) const override;
    void Extend(TZybPoints& points, TSinglePoint at) override;
    bool Follow(TZybPoints& points, TSinglePoint p) override;
    bool Tidy(TZYBMapObjectMem& object) override;
    void DropMoving(TZybPoints& points) override;
};
