/*
 * Checks a grid index that lists, for each cell of the world, the objects whose frames reach it,
 * comparing its answers with ones worked out here by other means. FrameList ties an index to a
 * vector of frames through three callbacks: the count, the frame of an object, and its compact
 * entry. A test therefore changes the vector first and then reports the change by list position,
 * passing the old frame to DeleteObject and MoveObject. rawCell, expectedRect and linearScan
 * restate the cell rule and the query widening independently. Random town-like lists and
 * rectangles, including NaN, infinite and far-off values, are checked against them and against a
 * rebuilt index.
 */
#include "map/SpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <numeric>
#include <set>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An object list of frames with an index over it; an object's entry carries
// its frame, as its type code the frame's first X, and when that is odd the
// pen rule with the frame's second Y as its pen width.
struct FrameList {
    // Declared before index, so the frames exist before the index is built and are destroyed after
    // it, because its callbacks read them.
    std::vector<TZybFrame> frames;
    TZybMapIndex index;

    // The callbacks capture this, so the index reads this object's frames; each FrameList here is
    // built in place and never copied.
    FrameList()
        : index({[this] { return int(frames.size()); }, [this](int i) { return frames[std::size_t(i)]; },
                 [this](int i) { return entryOf(frames[std::size_t(i)]); }})
    {
    }

    // Derives the compact entry the index keeps. The corners are narrowed to float, and the type
    // code is cut from the first X, clamped to plus or minus 1e9 so the int32 conversion stays in
    // range; NaN and infinities give 0. The remainder test is != 0 so that negative odd codes,
    // whose remainder is -1, take the pen rule too. For example, 3.7 truncates to 3 and takes it,
    // while 4.2 gives 4 and leaves Rule as constructed.
    static TZybIndexEntry entryOf(const TZybFrame& f)
    {
        TZybIndexEntry e;
        for (std::size_t k = 0; k < 4; ++k)
            e.Frame[k] = {float(f.P[k].X), float(f.P[k].Y)};
        e.TypeCode = std::isfinite(f.P[0].X) ? std::int32_t(std::clamp(f.P[0].X, -1e9, 1e9)) : 0;
        if (e.TypeCode % 2 != 0) {
            e.Rule = TZybSizeRule::Pen;
            e.PenWidth = float(f.P[1].Y);
        }
        return e;
    }
};

// Whether a query that CoversAll says takes in the whole list really returns it.
std::string coverDiff(TZybMapIndex& index, std::size_t count, double x1, double y1, double x2, double y2)
{
    if (!index.CoversAll(x1, y1, x2, y2))
        return {};
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    return index.Query(x1, y1, x2, y2) == all ? std::string() : "covered query without the whole list";
}

TZybFrame box(double x1, double y1, double x2, double y2)
{
    return TZybFrame::FromBox(x1, y1, x2, y2);
}

// The cell rule written out independently: round half to even (the default
// floating-point mode), origin in the middle, far and NaN values to the borders.
long long rawCell(double v, int size, int n)
{
    if (std::isnan(v))
        return -1000000;
    const double q = std::clamp(v / size, -1e6, 1e6);
    return static_cast<long long>(std::nearbyint(q)) + n / 2;
}

int limited(long long c, int n)
{
    return int(std::clamp<long long>(c, 0, n - 1));
}

// Starts from an inverted range so the first corner sets every side, then takes the minimum and
// maximum of the four corners after clamping each one. A frame lying wholly off the grid therefore
// lands in border cells.
TZybCellRect expectedRect(const TZybFrame& f, int size, int n)
{
    TZybCellRect r{n, n, -1, -1};
    for (const auto& p : f.P) {
        r.Left = std::min(r.Left, limited(rawCell(p.X, size, n), n));
        r.Right = std::max(r.Right, limited(rawCell(p.X, size, n), n));
        r.Top = std::min(r.Top, limited(rawCell(p.Y, size, n), n));
        r.Bottom = std::max(r.Bottom, limited(rawCell(p.Y, size, n), n));
    }
    return r;
}

// What a query must return, by scanning the cell ranges of every frame.
std::vector<int> linearScan(const std::vector<TZybCellRect>& rects, double x1, double y1, double x2, double y2,
                            int size)
{
    // WorldSize divided by the cell size gives the cells per side; a cell size of 1000 gives the
    // 128 that CellsOfPoints checks.
    const int n = TZybMapIndex::WorldSize / size;
    long long c1 = rawCell(x1, size, n), c2 = rawCell(x2, size, n);
    long long r1 = rawCell(y1, size, n), r2 = rawCell(y2, size, n);
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    const TZybCellRect q{limited(c1 - 1, n), limited(r1 - 1, n), limited(c2 + 1, n), limited(r2 + 1, n)};
    std::vector<int> out;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TZybCellRect& r = rects[i];
        if (r.Left <= q.Right && q.Left <= r.Right && r.Top <= q.Bottom && q.Top <= r.Bottom)
            out.push_back(int(i));
    }
    return out;
}

// A town-like set: mostly small buildings, some long streets, a few large areas,
// and damaged frames (NaN, infinite, far outside the grid).
std::vector<TZybFrame> generateFrames(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-30000, 30000);
    std::uniform_real_distribution<double> small(5, 60);
    std::uniform_real_distribution<double> longSide(500, 6000);
    std::uniform_int_distribution<int> kind(0, 999);
    std::vector<TZybFrame> frames;
    frames.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double x = pos(rng), y = pos(rng);
        const int k = kind(rng);
        if (k < 850)
            frames.push_back(box(x, y, x + small(rng), y + small(rng)));
        else if (k < 950)
            frames.push_back(k % 2 ? box(x, y, x + longSide(rng), y + 20) : box(x, y, x + 20, y + longSide(rng)));
        else if (k < 990)
            frames.push_back(box(x, y, x + longSide(rng) * 3, y + longSide(rng) * 3));
        else if (k < 993)
            frames.push_back(box(kNaN, y, x, kNaN));
        else if (k < 996)
            frames.push_back(box(-kInf, y, kInf, y + 10));
        else
            frames.push_back(box(x * 1e30, y * 1e30, x * 1e30 + 1, y * 1e30 + 1));
    }
    return frames;
}

struct Rect {
    double x1, y1, x2, y2;
};

// Every tenth rectangle has its corners swapped. Three fixed ones close the list: one far larger
// than the grid, one with NaN corners, and one lying past the grid edge at 64000.
std::vector<Rect> randomRects(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-70000, 70000);
    std::uniform_real_distribution<double> side(0, 4000);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const double x = pos(rng), y = pos(rng);
        if (i % 10 == 0)
            rects.push_back({x + side(rng), y + side(rng), x, y}); // reversed
        else
            rects.push_back({x, y, x + side(rng), y + side(rng)});
    }
    rects.push_back({-1e9, -1e9, 1e9, 1e9});
    rects.push_back({kNaN, 0, 1000, kNaN});
    rects.push_back({65000, 65000, 70000, 70000});
    return rects;
}

// Treats P[0] as the lower corner and P[2] as the upper one. Every comparison with NaN is false,
// so frames or rectangles holding NaN never count as meeting and ask nothing of the index.
bool geometricallyMeets(const TZybFrame& f, const Rect& r)
{
    const double x1 = std::min(r.x1, r.x2), x2 = std::max(r.x1, r.x2);
    const double y1 = std::min(r.y1, r.y2), y2 = std::max(r.y1, r.y2);
    return f.P[0].X <= x2 && f.P[2].X >= x1 && f.P[0].Y <= y2 && f.P[2].Y >= y1;
}

std::vector<TZybCellRect> expectedRects(const std::vector<TZybFrame>& frames, int size)
{
    std::vector<TZybCellRect> rects;
    for (const TZybFrame& f : frames)
        rects.push_back(expectedRect(f, size, TZybMapIndex::WorldSize / size));
    return rects;
}

} // namespace

TEST(SpatialIndex, CellsOfPoints)
{
    // rawCell relies on nearbyint rounding halves to even, which holds in this mode only.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST); // the reference rounding of these tests
    FrameList l;
    EXPECT_EQ(l.index.ColumnCount(), 128);
    EXPECT_EQ(l.index.RowCount(), 128);
    EXPECT_EQ(l.index.CellWidth(), 1000);
    // Cell 64 holds the origin. -70000, 1e300 and the infinities clamp to the borders, and NaN
    // goes to 0. 499, 500 and -500 round into cell 64, while 1500 and 2500 both round to 66.
    struct Case {
        double v;
        int cell;
    } cases[] = {
        {0, 64},      {-70000, 0},  {499, 64},   {500, 64},      {1500, 66},       {-500, 64},
        {-1500, 62},  {2500, 66},   {63400, 127}, {1e300, 127},  {-1e300, 0},      {kInf, 127},
        {-kInf, 0},   {kNaN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l.index.CellColumn(c.v), c.cell) << c.v;
        EXPECT_EQ(l.index.CellRow(c.v), c.cell) << c.v;
    }
}

TEST(SpatialIndex, IndexSizeIsRoundedAndLimited)
{
    FrameList l;
    struct Case {
        int value;
        bool changes;
        int size;
        int columns;
    } cases[] = {
        {250, true, 200, 640},  {299, false, 200, 640}, {99, false, 200, 640},     {0, false, 200, 640},
        {-100, false, 200, 640}, {64001, false, 200, 640}, {128000, false, 200, 640}, {64000, true, 64000, 2},
        {100, true, 100, 1280}, {1000, true, 1000, 128},
    };
    // Values under 100 or above 64000 are refused and keep the current size. 250 is taken as 200,
    // 64000 leaves 2 columns, and 100 gives 1280. Each case starts from the size the one before
    // left, so 299 reports no change once 250 has set 200.
    for (const auto& c : cases) {
        EXPECT_EQ(l.index.SetIndexSize(c.value), c.changes) << c.value;
        EXPECT_EQ(l.index.CellWidth(), c.size) << c.value;
        EXPECT_EQ(l.index.CellHeight(), c.size) << c.value;
        EXPECT_EQ(l.index.ColumnCount(), c.columns) << c.value;
    }
    // A zero width and a height over 64000 are refused, and the 1000 set by the last case stays.
    EXPECT_FALSE(l.index.SetCellSize(0, 1000));
    EXPECT_FALSE(l.index.SetCellSize(1000, 64001));
    EXPECT_EQ(l.index.CellWidth(), 1000);
}

TEST(SpatialIndex, ResizingRebuildsFromTheList)
{
    FrameList l;
    l.frames = {box(10, 10, 20, 20), box(5000, 5000, 5100, 5100)};
    l.index.SetActive(true);
    // Resizing an active index rebuilds it from the list, so object 1 is found at the 500-unit
    // cell size without being added again.
    ASSERT_TRUE(l.index.SetIndexSize(500));
    EXPECT_EQ(l.index.Query(4900, 4900, 4950, 4950), std::vector<int>{1});
    EXPECT_EQ(l.index.CellEntries(l.index.CellColumn(10), l.index.CellRow(10)), std::vector<int>{0});
}

TEST(SpatialIndex, ObjectsAreStoredOncePerCell)
{
    FrameList l;
    l.frames = {box(-600, -600, 600, 600)}; // cells 63..65 in both directions
    l.index.SetActive(true);
    // SetActive has already built the index from the list, so these two calls repeat object 0, yet
    // it appears once per cell. -600 and 600 give -0.6 and 0.6, which round to -1 and 1, so cells
    // 63 to 65.
    l.index.AddObject(0);
    l.index.AddToCell(64, 64, 0);
    TZybCellRect r;
    ASSERT_TRUE(l.index.CellRectOf(0, r));
    EXPECT_EQ(r, (TZybCellRect{63, 63, 65, 65}));
    for (int c = 62; c <= 66; ++c)
        for (int w = 62; w <= 66; ++w)
            EXPECT_EQ(l.index.CellEntries(c, w).size(), (c >= 63 && c <= 65 && w >= 63 && w <= 65) ? 1u : 0u);
    EXPECT_EQ(l.index.Query(0, 0, 1, 1), std::vector<int>{0});
    EXPECT_FALSE(l.index.CellRectOf(1, r));
    EXPECT_FALSE(l.index.CellRectOf(-1, r));
}

TEST(SpatialIndex, QueryInsideOneCellReturnsTheThreeByThreeCellsAround)
{
    FrameList l;
    // One small object in the middle of each cell 60..68 x 60..68.
    for (int c = 60; c <= 68; ++c)
        for (int w = 60; w <= 68; ++w)
            l.frames.push_back(box((c - 64) * 1000.0 - 10, (w - 64) * 1000.0 - 10, (c - 64) * 1000.0 + 10,
                                   (w - 64) * 1000.0 + 10));
    l.index.SetActive(true);
    // Object (c, w) has index (c - 60) * 9 + (w - 60). The rectangle lies in cell (64, 64), so the
    // widened range is 63..65 both ways and nine objects come back. The reversed 1800..-100 below
    // spans cells 64..66, widened to 63..67, which makes five columns by three rows.
    const std::vector<int>& got = l.index.Query(100, 100, 200, 200); // inside cell (64, 64)
    std::vector<int> want;
    for (int c = 63; c <= 65; ++c)
        for (int w = 63; w <= 65; ++w)
            want.push_back((c - 60) * 9 + (w - 60));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(l.index.ResultCount(), 9);

    // A reversed rectangle gets the extra cell on both sides as well.
    EXPECT_EQ(l.index.Query(1800, 100, -100, 200).size(), 5u * 3u);
    // Beyond the grid: only the border cells (the widening stays outside).
    EXPECT_TRUE(l.index.Query(90000, 90000, 95000, 95000).empty());
}

TEST(SpatialIndex, RandomQueriesMatchALinearScan)
{
    // Each cell size builds the same 20000 frames and its own 400 rectangles plus the three fixed
    // ones. Every answer must equal the linear scan exactly, be sorted without repeats, and hold
    // every frame that truly meets the rectangle.
    for (int size : {1000, 300, 5000}) {
        FrameList l;
        l.frames = generateFrames(20000, 20261215u);
        l.index.SetIndexSize(size);
        l.index.SetActive(true);
        const std::vector<TZybCellRect> cells = expectedRects(l.frames, size);
        for (const Rect& r : randomRects(400, unsigned(size))) {
            ASSERT_EQ(coverDiff(l.index, l.frames.size(), r.x1, r.y1, r.x2, r.y2), "");
            const std::vector<int>& got = l.index.Query(r.x1, r.y1, r.x2, r.y2);
            ASSERT_EQ(got, linearScan(cells, r.x1, r.y1, r.x2, r.y2, size))
                << size << ": " << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
            ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
            const std::set<int> found(got.begin(), got.end());
            for (std::size_t i = 0; i < l.frames.size(); ++i) {
                if (geometricallyMeets(l.frames[i], r)) {
                    ASSERT_TRUE(found.count(int(i))) << "object " << i << " meets the rectangle";
                }
            }
        }
    }
}

TEST(SpatialIndex, EditsKeepTheIndexEqualToARebuild)
{
    FrameList l;
    l.frames = generateFrames(3000, 7u);
    l.index.SetActive(true);
    std::mt19937 rng(11);
    const std::vector<TZybFrame> spare = generateFrames(2000, 8u);
    // Each step appends, inserts, deletes or replaces at a random position using the next spare
    // frame. Deletions and replacements pass the frame the object had, since the list no longer
    // holds it. Starting from 3000 with 2000 steps, n never drops below 1000, so rng() % n is
    // defined.
    for (int step = 0; step < 2000; ++step) {
        const int n = int(l.frames.size());
        const int op = int(rng() % 4);
        const int i = int(rng() % std::uint32_t(n));
        const TZybFrame f = spare[std::size_t(step)];
        if (op == 0) { // append
            l.frames.push_back(f);
            l.index.AddObject(n);
        } else if (op == 1) { // insert at i
            l.frames.insert(l.frames.begin() + i, f);
            l.index.InsertObject(i);
        } else if (op == 2) { // delete i
            const TZybFrame old = l.frames[std::size_t(i)];
            l.frames.erase(l.frames.begin() + i);
            l.index.DeleteObject(i, old);
        } else { // replace i
            const TZybFrame old = l.frames[std::size_t(i)];
            l.frames[std::size_t(i)] = f;
            l.index.MoveObject(i, old);
        }
    }
    FrameList fresh;
    fresh.frames = l.frames;
    fresh.index.SetActive(true);
    // The compact entries follow every edit.
    ASSERT_EQ(l.index.Entries().size(), l.frames.size());
    // Bit by bit: some frames hold NaN.
    for (std::size_t i = 0; i < l.frames.size(); ++i) {
        const TZybIndexEntry &a = l.index.Entries()[i], &b = fresh.index.Entries()[i];
        ASSERT_TRUE(std::memcmp(a.Frame.data(), b.Frame.data(), sizeof a.Frame) == 0 && a.TypeCode == b.TypeCode)
            << "entry " << i;
    }
    // So do the sizes and rules beside them.
    ASSERT_EQ(l.index.EntrySizes().size(), l.frames.size());
    ASSERT_EQ(l.index.EntryRules(), fresh.index.EntryRules());
    EXPECT_EQ(std::memcmp(l.index.EntrySizes().data(), fresh.index.EntrySizes().data(), l.frames.size() * sizeof(double)), 0);
    // The whole grid takes in every object; a corner of it does not.
    const double half = TZybMapIndex::WorldSize / 2.0;
    // The grid runs from -64000 to 64000 both ways; a 1000-unit square at its corner misses most
    // objects.
    EXPECT_TRUE(l.index.CoversAll(-half, -half, half, half));
    EXPECT_EQ(coverDiff(l.index, l.frames.size(), -half, -half, half, half), "");
    EXPECT_FALSE(l.index.CoversAll(-half, -half, -half + 1000, -half + 1000));
    const std::vector<TZybCellRect> cells = expectedRects(l.frames, 1000);
    for (const Rect& r : randomRects(300, 5u)) {
        ASSERT_EQ(coverDiff(l.index, l.frames.size(), r.x1, r.y1, r.x2, r.y2), "");
        const std::vector<int> got = l.index.Query(r.x1, r.y1, r.x2, r.y2);
        ASSERT_EQ(got, fresh.index.Query(r.x1, r.y1, r.x2, r.y2));
        ASSERT_EQ(got, linearScan(cells, r.x1, r.y1, r.x2, r.y2, 1000));
    }
}

TEST(SpatialIndex, CellsThatOutgrowTheirRoomKeepTheirEntries)
{
    // Two cells filled alternately move past each other at the end of the pool
    // again and again, which also compacts the pool on the way.
    FrameList l;
    l.index.SetIndexSize(100);
    l.index.SetActive(true);
    const int n = 12000;
    for (int i = 0; i < n; ++i) {
        // With 100-unit cells, box(0,0,1,1) stays in the cell of 0 and box(1000,0,1001,1) in the
        // cell ten columns over. Odd indices therefore gather in one cell and even ones in the
        // other, 6000 each, in the order added.
        l.frames.push_back(i % 2 ? box(0, 0, 1, 1) : box(1000, 0, 1001, 1));
        l.index.AddObject(i);
    }
    const std::vector<int> odd = l.index.CellEntries(l.index.CellColumn(0), l.index.CellRow(0));
    const std::vector<int> even = l.index.CellEntries(l.index.CellColumn(1000), l.index.CellRow(0));
    ASSERT_EQ(odd.size(), std::size_t(n / 2));
    ASSERT_EQ(even.size(), std::size_t(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        ASSERT_EQ(odd[std::size_t(k)], 2 * k + 1);
        ASSERT_EQ(even[std::size_t(k)], 2 * k);
    }
}

TEST(SpatialIndex, ShiftsAfterDeletionAndInsertion)
{
    FrameList l;
    for (int i = 0; i < 10; ++i)
        l.frames.push_back(box(0, 0, 10, 10));
    l.index.SetActive(true);
    const TZybFrame old = l.frames[5];
    l.frames.erase(l.frames.begin() + 5);
    // Removing object 5 drops it from the cell and lowers every later index by one, leaving 0 to
    // 8.
    l.index.DeleteObject(5, old);
    EXPECT_EQ(l.index.CellEntries(64, 64), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // ShiftUp(3) raises every index from 3 on by one, opening a gap at 3 as an insertion does
    // before its object is added.
    l.index.ShiftUp(3);
    EXPECT_EQ(l.index.CellEntries(64, 64), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
    // Only the entry 6 is taken out; the other indices stay as they are.
    l.index.RemoveFromCell(64, 64, 6);
    EXPECT_EQ(l.index.CellEntries(64, 64), (std::vector<int>{0, 1, 2, 4, 5, 7, 8, 9}));
}

TEST(SpatialIndex, ObjectsOverTheWholeGridAreFoundAndRemoved)
{
    FrameList l;
    l.index.SetIndexSize(100); // 1.6 million cells
    l.frames = {box(-1e12, -1e12, 1e12, 1e12), box(0, 0, 5, 5), box(-kInf, -kInf, kInf, kInf)};
    l.index.SetActive(true);
    // Objects 0 and 2 reach every cell, the corner near (-60000, 60000) included, while object 1
    // lies only near the origin.
    EXPECT_EQ(l.index.Query(-60000, 60000, -59990, 60010), (std::vector<int>{0, 2}));
    EXPECT_EQ(l.index.Query(0, 0, 1, 1), (std::vector<int>{0, 1, 2}));
    const TZybFrame old = l.frames[0];
    l.frames.erase(l.frames.begin());
    // Deleting 0 renumbers the others, so the infinite frame becomes 1 and is alone at the far
    // corner.
    l.index.DeleteObject(0, old);
    EXPECT_EQ(l.index.Query(0, 0, 1, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(l.index.Query(60000, 60000, 60001, 60001), (std::vector<int>{1}));
}

TEST(SpatialIndex, SwitchingOnAndOff)
{
    FrameList l;
    l.frames = {box(0, 0, 10, 10)};
    EXPECT_FALSE(l.index.Active());
    // While the index is inactive, AddObject is ignored and queries return nothing.
    l.index.AddObject(0);
    EXPECT_TRUE(l.index.Query(0, 0, 10, 10).empty());
    l.index.SetActive(true);
    EXPECT_EQ(l.index.Query(0, 0, 10, 10), std::vector<int>{0});
    l.frames.push_back(box(3000, 3000, 3010, 3010)); // not added: a rebuild picks it up
    // Switching on an index that is already on does not rebuild it, so the frame that was never
    // added stays unfound.
    l.index.SetActive(true);
    EXPECT_TRUE(l.index.Query(3000, 3000, 3001, 3001).empty());
    // Switching off empties the cells; switching on again rebuilds from the list and finds both
    // frames.
    l.index.SetActive(false);
    EXPECT_TRUE(l.index.Query(0, 0, 10, 10).empty());
    EXPECT_TRUE(l.index.CellEntries(64, 64).empty());
    l.index.SetActive(true);
    EXPECT_EQ(l.index.Query(0, 0, 3001, 3001), (std::vector<int>{0, 1}));
    // Positions outside the list, 7 and -1, are ignored, so a query over everything still returns
    // 0 and 1.
    l.index.AddObject(7);  // not in the list
    l.index.AddObject(-1);
    EXPECT_EQ(l.index.Query(-1e9, -1e9, 1e9, 1e9), (std::vector<int>{0, 1}));
}

TEST(SpatialIndex, BulkDeletionRebuildsOnceAfterwards)
{
    FrameList l;
    for (int i = 0; i < 300; ++i)
        l.frames.push_back(box(i * 10.0, 0, i * 10.0 + 5, 5));
    l.index.SetActive(true);
    {
        // With 300 objects, a deletion of 101 switches the index off while the guard lives. The
        // guard's end switches it back on, rebuilding from the shortened list of 100.
        const auto guard = l.index.BeginBulkDeletion(101);
        EXPECT_FALSE(l.index.Active());
        l.frames.erase(l.frames.begin(), l.frames.begin() + 200);
        l.index.DeleteObject(0, l.frames[0]); // ignored while off
    }
    EXPECT_TRUE(l.index.Active());
    std::vector<int> all(100);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(l.index.Query(-1e9, -1e9, 1e9, 1e9), all);
    {
        // A count of 100 leaves the index on.
        const auto guard = l.index.BeginBulkDeletion(100);
        EXPECT_TRUE(l.index.Active());
    }
    l.index.SetActive(false);
    {
        // An index switched off before the guard stays off after it.
        const auto guard = l.index.BeginBulkDeletion(500);
    }
    EXPECT_FALSE(l.index.Active());
}
