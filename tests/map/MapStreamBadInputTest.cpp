// Damaged map streams: each loads what can be loaded, never crashes and never
// allocates beyond what the stream could hold.
#include "map/MapStore.h"
#include "tests/map/MapTestUtil.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"

#include <gtest/gtest.h>

namespace {

// A two-point line whose second X equals id, so records with different ids differ in their points
// too.
TZYBMapObjectMem line(qint32 id)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = cLine;
    o.Size = 2;
    o.Points = std::make_shared<TZybPoints>(TZybPoints{{0, 0}, {float(id), 1}});
    return o;
}

// Counts nesting levels recursively: a record without children is 0, and a group holding one plain
// record is 1.
int depthOf(const TZYBMapObjectMem& o)
{
    int d = 0;
    if (o.Children)
        for (const auto& c : *o.Children)
            d = std::max(d, 1 + depthOf(c));
    return d;
}

// Every prefix of a stream keeps whole records only, in their order.
TEST(MapStreamBadInput, TruncatedStreamKeepsTheCompleteRecords)
{
    for (int v : {3, 7, 12, 14}) {
        const TZybMapContent map = MakeSampleMap({.Objects = 60, .Seed = 3, .Version = v});
        const QByteArray bytes = WriteMapStream(map, v);
        size_t previous = 0;
        // n steps by 1 up to 700 bytes, then by 7, clamped so the full length is always tried;
        // from the full length it jumps to size + 1, which ends the loop. For a size of 1000 this
        // gives 0..700, then 707, ..., 994, then 1000, then 1001.
        for (qsizetype n = 0; n <= bytes.size(); n = n == bytes.size() ? n + 1 : std::min(bytes.size(), n + (n < 700 ? 1 : 7))) {
            TZybMapData d;
            // Any prefix, even an empty one, still loads with a true result.
            ASSERT_TRUE(d.LoadFromStream(QByteArrayView(bytes.constData(), n))) << v << " " << n;
            // A longer prefix never yields fewer objects than a shorter one.
            ASSERT_GE(d.Objects.size(), previous);
            ASSERT_LE(d.Objects.size(), map.Objects.size());
            EXPECT_EQ(d.GetObjectCount(), int(d.Objects.size()));
            previous = d.Objects.size();
            if (!d.Objects.empty()) {
                // The last object read equals the source object at the same index, so a partial
                // record at the cut is never kept, and what is kept stays in order.
                ASSERT_EQ(objectDiff(d.Objects.back(), map.Objects[d.Objects.size() - 1]), "") << v << " " << n;
            }
        }
        // The last pass reads the whole stream, so all source objects must be there.
        EXPECT_EQ(previous, map.Objects.size());
    }
}

TEST(MapStreamBadInput, CountsOfTwoBillionReadWhatIsThere)
{
    TZybMapContent map;
    map.Streets = {{QStringLiteral("Мира"), 0}};
    map.Objects = {line(1), line(2), line(3)};
    const QByteArray bytes = WriteMapStream(map, 14);

    // Each case patches a copy of the same version-14 stream at a fixed offset with 2000000000.
    // The load must still return true and keep only what the bytes really hold.
    QByteArray objects = bytes;
    PatchI32(objects, 574, 2000000000);
    TZybMapData d;
    ASSERT_TRUE(d.LoadFromStream(objects));
    // The three written lines are all read despite the patched value.
    EXPECT_EQ(d.Objects.size(), 3u);
    EXPECT_EQ(d.GetObjectCount(), 3);

    // The street count swallows everything after the header as entries.
    QByteArray streets = bytes;
    PatchI32(streets, 598, 2000000000);
    ASSERT_TRUE(d.LoadFromStream(streets));
    EXPECT_TRUE(d.Objects.empty());

    // A line claiming two billion points, then a group claiming as many children.
    QByteArray points = bytes;
    PatchI32(points, 615 + 43 + 27, 2000000000);
    ASSERT_TRUE(d.LoadFromStream(points));
    EXPECT_TRUE(d.Objects.empty());

    // The second stream has a line, then a group with one child line, so the patched child count
    // hits a record after a good one.
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.Children = std::make_shared<TZybMapList>(TZybMapList{line(5)});
    map.Objects = {line(1), group};
    QByteArray groups = WriteMapStream(map, 14);
    PatchI32(groups, 615 + 43 + 56 + 16 + 27, 2000000000);
    ASSERT_TRUE(d.LoadFromStream(groups));
    // Only the leading line survives; the group whose child count was patched is not kept.
    EXPECT_EQ(d.Objects.size(), 1u);
}

TEST(MapStreamBadInput, GroupsNestedTenThousandDeepStopAtTheLimit)
{
    for (int v : {4, 14}) {
        TZybMapContent map;
        // A bare header with no streets or towns, followed by raw object records appended by hand.
        QByteArray bytes = WriteMapHeader(map.Header, v, 1, 0, 0);
        TZYBMapObjectMem group;
        group.Kind = cGroup;
        group.Children = std::make_shared<TZybMapList>(TZybMapList{TZYBMapObjectMem{}});
        QByteArray one;
        AppendMapObject(one, group, v);
        // The group's own record without its child: each one nests the next.
        const QByteArray record = one.left(v == 14 ? 56 : 83);
        // Ten thousand copies in a row, so each group's child is the next group's record, far
        // deeper than the reader's limit.
        for (int i = 0; i < 10000; ++i)
            bytes += record;
        AppendMapObject(bytes, line(9), v);
        TZybMapData d;
        const bool ok = d.LoadFromStream(bytes);
        // Version 13 and above still report success for this chain; version 4 reports failure.
        EXPECT_EQ(ok, v >= 13) << v;
        for (const auto& o : d.Objects)
            EXPECT_LE(depthOf(o), ZybMapMaxNesting);
        EXPECT_EQ(d.GetObjectCount(), int(d.Objects.size()));
    }
}

TEST(MapStreamBadInput, ImageLengthPastTheEnd)
{
    TZYBMapObjectMem r;
    r.Kind = cBitmap;
    r.Raster = std::make_shared<TZybMapRaster>();
    r.Raster->Image = QByteArray(8, 'j');
    TZybMapContent map;
    map.Objects = {line(1), r};
    for (int v : {12, 13, 14}) {
        QByteArray bytes = WriteMapStream(map, v);
        // The length field sits just before the image bytes at the end.
        PatchI32(bytes, bytes.size() - 8 - 4, 1 << 30);
        // A length of 1 << 30 points far past the stream end.
        TZybMapData d;
        const bool ok = d.LoadFromStream(bytes);
        // Versions 13 and 14 return true, while version 12 returns false. In all three only the
        // leading line is kept.
        EXPECT_EQ(ok, v >= 13) << v;
        ASSERT_EQ(d.Objects.size(), 1u) << v;
        EXPECT_EQ(d.Objects[0].ID, 1);
        // A negative length is handled the same way as one that is too large.
        PatchI32(bytes, bytes.size() - 8 - 4, -1);
        EXPECT_EQ(d.LoadFromStream(bytes), v >= 13);
        EXPECT_EQ(d.Objects.size(), 1u);
    }
}

TEST(MapStreamBadInput, OversizedLengthBytesAreClampedToTheirCapacity)
{
    TZYBMapObjectMem o = line(1);
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->House = TZybShortString<12>::FromText("12");
    TZybMapContent map;
    map.Streets = {{QStringLiteral("Мира"), 0}};
    map.Objects = {o};
    QByteArray bytes = WriteMapStream(map, 14);
    bytes[615 + 2] = char(255); // street name length
    bytes[615 + 43 + 56 + 4] = char(255); // house length
    // Each length byte is set to 255, beyond either field's capacity. The load still succeeds and
    // cuts each field to its capacity: 40 characters for the street name and 12 for the house.
    TZybMapData d;
    ASSERT_TRUE(d.LoadFromStream(bytes));
    ASSERT_EQ(d.Objects.size(), 1u);
    EXPECT_EQ(d.Streets.Entries()[0].Name.size(), 40);
    EXPECT_EQ(d.Objects[0].Address->House.Text().size(), 12);
}

} // namespace
