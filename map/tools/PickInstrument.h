#pragma once
// The pick instrument (iPick): a press takes the topmost object under the
// pointer into the edit buffer and selects it; with Shift a left press adds
// it to the region selection or takes it out again.
#include "map/tools/Instrument.h"

class TPickInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    void MouseDown(TMouseButton button, TShiftState shift) override;
    bool TakesDoubleClick() const override { return false; }
};
