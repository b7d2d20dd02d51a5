/*
 * Finds the objects of a list whose frames may meet a rectangle, using a uniform grid of cells
 * over a world of WorldSize centred on the origin. Each cell keeps the object indexes it covers as
 * a slab in the shared pool FPool, with room to grow; objects that cover too many cells, or that
 * would overfill the pool, go to the FWide list instead. FEntries, FSizes and FRules cache each
 * object's entry by list index. The owner must keep the index in step with the source list:
 * MoveObject after a frame changes, DeleteObject after a removal (so stored indexes shift down),
 * and InsertObject after the source already holds the new object. Query merges the candidate cells
 * and the wide list into ascending indexes, each listed once.
 */
#include "map/SpatialIndex.h"

#include "map/MapRound.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Clamps into 0..count-1.
int limitTo(long long v, int count)
{
    if (v < 0)
        return 0;
    if (v > count - 1)
        return count - 1;
    return static_cast<int>(v);
}

} // namespace

double IndexEntrySize(const TZybIndexEntry& e)
{
    // Under the Pen rule the size is the pen width; otherwise it is the larger side of the frame
    // between corners 0 and 2.
    if (e.Rule == TZybSizeRule::Pen)
        return e.PenWidth;
    const double dx = std::fabs(double(e.Frame[2].X) - e.Frame[0].X);
    const double dy = std::fabs(double(e.Frame[2].Y) - e.Frame[0].Y);
    // Both sides within a limit is the larger within it, for any zoom of 0 or more.
    return std::isnan(dx) || std::isnan(dy) ? std::nan("") : std::max(dx, dy);
}

TZybFrame TZybFrame::FromBox(double minX, double minY, double maxX, double maxY)
{
    TZybFrame f;
    f.P = {{{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}};
    return f;
}

TZybMapIndex::TZybMapIndex(TZybIndexSource source)
    : FSource(std::move(source))
{
    SetCellSize(DefaultCellSize, DefaultCellSize);
}

void TZybMapIndex::SetSource(TZybIndexSource source)
{
    FSource = std::move(source);
}

int TZybMapIndex::SourceCount() const
{
    // A source that lacks either callback counts as empty, and so does a negative count.
    if (!FSource.Count || !FSource.Frame)
        return 0;
    return std::max(0, FSource.Count());
}

void TZybMapIndex::SetActive(bool value)
{
    if (value && !FActive) {
        FActive = true;
        Rebuild();
    } else if (!value && FActive) {
        Clear();
        // An index that is off holds no entries.
        FPool = {};
        FResult = {};
        FScratch = {};
        FBits = {};
        FEntries = {};
        FSizes = {};
        FRules = {};
        FActive = false;
    }
}

bool TZybMapIndex::SetCellSize(int width, int height)
{
    // An unchanged size returns false without rebuilding.
    if (width == FCellWidth && height == FCellHeight)
        return false;
    // Below 1 there is no cell; above half the world the grid has fewer than two
    // columns and the origin offset vanishes.
    if (width < 1 || height < 1 || width > WorldSize / 2 || height > WorldSize / 2)
        return false;
    Clear();
    FCellWidth = width;
    FCellHeight = height;
    // Integer division: a world length that does not divide evenly leaves a remainder, and values
    // there clamp into the edge cells.
    FColumns = WorldSize / width;
    FRows = WorldSize / height;
    FCells.assign(static_cast<std::size_t>(FColumns) * FRows, Cell{});
    Rebuild();
    return true;
}

bool TZybMapIndex::SetIndexSize(int value)
{
    if (value < MinIndexSize || value > MaxIndexSize)
        return false;
    // Rounds down to a multiple of 100, so 250 gives cells of 200.
    const int size = value / 100 * 100;
    return SetCellSize(size, size);
}

void TZybMapIndex::Clear()
{
    // The grid keeps its dimensions; only its contents and the caches are reset. The occupied
    // rectangle becomes empty.
    std::fill(FCells.begin(), FCells.end(), Cell{});
    FPool.clear();
    FGarbage = 0;
    FWide.clear();
    FTop = -1;
    FResult.clear();
    FEntries.clear();
    FSizes.clear();
    FRules.clear();
    FOccupied = {};
}

void TZybMapIndex::Rebuild()
{
    Clear();
    if (FActive)
        BuildAll();
}

long long TZybMapIndex::RawCell(double v, int cellSize, int cells) const
{
    double q = v / cellSize;
    // Limit in floating point first: converting a far or NaN value to an integer
    // is undefined. A few cells beyond the grid keep the widening of a query exact.
    const double bound = cells + 4.0;
    if (!(q > -bound))
        q = -bound;
    else if (q > bound)
        q = bound;
    // Adding half the count puts the origin in the middle column. For example, with 10 cells of
    // 100, v = -300 gives q = -3 and cell 2. NaN fails the first test and becomes -bound.
    return static_cast<long long>(MapRoundValue(q)) + cells / 2;
}

int TZybMapIndex::CellColumn(double x) const
{
    return limitTo(RawCell(x, FCellWidth, FColumns), FColumns);
}

int TZybMapIndex::CellRow(double y) const
{
    return limitTo(RawCell(y, FCellHeight, FRows), FRows);
}

TZybCellRect TZybMapIndex::ObjectCellRect(const TZybFrame& frame) const
{
    // The cell function is monotonic, so the cells of the extreme corners are the
    // extreme cells; working on cells keeps NaN corners out of min/max.
    TZybCellRect r{FColumns, FRows, -1, -1};
    for (const TZybIndexPoint& p : frame.P) {
        const int c = CellColumn(p.X);
        const int w = CellRow(p.Y);
        r.Left = std::min(r.Left, c);
        r.Right = std::max(r.Right, c);
        r.Top = std::min(r.Top, w);
        r.Bottom = std::max(r.Bottom, w);
    }
    return r;
}

bool TZybMapIndex::CellRectOf(int index, TZybCellRect& rect) const
{
    if (!FActive || index < 0 || index >= SourceCount())
        return false;
    rect = ObjectCellRect(FSource.Frame(index));
    return true;
}

TZybCellRect TZybMapIndex::LimitRect(TZybCellRect r) const
{
    r.Left = limitTo(r.Left, FColumns);
    r.Right = limitTo(r.Right, FColumns);
    r.Top = limitTo(r.Top, FRows);
    r.Bottom = limitTo(r.Bottom, FRows);
    return r;
}

long long TZybMapIndex::Area(const TZybCellRect& r)
{
    if (r.Right < r.Left || r.Bottom < r.Top)
        return 0;
    return static_cast<long long>(r.Right - r.Left + 1) * (r.Bottom - r.Top + 1);
}

void TZybMapIndex::StoreEntry(int index)
{
    if (!FSource.Entry)
        return;
    // The three cache vectors stay parallel and grow together to cover `index`.
    if (size_t(index) >= FEntries.size()) {
        FEntries.resize(size_t(index) + 1);
        FSizes.resize(size_t(index) + 1);
        FRules.resize(size_t(index) + 1);
    }
    PutEntry(size_t(index), FSource.Entry(index));
}

void TZybMapIndex::PutEntry(std::size_t at, const TZybIndexEntry& e)
{
    FEntries[at] = e;
    FSizes[at] = IndexEntrySize(e);
    FRules[at] = e.Rule;
}

void TZybMapIndex::AddObject(int index)
{
    if (!FActive || index < 0 || index >= SourceCount())
        return;
    StoreEntry(index);
    const TZybCellRect r = ObjectCellRect(FSource.Frame(index));
    const long long area = Area(r);
    // Estimates the pool room that Append's growth step would claim across the object's cells, so
    // a large object is sent to the wide list before it can push the pool past PoolLimit.
    const long long reserve = area * (FCellWidth / 10 + 4);
    if (area > WideCellLimit || static_cast<long long>(FPool.size()) + reserve > PoolLimit) {
        AddWide(index, r);
        return;
    }
    for (int c = r.Left; c <= r.Right; ++c)
        for (int w = r.Top; w <= r.Bottom; ++w)
            AddToCell(c, w, index);
}

void TZybMapIndex::Occupy(const TZybCellRect& r)
{
    if (Area(r) == 0)
        return;
    if (Area(FOccupied) == 0) {
        FOccupied = r;
        return;
    }
    FOccupied.Left = std::min(FOccupied.Left, r.Left);
    FOccupied.Top = std::min(FOccupied.Top, r.Top);
    FOccupied.Right = std::max(FOccupied.Right, r.Right);
    FOccupied.Bottom = std::max(FOccupied.Bottom, r.Bottom);
}

void TZybMapIndex::AddWide(int value, const TZybCellRect& rect)
{
    Occupy(rect);
    FTop = std::max(FTop, value);
    // A repeated value widens the rectangle it already has instead of adding a second entry.
    for (Wide& w : FWide) {
        if (w.Value == value) {
            w.Rect.Left = std::min(w.Rect.Left, rect.Left);
            w.Rect.Top = std::min(w.Rect.Top, rect.Top);
            w.Rect.Right = std::max(w.Rect.Right, rect.Right);
            w.Rect.Bottom = std::max(w.Rect.Bottom, rect.Bottom);
            return;
        }
    }
    FWide.push_back({value, rect});
}

void TZybMapIndex::AddToCell(int column, int row, int value)
{
    if (FCells.empty())
        return;
    const int c = limitTo(column, FColumns), r = limitTo(row, FRows);
    Cell& cell = CellAt(c, r);
    const auto first = FPool.begin() + cell.Offset;
    // An index appears at most once in a cell.
    if (std::find(first, first + cell.Count, value) != first + cell.Count)
        return;
    Occupy({c, r, c, r});
    Append(cell, value);
}

void TZybMapIndex::Append(Cell& cell, int value)
{
    if (cell.Count == cell.Capacity) {
        // Grow by about a tenth of the cell width, so adding is rarely a move.
        const std::uint32_t capacity = cell.Count + static_cast<std::uint32_t>(std::max(4, FCellWidth / 10));
        // A slab that ends the pool simply grows in place. Any other slab is copied to the end of
        // the pool, and its old room becomes garbage. With a cell width of 200, for example, the
        // slab grows by 20.
        if (cell.Offset + cell.Capacity == FPool.size()) {
            FPool.resize(cell.Offset + capacity);
        } else {
            const std::size_t offset = FPool.size();
            FPool.resize(offset + capacity);
            std::copy_n(FPool.begin() + cell.Offset, cell.Count, FPool.begin() + offset);
            FGarbage += cell.Capacity;
            cell.Offset = static_cast<std::uint32_t>(offset);
        }
        cell.Capacity = capacity;
    }
    FPool[cell.Offset + cell.Count] = value;
    ++cell.Count;
    FTop = std::max(FTop, value);
    // Compacts only when garbage is both over 65536 slots and more than half of the pool, so small
    // pools never pay for the copy.
    if (FGarbage > 65536 && FGarbage > FPool.size() / 2)
        Compact();
}

void TZybMapIndex::Compact()
{
    std::vector<std::int32_t> pool;
    pool.reserve(FPool.size() - FGarbage);
    for (Cell& cell : FCells) {
        const std::size_t offset = pool.size();
        // Copies each cell's whole capacity, spare room included, in cell order; the abandoned
        // slabs are left behind. The reserve is exactly the sum of the capacities.
        pool.insert(pool.end(), FPool.begin() + cell.Offset, FPool.begin() + cell.Offset + cell.Capacity);
        cell.Offset = static_cast<std::uint32_t>(offset);
    }
    FPool = std::move(pool);
    FGarbage = 0;
}

void TZybMapIndex::RemoveFromCell(int column, int row, int value)
{
    if (FCells.empty())
        return;
    Cell& cell = CellAt(limitTo(column, FColumns), limitTo(row, FRows));
    const auto first = FPool.begin() + cell.Offset;
    const auto last = first + cell.Count;
    const auto it = std::find(first, last, value);
    if (it == last)
        return;
    // Shifting left keeps the run in order; the slab's capacity stays with the cell.
    std::copy(it + 1, last, it);
    --cell.Count;
}

void TZybMapIndex::RemoveObject(const TZybCellRect& rect, int value)
{
    if (!FActive)
        return;
    const TZybCellRect r = LimitRect(rect);
    // A rectangle over the wide limit was never put into cells. The wide list is searched in every
    // case, since a small object may still be there because of the pool limit.
    if (Area(r) <= WideCellLimit) {
        for (int c = r.Left; c <= r.Right; ++c)
            for (int w = r.Top; w <= r.Bottom; ++w)
                RemoveFromCell(c, w, value);
    }
    std::erase_if(FWide, [&](const Wide& w) {
        return w.Value == value && w.Rect.Left <= r.Right && r.Left <= w.Rect.Right && w.Rect.Top <= r.Bottom
            && r.Top <= w.Rect.Bottom;
    });
}

void TZybMapIndex::MoveObject(int index, const TZybFrame& oldFrame)
{
    if (!FActive)
        return;
    // The old frame is needed because the source already reports the new one.
    RemoveObject(ObjectCellRect(oldFrame), index);
    AddObject(index);
}

void TZybMapIndex::DeleteObject(int index, const TZybFrame& frame)
{
    if (!FActive)
        return;
    RemoveObject(ObjectCellRect(frame), index);
    // FTop is the largest index stored, so a deleted index at or above it has nothing above it to
    // renumber.
    if (index >= FTop)
        // The last object left: nothing above it to shift, as when a list of
        // map marks is taken off newest first.
        FTop = std::min(FTop, index - 1);
    else
        ShiftDown(index);
    if (index >= 0 && size_t(index) < FEntries.size()) {
        FEntries.erase(FEntries.begin() + index);
        FSizes.erase(FSizes.begin() + index);
        FRules.erase(FRules.begin() + index);
    }
}

void TZybMapIndex::InsertObject(int index)
{
    if (!FActive)
        return;
    // Makes room first, so existing indexes from `index` on move up before the new object is added
    // under `index`.
    ShiftUp(index);
    if (index >= 0 && size_t(index) <= FEntries.size()) {
        // A placeholder only: AddObject's StoreEntry overwrites it with the source's entry.
        FEntries.insert(FEntries.begin() + index, TZybIndexEntry{});
        FSizes.insert(FSizes.begin() + index, 0.0);
        FRules.insert(FRules.begin() + index, TZybSizeRule::Frame);
    }
    AddObject(index);
}

void TZybMapIndex::ShiftDown(int from)
{
    if (!FActive || from > FTop)
        return;
    --FTop;
    // Unused slab room and abandoned slabs are shifted too; they are never read.
    for (std::int32_t& v : FPool)
        if (v >= from)
            --v;
    for (Wide& w : FWide)
        if (w.Value >= from)
            --w.Value;
}

void TZybMapIndex::ShiftUp(int from)
{
    if (!FActive || from > FTop)
        return;
    ++FTop;
    for (std::int32_t& v : FPool)
        if (v >= from)
            ++v;
    for (Wide& w : FWide)
        if (w.Value >= from)
            ++w.Value;
}

// Two passes over the source. The first counts each cell's objects and sends oversized ones, or
// ones past the pool limit, to the wide list. The offsets are then laid out with no spare room,
// and the second pass fills each slab in list order, so every run starts ascending.
void TZybMapIndex::BuildAll()
{
    const int n = SourceCount();
    if (FSource.Entry) {
        FEntries.resize(static_cast<std::size_t>(n));
        FSizes.resize(static_cast<std::size_t>(n));
        FRules.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            PutEntry(static_cast<std::size_t>(i), FSource.Entry(i));
    }
    std::vector<TZybCellRect> rects(static_cast<std::size_t>(n));
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        const TZybCellRect r = ObjectCellRect(FSource.Frame(i));
        const long long area = Area(r);
        Occupy(r);
        if (area > WideCellLimit || total + area > PoolLimit) {
            FWide.push_back({i, r});
            continue;
        }
        rects[static_cast<std::size_t>(i)] = r;
        total += area;
        for (int c = r.Left; c <= r.Right; ++c)
            for (int w = r.Top; w <= r.Bottom; ++w)
                ++CellAt(c, w).Count;
    }
    // Running prefix sums: each cell's slab starts where the previous one ended, and its capacity
    // equals its count.
    std::uint32_t offset = 0;
    for (Cell& cell : FCells) {
        cell.Offset = offset;
        cell.Capacity = cell.Count;
        offset += cell.Count;
        cell.Count = 0;
    }
    FPool.resize(static_cast<std::size_t>(total));
    FTop = n - 1;
    for (int i = 0; i < n; ++i) {
        const TZybCellRect& r = rects[static_cast<std::size_t>(i)];
        for (int c = r.Left; c <= r.Right; ++c)
            for (int w = r.Top; w <= r.Bottom; ++w) {
                Cell& cell = CellAt(c, w);
                FPool[cell.Offset + cell.Count++] = i;
            }
    }
}

const std::vector<int>& TZybMapIndex::Query(double x1, double y1, double x2, double y2)
{
    // FResult is reused, so the returned reference holds only until the next Query or Clear.
    FResult.clear();
    if (!FActive || FCells.empty())
        return FResult;
    const TZybCellRect q = QueryCells(x1, y1, x2, y2);

    // Each cell's entries form a run; a run is usually ascending already, since
    // objects enter in list order.
    std::size_t total = 0;
    for (int c = q.Left; c <= q.Right; ++c)
        for (int w = q.Top; w <= q.Bottom; ++w)
            total += CellAt(c, w).Count;
    FResult.resize(total);
    FRuns.clear();
    std::size_t at = 0;
    for (int c = q.Left; c <= q.Right; ++c)
        for (int w = q.Top; w <= q.Bottom; ++w) {
            const Cell& cell = CellAt(c, w);
            if (cell.Count == 0)
                continue;
            FRuns.push_back(at);
            std::copy_n(FPool.begin() + cell.Offset, cell.Count, FResult.begin() + std::ptrdiff_t(at));
            at += cell.Count;
        }
    // All wide hits are added as one more run, which may not be in order; MergeRuns sorts it.
    const std::size_t wideStart = FResult.size();
    for (const Wide& w : FWide)
        if (w.Rect.Left <= q.Right && q.Left <= w.Rect.Right && w.Rect.Top <= q.Bottom && q.Top <= w.Rect.Bottom)
            FResult.push_back(w.Value);
    if (FResult.size() > wideStart)
        FRuns.push_back(wideStart);
    if (FResult.size() < 2)
        return FResult;

    const auto [minIt, maxIt] = std::minmax_element(FResult.begin(), FResult.end());
    const long long lo = *minIt;
    const long long hi = *maxIt;
    // Ascending and once each. Many candidates over a narrow range of indexes are
    // ordered through a bit set, others by merging the cell runs.
    const std::size_t words = static_cast<std::size_t>((hi - lo) / 64 + 1);
    // The bit set is used only for 64 or more candidates whose span needs at most two words per
    // candidate. For example, 100 candidates over indexes 5..1000 need 16 words. Setting a bit
    // once per index removes the duplicates of objects that span several cells.
    if (FResult.size() >= 64 && words <= FResult.size() * 2) {
        FBits.assign(words, 0);
        for (int v : FResult) {
            const long long k = v - lo;
            FBits[static_cast<std::size_t>(k / 64)] |= std::uint64_t{1} << (k % 64);
        }
        FResult.clear();
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t bits = FBits[i];
            while (bits) {
                FResult.push_back(static_cast<int>(lo + static_cast<long long>(i) * 64 + std::countr_zero(bits)));
                bits &= bits - 1;
            }
        }
    } else {
        MergeRuns();
        FResult.erase(std::unique(FResult.begin(), FResult.end()), FResult.end());
    }
    return FResult;
}

TZybCellRect TZybMapIndex::QueryCells(double x1, double y1, double x2, double y2) const
{
    // A reversed rectangle is put in order before it is widened, so both sides
    // get their extra cell.
    long long c1 = RawCell(x1, FCellWidth, FColumns);
    long long c2 = RawCell(x2, FCellWidth, FColumns);
    long long r1 = RawCell(y1, FCellHeight, FRows);
    long long r2 = RawCell(y2, FCellHeight, FRows);
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    // One extra cell on every side, with the unclamped cells widened before clamping.
    return {limitTo(c1 - 1, FColumns), limitTo(r1 - 1, FRows), limitTo(c2 + 1, FColumns), limitTo(r2 + 1, FRows)};
}

bool TZybMapIndex::CoversAll(double x1, double y1, double x2, double y2) const
{
    // False unless every source object has a cached entry. True when the widened query contains
    // every cell ever occupied, or when the index is empty and so are the entries.
    if (!FActive || FCells.empty() || !FSource.Entry || FEntries.size() != static_cast<std::size_t>(SourceCount()))
        return false;
    if (Area(FOccupied) == 0)
        return FEntries.empty();
    const TZybCellRect q = QueryCells(x1, y1, x2, y2);
    return q.Left <= FOccupied.Left && q.Top <= FOccupied.Top && FOccupied.Right <= q.Right && FOccupied.Bottom <= q.Bottom;
}

void TZybMapIndex::MergeRuns()
{
    // A sentinel at the end gives the last run its end.
    FRuns.push_back(FResult.size());
    for (std::size_t r = 0; r + 1 < FRuns.size(); ++r) {
        const auto first = FResult.begin() + std::ptrdiff_t(FRuns[r]);
        const auto last = FResult.begin() + std::ptrdiff_t(FRuns[r + 1]);
        if (!std::is_sorted(first, last))
            std::sort(first, last);
    }
    // Bottom-up: merge neighbouring runs pairwise until one is left.
    FScratch.resize(FResult.size());
    while (FRuns.size() > 2) {
        std::size_t kept = 0;
        for (std::size_t r = 0; r + 1 < FRuns.size(); r += 2) {
            const std::size_t a = FRuns[r], b = FRuns[r + 1];
            // An odd last run has no partner: e equals b, so merging it with an empty range copies
            // it into the scratch unchanged. Runs starting at 0, 3, 5 and 9 with the sentinel 12
            // become 0, 5, 12 after one pass, and 0, 12 after the next.
            const std::size_t e = r + 2 < FRuns.size() ? FRuns[r + 2] : b;
            std::merge(FResult.begin() + std::ptrdiff_t(a), FResult.begin() + std::ptrdiff_t(b),
                       FResult.begin() + std::ptrdiff_t(b), FResult.begin() + std::ptrdiff_t(e),
                       FScratch.begin() + std::ptrdiff_t(a));
            FRuns[kept++] = a;
        }
        FRuns[kept++] = FResult.size();
        FRuns.resize(kept);
        FResult.swap(FScratch);
    }
}

std::vector<int> TZybMapIndex::CellEntries(int column, int row) const
{
    if (column < 0 || column >= FColumns || row < 0 || row >= FRows)
        return {};
    const Cell& cell = CellAt(column, row);
    // Returns a copy of the cell's run; a cell outside the grid gives an empty list.
    return {FPool.begin() + cell.Offset, FPool.begin() + cell.Offset + cell.Count};
}
