#pragma once
// The raster layer a map draws under or over its objects (the map's ScanMap).
// The layer lives on its own and may serve several maps: it keeps the maps
// that use it, each once, and leaves every one of them without a layer when
// it goes, so that no map refers to a layer that is gone.
#include <vector>

class TGeovant;

class TZybHugeBitmap {
public:
    TZybHugeBitmap() = default;
    ~TZybHugeBitmap();
    TZybHugeBitmap(const TZybHugeBitmap&) = delete;
    TZybHugeBitmap& operator=(const TZybHugeBitmap&) = delete;

    // Called by the map's SetScanMap: the new layer adds the map once, the old one forgets it.
    void AddMap(TGeovant* map);
    void RemoveMap(TGeovant* map);
    const std::vector<TGeovant*>& Maps() const { return FMaps; }

private:
    std::vector<TGeovant*> FMaps;
};
