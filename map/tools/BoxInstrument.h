#pragma once
// Drawing a rectangle (iRectangle, a polygon of four corners) or an ellipse
// (iEllipse, in the box of its four points). The first left press puts all
// four points there; the box then follows the pointer from that corner until
// the next press of any button finishes it.
#include "map/tools/CreateInstrument.h"

class TBoxInstrument : public TCreateInstrument {
public:
    using TCreateInstrument::TCreateInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;
    void MouseMove(TShiftState shift) override;

protected:
    // A box without width or height is no shape.
    bool Tidy(TZYBMapObjectMem& object) override;

private:
    // Points 1 to 3 from the first corner and the pointer.
    void Stretch(TSinglePoint pointer);
};
