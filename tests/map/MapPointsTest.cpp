// The shape's point sequence on the heap and in a map's arena, and the blocks
// of a loaded map outliving the map.
#include "map/MapArena.h"
#include "map/MapStore.h"
#include "tests/support/MapStreamWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A sequence in a fresh arena holding 0..n-1 as X.
TZybPoints* arenaPoints(TZybMapArena& arena, size_t n)
{
    // InArena gives an n-slot sequence placed in the given arena, and the loop fills it, so with n
    // = 3 the X values are 0, 1, 2 and every Y is 0.
    TZybPoints* p = TZybPoints::InArena(arena, n);
    for (size_t i = 0; i < n; ++i)
        (*p)[i] = {float(i), 0};
    return p;
}

// Keeps only the X of each point so expectations can be plain float lists; Y is dropped here, so
// the whole-point comparison further down is what checks Y.
std::vector<float> xs(const TZybPoints& p)
{
    std::vector<float> out;
    for (const auto& q : p)
        out.push_back(q.X);
    return out;
}

TEST(MapPoints, EditsBehaveAsAVectorOnTheHeapAndInAnArena)
{
    using Edit = void (*)(TZybPoints&);
    // Each case is one captureless lambda, which converts to Edit, run on a start of X = 0, 1, 2,
    // with want as the X list after it. Several cases pass an element of the sequence itself as
    // the value or range (p[0], p[2], begin..end), so growing the storage must not lose that
    // value. For example, inserting p[2] twice before position 1 gives 0, 2, 2, 1, 2.
    struct Case {
        const char* name;
        Edit edit;
        std::vector<float> want;
    } cases[] = {
        {"push_back past the capacity", [](TZybPoints& p) { p.push_back({9, 0}); p.push_back({8, 0}); },
         {0, 1, 2, 9, 8}},
        {"push_back of its own first point", [](TZybPoints& p) { for (int i = 0; i < 5; ++i) p.push_back(p[0]); },
         {0, 1, 2, 0, 0, 0, 0, 0}},
        {"insert at the front", [](TZybPoints& p) { p.insert(p.begin(), {7, 0}); }, {7, 0, 1, 2}},
        {"insert in the middle", [](TZybPoints& p) { p.insert(p.begin() + 1, size_t(2), p[2]); }, {0, 2, 2, 1, 2}},
        {"insert its own range", [](TZybPoints& p) { p.insert(p.end(), p.begin(), p.end()); }, {0, 1, 2, 0, 1, 2}},
        {"erase one", [](TZybPoints& p) { p.erase(p.begin() + 1); }, {0, 2}},
        {"erase all", [](TZybPoints& p) { p.erase(p.begin(), p.end()); }, {}},
        {"resize up and down", [](TZybPoints& p) { p.resize(5); p.resize(4); }, {0, 1, 2, 0}},
        {"assign a list", [](TZybPoints& p) { p = {{5, 5}, {6, 6}, {7, 7}, {8, 8}}; }, {5, 6, 7, 8}},
        {"pop_back and emplace_back", [](TZybPoints& p) { p.pop_back(); p.emplace_back(4.5, 1.0); }, {0, 1, 4.5}},
    };
    // Every case runs twice: on a sequence built on the heap and on one placed in an arena, with
    // the same expected result.
    for (const auto& c : cases) {
        TZybPoints heap{{0, 0}, {1, 0}, {2, 0}};
        c.edit(heap);
        EXPECT_EQ(xs(heap), c.want) << "heap: " << c.name;
        // A new arena for each case, declared before the reference into it, so the arena outlives
        // inArena until the end of the iteration.
        TZybMapArena arena;
        TZybPoints& inArena = *arenaPoints(arena, 3);
        c.edit(inArena);
        EXPECT_EQ(xs(inArena), c.want) << "arena: " << c.name;
        // Compares whole points, so the heap and arena results must also agree on Y, for example
        // the 1.0 from emplace_back(4.5, 1.0).
        EXPECT_EQ(inArena, heap) << c.name;
    }
}

TEST(MapPoints, CopiesAndMovesOfArenaPointsOwnTheirPoints)
{
    // Held through unique_ptr so the arena can be destroyed partway through the test while the
    // sequences taken from it live on.
    auto arena = std::make_unique<TZybMapArena>();
    TZybPoints& shared = *arenaPoints(*arena, 4);
    TZybPoints copy = shared;
    // Moves out of a second arena sequence; the moved-to object is on the stack and must not
    // depend on the arena.
    TZybPoints moved = std::move(*arenaPoints(*arena, 2));
    TZybPoints swapped{{5, 5}};
    // After the swap, swapped holds the four arena points 0..3.
    swapped.swap(shared);
    const std::vector<TZybMapPoint> plain = copy;
    // Destroying the arena here means the checks below pass only if copy, moved, swapped and plain
    // each keep their own points.
    arena.reset();
    EXPECT_EQ(xs(copy), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(xs(moved), (std::vector<float>{0, 1}));
    EXPECT_EQ(xs(swapped), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(plain.size(), 4u);
    EXPECT_EQ(copy, TZybPoints(plain));
}

// Handles on a loaded map's blocks outlive the map: after Clear and after the
// map itself is gone they still read and grow.
TEST(MapPoints, LoadedBlocksOutliveTheirMap)
{
    TZybMapContent content;
    TZYBMapObjectMem o;
    o.ID = 1;
    o.Kind = cPolygon;
    o.Points = std::make_shared<TZybPoints>(TZybPoints{{0, 0}, {10, 0}, {10, 10}});
    o.Size = 3;
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->House = TZybShortString<12>::FromText(QStringLiteral("12а"));
    o.HasExtra = 1;
    o.Extra = std::make_shared<TZybMapExtra>();
    (*o.Extra)[50] = 77;
    // Both records come from o, so both share the same point, address and extra blocks before
    // writing.
    content.Objects = {o, o};
    const QByteArray bytes = WriteMapStream(content, 14);

    auto map = std::make_unique<TZybMapData>();
    ASSERT_TRUE(map->LoadFromStream(bytes));
    ASSERT_EQ(map->Objects.size(), 2u);
    // A copy of the record shares its block pointers, and these must stay usable after the map is
    // cleared, reloaded and destroyed.
    TZYBMapObjectMem kept = map->Objects[1];
    const std::shared_ptr<TZybPoints> points = map->Objects[0].Points;
    map->Clear();
    // Reloads into the same map after Clear, so the kept blocks must not be reused by the second
    // load.
    ASSERT_TRUE(map->LoadFromStream(bytes));
    map.reset();
    EXPECT_EQ(kept.Address->House.Text(), QStringLiteral("12а"));
    EXPECT_EQ((*kept.Extra)[50], 77);
    // Grows the kept block from 3 to 103 points after its map is gone, so the block has to grow
    // without the map's storage.
    for (int i = 0; i < 100; ++i)
        kept.Points->push_back({float(i), 1});
    EXPECT_EQ(kept.Points->size(), 103u);
    // The third loaded point (10, 10) survives the growth unchanged.
    EXPECT_EQ((*kept.Points)[2].Y, 10);
    EXPECT_EQ(*points, (TZybPoints{{0, 0}, {10, 0}, {10, 10}}));
}

} // namespace
