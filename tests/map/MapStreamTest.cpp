/*
 * Writes a generated sample town for each stream version from 1 to 14 and reads it back with
 * TZybMapData::LoadFromStream. It then checks that objects, streets, towns and header fields match
 * what was written. Header fields that a version does not store are expected at their load-time
 * values: a scale of 100 before version 10, and no towns and a NextTownId of 0 before version 9.
 */
#include "map/MapStore.h"
#include "tests/map/MapTestUtil.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, SampleTownReadsBackUnchanged)
{
    const int v = GetParam();
    // The seed equals the version, so each version gets a different sample town.
    const TZybMapContent map = MakeSampleMap({.Objects = 400, .Seed = quint32(v), .Version = v});
    const QByteArray bytes = WriteMapStream(map, v);
    TZybMapData d;
    ASSERT_TRUE(d.LoadFromStream(bytes));

    ASSERT_EQ(d.Objects.size(), map.Objects.size());
    EXPECT_EQ(d.GetObjectCount(), int(map.Objects.size()));
    std::set<int> kinds;
    for (size_t i = 0; i < map.Objects.size(); ++i) {
        kinds.insert(map.Objects[i].Kind);
        ASSERT_EQ(objectDiff(d.Objects[i], map.Objects[i]), "") << "object " << i;
    }
    // Confirms the sample covers every kind the version can store: groups from version 4 and
    // bitmaps from version 12.
    std::set<int> expected{cPolygon, cLine, cText, cBezier, cZametka, cBezierFill};
    if (v >= 4)
        expected.insert(cGroup);
    if (v >= 12)
        expected.insert(cBitmap);
    for (int k : expected)
        EXPECT_TRUE(kinds.count(k)) << "kind " << k << " missing from the sample";

    ASSERT_EQ(d.Streets.Count(), int(map.Streets.size()));
    for (const auto& e : map.Streets) {
        // Street lookup must work both ways: from name to id and from id to name.
        EXPECT_EQ(d.Streets.IdOf(e.Name), e.Id);
        EXPECT_EQ(d.StreetName(e.Id), e.Name);
    }
    // The town and its two settlements.
    EXPECT_EQ(d.Towns.Count(), v >= 9 ? 3 : 0);

    const TZybMapHeader& h = d.Header;
    EXPECT_EQ(h.Version, v);
    EXPECT_EQ(h.Label, map.Header.Label);
    EXPECT_EQ(h.NameMap, map.Header.NameMap);
    EXPECT_EQ(h.CreatedBy, map.Header.CreatedBy);
    EXPECT_EQ(h.Mashtab, map.Header.Mashtab);
    EXPECT_EQ(h.Date, map.Header.Date);
    EXPECT_EQ(h.NextObjectId, map.Header.NextObjectId);
    EXPECT_EQ(h.XWind, map.Header.XWind);
    EXPECT_EQ(h.YWind, map.Header.YWind);
    EXPECT_EQ(h.StreetCount, int(map.Streets.size()));
    EXPECT_EQ(h.NextStreetId, map.Header.NextStreetId);
    EXPECT_EQ(h.Scale, v >= 10 ? map.Header.Scale : 100.0);
    EXPECT_EQ(h.NextTownId, v >= 9 ? map.Header.NextTownId : 0);
}

// Range is half-open, so versions 1 to 14 each get their own instance.
INSTANTIATE_TEST_SUITE_P(EveryVersion, RoundTrip, ::testing::Range(1, 15));

} // namespace
