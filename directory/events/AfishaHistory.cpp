/*
 * Keeps a back-and-forward history in slots 1 to 10, with Current never above Top. Push drops the
 * slots ahead of Current, Back stops at slot 1, and Next stops at Top.
 */
#include "directory/events/AfishaHistory.h"

#include <algorithm>
#include <utility>

void TAfishaHist::Push(TAfishaSnapshot snapshot)
{
    if (Current < Top) {
        for (int i = Current + 1; i <= Top; ++i)
            Slots[i] = {};
        Top = Current;
    }
    // While Top is at most 8 the history grows up to slot 9. From then on the slots shift down,
    // Current stays at 9, and slot 10 is cleared and never filled.
    if (Top <= SlotCount - 2) {
        ++Top;
        ++Current;
    } else {
        // Slots 2 to 10 move down to 1 to 9: the oldest is dropped.
        std::move(Slots.begin() + 2, Slots.end(), Slots.begin() + 1);
        Slots[SlotCount] = {};
    }
    Slots[Current] = std::move(snapshot);
}

const TAfishaSnapshot* TAfishaHist::Back()
{
    // Returns null when stepping back from slot 1 or from an empty history.
    if (Current < 2)
        return nullptr;
    --Current;
    return &Slots[Current];
}

const TAfishaSnapshot* TAfishaHist::Next()
{
    if (Current >= Top)
        return nullptr;
    ++Current;
    return &Slots[Current];
}

void TAfishaHist::Clear()
{
    Slots = {};
    Top = 0;
    Current = 0;
}
