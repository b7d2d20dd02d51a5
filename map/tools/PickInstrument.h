#pragma once
// The pick instrument (iPick): a press takes the topmost object under the
// pointer into the edit buffer and selects it; with Shift a left press adds
// it to the region selection or takes it out again. With mpEdit the selected
// object is edited through the handles of its edit mode (the map's
// TypeOperand): 0 resizing by the eight frame handles, 1 dragging vertices,
// 2 turning about the local centre by the frame corners and dragging the
// centre itself; a drag elsewhere moves the whole object. Each gesture writes
// one undo record, while the press armed it. A locked object under mpLocked
// has no handles and never changes.
#include "map/tools/Instrument.h"
#include "map/Geometry.h"

#include <QPoint>

class TPickInstrument : public TMapInstrument {
public:
    using TMapInstrument::TMapInstrument;

    enum class TGesture { None, Centre, Rotate, Vertex, Resize };

    void MouseDown(TMouseButton button, TShiftState shift) override;
    void MouseMove(TShiftState shift) override;
    // Every release ends the gesture, also outside the work area: a drag left
    // running would go on moving the object with no button held.
    void MouseUp(TMouseButton button, TShiftState shift, bool inWorkArea) override;
    bool TakesDoubleClick() const override { return false; }
    void Reset() override;

    // The cursor of the handle under a pixel of the control.
    void SetHandleCursor(int x, int y);

    TGesture Gesture() const { return FGesture; }
    bool DraggingObject() const { return FObjectDrag; }
    // The vertex of the last press on a vertex handle (the vertex menu's), or -1.
    int SelectedVertex() const { return FVertex; }
    // The frame handle being dragged, 0..7, or -1.
    int SelectedHandle() const { return FGesture == TGesture::Resize ? FHandle : -1; }

private:
    // Whether the selected object may be edited now.
    bool Editable() const;
    // The pixel and map point of the pointer, on the 3-pixel grid with MoveCell.
    QPoint Snapped(QPoint pixel) const;
    TSinglePoint MapPoint(QPoint pixel) const;
    QPoint Pixel(TSinglePoint p) const;
    bool Near(TSinglePoint p, QPoint pixel) const;
    // What lies under a pixel of the selected object: -1 for nothing.
    bool OnCentre(QPoint pixel) const;
    int CornerAt(QPoint pixel) const;
    int VertexAt(QPoint pixel) const;
    int HandleAt(QPoint pixel) const;
    // Press rules 1 to 4; true when a handle took the press.
    bool PressHandle(TMouseButton button, QPoint pixel);
    // A click on the selection: the next edit mode of its kind.
    void CycleMode();
    // The pointer drags the selected object, the first move deciding the
    // axis that Shift keeps.
    void KeepAxis(TShiftState shift, float dx, float dy);
    void DragCentre(TSinglePoint p);
    void DragVertex(TSinglePoint p, TShiftState shift);
    void Rotate(TSinglePoint p);
    void Resize(TSinglePoint p, TShiftState shift);
    void DragObject(QPoint pixel, TSinglePoint p, TShiftState shift);
    void EndGesture();

    TGesture FGesture = TGesture::None;
    int FVertex = -1;
    int FHandle = -1;
    float FAngle = 0;
    bool FObjectDrag = false;
    // Shift's axis locks: X stays, Y stays; decided by the first movement.
    bool FKeepX = false;
    bool FKeepY = false;
    // Where the object drag measures from: the press, then each step's pointer.
    QPoint FPressPixel;
    TSinglePoint FPressMap;
};
