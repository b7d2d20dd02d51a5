#pragma once
// The region being selected (iRegion, iRegionRect), from two points on: its
// polygon with the region pen, filled with the region brush at the region
// alpha in the smoothed drawing mode only.
#include "map/overlays/Overlay.h"

class TRegionOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override { DrawRegion(screen); }

private:
    void DrawRegion(QImage& screen);
};
