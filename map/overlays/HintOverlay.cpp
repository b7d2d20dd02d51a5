/*
 * Draws the map's hint balloons, and builds no canvas when there are none.
 */
#include "map/overlays/HintOverlay.h"

#include "map/control/Geovant.h"
#include "map/overlays/Hint.h"

void THintOverlay::Paint(QImage& screen)
{
    if (Map.MapHint().Count() == 0)
        return;
    TCanvas canvas(&screen, Map.ScreenPixelsPerInch());
    Map.MapHint().DrawAll(canvas);
}
