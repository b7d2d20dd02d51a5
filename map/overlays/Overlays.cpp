// The overlays in the order they are drawn over the back buffer: the graph
// first, the hint balloons last.
#include "map/overlays/GraphOverlay.h"
#include "map/overlays/HintOverlay.h"
#include "map/overlays/InstrumentOverlay.h"
#include "map/overlays/PaintHandlerOverlay.h"
#include "map/overlays/SelectionOverlay.h"

TOverlayList MakeOverlays(TGeovant& map)
{
    TOverlayList list;
    list.push_back(std::make_unique<TGraphOverlay>(map));
    list.push_back(std::make_unique<TPaintHandlerOverlay>(map));
    list.push_back(std::make_unique<TSelectionOverlay>(map));
    list.push_back(std::make_unique<TInstrumentOverlay>(map));
    list.push_back(std::make_unique<THintOverlay>(map));
    return list;
}
