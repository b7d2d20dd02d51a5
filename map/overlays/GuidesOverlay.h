#pragma once
// The window's guides: the sign of the middle-button pan on its anchor while
// the pan runs, and with the option mpGuideLines the dotted guide lines every
// GuideStepX and GuideStepY pixels, labelled with their map coordinates where
// a step is over 20 pixels. A step of 0 or less draws no lines on its axis.
#include "map/overlays/Overlay.h"

class TGuidesOverlay : public TMapOverlay {
public:
    using TMapOverlay::TMapOverlay;
    void Paint(QImage& screen) override { DrawGuides(screen); }

    // Steps up to this many pixels get no labels.
    static constexpr int UnlabelledStep = 20;

private:
    void DrawGuides(QImage& screen);
};
