#pragma once
// What the tools that draw a shape share (polygon and line, rectangle and
// ellipse, Bézier curves). A creation lasts from its first left press to its
// finish: the object is in the list from the first press on, posted after
// every change and selected with its nodes while it is drawn, and its
// creation is one undo record written at once. The finish deselects it,
// redraws and fires OnAfterCreateObject once. A shape left without the points
// its kind needs is taken out of the list again with its undo record, so no
// half-made object stays behind; choosing another instrument drops what the
// pointer was still placing and finishes what stands.
#include "map/tools/Instrument.h"
#include "map/Geometry.h"
#include "map/MapObject.h"

class TCreateInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    void Reset() override;

    bool Creating() const { return FCreating; }
    // The list index of the object being drawn, or -1.
    int CreationIndex() const { return FCreating ? FIndex : -1; }

protected:
    // The pointer's map position as the last press, move or release left it.
    TSinglePoint Pointer() const;
    // With ShowPointsObject, the point moved onto a vertex of another polygon or line nearby.
    TSinglePoint Snapped(TSinglePoint p) const;
    // Appends an object of the current instrument's kind with these points,
    // selected in node mode, posted, with its creation recorded.
    void Begin(const TZybPoints& points);
    // The buffer holds the object being drawn, taken into it again when
    // something else was put there; false, and the creation over, when the
    // object has left the list.
    bool Hold();
    // The shape's points in the buffer (Hold first).
    TZybPoints& Points();
    // The pixels the buffer's object covers.
    TRect ScreenRect() const;
    // Posts the changed shape with its local centre reset, and redraws where
    // it was and where it is now.
    void Repost(const TRect& before);
    // Ends the creation: the shape is tidied and kept, or taken out when it
    // does not stand.
    void Finish();

    // Tidies the shape at the finish (the kind may change); false when what
    // is left is no shape of its kind.
    virtual bool Tidy(TZYBMapObjectMem& object) = 0;
    // Drops what only follows the pointer (another instrument was chosen).
    virtual void DropMoving(TZybPoints&) {}

private:
    void Cancel();

    bool FCreating = false;
    int FIndex = -1;
    qint32 FId = 0;
};
