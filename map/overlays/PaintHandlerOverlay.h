#pragma once
// The application's drawing on the composed picture: OnBeforePaint.
#include "map/overlays/Overlay.h"

class TPaintHandlerOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override;
};
