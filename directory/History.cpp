/*
 * Keeps up to ten result-list snapshots in a fixed array, with Top marking the newest and Cur the
 * one shown. Push records a list, Back and Next move Cur and copy that snapshot into the city
 * through Show, and Retitle renames the shown one.
 */
#include "directory/History.h"

#include "directory/Base.h"

#include <algorithm>

void THistory::Push(const TBase& base)
{
    if (Suppress)
        return;
    // Example: stepped back from 9 to 4, slots 5 to 9 are emptied and Top becomes 4, so the new
    // list lands at 5.
    if (Cur != Top) {
        for (int i = Cur + 1; i <= Top; ++i)
            Items[static_cast<std::size_t>(i)] = {};
        Top = Cur;
    }
    if (Top >= Size - 1) {
        std::move(Items.begin() + 1, Items.end(), Items.begin());
        Top = Cur = Size - 1;
    } else {
        Cur = ++Top;
    }
    Items[static_cast<std::size_t>(Cur)] = {base.Results, base.ResultCaption};
}

void THistory::Retitle(const TBase& base)
{
    if (Cur < 0)
        return;
    THistoryItem& item = Items[static_cast<std::size_t>(Cur)];
    if (item.Results == base.Results)
        item.ResultCaption = base.ResultCaption;
}

bool THistory::Back(TBase& base)
{
    if (Cur <= 0)
        return false;
    --Cur;
    Show(Cur, base);
    return true;
}

bool THistory::Next(TBase& base)
{
    if (Cur >= Top)
        return false;
    ++Cur;
    Show(Cur, base);
    return true;
}

void THistory::Show(int index, TBase& base) const
{
    if (index < 0 || index > Top)
        return;
    const THistoryItem& item = Items[static_cast<std::size_t>(index)];
    base.Results = item.Results;
    base.ResultCaption = item.ResultCaption;
}
