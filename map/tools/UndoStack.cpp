/*
 * Keeps a bounded list of undo records, trimming the oldest before each append and handing back
 * the newest.
 */
#include "map/tools/UndoStack.h"

void TZybUndoStack::Add(const TZybMapList& objects, std::span<const int> indexes, qint32 operation, int levels)
{
    if (levels <= 0) {
        FRecords.clear();
        return;
    }
    // Example: levels 3 with 5 records erases 3, leaving 2; the push then makes 3.
    if (FRecords.size() >= size_t(levels))
        FRecords.erase(FRecords.begin(), FRecords.begin() + qptrdiff(FRecords.size() - size_t(levels) + 1));
    TOperationUndo record;
    record.Operation = operation;
    for (const int i : indexes) {
        // Out-of-range indexes are dropped, so Indexes and Objects stay paired.
        if (i < 0 || size_t(i) >= objects.size())
            continue;
        TZYBMapObjectMem copy;
        CopyObjectWhole(objects[size_t(i)], copy);
        record.Indexes.push_back(i);
        record.Objects.push_back(std::move(copy));
    }
    FRecords.push_back(std::move(record));
}

bool TZybUndoStack::TakeLast(TOperationUndo& record)
{
    if (FRecords.empty())
        return false;
    record = std::move(FRecords.back());
    FRecords.pop_back();
    return true;
}
