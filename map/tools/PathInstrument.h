#pragma once
// What the polygon and line tool and the Bézier tools share: the path starts
// at a left press and grows at each further one; its moving end follows the
// pointer after a press of either button. A right press (right-button rule)
// fixes the end where it is, snapped, and finishes; a double click
// (double-click rule) finishes without what its own press added.
#include "map/tools/CreateInstrument.h"

class TPathInstrument : public TCreateInstrument {
public:
    using TCreateInstrument::TCreateInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton) const override { return true; }
    void MouseMove(TShiftState shift) override;
    bool DoubleClick() override;

protected:
    // The points the first press sets.
    virtual TZybPoints FirstPoints(TSinglePoint at) const = 0;
    // A further press: what is fixed, and what starts, at the point.
    virtual void Extend(TZybPoints& points, TSinglePoint at) = 0;
    // The moving end (and what moves with it) onto the point; false when it is already there.
    virtual bool Follow(TZybPoints& points, TSinglePoint p) = 0;

private:
    // Follow, posted and redrawn.
    void MoveEnd(TSinglePoint p);
};
