#pragma once
// Drawing a Bézier curve (iBezier) or a filled one (iBezierFill). The first
// left press puts the four points of a segment there; each further left press
// starts the next segment with its two control points and its end at the
// pointer. The second control point and the end follow the pointer after a
// press of either button. The finish is that of polygons: a right press
// (right-button rule) or a double click (double-click rule), which drops the
// segment its own press started.
#include "map/tools/CreateInstrument.h"

class TBezierInstrument : public TCreateInstrument {
public:
    using TCreateInstrument::TCreateInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton) const override { return true; }
    void MouseMove(TShiftState shift) override;
    bool DoubleClick() override;

protected:
    bool Tidy(TZYBMapObjectMem& object) override;
    void DropMoving(TZybPoints& points) override;

private:
    // The second control point and the end of the last segment.
    void Follow(TSinglePoint p);
};
