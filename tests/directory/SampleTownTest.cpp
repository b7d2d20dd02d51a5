#include "directory/DataModule.h"
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "map/control/Geovant.h"
#include "map/MapStore.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/SampleStreets.h"
#include "tests/support/sample/TownTableUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The Town row of a generated city read as city opening reads it, through the
// data module's table, and its map loaded from the blob.
TEST(SampleTown, RowAndMapOfEveryCity)
{
    QTemporaryDir folder, settings;
    sample::SampleRegion region;
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({folder.path(), {}, sample::SampleSize::Small, 5}, &region, &error))
        << error.toStdString();

    for (const sample::SampleCity& city : region.cities) {
        SCOPED_TRACE(city.folder.toStdString());
        TDataModule1 dm;
        TTown town;
        town.Folder = QDir(folder.path()).filePath(city.folder);
        ASSERT_TRUE(dm.ConnectInfo(town));
        dm.TblOptions.open();
        ASSERT_EQ(dm.TblOptions.recordCount(), 1);
        // The directory tables of the same file are still there.
        EXPECT_TRUE(dm.ADOConnection1.tableExists("Main"));

        TOptions o;
        const TTownMapValues values = ReadTownRow(dm.TblOptions, settings.path(), town, o);
        EXPECT_EQ(o.Town, sample::sampleTownKey(city));
        EXPECT_EQ(o.TownName, city.name);
        EXPECT_EQ(town.IdTown, city.index);
        EXPECT_EQ(o.DataDate, TownDataDate(city.year, city.month));
        EXPECT_EQ(values.Mashtab, 2000);
        EXPECT_GT(o.M1, 0);
        EXPECT_LT(o.MinScale, o.MaxScale);
        EXPECT_EQ(o.Transp, !city.region);
        // The events guide and its TV programme: switched on where the city has its afisha.db.
        EXPECT_EQ(o.Afisha, !city.region);
        EXPECT_EQ(o.TVShow, !city.region);
        EXPECT_EQ(QFile::exists(QDir(town.Folder).filePath("afisha.db")), !city.region);
        EXPECT_FALSE(o.PhoneKode.isEmpty());

        const auto blob = BlobToStream(dm.TblOptions.field("file"));
        ASSERT_TRUE(blob);
        TZybMapData map;
        ASSERT_TRUE(LoadMapFromBlob(*blob, [&](QByteArrayView s) { return map.LoadFromStream(s); }));
        const TZybMapContent expected = MakeSampleMap(sample::sampleMapOptions(region, city));
        EXPECT_EQ(map.GetObjectCount(), int(expected.Objects.size()));
        EXPECT_EQ(map.Header.NameMap, city.name);
        TGeovant geovant;
        ASSERT_TRUE(LoadMapFromBlob(*blob, [&](QByteArrayView s) { return geovant.LoadFromStream(s, false, 0); }));
        EXPECT_EQ(geovant.GetObjectCount(), map.GetObjectCount());

        // The city opens where the overview roads stand in for the street lines
        // and the street names (type code 30, on below ScaleFNT) show, read at
        // ten pixels or more, and so do the house numbers, at nine points.
        EXPECT_GT(o.M1, o.ScaleMA);
        EXPECT_LT(o.M1, o.ScaleSCND);
        EXPECT_LT(o.M1, o.ScaleFNT);
        EXPECT_GE(8 * o.M1 / 100, 10);
        EXPECT_GT(o.M1, o.MinAdr);
        ASSERT_GT(o.Font, 0);
        EXPECT_GE(int(o.M1 / o.Font), 9);

        // The town fills the map area beside the panels: every corner of the
        // area lies on the map, and so does the middle of the whole map window,
        // which the outside-the-map check of city opening looks at.
        const auto onMap = [&](QPointF screen) {
            const QPointF at(o.P1 + screen.x() * 100 / o.M1, o.P2 + screen.y() * 100 / o.M1);
            return !ViewOutsideMap(at, map.MapMinX, map.MapMinY, map.MapMaxX, map.MapMaxY);
        };
        const QRectF area(sample::SampleMapArea);
        for (const QPointF corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
            EXPECT_TRUE(onMap(corner)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(onMap({640, 500}));
    }
}

// Below the scale of the street lines the overview roads draw the streets:
// one over every street line, the main streets of type 105 and wider. They
// come after the other objects, which keep the indexes the directory stores.
TEST(SampleTown, OverviewRoadOverEveryStreetLine)
{
    for (int version : {3, 14}) {
        SCOPED_TRACE(version);
        const TZybMapContent map = MakeSampleMap({.Objects = 1500, .Seed = 3, .Version = version});
        std::vector<const TZYBMapObjectMem*> streets, roads;
        for (const auto& o : map.Objects) {
            if (o.TypeCode == 10)
                streets.push_back(&o);
            if (o.TypeCode == 105 || o.TypeCode == 106)
                roads.push_back(&o);
        }
        ASSERT_FALSE(streets.empty());
        ASSERT_EQ(roads.size(), streets.size());
        EXPECT_EQ(roads.front(), &map.Objects[map.Objects.size() - roads.size()]);
        std::size_t main = 0;
        for (std::size_t i = 0; i < roads.size(); ++i) {
            EXPECT_EQ(roads[i]->Kind, cLine);
            EXPECT_EQ(*roads[i]->Points, *streets[i]->Points);
            if (roads[i]->TypeCode == 105) {
                ++main;
                EXPECT_GT(roads[i]->Pen.Width, roads.back()->Pen.Width);
            }
        }
        EXPECT_GT(main, 0u);
        EXPECT_LT(main, roads.size());
    }
}

} // namespace
