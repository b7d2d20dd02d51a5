#pragma once
// Measuring a distance (iMeasure) over the map's measure points: a double
// click clears the measurement, a key takes back the last fixed point, and
// choosing another instrument drops the points.
#include "map/tools/Instrument.h"

class TMeasureInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    bool DoubleClick() override;
    void KeyDown(int key, TShiftState shift) override;
    void Reset() override;
};
