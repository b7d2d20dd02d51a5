#include "map/print/ZybHugeBitmap.h"

#include "map/control/Geovant.h"

#include <algorithm>

TZybHugeBitmap::~TZybHugeBitmap()
{
    // Each map unlinks itself, which takes it out of the list being walked: walk a copy.
    const std::vector<TGeovant*> maps = FMaps;
    for (TGeovant* map : maps)
        map->SetScanMap(nullptr);
}

void TZybHugeBitmap::AddMap(TGeovant* map)
{
    if (map && std::find(FMaps.begin(), FMaps.end(), map) == FMaps.end())
        FMaps.push_back(map);
}

void TZybHugeBitmap::RemoveMap(TGeovant* map)
{
    std::erase(FMaps, map);
}
