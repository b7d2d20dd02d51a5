// The overlays in the order they are drawn over the back buffer.
#include "map/overlays/InstrumentOverlay.h"
#include "map/overlays/PaintHandlerOverlay.h"
#include "map/overlays/SelectionOverlay.h"

TOverlayList MakeOverlays(TGeovant& map)
{
    TOverlayList list;
    list.push_back(std::make_unique<TPaintHandlerOverlay>(map));
    list.push_back(std::make_unique<TSelectionOverlay>(map));
    list.push_back(std::make_unique<TInstrumentOverlay>(map));
    return list;
}
