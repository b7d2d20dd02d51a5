#pragma once
// The hand (iDragMap): a press takes hold of the map, moves drag the view
// with the pointer and the release lets go.
#include "map/tools/Instrument.h"
#include "map/Geometry.h"

#include <QPoint>

class THandInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    int Cursor() const override { return TZybMapCursors::ZybHand; }
    // A press with either button drags; moves after either reach it.
    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesMovesAfter(TMouseButton) const override { return true; }
    void MouseMove(TShiftState shift) override;
    // Whatever the pointer is over, the release ends the drag with
    // OnAfterScroll: a drag left running would go on moving the map.
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    void MouseLeave() override { FDragging = false; }

    bool Dragging() const { return FDragging; }

private:
    bool FDragging = false;
    bool FMoving = false;
    // The view centre (map units) and the pointer (pixels) at the press.
    TSinglePoint FCentre;
    QPoint FPress;
};
