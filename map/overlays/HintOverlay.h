#pragma once
// The map's hint balloons, drawn last over everything else.
#include "map/overlays/Overlay.h"

class THintOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override;
};
