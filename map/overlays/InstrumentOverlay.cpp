/*
 * Lets the current instrument paint straight onto the window picture.
 */
#include "map/overlays/InstrumentOverlay.h"

#include "map/control/Geovant.h"

void TInstrumentOverlay::Paint(QImage& screen)
{
    Map.CurrentInstrument().Paint(screen);
}
