/*
 * Checks TDrawCache, a keyed store of 25 entries. Inserting past capacity evicts the entry with
 * the fewest lookups, and the first entry on a tie. Lookups compare the key bytes, not only their
 * hash, and Clear empties the store.
 */
#include "map/render/DrawCaches.h"

#include <gtest/gtest.h>

namespace {

// Wraps an int as a key so the tests can name entries by number.
TCacheKey keyOf(int v)
{
    TCacheKey k;
    k.Int32(v);
    return k;
}

} // namespace

TEST(DrawCache, TheLeastUsedEntryMakesRoom)
{
    TDrawCache<int> cache;
    for (int i = 0; i < TDrawCache<int>::Capacity; ++i)
        cache.Insert(keyOf(i), i * 10);
    EXPECT_EQ(cache.Count(), 25);
    // Every key but 7 is looked up once, so 7 is the only unused entry when key 100 arrives.
    for (int i = 0; i < 25; ++i) {
        if (i == 7)
            continue;
        ASSERT_NE(cache.Find(keyOf(i)), nullptr);
    }
    cache.Insert(keyOf(100), 1000);
    EXPECT_EQ(cache.Count(), 25);
    EXPECT_EQ(cache.Find(keyOf(7)), nullptr);
    ASSERT_NE(cache.Find(keyOf(100)), nullptr);
    EXPECT_EQ(*cache.Find(keyOf(100)), 1000);
    EXPECT_EQ(*cache.Find(keyOf(6)), 60);
}

TEST(DrawCache, TiesGoToTheFirstEntry)
{
    TDrawCache<int> cache;
    for (int i = 0; i < 25; ++i)
        cache.Insert(keyOf(i), i);
    // No lookups have happened, so every entry ties and key 0, the first inserted, is evicted.
    cache.Insert(keyOf(50), 50);
    EXPECT_EQ(cache.Find(keyOf(0)), nullptr);
    EXPECT_NE(cache.Find(keyOf(1)), nullptr);
    EXPECT_EQ(cache.LastHit(), 1);
}

TEST(DrawCache, EqualHashesStillNeedEqualKeys)
{
    // {0} and {0, 0} hash alike; each must get its own object.
    TCacheKey a, b;
    a.Byte(0);
    b.Byte(0).Byte(0);
    // The hashes are asserted equal first, so the Find checks below exercise the byte comparison
    // itself.
    ASSERT_EQ(HashBytes(a.Bytes().constData(), 1), HashBytes(b.Bytes().constData(), 2));
    TDrawCache<int> cache;
    cache.Insert(a, 1);
    EXPECT_EQ(cache.Find(b), nullptr);
    cache.Insert(b, 2);
    EXPECT_EQ(*cache.Find(a), 1);
    EXPECT_EQ(*cache.Find(b), 2);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find(a), nullptr);
}
