/*
 * Draws the map's graph through a canvas set to the screen's pixels per inch.
 */
#include "map/overlays/GraphOverlay.h"

#include "map/control/Geovant.h"
#include "map/overlays/Graph.h"

void TGraphOverlay::Paint(QImage& screen)
{
    TCanvas canvas(&screen, Map.ScreenPixelsPerInch());
    Map.Graph().Draw(canvas);
}
