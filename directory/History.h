#pragma once
// The last ten result lists of a city, to step back and forward through.
#include "directory/Records.h"

#include <QString>

#include <array>

class TBase;

// A stored result list: the same organisation objects as the list it was
// taken from, so that details loaded later show in every snapshot.
struct THistoryItem {
    TResults Results;
    QString ResultCaption;
};

class THistory {
public:
    static constexpr int Size = 10;

    std::array<THistoryItem, Size> Items;
    int Top = -1; // the newest snapshot; -1 when empty
    int Cur = -1; // the snapshot shown; -1 when empty
    bool Suppress = false; // while set, Push stores nothing

    // Stores the result list of `base` as the newest snapshot. When the user
    // has stepped back, the newer snapshots are dropped first; a full ring
    // drops its oldest.
    void Push(const TBase& base);
    // The snapshot shown takes the caption of `base` when it holds the same
    // list: a list named only once its rows are counted.
    void Retitle(const TBase& base);
    // Step and copy the snapshot into `base`, the city the history belongs to.
    // False when there is nowhere to step; the caller redraws the cards
    // otherwise.
    bool Back(TBase& base);
    bool Next(TBase& base);
    // Copies snapshot `index` into `base`; an index outside the stored ones
    // does nothing.
    void Show(int index, TBase& base) const;
};
