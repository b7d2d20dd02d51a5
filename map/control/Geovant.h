#pragma once
// The vector map control. It owns the loaded map (header, objects, dictionaries
// through TZybMapData), the options, the spatial index, its renderer (with the
// per-plane draw lists), the instruments and the overlays, the edit buffer
// fields, the blink timer and the popup menus, and keeps the view: scale,
// window origin and the conversions between map units and pixels.
//
// Several maps can show one object list: a map linked to a master
// (SetMainGeovant) reads the master's objects, index and street dictionary and
// keeps its own header, town dictionary and view. Either side may be destroyed
// first.
//
// The drawing goes through the map renderer; what a press, a move or a key
// does is the current instrument's (map/tools); what is drawn over the back
// buffer is the list of overlays (map/overlays); the events are those of
// TGeovantEvents.
#include "map/control/GeovantEvents.h"
#include "map/control/MapCursors.h"
#include "map/control/MyImage.h"
#include "map/overlays/Overlay.h"
#include "map/print/PrinterSettings.h"
#include "map/render/Canvas.h"
#include "map/render/DrawObject.h"
#include "map/render/MapRenderer.h"
#include "map/render/MapView.h"
#include "map/render/ObjectPainter.h"
#include "map/render/ZybIcon.h"
#include "map/tools/Instrument.h"
#include "map/tools/UndoStack.h"
#include "map/ObjectEdit.h"
#include "map/Geometry.h"
#include "map/MapObject.h"
#include "map/MapOptions.h"
#include "map/MapStore.h"
#include "map/SpatialIndex.h"
#include "map/TypeSet.h"

#include <QAction>
#include <QByteArrayView>
#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QEventLoop;
class QIODevice;
class QMenu;
class QPrinter;
class TZybHugeBitmap;
class TGeovantProperty;
class TZybGraph;
class TZybHint;
class TZybTextForm;
class TZybZametForm;

// An entry of the object menu's table.
struct TZybMenuItem {
    bool Enabled = true;
    QString Caption; // "-" is a separator
    QString Name;
};

class TGeovant : public TMyImage, public TZybIconClient, public TGeovantEvents {
public:
    // The map's own mouse events, not those of the control base.
    using TGeovantEvents::OnMouseDown;
    using TGeovantEvents::OnMouseMove;
    using TGeovantEvents::OnMouseUp;

    static constexpr int MinPlane = TZybMapRenderer::MinPlane;
    static constexpr int MaxPlane = TZybMapRenderer::MaxPlane;
    static constexpr int PlaneCount = TZybMapRenderer::PlaneCount;
    // Scale handlers that set Scale again nest; deeper calls are ignored.
    static constexpr int MaxScaleDepth = 8;
    static constexpr int DefaultTimerInterval = 750;

    explicit TGeovant(QWidget* parent = nullptr);
    ~TGeovant() override;
    TGeovant(const TGeovant&) = delete;
    TGeovant& operator=(const TGeovant&) = delete;

    // ---- The map's data -------------------------------------------------------
    // The header of the map as shown: live view state, counts and next ids.
    const TZybMapHeader& Header() const { return FData.Header; }
    // The object list, spatial index and street dictionary in use: the master's
    // while linked, else the map's own.
    TZybMapList& Objects();
    const TZybMapList& Objects() const;
    TZybMapIndex& Index();
    TZybMapDictionary& Streets();
    const TZybMapDictionary& Streets() const;
    // The town dictionary is always the map's own.
    TZybMapDictionary& Towns() { return FData.Towns; }
    const TZybMapDictionary& Towns() const { return FData.Towns; }
    // The dictionaries as lists of names with their ids, sorted as stored:
    // the streets of the master while linked, the map's own towns.
    std::vector<TZybDictEntry> GetStreets() const { return Streets().Entries(); }
    std::vector<TZybDictEntry> GetTowns() const { return Towns().Entries(); }
    // The map's own store (loading, text measuring, its hooks).
    TZybMapData& Data() { return FData; }

    int GetObjectCount() const { return FData.Header.ObjectCount; }
    double MapMinX() const { return FData.MapMinX; }
    double MapMinY() const { return FData.MapMinY; }
    double MapMaxX() const { return FData.MapMaxX; }
    double MapMaxY() const { return FData.MapMaxY; }

    // Reads a map stream (see TZybMapData::LoadFromStream). A linked map is
    // unlinked first, so that the master's list is never touched.
    bool LoadFromStream(QByteArrayView stream, bool check = false, int maxObjects = 0);
    // Empties the map; a linked map is unlinked first.
    void Clear();
    void CheckObjects();
    // From all objects of the list in use (the master's while linked).
    void ComputeExtent();
    void CalcObjectFrame(TZYBMapObjectMem& object) { FData.CalcObjectFrame(object); }
    void GetAddress(const TZYBMapObjectMem& object, TAdres& address) const;
    QString StreetName(qint16 id) const { return Streets().NameOf(id); }
    QString TownName(qint16 id) const { return Towns().NameOf(id); }
    qint64 ShapeDataSize(const TZYBMapObjectMem& object) const { return ::ShapeDataSize(object); }

    // ---- View -----------------------------------------------------------------
    double Scale() const { return FData.Header.Scale; }
    // The header scale, or 100 while it holds no usable value.
    double SafeScale() const;
    // What the window shows, as the renderer takes it.
    TZybMapView View() const;
    // Ignores values that are not finite or not above zero. Runs every step even
    // for the current value: OnBeforeChangeScale (may change the value), the view
    // centre at the old scale, the new scale stored, OnChangeScale, then the view
    // size and origin around the kept centre, redraw.
    void SetScale(double value);
    float XWind() const { return FData.Header.XWind; }
    float YWind() const { return FData.Header.YWind; }
    void SetXWind(float value);
    void SetYWind(float value);
    // The window's size in map units: the control's size now over the scale now,
    // so a resize or a first show needs no scale change to be seen.
    float ViewWidth() const;
    float ViewHeight() const;
    void GetViewCenter(float& X, float& Y) const;
    // Scale x 0.01, kept by SetScale.
    double ZoomFactor() const { return FZoom; }
    float SizeFactor() const { return FSizeFactor; }
    void SetSizeFactor(float value) { FSizeFactor = value; }
    // Pixels per map unit: zoom factor x size factor, in single precision.
    float PixelsPerUnit() const { return float(FZoom * FSizeFactor); }

    void ScreenToMap(float& X, float& Y) const;
    void MapToScreen(float& X, float& Y) const;
    // Every point, rounded and saturated.
    void PointsToScreen(std::span<const TSinglePoint> points, std::span<TPoint> out) const;
    // Reduced for polygons and lines (see ::PolyToScreen); returns the count
    // kept, which may be 1 or 2 for a polygon.
    int PolyToScreen(std::span<const TSinglePoint> points, std::span<TPoint> out) const;

    // The last mouse position in pixels, and in map units where the last
    // press, move or release inside the work area was.
    QPoint MousePos() const { return FMousePos; }
    float GetMouseMapX() const { return FMouseMap.X; }
    float GetMouseMapY() const { return FMouseMap.Y; }
    // Where the last press inside the work area was, in map units and pixels
    // (a release there moves it), the button of the last press or release and
    // the last shift state.
    TSinglePoint PressMapPos() const { return FPressMap; }
    QPoint PressPos() const { return FPressPos; }
    TMouseButton PressButton() const { return FPressButton; }
    TShiftState LastShift() const { return FLastShift; }

    // ---- Clip tests -----------------------------------------------------------
    void SetClipRect(float X1, float Y1, float X2, float Y2) { FRenderer->SetClip({X1, Y1, X2, Y2}); }
    const TSingleRect& ClipRect() const { return FRenderer->Clip(); }
    // 1 left of, 4 right of, 2 above, 8 below the clip rectangle.
    quint8 ClipOutCode(float X, float Y) const;
    // False when the index is not in the list, or when both frame diagonals lie
    // wholly beyond one side of the clip rectangle.
    bool ObjectInClip(const TZybMapList& list, int index) const;
    // Points[0..LastIndex], closed; false for an empty or out-of-range polygon.
    static bool PointInPolygon(std::span<const TSinglePoint> points, int lastIndex, float X, float Y);

    // ---- Per-plane draw lists -------------------------------------------------
    // The lists of the last drawing of the window, kept by the renderer.
    using TPlaneLists = TZybMapRenderer::TPlaneLists;
    static int PlaneSlot(int plane) { return TZybMapRenderer::PlaneSlot(plane); }
    std::vector<int>& PlaneList(int plane) { return PlaneLists()[size_t(PlaneSlot(plane))]; }
    std::vector<int>& Plane3DList(int plane) { return Plane3DLists()[size_t(PlaneSlot(plane))]; }
    TPlaneLists& PlaneLists() { return FRenderer->PlaneLists(); }
    TPlaneLists& Plane3DLists() { return FRenderer->Plane3DLists(); }
    const TPlaneLists& PlaneLists() const { return FRenderer->PlaneLists(); }
    const TPlaneLists& Plane3DLists() const { return FRenderer->Plane3DLists(); }
    void ClearPlaneLists() { FRenderer->ClearPlaneLists(); }

    // ---- Drawing --------------------------------------------------------------
    // Rebuilds the back buffer through the renderer when NeedRedraw is set or
    // its size differs from the control: the background, then the visible
    // objects plane by plane (lower planes first), two-pass objects again for
    // their second pass, and the extruded polygons of each plane. Nothing
    // while updates are suspended or during a rebuild.
    void Redraw();
    // Redraws only the given window rectangles of the back buffer, each clipped
    // to itself (the strips uncovered by scrolling or growing).
    void RedrawRects(std::span<const TRect> rects);
    void RedrawRect(const TRect& rect) { RedrawRects({&rect, 1}); }
    // Fills plane lists (and the extrusion lists up to high3D) with the objects
    // to draw for a map rectangle; sets the clip rectangle to it.
    void CollectVisible(TPlaneLists& lists, bool clear, float X1, float Y1, float X2, float Y2, int high3D,
                        TPlaneLists& lists3D);
    // Composes only a window rectangle (rubber bands); the composition runs
    // in the next paint event.
    void PaintRect(const TRect& rect);
    void PaintRects(std::span<const TRect> rects);
    // Draws the map of this control; bound to its data, options and events.
    TZybMapRenderer& Renderer() { return *FRenderer; }
    TZybObjectPainter& Painter() { return FRenderer->Painter(); }
    bool NeedRedraw = true;
    bool UpdatesEnabled() const { return FUpdatesEnabled; }
    // Suspends drawing of this map and of the maps linked to it.
    void BeginUpdate();
    // Resumes drawing, synchronises the linked maps and redraws.
    void EndUpdate();

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);
    // The background texture (drawn with the option Texture).
    QImage Grass;
    // Takes a copy of the texture, redraws and repaints.
    void SetGrass(const QImage& value);
    // The guide lines drawn with the option mpGuideLines: their colour and
    // their steps in pixels. Each setter redraws and repaints.
    TColor GuideColor() const { return FGuideColor; }
    int GuideStepX() const { return FGuideStepX; }
    int GuideStepY() const { return FGuideStepY; }
    void SetGuideColor(TColor value);
    void SetGuideStepX(int value);
    void SetGuideStepY(int value);

    // The two drawing states: the first draws the map, the second overlays.
    TDrawObject& DrawObject() { return FRenderer->Draw(); }
    TDrawObject& DrawObject2() { return *FDraw2; }
    static constexpr quint8 MapCharset = TZybMapRenderer::MapCharset;
    int ScreenPixelsPerInch() const { return FScreenPPI; }
    // The house-number box for the font of now (an option set with notification off
    // counts too); the 3D far points, measured by OptionsChanged.
    QSizeF HouseNumberBox() const { return Options.HouseNumberBoxSize(&Picture()); }
    std::pair<QPointF, QPointF> FarPoints3D() const { return FFarPoints; }
    // Drawn in place of a picture that cannot be drawn, and at the start of a
    // middle-button pan.
    const QImage& ErrorPicture() const { return FErrorPicture; }
    const QImage& ScrollSign() const { return FScrollSign; }

    TZybMapOptions Options;
    // Re-applies the options to the drawing states and redraws.
    void OptionsChanged();

    // ---- Properties -----------------------------------------------------------
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    QString NameMap() const { return FData.Header.NameMap; }
    void SetNameMap(const QString& value);
    QString CreatedBy() const { return FData.Header.CreatedBy; }
    void SetCreatedBy(const QString& value);
    int Mashtab() const { return FData.Header.Mashtab; }
    void SetMashtab(int value);
    tZybMapPrinterSettings PrinterSettings;
    // Made on first use: creating a printer may talk to the print system.
    QPrinter& Printer();

    // ---- Raster layer and rendering for print (map/print/GeovantPrint.cpp) ----
    // The raster layer drawn under or over the objects; null for none.
    TZybHugeBitmap* ScanMap() const { return FScanMap; }
    // The previous layer forgets the map, the new one lists it; null only unlinks.
    void SetScanMap(TZybHugeBitmap* value);
    // No picture of a render is larger than this.
    static constexpr int MaxRenderSide = 16384;
    static constexpr qint64 MaxRenderPixels = 64LL * 1024 * 1024;
    // The map rectangle X1..Y2 at `scale` (100 = one map unit per pixel) on
    // a new picture of |X2 − X1| × scale ÷ 100 by |Y2 − Y1| × scale ÷ 100
    // pixels, drawn from (X1, Y1), with the map's objects and underlay but
    // without overlays, blinking or OnBeforeRisovan and OnAfterRisovan. The
    // window's view, back buffer and plane lists stay as they were, and no
    // scale or scroll event fires. A null picture when the size is 0 or
    // beyond MaxRenderSide or MaxRenderPixels.
    QImage RenderImage(QImage::Format format, double scale, float X1, float Y1, float X2, float Y2);
    // The same picture written as BMP into the stream at its position; false
    // (nothing written) when the picture is refused.
    bool RenderToStream(QImage::Format format, QIODevice& stream, double scale, float X1, float Y1, float X2,
                        float Y2);

    bool UseIndex() const { return FUseIndex; }
    void SetUseIndex(bool value);
    int IndexSize() const { return FIndex.CellWidth(); }
    // Rounded down to a multiple of 100; outside 100..64000 refused.
    void SetIndexSize(int value);

    TInstrument Instrument() const { return FInstrument; }
    void SetInstrument(TInstrument value);
    // The object of the current instrument.
    TMapInstrument& CurrentInstrument();
    int TypeOperand() const { return FTypeOperand; }
    void SetTypeOperand(int value);
    bool StateMouseDown = false;
    bool SelectedObject = false;
    int ScaleFind = 800;

    // ---- What the instruments share (map/tools/GeovantTools.cpp) ----------------
    // Metres along the polyline: its length in map units x Mashtab / 1000;
    // 0 for fewer than two points.
    double PolylineLength(std::span<const TSinglePoint> points) const;
    // The region selection becomes the objects whose frame's lowest and
    // highest corners both lie inside the polygon (even-odd rule); with
    // UseIndex only those of the index cells under the polygon are looked at.
    void SelectInRegion(std::span<const TSinglePoint> points);
    // Appends the index to the region selection unless it is there.
    void AddToSelection(int Index);
    // Takes the index out of the region selection, or appends it.
    void ToggleSelection(int Index);
    // OnAfterCreateObject with the listed object at BufferIndex; nothing when
    // BufferIndex holds none (a text never given a text).
    void DoAfterCreateObject();

    // The map's cursor number (TZybMapCursors); OnCursorChange may replace it.
    int MapCursor() const { return FCursor; }
    // The pointer is in an auto-scroll border zone: a scroll-zone cursor is set.
    bool InScrollZone() const { return FCursor >= TZybMapCursors::ZybLeft && FCursor <= TZybMapCursors::ZybLeftDown; }
    void SetMapCursor(int value);

    // ---- Graph and hints (map/overlays) ----------------------------------------
    // The vertex-and-edge graph drawn over the map and edited by the graph
    // instruments and menus.
    TZybGraph& Graph() { return *FGraph; }
    // The text balloons drawn last over the map.
    TZybHint& MapHint() { return *FHint; }

    // ---- Dialogs and the property frame (map/dialogs, map/property) -------------
    // The note and the text dialog of this map, made on first use.
    TZybZametForm& ZametForm();
    TZybTextForm& TextForm();
    // The frame that edits the edit buffer's object; null for none. Setting
    // one unlinks the previous frame and links the new one to this map.
    TGeovantProperty* GeovantProperty() const;
    void SetGeovantProperty(TGeovantProperty* value);

    // ---- Icon libraries -------------------------------------------------------
    // The component set with SetZybMapIcon, or nullptr for the built-in one.
    TZybIcon* ZybMapIcon() const { return FZybMapIcon; }
    // Unregisters from the previous component; a component registers the map and
    // becomes the one in use, nullptr returns to the built-in library "Default".
    void SetZybMapIcon(TZybIcon* value);
    // The libraries that notes are drawn with now.
    TZybIcon& IconLibrary() { return FZybMapIcon ? *FZybMapIcon : *FBuiltInIcon; }
    void ZybIconDetached(TZybIcon* icon) override;

    // ---- Hit types -------------------------------------------------------------
    TZybTypeSet HitTypeSet;

    // ---- Selection, search, blinking ------------------------------------------
    std::vector<int> SelectedObjects;
    std::vector<int> FoundObjects;
    std::vector<TSinglePoint> MeasurePoints;
    std::vector<TSinglePoint> RegionPoints;

    const std::vector<int>& BlinkList() const { return FBlinkList; }
    bool BlinkPhase() const { return FBlinkPhase; }
    // Replaces the blink list; draws nothing by itself. The blink timer runs
    // only while the list holds something.
    void SetBlinkObjects(std::span<const int> indexes);
    void StopBlink();
    int TimerInterval() const { return FTimerInterval; }
    // 0 or less stops the blink timer until a positive interval is set.
    void SetTimerInterval(int value);
    // One tick: the blink phase flips and the map redraws while the list holds
    // something; an empty map empties the list.
    void BlinkTimer();
    const QTimer& BlinkTimerObject() const { return FBlinkTimer; }

    // ---- Edit buffer (GeovantEdit.cpp) ---------------------------------------
    // The one object being looked at or edited, and its address as texts. Its
    // blocks are shared with the listed object it was taken from, so point,
    // text and note edits show in the list at once; PostObject writes the
    // record itself back.
    TZYBMapObjectMem Buffer;
    TZYBMapText BufferText;
    QString BufferTown, BufferStreet, BufferHouse, BufferStreet1, BufferHouse1;
    bool BufferActive = false;
    int BufferIndex = -1;
    TZYBMapPen DefaultPen{0xFFFFFF, 0, 0, 0};
    TZYBMapBrush DefaultBrush{0, 1};
    TZYBMapText DefaultText{0, 0, 0, 0, 10.0f, QString()};

    // Starts a new object in the buffer: the header's next id (not yet taken),
    // the default pen and brush, alpha 255, the kind of the current drawing
    // instrument, no address; BufferIndex = the object count. Fires
    // OnAfterAppendObject.
    void AppendObject();
    // Copies the object and its address texts (houses cut to 12 characters)
    // into the buffer. BufferIndex takes the index even when it is not valid;
    // then the buffer is left inactive.
    void EditObject(int Index);
    // Writes the buffer back (see GeovantEdit.cpp): over the listed object at
    // a valid BufferIndex, else appended with the next id. The address texts
    // become dictionary ids; the index, counts, extent and linked maps follow.
    // An empty buffer shows an error box and changes nothing; a buffer of no
    // shape (Size 0) or a text without text is not written, though both
    // events fire.
    void PostObject();
    // Deletes the object (nothing for an invalid index or a locked object
    // under mpLocked); Recalc recomputes the extent. Pushes no undo record.
    void DeleteObject(int Index, bool Recalc);
    // Appends a deep copy of the buffer object shifted by DX, DY pixels, with
    // new ids for it and its children, and takes it into the buffer.
    void CloneObject(int DX, int DY);
    void CalcBufferFrame() { CalcObjectFrame(Buffer); }
    // Makes a group of the unlocked objects among Indexes (at least two; bad
    // and repeated indexes are dropped), in list order, appended at the end;
    // the objects leave the list.
    void Group(std::span<const int> Indexes);
    // Dissolves the unlocked group in the buffer: its children are appended
    // and the group deleted.
    void UnGroup();

    // Points of a record or of the buffer (the point kinds only; refused for a
    // locked object under mpLocked). See map/ObjectEdit.h.
    bool GetObjectPoint(const TZYBMapObjectMem& Object, int Index, float& X, float& Y) const
    {
        return ::GetObjectPoint(Object, Index, X, Y);
    }
    bool GetBufferPoint(int Index, float& X, float& Y) const { return ::GetObjectPoint(Buffer, Index, X, Y); }
    void SetObjectPoint(TZYBMapObjectMem& Object, int Index, float X, float Y)
    {
        ::SetObjectPoint(Object, Index, X, Y, Options.mpLocked());
    }
    void SetBufferPoint(int Index, float X, float Y) { SetObjectPoint(Buffer, Index, X, Y); }
    void InsertObjectPoint(TZYBMapObjectMem& Object, int Index, float X, float Y)
    {
        ::InsertObjectPoint(Object, Index, X, Y, Options.mpLocked());
    }
    void InsertBufferPoint(int Index, float X, float Y) { InsertObjectPoint(Buffer, Index, X, Y); }
    void DeleteObjectPoint(TZYBMapObjectMem& Object, int Index)
    {
        ::DeleteObjectPoint(Object, Index, Options.mpLocked());
    }
    void DeleteBufferPoint(int Index) { DeleteObjectPoint(Buffer, Index); }
    // The text of a text object (kind 3); SetBufferText keeps BufferText too.
    bool GetObjectText(const TZYBMapObjectMem& Object, TZYBMapText& Text) const { return ::GetObjectText(Object, Text); }
    bool GetBufferText(TZYBMapText& Text) const { return ::GetObjectText(Buffer, Text); }
    void SetObjectText(TZYBMapObjectMem& Object, const TZYBMapText& Text)
    {
        ::SetObjectText(Object, Text, Options.mpLocked());
    }
    void SetBufferText(const TZYBMapText& Text);
    // The note of a note object (kind 7).
    bool GetObjectZametka(const TZYBMapObjectMem& Object, TZYBMapZametka& Note) const
    {
        return ::GetObjectZametka(Object, Note);
    }
    void SetObjectZametka(TZYBMapObjectMem& Object, const TZYBMapZametka& Note)
    {
        ::SetObjectZametka(Object, Note, Options.mpLocked());
    }
    // The raster of a bitmap object (kind 4); the image is the object's own.
    bool GetObjectRaster(const TZYBMapObjectMem& Object, TZybMapRaster& Raster) const
    {
        return ::GetObjectRaster(Object, Raster);
    }
    bool GetRaster(TZybMapRaster& Raster) const { return ::GetObjectRaster(Buffer, Raster); }
    void SetObjectRaster(TZYBMapObjectMem& Object, const TZybMapRaster& Raster)
    {
        ::SetObjectRaster(Object, Raster, Options.mpLocked());
    }
    void SetRaster(const TZybMapRaster& Raster) { SetObjectRaster(Buffer, Raster); }
    static bool FitRasterToImage(TZybMapRaster& Raster) { return ::FitRasterToImage(Raster); }

    // ---- Geometry of edits (GeovantEdit.cpp) ----------------------------------
    // Moves the record, flags the back buffer, grows the extent to its new
    // frame and fires OnAfterPostObject.
    void MoveObject(TZYBMapObjectMem& Object, float DX, float DY);
    // Turns the record about (CX, CY) by A degrees; flags the back buffer and
    // fires OnAfterPostObject. False when a text did not turn (|A| < 0.1).
    bool RotateObject(TZYBMapObjectMem& Object, float A, float CX, float CY);
    // RotateObject on the buffer about its local centre.
    bool RotateBuffer(float A) { return RotateObject(Buffer, A, Buffer.CenterX, Buffer.CenterY); }
    // Scales the record by frame handle 0..7 towards a map point.
    void ResizeObject(const TZybFrameCorners& Frame, TZYBMapObjectMem& Object, bool KeepRatio, int Handle,
                      TSinglePoint Pointer)
    {
        ResizeObjectTo(Frame, Object, KeepRatio, Handle, Pointer);
    }
    void ReinitCentre(TZYBMapObjectMem& Object) { ReinitObjectCentre(Object); }
    // Grows the map extent to include the box from Min to Max.
    void ExtendExtent(TSinglePoint Min, TSinglePoint Max);
    // Writes the buffer over its listed object and re-indexes it, without the
    // steps of posting: what the editing instruments do between posts. The
    // extent grows to the buffer's frame.
    void StoreBuffer();
    // Redraws the back buffer under one object and shows it: nothing for an
    // empty list or an index not in it, nor for an object outside the window.
    void RedrawObject(int Index);
    // Redraws the union of the rectangles under an object before and after a
    // change, and shows it.
    void RedrawChange(const TRect& before, const TRect& after);
    // Set by a linked property frame: reloads its controls from the buffer.
    std::function<void()> ReloadPropertyFrame;

    // ---- Undo records ---------------------------------------------------------
    const std::vector<TOperationUndo>& UndoRecords() const { return FUndo.Records(); }
    // Releases every undo record, then OnUndoAction.
    void ClearUndo();
    // While armed, and when Index is in the list: a record of that object,
    // OnUndoAction, and the flag is cleared.
    void PushUndo(int Index, int Operation);
    // The same for several objects (indexes not in the list are left out).
    void PushUndoList(std::span<const int> Indexes, int Operation);
    // Appends a record trimmed to UndoLevels (0 empties the stack).
    void AddUndoRecord(std::span<const int> Indexes, int Operation);
    // OnUndoAction with whether any record exists.
    void DoUndoAction();
    // Takes the newest record off the stack for an undo that applies it;
    // false when there is none. Fires OnUndoAction.
    bool TakeLastUndo(TOperationUndo& record);

    // ---- Linked maps ----------------------------------------------------------
    TGeovant* MainGeovant() const { return FMainGeovant; }
    // nullptr unlinks and gives back the header and extent the map had when it
    // was linked. A self link, or one that would close a loop, is ignored.
    void SetMainGeovant(TGeovant* value);
    const std::vector<TGeovant*>& LinkedMaps() const { return FLinkedMaps; }
    void AddLinkedMap(TGeovant* map);
    void RemoveLinkedMap(TGeovant* map);
    // Pushes object count, next ids, extent (and a matching edit buffer) to the
    // master and the linked maps, which redraw.
    void SyncLinkedMaps();

    // ---- Filters, z-order, object categories (GeovantOrder.cpp) ---------------
    // With Filter on, only objects whose type code is in the filter set are
    // drawn, hit and found, and OnFilteredObject may veto each of them.
    bool Filter() const { return FFilter; }
    // Stores the value, drops the selection, redraws and repaints.
    void SetFilter(bool Value);
    // Codes outside 0..512000 are ignored. Nothing is redrawn.
    void SetFilterType(int TypeCode, bool Value) { FFilterSet.Set(TypeCode, Value); }
    // False outside 0..512000, so that the filter hides such objects.
    bool IsFilterType(int TypeCode) const { return FFilterSet.Test(TypeCode); }
    // The named type codes that the note dialog offers, in its order: 0..21,
    // then 100..116. Two names occur twice, so entries are found by code.
    struct TZybCategory {
        int Code = 0;
        QString Name;
    };
    static const std::vector<TZybCategory>& Categories();
    // Empties the box and lists the categories, each with its code as the
    // item data (select one with findData), without signals while it fills.
    static void FillCategories(QComboBox& Strings);
    // The note record of the edit buffer (a note object); false for others.
    bool GetZametka(TZYBMapZametka& Note) const { return GetObjectZametka(Buffer, Note); }
    void SetZametka(const TZYBMapZametka& Note) { SetObjectZametka(Buffer, Note); }
    // Moves an object to the end of the list (drawn last, on top, and taken
    // first by the hit test) or to its start. Refused without an object in
    // the edit buffer, for an index not in the list and for a locked object
    // under mpLocked. The spatial index follows, the buffer, blink, selection
    // and found lists keep naming the same objects, and the back buffer is
    // flagged; the caller redraws. True when the object moved.
    bool ToFront(int Index);
    bool ToBack(int Index);
    static TZybMapPoint MakePoint(float X, float Y) { return {X, Y}; }

    // ---- Popup menus (GeovantMenus.cpp) ---------------------------------------
    // The object menu's table; the object menu holds its enabled records.
    const std::vector<TZybMenuItem>& MenuItems() const { return FMenuItems; }
    QMenu* ObjectMenu() const { return FObjectMenu; }
    QMenu* VertexMenu() const { return FVertexMenu; }
    QMenu* CentreMenu() const { return FCentreMenu; }
    QMenu* GraphVertexMenu() const { return FGraphVertexMenu; }
    QMenu* GraphEdgeMenu() const { return FGraphEdgeMenu; }
    QMenu* GraphEdgePointMenu() const { return FGraphEdgePointMenu; }
    // The record of that name, compared upper-case.
    void SetMenuItemEnabled(const QString& Name, bool Value);
    // A new object menu of the enabled records (none while SystemPopUpMenu
    // is off); the old one goes once control returns to the event loop.
    void BuildObjectMenu();
    // BuildObjectMenu, then the items of the control's PopupMenu behind a
    // separator "_ZybMapPopUp", named "_ZybMapPopUp" and their position.
    void MergeUserMenu();
    // The object menu for the edit-buffer object at a pixel: a locked object
    // offers only the lock item (ticked), grouping follows the region
    // selection, the application's menu is merged in.
    void PopupObjectMenu(QPoint pixel);
    // Pops a menu up at a pixel of the control, when it has items. The menu
    // takes the release of the press that opened it: the press ends here.
    void ShowMenuAt(QMenu* menu, QPoint pixel);
    // Every item of the six menus comes here: runs the command of its name.
    void MenuCommand(QAction& Sender);
    // Bound by the graph overlay: "DeleteVertex", "DeleteEdge" and
    // "DeleteEdgePoint" delete its selected vertex, edge or edge point.
    std::function<void(const QString& Command)> GraphMenuCommand;
    // The merged items and the application's items they stand for.
    struct TZybUserMenuEntry {
        QString Name;
        QPointer<QAction> Action;
    };
    const std::vector<TZybUserMenuEntry>& UserMenuEntries() const { return FUserMenuEntries; }

protected:
    void Paint(QPainter& window) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void BindData();
    void BuildMenus();
    // Every item of the menu runs MenuCommand.
    void ConnectMenu(QMenu* menu);
    // The rectangle of the buffer object is redrawn and shown.
    void RedrawBufferRect(const TRect& rect);
    // The menu commands on the edit-buffer object.
    void DeleteBufferObject(const TRect& rect);
    void DeleteSelectedVertex();
    // Runs a change of the selected vertex (its index and point), posts the
    // object and shows its old and new pixels.
    void ChangeSelectedVertex(const std::function<void(int vertex, float x, float y)>& change);
    void InsertSelectedVertex();
    void AlignSelectedVertex();
    void SwitchLock(QAction& item);
    void MoveInOrder(bool front);
    void RunUserEntries(const QString& name);
    // Moves list entry `from` to `to` (the end or the start) with the index
    // and every list of indexes.
    void MoveListEntry(int from, int to);
    void ApplyDefaultOptions();
    // Detaches from the master without redrawing this map.
    void Unlink();
    // Whether `map` is this map or one of its masters.
    bool IsSelfOrMaster(const TGeovant* map) const;
    bool DeleteForCheck(int index);
    // Forwards the renderer's and the painter's events to the map's own.
    void BindRenderer();
    // Hands the renderer the view and the scene as they are now.
    void PrepareRenderer();
    void TakeLinkedValues(const TGeovant& from, bool withTown);
    // The frame the spatial index reads of a record.
    static TZybFrame IndexFrame(const TZYBMapObjectMem& object);
    // Posting: the address texts become the buffer's address record.
    void TakeBufferAddress();
    // The address texts of the buffer's record (houses cut to 12 characters).
    void TakeAddressTexts();

    TZybMapData FData;
    TZybMapIndex FIndex;
    bool FUseIndex = false;

    double FZoom = 1.0;
    float FSizeFactor = 1.0f;
    QPoint FMousePos;
    TSinglePoint FMouseMap;
    int FScaleDepth = 0;

    bool FUpdatesEnabled = true;
    bool FRebuilding = false;
    bool FPainting = false;
    bool FSyncing = false;
    TColor FBackgroundColor = clGreen;
    int FScreenPPI = 96;
    std::unique_ptr<TZybMapRenderer> FRenderer;
    std::unique_ptr<TDrawObject> FDraw2;
    std::unique_ptr<TZybGraph> FGraph;
    std::unique_ptr<TZybHint> FHint;
    QPointer<TZybZametForm> FZametForm;
    QPointer<TZybTextForm> FTextForm;
    QPointer<TGeovantProperty> FGeovantProperty;
    TOverlayList FOverlays;
    std::pair<QPointF, QPointF> FFarPoints;
    std::unique_ptr<QPrinter> FPrinter;
    TZybHugeBitmap* FScanMap = nullptr;
    QImage FErrorPicture;
    std::unique_ptr<TZybIcon> FBuiltInIcon;
    TZybIcon* FZybMapIcon = nullptr;
    QImage FScrollSign;
    TColor FGuideColor = clSilver;
    int FGuideStepX = 50;
    int FGuideStepY = 50;

    QString FFileName;
    TInstrumentSet FInstruments;
    TInstrument FInstrument = iPick;
    // The instrument that took the last press; its release goes to it.
    TMapInstrument* FPressInstrument = nullptr;
    int FTypeOperand = 0;
    int FCursor = 0;

    TZybUndoStack FUndo;

    std::vector<int> FBlinkList;
    bool FBlinkPhase = false;
    QTimer FBlinkTimer;
    // Starts the blink timer for a listed object and stops it for none.
    void RunBlinkTimer();
    int FTimerInterval = DefaultTimerInterval;

    TGeovant* FMainGeovant = nullptr;
    std::vector<TGeovant*> FLinkedMaps;
    TZybMapHeader FOwnHeader;
    std::array<double, 4> FOwnExtent{};

    bool FFilter = false;
    TZybTypeSet FFilterSet;

    std::vector<TZybMenuItem> FMenuItems;
    std::vector<TZybUserMenuEntry> FUserMenuEntries;
    QMenu* FObjectMenu = nullptr;
    QMenu* FVertexMenu = nullptr;
    QMenu* FCentreMenu = nullptr;
    QMenu* FGraphVertexMenu = nullptr;
    QMenu* FGraphEdgeMenu = nullptr;
    QMenu* FGraphEdgePointMenu = nullptr;

    // ---- Address lookup, find by id, fit to view, blink control ---------------
    // (GeovantFind.cpp)
public:
    // Ids are 16-bit in the address records; no name gets an id beyond this.
    static constexpr qint32 MaxDictionaryId = 32767;
    // The interval that ends a blink: the flashing stops in its current phase.
    static constexpr int BlinkOffInterval = 10'000'000;

    // Trimmed and, with AddressUpperCase, upper-cased; -1 when absent.
    int FindTownId(const QString& name) const;
    int FindStreetId(const QString& name) const;
    // The name's id, added with the next id when absent (trimmed, upper-cased
    // with AddressUpperCase). -1 for an empty name, or when the next id is not
    // a valid 16-bit id. The street dictionary of a linked map is the master's.
    int AddTown(const QString& name);
    int AddStreet(const QString& name);
    // Objects by town, street and house (typeCode -1: any). Fills FoundObjects
    // in list order and returns its first entry, or -1. No event, no redraw.
    int FindAddress(int typeCode, const QString& town, const QString& street, const QString& house);
    // Every object with the id, walked forwards or from the end; returns the
    // index found last, or -1; fires OnAfterFind.
    int FindById(int id, bool fromEnd);
    // Centres the objects' bounding box; newScale < 0 takes the scale at which
    // the box fills the window, capped at ScaleFind. Invalid indexes are
    // skipped; a scale of 0 (or NaN) is refused.
    void ZoomToObjects(std::span<const int> indexes, double newScale);
    // Fits the view to a map rectangle (no margin, no cap).
    void ZoomToRect(float X1, float Y1, float X2, float Y2);
    // Centres the view on a map point at a scale; a move of less than a window
    // at the current scale scrolls instead. A scale not above zero is refused.
    void CenterAt(float X, float Y, double newScale);
    // Blinks the objects at `interval` ms and ends the flashing (BlinkOffInterval)
    // after `duration` ms even when nothing calls EndBlink, then with the objects
    // in their blink colours; the list stays.
    void StartBlink(std::span<const int> indexes, int interval = 300, int duration = 1000);
    // Ends the flashing in its current phase.
    void EndBlink();
    bool BlinkEnding() const { return FBlinkBackstop.isActive(); }
    // The scroll CenterAt makes for a pixel distance: direction, DX, DY;
    // direction -1 when the distance is under half a pixel both ways.
    struct TScrollStep {
        int Direction = -1;
        int DX = 0;
        int DY = 0;
        bool operator==(const TScrollStep&) const = default;
    };
    static TScrollStep ScrollStepFor(double dx, double dy);

private:
    QString AddressName(const QString& name) const;
    // The end of a blink by time: EndBlink, in the phase that shows the objects.
    void EndBlinkShown();
    QTimer FBlinkBackstop;

    // ---- Mouse and keyboard input (GeovantInput.cpp) --------------------------
public:
    // The client rectangle less the four borders, edges included.
    bool InWorkArea(int x, int y) const;
    // Moves the window by pixels: 0 left, 1 up, 2 right, 3 down, 4 left-up,
    // 5 right-up, 6 right-down, 7 left-down; LockScrollOutMap keeps it within a
    // third of a window of the map. The back buffer is shifted and only the
    // uncovered strips are drawn.
    void ScrollBy(int direction, int DX, int DY);
    // 1000..1007, the edge zone of auto-scrolling at a pixel, or 0 (also while
    // ZoneScroll is 0 or mpNoScroll is on).
    int ScrollZoneAt(int x, int y) const;
    // One step of the middle-button pan for the press pixel and the pointer:
    // direction (-1 none), pixels on each axis and the cursor. The farther
    // the pointer, the bigger the step; a diagonal moves its length on both
    // axes.
    struct TPanStep {
        int Direction = -1;
        int DX = 0;
        int DY = 0;
        int Cursor = 0;
        bool operator==(const TPanStep&) const = default;
    };
    static TPanStep PanStepFor(QPoint press, QPoint pointer);
    // The zone under the pointer as the last move found it.
    int ScrollZone() const { return FScrollZone; }
    bool AutoScrolling() const { return FAutoScrollRunning; }
    bool Panning() const { return FPanning; }
    // The hand instrument holds the map.
    bool DraggingMap() const;
    // Set by a pick press that took an object and by the creation paths: the
    // first change that follows writes one undo record.
    bool UndoArmed = false;
    // The handle cursor of the selected object under a pixel (the pick
    // instrument's), on every move while SelectedObject is on.
    void SetHandleCursor(int X, int Y);

private:
    // Stores the zone under the pixel and sets the cursor that goes with it.
    void EvaluateScrollZone(int x, int y);
    // Runs while the press lasts; false when the press was not in a zone.
    bool AutoScroll();
    void MiddlePan();
    // Waits about `ms` milliseconds processing messages; returns early when the
    // release has ended the loop. False when the control was destroyed meanwhile,
    // or when the program is ending and no wait runs any more.
    bool ScrollPause(int ms);
    // The release of the instrument that took the press.
    void EndInstrumentGesture(TMouseButton button, TShiftState shift, bool inWorkArea);

    TSinglePoint FPressMap;
    QPoint FPressPos;
    TMouseButton FPressButton = mbLeft;
    TShiftState FLastShift = 0;
    int FScrollZone = 0;
    bool FAutoScrollRunning = false;
    bool FScrolling = false;
    bool FPanning = false;
    bool FIgnoreNextPress = false;
    QEventLoop* FScrollWait = nullptr;

    // ---- Hit testing and the edit buffer (GeovantHit.cpp, GeovantEdit.cpp) -----
public:
    // Takes the topmost object at a map point (filter aware) into the edit
    // buffer; returns its index, or -1 with BufferActive cleared. Fires
    // OnAfterFind and OnAfterLocate; draws nothing.
    int LocateAt(float X, float Y);
    // Fills FoundObjects with every object at a map point, bottom-most first
    // (by plane, then list order; in 3D by depth within a plane); fires
    // OnAfterFind.
    bool FindObjectsAt(float X, float Y);
    // index when list[index] covers the map point (a group by any child), else -1.
    int ObjectHitAt(float X, float Y, const TZybMapList& list, int index);
    bool IsHitType(int typeCode) const { return HitTypeSet.Test(typeCode); }
    // With ShowPointsObject on, moves the point onto the first vertex of a
    // visible polygon or line within SizeRect + 3 pixels of it.
    void SnapToVertex(float& X, float& Y);
    // The pixels an object covers, grown by the handle margin and clipped to
    // the control.
    void ObjectScreenRect(const TZYBMapObjectMem& object, TRect& rect);
    // The last note icon size in pixels plus 30 (0 before any); also the
    // half-size, in map units, of the index query around a hit point.
    QPoint NoteMargin() { return Painter().NoteMargin; }
    void SetNoteMargin(QPoint value) { Painter().NoteMargin = value; }

private:
    // The object's height, changed by OnHeightObject while 3D is shown.
    float HitHeight(const TZYBMapObjectMem& object) const;
    // Sorts hit indexes bottom-most first, as the redraw paints them: by
    // plane, then list order; in 3D the raised polygons of a plane after its
    // flat objects, in the redraw's depth order.
    void OrderAsDrawn(std::vector<int>& found);
    bool Shown3D() const;
};
