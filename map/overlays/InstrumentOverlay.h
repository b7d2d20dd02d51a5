#pragma once
// What the current instrument shows over the map: its rubber bands.
#include "map/overlays/Overlay.h"

class TInstrumentOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override;
};
