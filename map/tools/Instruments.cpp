// The instrument of every TInstrument value.
#include "map/tools/BezierInstrument.h"
#include "map/tools/BoxInstrument.h"
#include "map/tools/HandInstrument.h"
#include "map/tools/LensInstrument.h"
#include "map/tools/MeasureInstrument.h"
#include "map/tools/NoteInstrument.h"
#include "map/tools/PickInstrument.h"
#include "map/tools/PolylineInstrument.h"
#include "map/tools/RasterInstrument.h"
#include "map/tools/RegionInstrument.h"
#include "map/tools/TextInstrument.h"

// Fills the table in two passes. First every slot gets a plain base instance, so no entry is ever
// null. Then each instrument with handlers of its own replaces its slot.
TInstrumentSet MakeInstruments(TGeovant& map)
{
    TInstrumentSet set;
    // iNone, iPixel and the graph instruments take nothing here.
    for (auto& instrument : set)
        instrument = std::make_unique<TMapInstrument>(map);
    set[iPick] = std::make_unique<TPickInstrument>(map);
    set[iDragMap] = std::make_unique<THandInstrument>(map);
    set[iLinza] = std::make_unique<TLensInstrument>(map);
    set[iMeasure] = std::make_unique<TMeasureInstrument>(map);
    // Paired values such as iPolygon and iLine, iRectangle and iEllipse, and the two Bézier values
    // each get their own object of the same class, so each keeps separate unfinished state.
    set[iPolygon] = std::make_unique<TPolylineInstrument>(map);
    set[iLine] = std::make_unique<TPolylineInstrument>(map);
    set[iRectangle] = std::make_unique<TBoxInstrument>(map);
    set[iEllipse] = std::make_unique<TBoxInstrument>(map);
    set[iBezier] = std::make_unique<TBezierInstrument>(map);
    set[iBezierFill] = std::make_unique<TBezierInstrument>(map);
    set[iText] = std::make_unique<TTextInstrument>(map);
    set[iBitmap] = std::make_unique<TRasterInstrument>(map);
    set[iZametka] = std::make_unique<TNoteInstrument>(map);
    // The region instrument is built twice, with the flag true for iRegion and false for
    // iRegionRect.
    set[iRegion] = std::make_unique<TRegionInstrument>(map, true);
    set[iRegionRect] = std::make_unique<TRegionInstrument>(map, false);
    return set;
}
