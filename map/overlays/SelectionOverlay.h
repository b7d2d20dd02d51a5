#pragma once
// The region frame, and the selected object's frame with the handles of its
// edit mode (TypeOperand): 0 resizing, 1 nodes, 2 rotation.
#include "map/overlays/Overlay.h"

class TSelectionOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override;
};
