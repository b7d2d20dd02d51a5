#pragma once
// The zoom lens (iLinza): so far its cursor; a double click does not concern it.
#include "map/tools/Instrument.h"

class TLensInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    int Cursor() const override { return TZybMapCursors::Linza; }
    int RestingCursor() const override { return TZybMapCursors::Linza; }
    bool TakesDoubleClick() const override { return false; }
};
