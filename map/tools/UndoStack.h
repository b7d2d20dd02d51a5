#pragma once
// The undo records of a map: deep copies of the objects a change touched,
// taken just before it, oldest first and at most a given number of them. The
// map only keeps, trims and clears them; applying one is left to whoever
// offers an undo, who matches each copy against the list by index and id, so
// that a record of an object deleted or moved since is never applied to
// another object.
#include "map/MapObject.h"

#include <span>
#include <vector>

// One undo record: the kind of change and deep copies of the objects at
// Indexes, in the same order, as they were when it was made.
struct TOperationUndo {
    // Operation codes written by the callers.
    enum : qint32 {
        Changed = 0,
        Deleted = 1,
        Added = 2,
        Grouped = 4,
        Ungrouped = 5,
        ToFront = 6,
        ToBack = 7,
    };
    qint32 Operation = 0;
    std::vector<qint32> Indexes;
    TZybMapList Objects;
};

class TZybUndoStack {
public:
    const std::vector<TOperationUndo>& Records() const { return FRecords; }
    bool Empty() const { return FRecords.empty(); }
    void Clear() { FRecords.clear(); }
    // With `levels` 0 or less the stack is emptied and nothing is recorded;
    // otherwise the oldest records go so that one more fits, and a record of
    // the objects at `indexes` of `objects` is appended. Indexes not in the
    // list are left out of it.
    void Add(const TZybMapList& objects, std::span<const int> indexes, qint32 operation, int levels);
    // Removes the newest record into `record`; false when there is none.
    bool TakeLast(TOperationUndo& record);

private:
    std::vector<TOperationUndo> FRecords;
};
