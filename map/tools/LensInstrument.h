#pragma once
// The zoom lens (iLinza). A left press starts a band that the pointer drags
// open; the release zooms to a band of at least 7 map units each way, or a
// step in about the pointer for a smaller one (a click). A right press zooms a
// step out. A double click does not concern it.
#include "map/tools/Instrument.h"
#include "map/Geometry.h"

class TLensInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    // The smallest band, in map units each way, that is zoomed to.
    static constexpr float MinBand = 7;
    static constexpr double MaxScale = 100000;

    int Cursor() const override { return TZybMapCursors::Linza; }
    int RestingCursor() const override { return TZybMapCursors::Linza; }
    bool TakesDoubleClick() const override { return false; }
    void MouseDown(TMouseButton button, TShiftState shift) override;
    void MouseMove(TShiftState shift) override;
    // The zoom needs the pointer in the work area; elsewhere the band only ends.
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    void Reset() override;

    // The band being dragged: its two corners in map units.
    bool Banding() const { return FBanding; }
    TSinglePoint BandStart() const { return FStart; }
    TSinglePoint BandEnd() const { return FEnd; }

private:
    bool FBanding = false;
    TSinglePoint FStart;
    TSinglePoint FEnd;
};
