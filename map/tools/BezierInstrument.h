#pragma once
// Drawing a Bézier curve (iBezier) or a filled one (iBezierFill). The first
// left press puts the four points of a segment there; each further left press
// starts the next segment with its two control points and its end at the
// pointer. The second control point and the end follow the pointer.
#include "map/tools/PathInstrument.h"

class TBezierInstrument : public TPathInstrument {
public:
    using TPathInstrument::TPathInstrument;

protected:
    TZybPoints FirstPoints(TSinglePoint at) const override;
    void Extend(TZybPoints& points, TSinglePoint at) override;
    bool Follow(TZybPoints& points, TSinglePoint p) override;
    bool Tidy(TZYBMapObjectMem& object) override;
    void DropMoving(TZybPoints& points) override;
};
