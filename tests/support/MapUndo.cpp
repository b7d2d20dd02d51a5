#include "tests/support/MapUndo.h"

#include <algorithm>

namespace {

bool holds(const TZybMapList& list, int index, const TZYBMapObjectMem& copy)
{
    return index >= 0 && size_t(index) < list.size() && list[size_t(index)].ID == copy.ID;
}

TZYBMapObjectMem whole(const TZYBMapObjectMem& copy)
{
    TZYBMapObjectMem o;
    CopyObjectWhole(copy, o);
    return o;
}

bool undoChange(TZybMapList& list, const TOperationUndo& r)
{
    for (size_t k = 0; k < r.Indexes.size(); ++k)
        if (!holds(list, r.Indexes[k], r.Objects[k]))
            return false;
    for (size_t k = 0; k < r.Indexes.size(); ++k)
        list[size_t(r.Indexes[k])] = whole(r.Objects[k]);
    return true;
}

bool undoAdd(TZybMapList& list, const TOperationUndo& r)
{
    for (size_t k = r.Indexes.size(); k-- > 0;) {
        if (!holds(list, r.Indexes[k], r.Objects[k]))
            return false;
        list.erase(list.begin() + r.Indexes[k]);
    }
    return true;
}

// Puts the copies back at their indexes, lowest first; with `lockOption` a
// locked one that the list still holds stayed where it was (a group leaves
// its locked members).
bool reinsert(TZybMapList& list, const TOperationUndo& r, bool lockOption)
{
    for (size_t k = 0; k < r.Indexes.size(); ++k) {
        const int i = r.Indexes[k];
        if (lockOption && r.Objects[k].Locked != 0 && holds(list, i, r.Objects[k]))
            continue;
        if (i < 0 || size_t(i) > list.size())
            return false;
        list.insert(list.begin() + i, whole(r.Objects[k]));
    }
    return true;
}

bool undoGroup(TZybMapList& list, const TOperationUndo& r, bool lockOption)
{
    // The group was appended last; later changes are undone before this one.
    if (list.empty() || list.back().Kind != cGroup || !list.back().Children)
        return false;
    const TZybMapList& children = *list.back().Children;
    for (const TZYBMapObjectMem& child : children)
        if (std::none_of(r.Objects.begin(), r.Objects.end(), [&](const auto& o) { return o.ID == child.ID; }))
            return false;
    list.pop_back();
    return reinsert(list, r, lockOption);
}

bool undoUngroup(TZybMapList& list, const TOperationUndo& r)
{
    if (r.Indexes.empty())
        return false;
    // The children were appended behind the group, which then left the list.
    for (size_t k = r.Indexes.size(); k-- > 1;) {
        const int i = r.Indexes[k] - 1;
        if (!holds(list, i, r.Objects[k]))
            return false;
        list.erase(list.begin() + i);
    }
    const int g = r.Indexes[0];
    if (g < 0 || size_t(g) > list.size())
        return false;
    list.insert(list.begin() + g, whole(r.Objects[0]));
    return true;
}

// The object moved to the end (ToFront) or the start (ToBack) goes back to
// where the record took it.
bool undoMove(TZybMapList& list, const TOperationUndo& r, bool front)
{
    if (r.Indexes.size() != 1 || list.empty())
        return false;
    const int now = front ? int(list.size()) - 1 : 0;
    const int was = r.Indexes[0];
    if (!holds(list, now, r.Objects[0]) || was < 0 || size_t(was) >= list.size())
        return false;
    TZYBMapObjectMem moved = std::move(list[size_t(now)]);
    list.erase(list.begin() + now);
    list.insert(list.begin() + was, std::move(moved));
    return true;
}

} // namespace

bool ApplyUndo(TGeovant& map, const TOperationUndo& record)
{
    TZybMapList& list = map.Objects();
    TZybMapList before = list;
    bool ok = false;
    switch (record.Operation) {
    case TOperationUndo::Changed: ok = undoChange(list, record); break;
    case TOperationUndo::Added: ok = undoAdd(list, record); break;
    case TOperationUndo::Deleted: ok = reinsert(list, record, false); break;
    case TOperationUndo::Grouped: ok = undoGroup(list, record, map.Options.mpLocked()); break;
    case TOperationUndo::Ungrouped: ok = undoUngroup(list, record); break;
    case TOperationUndo::ToFront: ok = undoMove(list, record, true); break;
    case TOperationUndo::ToBack: ok = undoMove(list, record, false); break;
    default: break;
    }
    if (!ok) {
        list = std::move(before);
        return false;
    }
    map.Data().Header.ObjectCount = qint32(list.size());
    map.Index().Rebuild();
    map.ComputeExtent();
    // The selection is dropped as a press on empty map drops it.
    map.BufferActive = false;
    map.BufferIndex = -1;
    map.SelectedObject = false;
    map.SelectedObjects.clear();
    map.SetTypeOperand(0);
    map.NeedRedraw = true;
    map.Redraw();
    map.update();
    return true;
}

bool UndoLast(TGeovant& map)
{
    TOperationUndo record;
    return map.TakeLastUndo(record) && ApplyUndo(map, record);
}
