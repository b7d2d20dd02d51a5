// The view of the map control: scale and window origin, the conversions between
// map units and pixels, the clip tests, update suspension and linked maps.
#include "map/control/Geovant.h"

#include "map/render/DrawRules.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

// Rejects NaN, infinities, zero and negatives, so SafeScale never hands a zero to the divisions
// below.
bool usableScale(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

// An unusable stored scale falls back to 100, where one map unit is one pixel since the view
// divides pixels by scale/100.
double TGeovant::SafeScale() const
{
    const double s = FData.Header.Scale;
    return usableScale(s) ? s : 100.0;
}

float TGeovant::ViewWidth() const
{
    // Visible width in map units: pixels × 100 / scale, e.g. 800 pixels at scale 200 show 400
    // units.
    return float(width() * 100.0 / SafeScale());
}

float TGeovant::ViewHeight() const
{
    return float(height() * 100.0 / SafeScale());
}

void TGeovant::GetViewCenter(float& X, float& Y) const
{
    // XWind/YWind is the map point at pixel (0, 0), so the centre lies half the visible extent
    // further.
    X = FData.Header.XWind + ViewWidth() / 2;
    Y = FData.Header.YWind + ViewHeight() / 2;
}

void TGeovant::SetScale(double value)
{
    // Unusable values and calls nested deeper than MaxScaleDepth, such as a handler setting the
    // scale again, are ignored; the scope guard lowers the depth on every return.
    if (!usableScale(value) || FScaleDepth >= MaxScaleDepth)
        return;
    ++FScaleDepth;
    const auto depth = qScopeGuard([this] { --FScaleDepth; });

    if (OnBeforeChangeScale) {
        OnBeforeChangeScale(value);
        // A handler that leaves an unusable value cancels the change before anything is stored.
        if (!usableScale(value))
            return;
    }
    // The centre is read at the old scale and the origin recomputed at the new one, keeping the
    // same point centred: an 800-pixel view from origin 0 at scale 100 has centre 400; at 200 it
    // shows 400 units, so XWind becomes 200.
    float cx = 0, cy = 0;
    GetViewCenter(cx, cy);
    FData.Header.Scale = value;
    FireEvent(OnChangeScale, *this);
    // A handler may have set another scale meanwhile; the view follows the one stored.
    FData.Header.XWind = cx - ViewWidth() / 2;
    FData.Header.YWind = cy - ViewHeight() / 2;
    // Scale as a factor: 100 → 1.0, 250 → 2.5.
    FZoom = SafeScale() * 0.01;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetXWind(float value)
{
    FData.Header.XWind = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetYWind(float value)
{
    FData.Header.YWind = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::ScreenToMap(float& X, float& Y) const
{
    // The inverse of MapToScreen: at scale 200 with XWind 50, pixel 100 becomes 100 × 0.5 + 50 =
    // 100.
    const float f = float(100.0 / SafeScale());
    X = X * f + FData.Header.XWind;
    Y = Y * f + FData.Header.YWind;
}

void TGeovant::MapToScreen(float& X, float& Y) const
{
    const float k = PixelsPerUnit();
    X = (X - FData.Header.XWind) * k;
    Y = (Y - FData.Header.YWind) * k;
}

void TGeovant::PointsToScreen(std::span<const TSinglePoint> points, std::span<TPoint> out) const
{
    ::PointsToScreen(points, FData.Header.XWind, FData.Header.YWind, PixelsPerUnit(), out);
}

int TGeovant::PolyToScreen(std::span<const TSinglePoint> points, std::span<TPoint> out) const
{
    return ::PolyToScreen(points, FData.Header.XWind, FData.Header.YWind, PixelsPerUnit(), out);
}

// ---- Clip tests ------------------------------------------------------------------

quint8 TGeovant::ClipOutCode(float X, float Y) const
{
    return OutCode(ClipRect(), TSinglePoint{X, Y});
}

bool TGeovant::ObjectInClip(const TZybMapList& list, int index) const
{
    // A negative or too large index gives false instead of reading outside the list.
    return index >= 0 && size_t(index) < list.size() && FrameInClip(list[size_t(index)].Frame, ClipRect());
}

bool TGeovant::PointInPolygon(std::span<const TSinglePoint> points, int lastIndex, float X, float Y)
{
    if (lastIndex < 0 || size_t(lastIndex) >= points.size())
        return false;
    // lastIndex is inclusive: 3 tests the polygon of points 0..3; an index outside the span gives
    // false.
    return ::PointInPolygon(points.first(size_t(lastIndex) + 1), X, Y);
}

// ---- Update suspension -------------------------------------------------------------

void TGeovant::BeginUpdate()
{
    // Only this map and its directly linked maps are touched, and calls do not nest: the first
    // EndUpdate turns updates back on.
    FUpdatesEnabled = false;
    for (TGeovant* map : FLinkedMaps)
        map->FUpdatesEnabled = false;
}

void TGeovant::EndUpdate()
{
    FUpdatesEnabled = true;
    for (TGeovant* map : FLinkedMaps)
        map->FUpdatesEnabled = true;
    // Shared values are copied through the group before the redraw, so it shows them.
    SyncLinkedMaps();
    NeedRedraw = true;
    Redraw();
    update();
}

// ---- Linked maps ---------------------------------------------------------------------

bool TGeovant::IsSelfOrMaster(const TGeovant* map) const
{
    // Walks the master chain upwards from this map; true if map is this one or any of its masters.
    for (const TGeovant* m = this; m; m = m->FMainGeovant)
        if (m == map)
            return true;
    return false;
}

void TGeovant::AddLinkedMap(TGeovant* map)
{
    // Null and maps already listed are ignored, so each map appears once and RemoveLinkedMap's
    // single erase is enough.
    if (map && std::find(FLinkedMaps.begin(), FLinkedMaps.end(), map) == FLinkedMaps.end())
        FLinkedMaps.push_back(map);
}

void TGeovant::RemoveLinkedMap(TGeovant* map)
{
    const auto it = std::find(FLinkedMaps.begin(), FLinkedMaps.end(), map);
    if (it != FLinkedMaps.end())
        FLinkedMaps.erase(it);
}

void TGeovant::Unlink()
{
    if (!FMainGeovant)
        return;
    FMainGeovant->RemoveLinkedMap(this);
    FMainGeovant = nullptr;
    // Restores the header and extent saved when the map was first linked.
    FData.Header = FOwnHeader;
    FData.MapMinX = FOwnExtent[0];
    FData.MapMinY = FOwnExtent[1];
    FData.MapMaxX = FOwnExtent[2];
    FData.MapMaxY = FOwnExtent[3];
}

void TGeovant::SetMainGeovant(TGeovant* value)
{
    if (value == this)
        return;
    // A master that reads from this map would make the lists point in a circle.
    if (value && value->IsSelfOrMaster(this))
        return;
    // Saved only while unlinked, so moving from one master to another keeps the values from before
    // the first link.
    if (!FMainGeovant) {
        FOwnHeader = FData.Header;
        FOwnExtent = {FData.MapMinX, FData.MapMinY, FData.MapMaxX, FData.MapMaxY};
    }
    if (value) {
        if (FMainGeovant)
            FMainGeovant->RemoveLinkedMap(this);
        value->AddLinkedMap(this);
        FMainGeovant = value;
        FData.Header = value->FData.Header;
        FData.MapMinX = value->FData.MapMinX;
        FData.MapMinY = value->FData.MapMinY;
        FData.MapMaxX = value->FData.MapMaxX;
        FData.MapMaxY = value->FData.MapMaxY;
    } else {
        Unlink();
    }
    // FZoom follows the header just copied or restored.
    FZoom = SafeScale() * 0.01;
    NeedRedraw = true;
    Redraw();
    update();
    if (value)
        SyncLinkedMaps();
}

void TGeovant::TakeLinkedValues(const TGeovant& from, bool withTown)
{
    FData.Header.ObjectCount = from.FData.Header.ObjectCount;
    // Both maps append to one object list: its ids come from one counter.
    FData.Header.NextObjectId = from.FData.Header.NextObjectId;
    FData.Header.NextStreetId = from.FData.Header.NextStreetId;
    FData.Header.NextTownId = from.FData.Header.NextTownId;
    FData.MapMinX = from.FData.MapMinX;
    FData.MapMinY = from.FData.MapMinY;
    FData.MapMaxX = from.FData.MapMaxX;
    FData.MapMaxY = from.FData.MapMaxY;
    // Buffers are shared only between maps with the same BufferIndex; withTown false keeps the
    // receiver's BufferTown.
    if (BufferIndex == from.BufferIndex) {
        Buffer = from.Buffer;
        BufferText = from.BufferText;
        if (withTown)
            BufferTown = from.BufferTown;
        BufferStreet = from.BufferStreet;
        BufferHouse = from.BufferHouse;
    }
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SyncLinkedMaps()
{
    // FSyncing is set for the whole walk and rolled back on exit, so a map reached again returns
    // at once, e.g. when the master's own sync comes back down to this map.
    if (FSyncing)
        return;
    const QScopedValueRollback syncing(FSyncing, true);

    // Values go to the master first, then down to this map's linked maps.
    if (FMainGeovant) {
        // Upwards the town text of the buffer stays the master's.
        FMainGeovant->TakeLinkedValues(*this, false);
        FMainGeovant->SyncLinkedMaps();
    }
    // A redraw handler may link or unlink maps: walk a copy and skip maps that left.
    const std::vector<TGeovant*> linked = FLinkedMaps;
    for (TGeovant* map : linked) {
        if (std::find(FLinkedMaps.begin(), FLinkedMaps.end(), map) == FLinkedMaps.end())
            continue;
        map->TakeLinkedValues(*this, true);
        map->SyncLinkedMaps();
    }
}
