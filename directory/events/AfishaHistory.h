#pragma once
// The events guide's navigation history: up to nine snapshots of what was
// shown, in ten slots numbered 1 to 10.
#include "directory/events/Afisha.h"

#include <array>

// A snapshot shares the event objects with the list it was taken from; the
// chosen event and venue are kept with it, since later views choose others
// on the same objects.
struct TAfishaSnapshot {
    TMeasureList Measures;
    quint8 Mode = 0;
    double PeriodStart = 0;
    double PeriodEnd = 0;
    int ChosenMeasure = -1;
    int ChosenPlace = -1;
};

class TAfishaHist {
public:
    static constexpr int SlotCount = 10;

    // Slots[1..10]; Slots[0] is never used.
    std::array<TAfishaSnapshot, SlotCount + 1> Slots;
    int Top = 0;     // the highest slot in use, 0 when empty
    int Current = 0; // the slot shown, 0 when empty

    // Stores a snapshot after the one shown: the slots after it go first, and
    // when nine are kept the oldest is dropped.
    void Push(TAfishaSnapshot snapshot);
    // The snapshot stepped to, or null when there is nowhere to step.
    const TAfishaSnapshot* Back();
    const TAfishaSnapshot* Next();
    void Clear();
};
