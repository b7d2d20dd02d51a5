// The instrument of every TInstrument value.
#include "map/tools/GraphInstruments.h"
#include "map/tools/HandInstrument.h"
#include "map/tools/LensInstrument.h"
#include "map/tools/MeasureInstrument.h"
#include "map/tools/PickInstrument.h"
#include "map/tools/RegionInstrument.h"
#include "map/tools/ShapeInstrument.h"

TInstrumentSet MakeInstruments(TGeovant& map)
{
    TInstrumentSet set;
    for (auto& instrument : set)
        instrument = std::make_unique<TMapInstrument>(map);
    set[iPick] = std::make_unique<TPickInstrument>(map);
    set[iDragMap] = std::make_unique<THandInstrument>(map);
    set[iLinza] = std::make_unique<TLensInstrument>(map);
    set[iMeasure] = std::make_unique<TMeasureInstrument>(map);
    set[iPolygon] = std::make_unique<TShapeInstrument>(map, true);
    set[iLine] = std::make_unique<TShapeInstrument>(map, true);
    set[iBezier] = std::make_unique<TShapeInstrument>(map, false);
    set[iBezierFill] = std::make_unique<TShapeInstrument>(map, false);
    set[iRegion] = std::make_unique<TRegionInstrument>(map, true);
    set[iRegionRect] = std::make_unique<TRegionInstrument>(map, false);
    set[iGraphVertex] = std::make_unique<TGraphVertexInstrument>(map);
    set[iGraphEdge] = std::make_unique<TGraphEdgeInstrument>(map);
    return set;
}
