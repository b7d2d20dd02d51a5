#pragma once
// The lens band being dragged: a dotted white rectangle of the lens frame
// width, combined with the picture by XOR so that it shows on any colour.
#include "map/overlays/Overlay.h"

class TLensOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override { DrawLensFrame(screen); }

private:
    void DrawLensFrame(QImage& screen);
};
