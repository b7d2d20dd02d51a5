/*
 * Selects and edits map objects with the pick instrument. MouseDown first offers the press to
 * PressHandle, which starts a gesture on a handle of the current edit mode. Otherwise MouseDown
 * locates the object at the press, updates the selection and sets the edit mode. MouseMove
 * dispatches on FGesture to a drag helper; with no gesture, a held button moved a few pixels drags
 * the whole object. Each helper pushes undo before changing Map.Buffer, then posts or stores it
 * and redraws the old and new screen areas. MouseUp and Reset end the gesture through EndGesture.
 */
#include "map/tools/PickInstrument.h"

#include "map/control/Geovant.h"
#include "map/MapRound.h"
#include "map/ObjectEdit.h"
#include "map/tools/UndoStack.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Kinds whose vertices have handles in mode 1.
bool HasVertexHandles(quint8 kind)
{
    return kind != cText && kind != cZametka && kind != cGroup && kind != cEllipse && kind != cBitmap;
}

bool IsBezier(quint8 kind)
{
    return kind == cBezier || kind == cBezierFill;
}

// Rounds down to a multiple of 3, also below zero.
int floor3(int v)
{
    // Plain division rounds toward zero; here -1 gives -((1+2)/3)*3 = -3 and -3 stays -3, while 4
    // gives 3.
    return v >= 0 ? v / 3 * 3 : -((-v + 2) / 3) * 3;
}

} // namespace

// ---- Handles ---------------------------------------------------------------------------

bool TPickInstrument::Editable() const
{
    return Map.Options.mpEdit() && Map.SelectedObject && Map.BufferActive &&
           !LockedForEdit(Map.Buffer, Map.Options.mpLocked());
}

QPoint TPickInstrument::Snapped(QPoint pixel) const
{
    return Map.Options.MoveCell() ? QPoint(floor3(pixel.x()), floor3(pixel.y())) : pixel;
}

TSinglePoint TPickInstrument::MapPoint(QPoint pixel) const
{
    float x = float(pixel.x()), y = float(pixel.y());
    Map.ScreenToMap(x, y);
    return {x, y};
}

QPoint TPickInstrument::Pixel(TSinglePoint p) const
{
    float x = p.X, y = p.Y;
    Map.MapToScreen(x, y);
    // MapRound gives whole pixels, so Near compares integer offsets.
    return {MapRound(x), MapRound(y)};
}

bool TPickInstrument::Near(TSinglePoint p, QPoint pixel) const
{
    const QPoint c = Pixel(p);
    const int s = Map.Options.SizeRect();
    // A square test: with SizeRect 4, a handle 4 pixels right and 4 down still counts, but 5 does
    // not.
    return std::abs(c.x() - pixel.x()) <= s && std::abs(c.y() - pixel.y()) <= s;
}

bool TPickInstrument::OnCentre(QPoint pixel) const
{
    return Near({Map.Buffer.CenterX, Map.Buffer.CenterY}, pixel);
}

int TPickInstrument::CornerAt(QPoint pixel) const
{
    // Corners are tried in order 0 to 3, and the first hit wins.
    for (int i = 0; i < 4; ++i)
        if (Near(Map.Buffer.Frame[size_t(i)], pixel))
            return i;
    return -1;
}

int TPickInstrument::VertexAt(QPoint pixel) const
{
    if (!HasVertexHandles(Map.Buffer.Kind) || !Map.Buffer.Points)
        return -1;
    const TZybPoints& points = *Map.Buffer.Points;
    // The search runs from the last vertex down, so where handles overlap the later vertex is
    // taken.
    for (size_t i = points.size(); i-- > 0;)
        if (Near(points[i], pixel))
            return int(i);
    return -1;
}

int TPickInstrument::HandleAt(QPoint pixel) const
{
    for (int h = 0; h < 8; ++h)
        if (Near(FrameHandlePoint(Map.Buffer.Frame, h), pixel))
            return h;
    return -1;
}

void TPickInstrument::SetHandleCursor(int x, int y)
{
    // While the hand is current, its cursor wins over any handle.
    if (Map.Instrument() == iDragMap) {
        Map.SetMapCursor(TZybMapCursors::ZybHand);
        return;
    }
    // A locked object leaves the cursor unchanged.
    if (LockedForEdit(Map.Buffer, Map.Options.mpLocked()))
        return;
    const QPoint pixel(x, y);
    int cursor = 0;
    bool onHandle = false;
    if (Map.Options.mpEdit() && Map.BufferActive) {
        switch (Map.TypeOperand()) {
        case 2:
            if (OnCentre(pixel)) {
                cursor = TZybMapCursors::crSizeAll;
                onHandle = true;
            } else if (CornerAt(pixel) >= 0) {
                cursor = TZybMapCursors::Rotate;
                onHandle = true;
            }
            break;
        case 1:
            if (VertexAt(pixel) >= 0) {
                cursor = TZybMapCursors::MovePixel;
                onHandle = true;
            }
            break;
        case 0: {
            // The table repeats after four entries, so handles h and h+4 share a cursor.
            static constexpr int handleCursors[8] = {
                TZybMapCursors::crSizeNWSE, TZybMapCursors::crSizeNS, TZybMapCursors::crSizeNESW,
                TZybMapCursors::crSizeWE,   TZybMapCursors::crSizeNWSE, TZybMapCursors::crSizeNS,
                TZybMapCursors::crSizeNESW, TZybMapCursors::crSizeWE};
            const int h = HandleAt(pixel);
            if (h >= 0) {
                cursor = handleCursors[h];
                onHandle = true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (!onHandle) {
        // Off a handle while panning, the cursor is left to the pan.
        if (Map.Panning())
            return;
        // This falls back to the cursor of the current instrument, whichever it is.
        cursor = Map.CurrentInstrument().Cursor();
    }
    Map.SetMapCursor(cursor);
}

// ---- Press -----------------------------------------------------------------------------

bool TPickInstrument::PressHandle(TMouseButton button, QPoint pixel)
{
    if (!Editable())
        return false;
    const TZYBMapObjectMem& b = Map.Buffer;
    switch (Map.TypeOperand()) {
    case 2:
        if (OnCentre(pixel)) {
            // A right press on the centre opens the centre menu and starts no gesture, yet still
            // counts as taken.
            if (button == mbRight)
                Map.ShowMenuAt(Map.CentreMenu(), pixel);
            else
                FGesture = TGesture::Centre;
            return true;
        }
        if (CornerAt(pixel) >= 0) {
            FGesture = TGesture::Rotate;
            // The angle at the press is the base from which Rotate measures the turn.
            FAngle = VectorAngle({b.CenterX, b.CenterY}, MapPoint(pixel));
            return true;
        }
        return false;
    case 1: {
        const int v = VertexAt(pixel);
        if (v < 0)
            return false;
        FVertex = v;
        if (button == mbRight) {
            FGesture = TGesture::None;
            // On a Bézier object only vertices 0, 3, 6 and so on open the vertex menu; a right
            // press on the others is taken and does nothing.
            if (!IsBezier(b.Kind) || v % 3 == 0)
                Map.ShowMenuAt(Map.VertexMenu(), pixel);
        } else {
            FGesture = TGesture::Vertex;
            // A left press fires OnNodeClick with the buffer and vertex index before any drag.
            FireEvent(Map.OnNodeClick, b, v);
        }
        return true;
    }
    case 0: {
        const int h = HandleAt(pixel);
        if (h < 0)
            return false;
        FGesture = TGesture::Resize;
        FHandle = h;
        return true;
    }
    default:
        return false;
    }
}

void TPickInstrument::CycleMode()
{
    const int mode = Map.TypeOperand();
    int next = mode;
    // Notes always go to mode 1. Bitmaps, ellipses and groups toggle between 0 and 2, and texts
    // between 1 and 2. Other kinds cycle 0, 1, 2, 0.
    switch (Map.Buffer.Kind) {
    case cZametka:
        next = 1;
        break;
    case cBitmap:
    case cEllipse:
    case cGroup:
        next = mode == 0 ? 2 : 0;
        break;
    case cText:
        next = mode == 1 ? 2 : 1;
        break;
    default:
        next = (mode + 1) % 3;
        break;
    }
    Map.SetTypeOperand(next);
}

void TPickInstrument::MouseDown(TMouseButton button, TShiftState shift)
{
    // Handlers fired by LocateAt and OnRegion may destroy the map, which this pointer detects.
    const QPointer<TGeovant> map(&Map);
    const QPoint pixel = Map.PressPos();
    // Any gesture left from an earlier press is cleared first.
    EndGesture();
    if (PressHandle(button, pixel))
        return;
    // A click on the selection: the next edit mode, then the press selects
    // as any other, so that another object or empty map still counts.
    if (button == mbLeft && Map.Options.mpEdit() && Map.SelectedObject)
        CycleMode();

    const int previous = Map.BufferIndex;
    const TSinglePoint at = Map.PressMapPos();
    const int found = Map.LocateAt(at.X, at.Y);
    if (!map)
        return;
    std::vector<int>& selection = Map.SelectedObjects;
    // A press on empty map disarms undo, clears the selection and returns to mode 0.
    if (found < 0) {
        Map.UndoArmed = false;
        Map.SelectedObject = false;
        selection.clear();
        Map.SetTypeOperand(0);
        return;
    }
    // Arming undo lets the gesture that follows write its record.
    Map.UndoArmed = true;
    if (button == mbLeft) {
        if (shift & ssShift)
            Map.ToggleSelection(found);
        else
            selection = {found};
        if (Map.OnRegion) {
            // A copy: the handler may change the selection it is given.
            const std::vector<int> region = selection;
            Map.OnRegion(Map, region);
            if (!map)
                return;
        }
    }
    int operand = Map.TypeOperand();
    // A newly found object starts in mode 1 for texts and 0 otherwise; the same object keeps its
    // current mode, which may have just been cycled.
    if (found != previous)
        operand = Map.Buffer.Kind == cText ? 1 : 0;
    if (Map.Buffer.Kind == cZametka)
        operand = 1;
    Map.SelectedObject = true;
    // The press is stored on the grid, with its map point taken from the snapped pixel, so drag
    // offsets start from grid points.
    FPressPixel = Snapped(pixel);
    FPressMap = MapPoint(FPressPixel);
    Map.SetTypeOperand(operand);
    // The object menu opens only after the selection has been updated.
    if (button == mbRight && Map.Options.mpEdit())
        Map.PopupObjectMenu(pixel);
}

// ---- Moves -------------------------------------------------------------------------------

void TPickInstrument::MouseMove(TShiftState shift)
{
    // When the object is not editable, every move is ignored, gestures included.
    if (!Editable())
        return;
    const QPoint pixel = Snapped(Map.MousePos());
    const TSinglePoint p = MapPoint(pixel);
    switch (FGesture) {
    case TGesture::Centre:
        DragCentre(p);
        return;
    case TGesture::Vertex:
        DragVertex(p, shift);
        return;
    case TGesture::Rotate:
        Rotate(p);
        return;
    case TGesture::Resize:
        Resize(p, shift);
        return;
    case TGesture::None:
        break;
    }
    // With no gesture, only a held button can start or continue an object drag.
    if (!Map.StateMouseDown)
        return;
    const QPoint moved = pixel - FPressPixel;
    // The drag starts once either offset reaches 4 pixels (the two tests agree for integers);
    // after that, FObjectDrag lets every move continue it.
    if (FObjectDrag || std::abs(moved.x()) > 3 || std::abs(moved.y()) >= 4)
        DragObject(pixel, p, shift);
}

void TPickInstrument::KeepAxis(TShiftState shift, float dx, float dy)
{
    // The axis is chosen once, at the first move made with Shift. Larger horizontal motion locks
    // Y, otherwise X, so dx 5 and dy 2 keep Y, and a tie keeps X.
    if ((shift & ssShift) && !FKeepX && !FKeepY) {
        if (std::abs(dx) > std::abs(dy))
            FKeepY = true;
        else
            FKeepX = true;
    }
}

void TPickInstrument::DragCentre(TSinglePoint p)
{
    TZYBMapObjectMem& b = Map.Buffer;
    Map.PushUndo(Map.BufferIndex, TOperationUndo::Changed);
    const QPoint before = Pixel({b.CenterX, b.CenterY});
    b.CenterX = p.X;
    b.CenterY = p.Y;
    Map.PostObject();
    const QPoint after = Pixel({b.CenterX, b.CenterY});
    // Repaints a 41-pixel square around both the old and the new centre.
    const auto square = [](QPoint c) { return TRect{c.x() - 20, c.y() - 20, c.x() + 21, c.y() + 21}; };
    const TRect squares[2] = {square(before), square(after)};
    Map.PaintRects(squares);
}

void TPickInstrument::DragVertex(TSinglePoint p, TShiftState shift)
{
    TZYBMapObjectMem& b = Map.Buffer;
    float vx = 0, vy = 0;
    if (!HasVertexHandles(b.Kind) || !GetObjectPoint(b, FVertex, vx, vy))
        return;
    Map.PushUndo(Map.BufferIndex, TOperationUndo::Changed);
    TRect before;
    Map.ObjectScreenRect(b, before);
    KeepAxis(shift, p.X - vx, p.Y - vy);
    // A locked axis keeps the vertex's coordinate from before the move.
    Map.SetBufferPoint(FVertex, FKeepX ? vx : p.X, FKeepY ? vy : p.Y);
    Map.PostObject();
    TRect after;
    Map.ObjectScreenRect(b, after);
    Map.RedrawChange(before, after);
}

void TPickInstrument::Rotate(TSinglePoint p)
{
    TZYBMapObjectMem& b = Map.Buffer;
    Map.PushUndo(Map.BufferIndex, TOperationUndo::Changed);
    TRect before;
    Map.ObjectScreenRect(b, before);
    const float a = VectorAngle({b.CenterX, b.CenterY}, p);
    // A text turns only by a tenth of a degree or more: until it does, the
    // small steps add up.
    const bool turned = Map.RotateBuffer(a - FAngle);
    Map.PostObject();
    if (turned)
        FAngle = a;
    TRect after;
    Map.ObjectScreenRect(b, after);
    Map.RedrawChange(before, after);
    if (Map.ReloadPropertyFrame)
        Map.ReloadPropertyFrame();
}

void TPickInstrument::Resize(TSinglePoint p, TShiftState shift)
{
    TZYBMapObjectMem& b = Map.Buffer;
    Map.PushUndo(Map.BufferIndex, TOperationUndo::Changed);
    TRect before;
    Map.ObjectScreenRect(b, before);
    // ResizeObject gets the frame as it was before the call, while it writes into b.
    const TZybFrameCorners frame = b.Frame;
    Map.ResizeObject(frame, b, (shift & ssShift) != 0, FHandle, p);
    Map.StoreBuffer();
    TRect after;
    Map.ObjectScreenRect(b, after);
    Map.RedrawChange(before, after);
}

void TPickInstrument::DragObject(QPoint pixel, TSinglePoint p, TShiftState shift)
{
    TZYBMapObjectMem& b = Map.Buffer;
    const QPointer<TGeovant> map(&Map);
    Map.PushUndo(Map.BufferIndex, TOperationUndo::Changed);
    TRect before;
    Map.ObjectScreenRect(b, before);
    // FPressMap is moved to each step's pointer further down, so every move applies only its own
    // increment.
    float dx = p.X - FPressMap.X, dy = p.Y - FPressMap.Y;
    KeepAxis(shift, dx, dy);
    if (FKeepX)
        dx = 0;
    if (FKeepY)
        dy = 0;
    FObjectDrag = true;
    // The handler gets this step's distance before any axis lock, e.g. steps of 3 and 4 give 5.
    FireEvent(Map.OnDragObject, Map, double(std::hypot(p.X - FPressMap.X, p.Y - FPressMap.Y)));
    // The handler may destroy the map or make the object uneditable; the step is then dropped.
    if (!map || !Editable())
        return;
    Map.MoveObject(b, dx, dy);
    // After each step the mode falls back to 1 for texts and notes and to 0 for other kinds.
    Map.SetTypeOperand(b.Kind == cText || b.Kind == cZametka ? 1 : 0);
    FPressPixel = pixel;
    FPressMap = p;
    Map.StoreBuffer();
    TRect after;
    Map.ObjectScreenRect(b, after);
    Map.RedrawChange(before, after);
}

// ---- Release -------------------------------------------------------------------------------

void TPickInstrument::EndGesture()
{
    FGesture = TGesture::None;
    FObjectDrag = false;
    FKeepX = false;
    FKeepY = false;
}

void TPickInstrument::MouseUp(TMouseButton, TShiftState, bool)
{
    // The flag is read before EndGesture clears it, so OnEndDragObject fires only after a real
    // drag.
    const bool dragged = FObjectDrag;
    EndGesture();
    if (dragged)
        FireEvent(Map.OnEndDragObject, Map);
}

void TPickInstrument::Reset()
{
    EndGesture();
    // Unlike MouseUp, Reset also forgets the vertex the vertex menu refers to.
    FVertex = -1;
}
