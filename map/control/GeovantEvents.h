#pragma once
// The events of the map control. Each is a plain callable, fired only when
// set (through FireEvent), synchronously from inside the operation that causes
// it; a parameter the handler may change is passed by reference.
#include "map/render/Canvas.h"
#include "map/control/MyImage.h"
#include "map/render/LineStyle.h"
#include "map/MapObject.h"

#include <QChar>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class TGeovant;

// Calls the event with the arguments when a handler is set.
template <class... Params, class... Args>
void FireEvent(const std::function<void(Params...)>& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

struct TGeovantEvents {
    std::function<void(TGeovant&, int)> OnProgress;
    std::function<void(TGeovant&)> OnBeforeLoad;
    std::function<void(TGeovant&)> OnAfterLoad;
    std::function<void(TGeovant&)> OnChangeInstrument;
    std::function<void(double&)> OnBeforeChangeScale;
    std::function<void(TGeovant&)> OnChangeScale;
    std::function<void(TGeovant&)> OnBeforeScroll;
    std::function<void(TGeovant&)> OnAfterScroll;
    std::function<void(TGeovant&, bool)> OnAfterFind;
    std::function<void(TGeovant&, bool)> OnAfterLocate;
    std::function<void(const TZYBMapObjectMem&)> OnBeforeDelete;
    std::function<void(const TZYBMapObjectMem&)> OnAfterDelete;
    std::function<void(TGeovant&)> OnBeforePostObject;
    std::function<void(TGeovant&)> OnAfterPostObject;
    std::function<void(TGeovant&)> OnAfterAppendObject;
    std::function<void(TZYBMapObjectMem&)> OnAfterCreateObject;
    // The text and the note dialog, shown modally by the text and note
    // instruments on the edit buffer's object and bound by the program that
    // hosts the map. The note dialog answers DialogRecorded ("Запись") or
    // DialogCancelled ("Отмена"). While they are unset a new text stays
    // without text, so nothing is created, and a new note stands as placed.
    static constexpr int DialogRecorded = 1;
    static constexpr int DialogCancelled = 2;
    std::function<void(TGeovant&)> ExecuteTextDialog;
    std::function<int(TGeovant&)> ExecuteNoteDialog;
    std::function<void(bool)> OnUndoAction;
    std::function<void(TGeovant&, double)> OnDragObject; // length dragged
    std::function<void(TGeovant&)> OnEndDragObject;
    // Whole length, last segment, the text to show.
    std::function<void(TGeovant&, double, double, QString&)> OnMeasure;
    std::function<void(TGeovant&, const std::vector<int>&)> OnRegion;
    std::function<void(TGeovant&, const std::vector<int>&)> OnAfterRegion;
    std::function<void(const TZYBMapObjectMem&, int)> OnNodeClick;
    // Cursor, Active: a handler that sets Active replaces the cursor.
    std::function<void(int&, bool&)> OnCursorChange;
    std::function<void(TCanvas&)> OnBeforeRisovan;
    std::function<void(TCanvas&)> OnAfterRisovan;
    std::function<void(TCanvas&, float, float, float, float)> OnPaintBackground;
    // The composed window picture before it is shown; the handler may draw on it.
    std::function<void(QImage&)> OnBeforePaint;
    std::function<void(const TZYBMapObjectMem&, bool&)> OnFilteredObject;
    // Group, object, alpha, pen, brush, border pass.
    std::function<void(const TZYBMapObjectMem&, const TZYBMapObjectMem&, quint8&, TPen&, TBrush&, bool)> OnPaintObject;
    // Object, Visible, X, Y, object colour, font colour, background colour,
    // border colour, font size, text.
    std::function<void(const TZYBMapObjectMem&, bool&, int&, int&, TColor, TColor&, TColor&, TColor&, int&, QString&)>
        OnPaintAddress;
    std::function<void(const TZYBMapObjectMem&, float&)> OnHeightObject;
    std::function<void(const TZYBMapObjectMem&, TZYBMapPen&, TZYBMapBrush&)> OnBlinkObject;
    std::function<void(const TZYBMapObjectMem&, int, int, int, double, TCanvas&)> OnPixelLineEvent;
    std::function<void(const TZYBMapObjectMem&, tZybLine&, std::vector<TPoint>&)> OnPaintPolyLineEvent;
    // Button, Shift, X and Y in pixels of the control.
    std::function<void(TGeovant&, Qt::MouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TGeovant&, Qt::MouseButton, TShiftState, int, int)> OnMouseUp;
    std::function<void(TGeovant&, TShiftState, int, int)> OnMouseMove;
    std::function<void(TGeovant&)> OnMouseEnter;
    std::function<void(TGeovant&)> OnMouseLeave;
    // Shift, wheel delta, position, Handled.
    std::function<void(TGeovant&, TShiftState, int, QPoint, bool&)> OnMouseWheel;
    std::function<void(TGeovant&, TShiftState, QPoint, bool&)> OnMouseWheelDown;
    std::function<void(TGeovant&, TShiftState, QPoint, bool&)> OnMouseWheelUp;
    // Key (the handler may set it to 0), shift.
    std::function<void(TGeovant&, int&, TShiftState)> OnKeyDown;
    std::function<void(TGeovant&, int&, TShiftState)> OnKeyUp;
    std::function<void(TGeovant&, QChar&)> OnKeyPress;
    // Declared for handlers that expect them; the map never fires them.
    std::function<void(TGeovant&)> OnBeforeSave;
    std::function<void(TGeovant&)> OnAfterSave;
    std::function<void(TGeovant&)> OnAfterReadMIF;
};
