#include "map/tools/RegionInstrument.h"

#include "map/control/Geovant.h"

void TRegionInstrument::Reset()
{
    Map.RegionPoints.clear();
}
