#pragma once
// Drawing a polygon (iPolygon) or a line (iLine), whose nodes the painter
// marks. The first left press fixes the first vertex and starts the next,
// which follows the pointer after a press of either button; each further left
// press fixes it and starts another. A right press (right-button rule) fixes
// the last vertex and finishes, a double click (double-click rule) finishes
// without the vertex its own press added. A polygon of two vertices is kept
// as a line.
#include "map/tools/CreateInstrument.h"

class TPolylineInstrument : public TCreateInstrument {
public:
    using TCreateInstrument::TCreateInstrument;

    bool MarksNodes() const override { return true; }
    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton) const override { return true; }
    void MouseMove(TShiftState shift) override;
    bool DoubleClick() override;

protected:
    bool Tidy(TZYBMapObjectMem& object) override;
    void DropMoving(TZybPoints& points) override;
};
