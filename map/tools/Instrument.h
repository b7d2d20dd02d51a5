#pragma once
// The instruments of the map control. The control records every press, move,
// release, double click and key (the work area, the scroll zones, panning)
// and hands what is left to the current instrument, one object per
// TInstrument value; the instrument drops or ends what it has unfinished when
// another one is chosen. What an instrument shows over the map (its rubber
// bands) is drawn by the overlays from the instrument's state.
#include "map/control/MapCursors.h"
#include "map/control/MyImage.h"

#include <array>
#include <memory>

class TGeovant;

enum TInstrument : int {
    iNone,
    iPick,
    iDragMap,
    iLinza,
    iMeasure,
    iPolygon,
    iLine,
    iRectangle,
    iEllipse,
    iBezier,
    iBezierFill,
    iPixel,
    iText,
    iBitmap,
    iZametka,
    iRegion,
    iRegionRect,
    iGraphVertex,
    iGraphEdge,
    iGraphModify,
};

// The base takes nothing: iNone and the instruments without handlers of
// their own are plain instances of it.
class TMapInstrument {
public:
    explicit TMapInstrument(TGeovant& map) : Map(map) {}
    virtual ~TMapInstrument() = default;
    TMapInstrument(const TMapInstrument&) = delete;
    TMapInstrument& operator=(const TMapInstrument&) = delete;

    // The cursor on a move outside every scroll zone.
    virtual int Cursor() const { return TZybMapCursors::crDefault; }
    // The cursor set when the instrument is chosen and when a pan ends.
    virtual int RestingCursor() const { return TZybMapCursors::crDefault; }
    // While it is current, the painter marks the nodes of lines and polygons
    // (with the option ShowPointsObject).
    virtual bool MarksNodes() const { return false; }

    // A left or right press in the work area that no scrolling took; the
    // press position, button and shift are stored on the map.
    virtual void MouseDown(TMouseButton, TShiftState) {}
    // Whether moves after a press of the button (left or right) reach
    // MouseMove: after a left press they reach every instrument that takes
    // moves, after a right press only the measure, the polygon, line and
    // Bézier tools, the region polygon and the hand; after a middle press none.
    virtual bool TakesMovesAfter(TMouseButton button) const { return button == mbLeft; }
    // Called whether or not a button is still held.
    virtual void MouseMove(TShiftState) {}
    // The release after a press this instrument took, unless an auto-scroll
    // runs; outside the work area only what must not outlast the button ends.
    virtual void MouseUp(TMouseButton, TShiftState, bool /*inWorkArea*/) {}
    // The pointer left the control: what lasts only while it is over the
    // control ends, without events.
    virtual void MouseLeave() {}
    // Whether a double click concerns the instrument at all; when it does, a
    // CancelAction of zybRightButton only drops the press that follows.
    virtual bool TakesDoubleClick() const { return true; }
    // A double click with CancelAction zybDblClick; true when it finished
    // something, so that the press that follows is dropped.
    virtual bool DoubleClick() { return false; }
    // A key pressed over the map, before OnKeyDown.
    virtual void KeyDown(int /*key*/, TShiftState) {}
    // Another instrument is chosen: what is unfinished is dropped, or ended
    // where it already makes an object.
    virtual void Reset() {}

protected:
    TGeovant& Map;
};

using TInstrumentSet = std::array<std::unique_ptr<TMapInstrument>, iGraphModify + 1>;

// One instrument object for every TInstrument value.
TInstrumentSet MakeInstruments(TGeovant& map);
