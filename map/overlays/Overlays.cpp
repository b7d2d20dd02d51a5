// The overlays in the order they are drawn over the back buffer: first what
// belongs to the picture of the map (the region, the measurement, the
// application's drawing), then the window's own marks (the guide lines, the
// selection, the lens band).
#include "map/overlays/GuidesOverlay.h"
#include "map/overlays/LensOverlay.h"
#include "map/overlays/MeasureOverlay.h"
#include "map/overlays/PaintHandlerOverlay.h"
#include "map/overlays/RegionOverlay.h"
#include "map/overlays/SelectionOverlay.h"

#include "map/control/Geovant.h"

#include <algorithm>

QPointF TMapOverlay::WindowPoint(TSinglePoint p) const
{
    constexpr float far = 1e7f;
    float x = p.X, y = p.Y;
    Map.MapToScreen(x, y);
    return {std::clamp(x, -far, far), std::clamp(y, -far, far)};
}

TOverlayList MakeOverlays(TGeovant& map)
{
    TOverlayList list;
    list.push_back(std::make_unique<TRegionOverlay>(map));
    list.push_back(std::make_unique<TMeasureOverlay>(map));
    list.push_back(std::make_unique<TPaintHandlerOverlay>(map));
    list.push_back(std::make_unique<TGuidesOverlay>(map));
    list.push_back(std::make_unique<TSelectionOverlay>(map));
    list.push_back(std::make_unique<TLensOverlay>(map));
    return list;
}
