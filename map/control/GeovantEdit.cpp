// The edit buffer: the one object being looked at or edited, written back by
// posting; deletion, cloning, grouping and ungrouping built on it; the undo
// records; the moves and turns of the editing instruments; and the partial
// redraw of an object that changed.
#include "map/control/Geovant.h"

#include "platform/Dialogs.h"
#include "platform/TextUtil.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

quint8 kindFor(TInstrument instrument)
{
    switch (instrument) {
    case iLine: return cLine;
    case iPixel: return cPixel;
    case iBezier: return cBezier;
    case iBezierFill: return cBezierFill;
    case iEllipse: return cEllipse;
    case iText: return cText;
    case iBitmap: return cBitmap;
    case iZametka: return cZametka;
    default: return cPolygon; // iPolygon, iRectangle and the instruments that draw nothing
    }
}

// The record keeps its fixed fields only: its blocks now belong to another holder.
void releaseBlocks(TZYBMapObjectMem& o)
{
    // Resetting the pointers only drops this record's hold on the blocks.
    o.Points.reset();
    o.Text.reset();
    o.Note.reset();
    o.Raster.reset();
    o.Children.reset();
    o.Address.reset();
    o.Extra.reset();
    // The flags go with their blocks, so the record no longer claims an address or extra it has
    // lost.
    o.HasAddress = 0;
    o.HasExtra = 0;
}

bool isBlank(const QString& s)
{
    return platform::trimText(s).isEmpty();
}

} // namespace

// ---- Buffer life -----------------------------------------------------------------------

void TGeovant::AppendObject()
{
    // The new record takes the header's next id without advancing it; PostObject advances it only
    // when the record is really added.
    Buffer = TZYBMapObjectMem{};
    Buffer.ID = FData.Header.NextObjectId;
    // A size of 0 makes PostObject skip the record until the instrument has given it content.
    Buffer.Size = 0;
    // An index one past the list tells PostObject to append rather than replace.
    BufferIndex = int(Objects().size());
    BufferTown.clear();
    BufferStreet.clear();
    BufferHouse.clear();
    BufferStreet1.clear();
    BufferHouse1.clear();
    Buffer.Locked = 0;
    Buffer.Pen = DefaultPen;
    Buffer.Brush = DefaultBrush;
    Buffer.Alpha = 255;
    Buffer.Kind = kindFor(FInstrument);
    BufferActive = true;
    NeedRedraw = true;
    FireEvent(OnAfterAppendObject, *this);
}

void TGeovant::EditObject(int Index)
{
    // The index is kept even when out of range, and posting then appends.
    BufferIndex = Index;
    const TZybMapList& objects = Objects();
    if (Index < 0 || size_t(Index) >= objects.size()) {
        // Posting would otherwise write the previous object's record, whose
        // blocks the list still holds, at this index.
        BufferActive = false;
        return;
    }
    // The record is copied; its shape, address and extra blocks stay shared
    // with the listed object until the buffer is posted.
    Buffer = objects[size_t(Index)];
    TakeAddressTexts();
    BufferActive = true;
}

void TGeovant::TakeAddressTexts()
{
    TAdres address;
    GetAddress(Buffer, address);
    BufferTown = address.Town;
    BufferStreet = address.Street;
    // House texts are cut to 12 characters, the width of the short strings TakeBufferAddress
    // stores them in.
    BufferHouse = address.House.left(12);
    BufferStreet1 = address.Street1;
    BufferHouse1 = address.House1.left(12);
}

void TGeovant::SetBufferText(const TZYBMapText& Text)
{
    // For a text object BufferText mirrors what the record now holds; other kinds leave it as it
    // was.
    SetObjectText(Buffer, Text);
    if (Buffer.Kind == cText && Buffer.Text)
        BufferText = *Buffer.Text;
}

void TGeovant::PostObject()
{
    if (!BufferActive) {
        platform::showMessage(QStringLiteral("Ошибка ! Нет объекта в буфере редактирования !"),
                              platform::MessageIcon::Error);
        return;
    }
    FireEvent(OnBeforePostObject, *this);
    TZybMapList& objects = Objects();
    // A text object with no text block, or with empty text, is never written, like an object of
    // size 0.
    const bool emptyText = Buffer.Kind == cText && (!Buffer.Text || Buffer.Text->Text.isEmpty());
    bool written = false;
    if (Buffer.Size != 0 && !emptyText) {
        const bool replace = BufferIndex >= 0 && size_t(BufferIndex) < objects.size();
        // The cells the listed object was indexed with.
        const TZybFrame oldFrame = replace ? IndexFrame(objects[size_t(BufferIndex)]) : TZybFrame{};
        CalcBufferFrame();
        TakeBufferAddress();
        if (replace) {
            PutObjectAt(objects, BufferIndex, Buffer);
            Index().MoveObject(BufferIndex, oldFrame);
        } else {
            // The buffer's index now names the slot the record is appended to.
            BufferIndex = int(objects.size());
            ReinitObjectCentre(Buffer);
            AddObjectCopy(objects, Buffer);
            Index().AddObject(BufferIndex);
            // Advanced only here, so an appended object that is skipped leaves its id free for the
            // next one.
            ++FData.Header.NextObjectId;
            // Records nothing unless UndoArmed was set before; PushUndo disarms it.
            PushUndo(BufferIndex, TOperationUndo::Added);
        }
        written = true;
        SyncLinkedMaps();
    }
    // The count is refreshed even when nothing was written.
    FData.Header.ObjectCount = qint32(Objects().size());
    // Only a record that was written widens the map: a skipped new object
    // still has the empty frame at the origin.
    if (written) {
        // The first object sets the extent from the list itself rather than widening whatever
        // extent the empty map had.
        if (Objects().size() == 1)
            ComputeExtent();
        else
            ExtendExtent(Buffer.Frame[0], Buffer.Frame[2]);
    }
    NeedRedraw = true;
    FireEvent(OnAfterPostObject, *this);
}

void TGeovant::TakeBufferAddress()
{
    // With town and both streets blank the record keeps no address at all.
    if (isBlank(BufferTown) && isBlank(BufferStreet) && isBlank(BufferStreet1)) {
        Buffer.Address.reset();
        Buffer.HasAddress = 0;
        return;
    }
    // A lone second street moves up: Street "" with Street1 "Lenina", House1 "5" becomes Street
    // "Lenina", House "5" and empties the second pair.
    if (isBlank(BufferStreet) && !isBlank(BufferStreet1)) {
        BufferStreet = BufferStreet1;
        BufferHouse = BufferHouse1;
        BufferStreet1.clear();
        BufferHouse1.clear();
    }
    // A block of its own: the old one may still be shared with other holders.
    auto address = std::make_shared<TZybMapAddress>();
    // AddTown and AddStreet give -1 for a blank name or a full dictionary, and the cast keeps it
    // -1.
    address->TownId = qint16(AddTown(BufferTown));
    address->StreetId = qint16(AddStreet(BufferStreet));
    address->House = TZybShortString<12>::FromText(platform::trimText(BufferHouse));
    if (!isBlank(BufferStreet1)) {
        address->Street1Id = qint16(AddStreet(BufferStreet1));
        address->House1 = TZybShortString<12>::FromText(platform::trimText(BufferHouse1));
    } else {
        // A Street1Id of -1 marks that there is no second street.
        address->Street1Id = -1;
        address->House1 = {};
    }
    Buffer.Address = std::move(address);
    Buffer.HasAddress = 1;
}

void TGeovant::DeleteObject(int Index, bool Recalc)
{
    {
        const TZybMapList& objects = Objects();
        // Missing and locked objects are left alone without a message.
        if (Index < 0 || size_t(Index) >= objects.size() || LockedForEdit(objects[size_t(Index)], Options.mpLocked()))
            return;
    }
    // The copy holds the blocks too, so the handlers read live data even
    // after the listed record is gone.
    const TZYBMapObjectMem copy = Objects()[size_t(Index)];
    FireEvent(OnBeforeDelete, copy);
    TZybMapList& objects = Objects();
    // The OnBeforeDelete handler runs between the two checks and may have shortened the list.
    if (size_t(Index) >= objects.size())
        return;
    // The index entry is removed first, while the record is still there to give its frame.
    TGeovant::Index().DeleteObject(Index, IndexFrame(objects[size_t(Index)]));
    DeleteObjectAt(objects, Index);
    FData.Header.ObjectCount = qint32(objects.size());
    // Every later index shifts down by one, so any selection by index is dropped.
    SelectedObject = false;
    SelectedObjects.clear();
    if (Recalc)
        ComputeExtent();
    // The buffer index is clamped to the last object, and becomes -1 when the list is empty.
    if (BufferIndex >= int(objects.size()))
        BufferIndex = int(objects.size()) - 1;
    NeedRedraw = true;
    BufferActive = false;
    FireEvent(OnAfterDelete, copy);
    SyncLinkedMaps();
}

void TGeovant::CloneObject(int DX, int DY)
{
    if (!BufferActive) {
        platform::showMessage(QStringLiteral("Ошибка! Нет объекта в буфере редактирования !"),
                              platform::MessageIcon::Error);
        return;
    }
    const TZYBMapObjectMem source = Buffer;
    const double s = SafeScale();
    // Pixels become map units through the scale: DX 10 at scale 200 gives 10 * 100 / 200 = 5.
    const float dx = float(DX * 100.0 / s), dy = float(DY * 100.0 / s);
    AppendObject();
    // Saved before CloneObjectDeep, which is handed the header's counter for the children.
    const qint32 id = Buffer.ID;
    // The header's counter itself: the children's ids are then never given again.
    TZYBMapObjectMem copy;
    CloneObjectDeep(source, FData.Header.NextObjectId, dx, dy, copy);
    copy.ID = id;
    Buffer = std::move(copy);
    // PostObject rebuilds the address from the buffer's texts, which AppendObject had cleared;
    // without this the clone would lose its address.
    TakeAddressTexts();
    PostObject();
    NeedRedraw = true;
}

// ---- Grouping ----------------------------------------------------------------------------

void TGeovant::Group(std::span<const int> Indexes)
{
    const size_t count = Objects().size();
    std::vector<int> given;
    for (const int i : Indexes)
        if (i >= 0 && size_t(i) < count)
            given.push_back(i);
    // Sorting and removing repeats lets each object be taken once, e.g. 5, 2, 5 gives 2, 5.
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    std::vector<int> members;
    for (const int i : given)
        if (!LockedForEdit(Objects()[size_t(i)], Options.mpLocked()))
            members.push_back(i);
    // Fewer than two unlocked objects make no group, and nothing changes.
    if (members.size() < 2)
        return;

    // Armed for one record: PushUndoList disarms it, so the group's own PostObject adds no Added
    // record.
    UndoArmed = true;
    PushUndoList(given, TOperationUndo::Grouped);
    AppendObject();
    Buffer.Kind = cGroup;
    // The member count is the group's size, never 0 here, so PostObject writes it.
    Buffer.Size = qint32(members.size());
    auto children = std::make_shared<TZybMapList>();
    children->reserve(given.size());
    for (const int i : members) {
        TZYBMapObjectMem& o = Objects()[size_t(i)];
        AddObjectCopy(*children, o);
        // The listed originals keep only their fixed fields once their blocks are in the group.
        releaseBlocks(o);
    }
    Buffer.Children = std::move(children);
    PostObject();

    TZybMapIndex& index = Index();
    const bool indexWas = index.Active();
    const bool syncWas = FSyncing;
    // Runs on every way out of this function, restoring the index and syncing flag, clearing the
    // selection and syncing linked maps once.
    const auto restore = qScopeGuard([this, &index, indexWas, syncWas] {
        FSyncing = syncWas;
        SelectedObjects.clear();
        index.SetActive(indexWas);
        NeedRedraw = true;
        SyncLinkedMaps();
    });
    // Many deletions shift the whole index again and again: one rebuild is cheaper.
    if (given.size() > 101)
        index.SetActive(false);
    FSyncing = true;
    // Deleting from the highest index down keeps the lower indexes valid; with members 2 and 5 in
    // a list of 10, the group posted at 10 ends at 8.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        DeleteObject(*it, false);
}

void TGeovant::UnGroup()
{
    if (!BufferActive || Buffer.Kind != cGroup || LockedForEdit(Buffer, Options.mpLocked()))
        return;
    const int group = BufferIndex;
    {
        const TZybMapList& objects = Objects();
        // The buffer must still be the listed group it was taken from.
        if (group < 0 || size_t(group) >= objects.size() || objects[size_t(group)].ID != Buffer.ID ||
            objects[size_t(group)].Kind != cGroup)
            return;
    }
    TZybMapIndex& index = Index();
    const bool indexWas = index.Active();
    // The index stays off while children are appended and the group deleted; the guard restores
    // it.
    index.SetActive(false);
    const auto restore = qScopeGuard([this, &index, indexWas] {
        FData.Header.ObjectCount = qint32(Objects().size());
        index.SetActive(indexWas);
        SelectedObject = false;
        NeedRedraw = true;
    });
    // A local hold keeps the children alive whatever happens to the buffer's block meanwhile.
    const std::shared_ptr<TZybMapList> children = Buffer.Children;
    // The undo record lists the group first, then each child's new place at the end of the list.
    std::vector<int> indexes{group};
    if (children)
        for (const TZYBMapObjectMem& child : *children)
            indexes.push_back(AddObjectCopy(Objects(), child));
    UndoArmed = true;
    // Taken after the children are listed, so the record holds them at their new indexes.
    PushUndoList(indexes, TOperationUndo::Ungrouped);
    // The group record then carries children without blocks; the listed copies keep them.
    if (children)
        for (TZYBMapObjectMem& child : *children)
            releaseBlocks(child);
    // The children were appended after the group, so its index is still right.
    DeleteObject(group, false);
}

// ---- Undo records --------------------------------------------------------------------------

void TGeovant::ClearUndo()
{
    FUndo.Clear();
    // Handlers hear that nothing is left to undo.
    DoUndoAction();
}

void TGeovant::PushUndo(int Index, int Operation)
{
    if (!UndoArmed || Index < 0 || size_t(Index) >= Objects().size())
        return;
    // A one-element span over the parameter itself.
    AddUndoRecord({&Index, 1}, Operation);
    DoUndoAction();
    UndoArmed = false;
}

void TGeovant::PushUndoList(std::span<const int> Indexes, int Operation)
{
    if (!UndoArmed)
        return;
    AddUndoRecord(Indexes, Operation);
    DoUndoAction();
    UndoArmed = false;
}

void TGeovant::AddUndoRecord(std::span<const int> Indexes, int Operation)
{
    // The options' undo level count is passed along with the records.
    FUndo.Add(Objects(), Indexes, Operation, Options.UndoLevels());
}

void TGeovant::DoUndoAction()
{
    // The flag tells handlers whether any undo record is left.
    FireEvent(OnUndoAction, !FUndo.Empty());
}

bool TGeovant::TakeLastUndo(TOperationUndo& record)
{
    // With no record left nothing is fired and false is returned.
    if (!FUndo.TakeLast(record))
        return false;
    DoUndoAction();
    return true;
}

// ---- Geometry of edits ---------------------------------------------------------------------

void TGeovant::MoveObject(TZYBMapObjectMem& Object, float DX, float DY)
{
    MoveObjectBy(Object, DX, DY);
    NeedRedraw = true;
    // The extent only grows here; it is not shrunk when an object leaves an edge.
    ExtendExtent(Object.Frame[0], Object.Frame[2]);
    FireEvent(OnAfterPostObject, *this);
}

bool TGeovant::RotateObject(TZYBMapObjectMem& Object, float A, float CX, float CY)
{
    // A failed turn leaves the view and the handlers alone.
    if (!RotateObjectBy(Object, A, CX, CY))
        return false;
    NeedRedraw = true;
    FireEvent(OnAfterPostObject, *this);
    return true;
}

void TGeovant::ExtendExtent(TSinglePoint Min, TSinglePoint Max)
{
    // Each bound only ever widens, e.g. MapMinX 10 with Min.X 4 becomes 4.
    FData.MapMinX = std::min<double>(FData.MapMinX, Min.X);
    FData.MapMinY = std::min<double>(FData.MapMinY, Min.Y);
    FData.MapMaxX = std::max<double>(FData.MapMaxX, Max.X);
    FData.MapMaxY = std::max<double>(FData.MapMaxY, Max.Y);
}

void TGeovant::ComputeExtent()
{
    FData.ComputeExtentOf(Objects());
}

void TGeovant::StoreBuffer()
{
    TZybMapList& objects = Objects();
    // Unlike PostObject it writes no frame, address or undo record and fires nothing, and an
    // out-of-range buffer index writes nothing.
    if (BufferIndex < 0 || size_t(BufferIndex) >= objects.size())
        return;
    // The old frame is read before the record is overwritten, so the index can move it.
    const TZybFrame oldFrame = IndexFrame(objects[size_t(BufferIndex)]);
    PutObjectAt(objects, BufferIndex, Buffer);
    Index().MoveObject(BufferIndex, oldFrame);
    ExtendExtent(Buffer.Frame[0], Buffer.Frame[2]);
    NeedRedraw = true;
}

// ---- Partial redraws -----------------------------------------------------------------------

void TGeovant::RedrawObject(int Index)
{
    const TZybMapList& objects = Objects();
    if (objects.empty() || Index < 0 || size_t(Index) >= objects.size())
        return;
    // The clip must be the current window before the object is tested against it.
    FRenderer->SetClip(View().Window());
    if (!ObjectInClip(objects, Index))
        return;
    TRect r;
    ObjectScreenRect(objects[size_t(Index)], r);
    RedrawRect(r);
    // The area is first redrawn and then painted to the screen.
    PaintRect(r);
}

void TGeovant::RedrawChange(const TRect& before, const TRect& after)
{
    std::vector<TRect> rects;
    // Empty rectangles are dropped: a new object's zero-width before leaves only after.
    for (const TRect& r : {before, after})
        if (r.Width() > 0 && r.Height() > 0)
            rects.push_back(r);
    if (rects.empty())
        return;
    // Both areas are repainted together through one covering rectangle.
    const TRect both = UnionRects(rects);
    RedrawRect(both);
    PaintRect(both);
}
