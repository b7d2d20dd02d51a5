/*
 * Keeps an instrument tied to the object it draws by list index and ID: Begin appends and posts it
 * with undo armed, Hold checks that index and ID still match and takes the object back into the
 * buffer, Repost and Finish store each change, and Cancel removes the object with its creation
 * record when Tidy refuses the shape.
 */
#include "map/tools/CreateInstrument.h"

#include "map/control/Geovant.h"
#include "map/tools/UndoStack.h"

#include <QPointer>

TSinglePoint TCreateInstrument::Pointer() const
{
    return {Map.GetMouseMapX(), Map.GetMouseMapY()};
}

TSinglePoint TCreateInstrument::Snapped(TSinglePoint p) const
{
    Map.SnapToVertex(p.X, p.Y);
    return p;
}

void TCreateInstrument::Begin(const TZybPoints& points)
{
    Map.AppendObject();
    TZYBMapObjectMem& b = Map.Buffer;
    b.Points = std::make_shared<TZybPoints>(points);
    b.Size = qint32(points.size());
    Map.SelectedObject = true;
    Map.SetTypeOperand(1);
    // Only this first post runs with UndoArmed set, so the creation writes its single record here.
    Map.UndoArmed = true;
    Map.PostObject();
    Map.UndoArmed = false;
    const TZybMapList& objects = Map.Objects();
    // When the post left no object at the buffer index, no creation starts and the selection is
    // dropped.
    if (Map.BufferIndex < 0 || size_t(Map.BufferIndex) >= objects.size()) {
        Map.SelectedObject = false;
        return;
    }
    FCreating = true;
    FIndex = Map.BufferIndex;
    FId = Map.Buffer.ID;
    Map.RedrawObject(FIndex);
}

bool TCreateInstrument::Hold()
{
    if (!FCreating)
        return false;
    const TZybMapList& objects = Map.Objects();
    // Both the index and the ID must match; an object deleted or replaced at that index ends the
    // creation instead of letting another object be edited.
    if (FIndex < 0 || size_t(FIndex) >= objects.size() || objects[size_t(FIndex)].ID != FId) {
        FCreating = false;
        return false;
    }
    // Another object may have been put into the buffer meanwhile, so the drawn one is taken back
    // before its points are touched.
    if (!Map.BufferActive || Map.BufferIndex != FIndex || Map.Buffer.ID != FId)
        Map.EditObject(FIndex);
    if (!Map.Buffer.Points)
        Map.Buffer.Points = std::make_shared<TZybPoints>();
    return true;
}

TZybPoints& TCreateInstrument::Points()
{
    return *Map.Buffer.Points;
}

TRect TCreateInstrument::ScreenRect() const
{
    TRect r;
    Map.ObjectScreenRect(Map.Buffer, r);
    return r;
}

void TCreateInstrument::Repost(const TRect& before)
{
    TZYBMapObjectMem& b = Map.Buffer;
    b.Size = qint32(b.Points->size());
    // Posted once with the new points and again after ReinitCentre, so the reset centre is stored
    // as well.
    Map.PostObject();
    Map.ReinitCentre(b);
    Map.PostObject();
    Map.RedrawChange(before, ScreenRect());
}

void TCreateInstrument::Finish()
{
    if (!Hold())
        return;
    // Cleared before Tidy, so any later Hold returns false whether the shape is kept or cancelled.
    FCreating = false;
    TZYBMapObjectMem& b = Map.Buffer;
    if (!Tidy(b)) {
        Cancel();
        return;
    }
    b.Size = qint32(b.Points->size());
    Map.PostObject();
    Map.ReinitCentre(b);
    Map.PostObject();
    Map.SelectedObject = false;
    Map.NeedRedraw = true;
    Map.Redraw();
    Map.update();
    Map.DoAfterCreateObject();
}

void TCreateInstrument::Cancel()
{
    // The creation's own record goes with the object; a record made since is
    // kept (it no longer matches the list and is refused when applied).
    const std::vector<TOperationUndo>& records = Map.UndoRecords();
    if (!records.empty()) {
        const TOperationUndo& last = records.back();
        // The last record is dropped only when it is an Added of exactly this index holding one
        // object with this ID.
        if (last.Operation == TOperationUndo::Added && last.Indexes == std::vector<qint32>{FIndex} &&
            last.Objects.size() == 1 && last.Objects.front().ID == FId) {
            TOperationUndo dropped;
            Map.TakeLastUndo(dropped);
        }
    }
    Map.SelectedObject = false;
    Map.DeleteObject(FIndex, true);
    Map.Redraw();
    Map.update();
}

void TCreateInstrument::Reset()
{
    if (!Hold())
        return;
    // The points that only follow the pointer go first, so only placed points decide whether
    // Finish keeps the shape.
    DropMoving(Points());
    Finish();
}
