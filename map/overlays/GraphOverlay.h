#pragma once
// The map's graph, drawn first over the back buffer.
#include "map/overlays/Overlay.h"

class TGraphOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override;
};
