/*
 * Gives the application's OnBeforePaint handler the composed picture to draw on.
 */
#include "map/overlays/PaintHandlerOverlay.h"

#include "map/control/Geovant.h"

void TPaintHandlerOverlay::Paint(QImage& screen)
{
    FireEvent(Map.OnBeforePaint, screen);
}
