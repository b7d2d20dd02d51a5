/*
 * Turns presses into zooms. A right press zooms out one step at once. A left press opens a band,
 * MouseMove drags its far corner, and MouseUp either zooms to the band or zooms in one step about
 * the release point. The band lives in FBanding, FStart and FEnd, which the overlay reads; Reset
 * clears it and repaints only when one was showing.
 */
#include "map/tools/LensInstrument.h"

#include "map/control/Geovant.h"

#include <algorithm>
#include <cmath>

void TLensInstrument::MouseDown(TMouseButton button, TShiftState)
{
    const TSinglePoint at = Map.PressMapPos();
    const double scale = Map.Scale();
    if (button == mbRight) {
        // With mpLinzaDouble the step is half the scale; otherwise StepLinza is a percentage, e.g.
        // scale 1000 and StepLinza 20 give step 200 and a new scale of 800.
        const double step = Map.Options.mpLinzaDouble() ? scale / 2 : scale * Map.Options.StepLinza() / 100;
        // A step of the whole scale or more would leave a scale of zero or below, so the press is
        // then ignored.
        if (scale - step > 0)
            Map.CenterAt(at.X, at.Y, scale - step);
        return;
    }
    FBanding = true;
    FStart = FEnd = at;
    Map.update();
}

void TLensInstrument::MouseMove(TShiftState)
{
    if (!FBanding)
        return;
    const TSinglePoint pointer{Map.GetMouseMapX(), Map.GetMouseMapY()};
    if (pointer == FEnd)
        return;
    FEnd = pointer;
    Map.update();
}

void TLensInstrument::MouseUp(TMouseButton, TShiftState, bool inWorkArea)
{
    if (!FBanding)
        return;
    FBanding = false;
    Map.update();
    if (!inWorkArea)
        return;
    // The final corner is read from PressMapPos at the release, not kept from the last move.
    FEnd = Map.PressMapPos();
    if (std::abs(FEnd.X - FStart.X) >= MinBand && std::abs(FEnd.Y - FStart.Y) >= MinBand) {
        Map.ZoomToRect(std::min(FStart.X, FEnd.X), std::min(FStart.Y, FEnd.Y), std::max(FStart.X, FEnd.X),
                       std::max(FStart.Y, FEnd.Y));
        return;
    }
    const double scale = Map.Scale();
    // Zooming in adds the whole scale under mpLinzaDouble, else StepLinza percent; MaxScale caps
    // it, e.g. 80000 doubled stops at 100000.
    const double step = Map.Options.mpLinzaDouble() ? scale : scale * Map.Options.StepLinza() / 100;
    Map.CenterAt(FEnd.X, FEnd.Y, std::min(scale + step, MaxScale));
}

void TLensInstrument::Reset()
{
    if (FBanding)
        Map.update();
    FBanding = false;
}
