// Conversions of the old stream versions and the failure rules of the reader.
#include "map/ByteReader.h"
#include "map/MapStore.h"
#include "tests/map/MapTestUtil.h"
#include "tests/support/MapStreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets Size to the number of points, which is how the loaded records are compared.
TZYBMapObjectMem points(quint8 kind, TZybPoints pts, qint32 id = 1)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = kind;
    o.Size = qint32(pts.size());
    o.Points = std::make_shared<TZybPoints>(std::move(pts));
    return o;
}

// A text record with id 7 at (5, 6), font size 12, with the given angle and string.
TZYBMapObjectMem text(const QString& s, qint32 angle)
{
    TZYBMapObjectMem o;
    o.ID = 7;
    o.Kind = cText;
    o.Text = std::make_shared<TZYBMapText>();
    o.Text->X = 5;
    o.Text->Y = 6;
    o.Text->Angle = angle;
    o.Text->FontSize = 12;
    o.Text->Text = s;
    return o;
}

// A bitmap with four corners of a 10 × 10 square, transparency on, a key colour, and imageLength
// bytes of 'x' as the image.
TZYBMapObjectMem raster(qint32 imageLength)
{
    TZYBMapObjectMem o;
    o.ID = 3;
    o.Kind = cBitmap;
    o.Raster = std::make_shared<TZybMapRaster>();
    o.Raster->Corners = {TZybMapPoint{0, 0}, TZybMapPoint{10, 0}, TZybMapPoint{10, 10}, TZybMapPoint{0, 10}};
    o.Raster->Transparent = 1;
    o.Raster->TransparentColor = 0x123456;
    o.Raster->Image = QByteArray(imageLength, 'x');
    return o;
}

// Builds a stream of the given version whose header sets only a scale of 100, with the given
// objects and optional street entries.
QByteArray stream(int version, const TZybMapList& objects, std::vector<TZybDictEntry> streets = {})
{
    TZybMapContent map;
    map.Header.Scale = 100;
    map.Streets = std::move(streets);
    map.Objects = objects;
    return WriteMapStream(map, version);
}

// Loads into a fresh map and reports LoadFromStream's result through ok when a pointer is given.
TZybMapData load(const QByteArray& bytes, bool* ok = nullptr)
{
    TZybMapData d;
    const bool r = d.LoadFromStream(bytes);
    if (ok)
        *ok = r;
    return d;
}

TEST(MapStreamVersions, TwoPointEllipsesBecomeFourCornersUpToVersion11)
{
    struct Case {
        int version;
        qint32 size;
    } cases[] = {{1, 4}, {4, 4}, {8, 4}, {11, 4}, {12, 2}, {14, 2}};
    for (const auto& c : cases) {
        const TZybMapData d = load(stream(c.version, {points(cEllipse, {{0, 0}, {10, 20}})}));
        ASSERT_EQ(d.Objects.size(), 1u) << c.version;
        const auto& o = d.Objects[0];
        EXPECT_EQ(o.Size, c.size) << c.version;
        if (c.size == 4) {
            // The corners go round the box in order: top left, top right, bottom right, bottom
            // left.
            const TZybPoints want{{0, 0}, {10, 0}, {10, 20}, {0, 20}};
            EXPECT_EQ(*o.Points, want) << c.version;
        }
    }
}

TEST(MapStreamVersions, OldTextsTakeTheirAngleSizeAndTrimmingFromTheVersion)
{
    struct Case {
        int version;
        // Versions 3 to 5 store 45 for an angle of 450, so the reader scales it up by ten;
        // versions 6 to 8 store 450 as is.
        qint32 storedAngle; // as the fixed text record holds it
        qint32 angle;
        QString text;
    } cases[] = {
        {3, 45, 450, QStringLiteral("Мира")},      {4, 45, 450, QStringLiteral("Мира")},
        {5, 45, 450, QStringLiteral("  Мира  ")},  {6, 450, 450, QStringLiteral("  Мира  ")},
        {7, 450, 450, QStringLiteral("Мира")},     {8, 450, 450, QStringLiteral("  Мира  ")},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = stream(c.version, {text(QStringLiteral("  Мира  "), 450)});
        // Only versions up to 7 use the fixed text record, so the raw angle check is limited to
        // them.
        if (c.version <= 7) {
            // The fixed text record closes the stream; its angle sits at 8.
            const qsizetype at = bytes.size() - 88 + 8;
            EXPECT_EQ(zybI32(reinterpret_cast<const uint8_t*>(bytes.constData() + at)), c.storedAngle);
        }
        const TZybMapData d = load(bytes);
        ASSERT_EQ(d.Objects.size(), 1u) << c.version;
        const auto& t = *d.Objects[0].Text;
        EXPECT_EQ(t.Angle, c.angle) << c.version;
        // Trimming depends on the version: 3, 4 and 7 come back trimmed to "Мира", while 5, 6 and
        // 8 keep the spaces.
        EXPECT_EQ(t.Text, c.text) << c.version;
        EXPECT_EQ(t.FontSize, 12.0f);
        // Size is the text length plus 22: 4 + 22 = 26 when trimmed, and 8 + 22 = 30 with the
        // spaces kept.
        EXPECT_EQ(d.Objects[0].Size, c.text.size() + 22) << c.version;
    }
}

TEST(MapStreamVersions, OldNotesTakeTheDefaultLibraryAndTheIconNumber)
{
    TZYBMapObjectMem o;
    o.Kind = cZametka;
    o.Note = std::make_shared<TZYBMapZametka>();
    o.Note->X = 1;
    o.Note->Y = 2;
    o.Note->LibName = QStringLiteral("city");
    o.Note->IconName = QStringLiteral("17");
    o.Note->Text = QStringLiteral("Аптека");
    // Versions 2 and 4 lose the library name and read "DEFAULT" in its place. The icon "17" and
    // the text survive, and Size is 6 + 75 = 81.
    for (int v : {2, 4}) {
        const TZybMapData d = load(stream(v, {o}));
        ASSERT_EQ(d.Objects.size(), 1u);
        EXPECT_EQ(d.Objects[0].Note->LibName, "DEFAULT");
        EXPECT_EQ(d.Objects[0].Note->IconName, "17");
        EXPECT_EQ(d.Objects[0].Note->Text, QStringLiteral("Аптека"));
        EXPECT_EQ(d.Objects[0].Size, 6 + 75);
    }
    // From version 5 on, the whole note reads back equal to the one written.
    for (int v : {5, 7, 8, 14}) {
        const TZybMapData d = load(stream(v, {o}));
        ASSERT_EQ(d.Objects.size(), 1u);
        EXPECT_EQ(*d.Objects[0].Note, *o.Note) << v;
    }
}

TEST(MapStreamVersions, Version12RastersAreOpaqueWithWhiteKey)
{
    // Version 12 drops the written transparency: it reads as off, with a white key, while the
    // image bytes are kept.
    const TZybMapData v12 = load(stream(12, {raster(5)}));
    ASSERT_EQ(v12.Objects.size(), 1u);
    EXPECT_EQ(v12.Objects[0].Raster->Transparent, 0);
    EXPECT_EQ(v12.Objects[0].Raster->TransparentColor, 0xFFFFFF);
    EXPECT_EQ(v12.Objects[0].Raster->Image, QByteArray(5, 'x'));
    const TZybMapData v13 = load(stream(13, {raster(5)}));
    EXPECT_EQ(v13.Objects[0].Raster->Transparent, 1);
    EXPECT_EQ(v13.Objects[0].Raster->TransparentColor, 0x123456);
    // No raster layout exists before version 12: the object is left out.
    const TZybMapData v11 = load(stream(11, {raster(5), points(cLine, {{1, 1}, {2, 2}})}));
    ASSERT_EQ(v11.Objects.size(), 1u);
    EXPECT_EQ(v11.Objects[0].Kind, cLine);
}

// One address, written at several versions, shows which fields each version keeps.
TEST(MapStreamVersions, OldAddressesFillWhatTheyLack)
{
    TZYBMapObjectMem o = points(cPolygon, {{0, 0}, {1, 0}, {1, 1}});
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->TownId = 1;
    o.Address->StreetId = 4;
    o.Address->House = TZybShortString<12>::FromText(QStringLiteral("123456789"));
    o.Address->Street1Id = 5;
    o.Address->House1 = TZybShortString<12>::FromText(QStringLiteral("7А"));
    struct Case {
        int version;
        qint16 town, street1;
        QString house, house1;
    } cases[] = {
        {3, -1, -1, "1234", ""},    {5, -1, -1, "123456", ""},  {8, -1, 5, "123456", "7А"},
        {13, 1, 5, "123456", "7А"}, {14, 1, 5, "123456789", "7А"},
    };
    for (const auto& c : cases) {
        const TZybMapData d = load(stream(c.version, {o}));
        ASSERT_EQ(d.Objects.size(), 1u);
        const TZybMapAddress& a = *d.Objects[0].Address;
        EXPECT_EQ(a.TownId, c.town) << c.version;
        EXPECT_EQ(a.StreetId, 4) << c.version;
        EXPECT_EQ(a.House.Text(), c.house) << c.version;
        EXPECT_EQ(a.Street1Id, c.street1) << c.version;
        EXPECT_EQ(a.House1.Text(), c.house1) << c.version;
    }
}

TEST(MapStreamVersions, FrameAndCentreComeFromTheRecordOrAreComputed)
{
    TZYBMapObjectMem o = points(cLine, {{0, 0}, {10, 4}});
    o.Pen.Width = 2;
    o.Reserve1 = 77;
    o.CenterX = 50;
    o.CenterY = 60;
    // A frame that no computation gives, to see where it comes from.
    o.Frame = {TZybMapPoint{-5, -5}, TZybMapPoint{20, -5}, TZybMapPoint{20, 30}, TZybMapPoint{-5, 30}};
    const TZybMapData v3 = load(stream(3, {o}));
    // Versions 3 and 7 read the frame from the record, even though it matches no computation.
    EXPECT_EQ(v3.Objects[0].Frame, o.Frame);
    // Version 3 takes the centre as the frame's middle: x runs from -5 to 20, so the centre is -5
    // + 12.5 = 7.5, and y runs from -5 to 30, giving -5 + 17.5 = 12.5. Reserve1 reads as -1 and
    // Alpha as 255.
    EXPECT_EQ(v3.Objects[0].CenterX, -5 + 12.5f);
    EXPECT_EQ(v3.Objects[0].CenterY, -5 + 17.5f);
    EXPECT_EQ(v3.Objects[0].Reserve1, -1);
    EXPECT_EQ(v3.Objects[0].Alpha, 255);
    const TZybMapData v7 = load(stream(7, {o}));
    EXPECT_EQ(v7.Objects[0].Frame, o.Frame);
    // Version 7 reads the centre and Reserve1 from the record.
    EXPECT_EQ(v7.Objects[0].CenterX, 50);
    EXPECT_EQ(v7.Objects[0].Reserve1, 77);
    const TZybMapData v8 = load(stream(8, {o}));
    // Version 8 computes the frame instead: the point box 0..10 × 0..4 grown by 1 on each side,
    // with the pen width at 2. The centre is still read from the record.
    const std::array<TZybMapPoint, 4> computed{TZybMapPoint{-1, -1}, TZybMapPoint{11, -1}, TZybMapPoint{11, 5},
                                               TZybMapPoint{-1, 5}};
    EXPECT_EQ(v8.Objects[0].Frame, computed);
    EXPECT_EQ(v8.Objects[0].CenterX, 50);
}

TEST(MapStreamVersions, PenWidthIsWholeUpToVersion12)
{
    TZYBMapObjectMem o = points(cLine, {{0, 0}, {10, 0}});
    o.Pen.Width = 3;
    o.Height = 12.5f;
    o.Alpha = 100;
    const TZybMapData v12 = load(stream(12, {o}));
    // Up to version 12 the width is a whole number; from 13 on, 2.5 survives.
    EXPECT_EQ(v12.Objects[0].Pen.Width, 3.0f);
    o.Pen.Width = 2.5f;
    const TZybMapData v13 = load(stream(13, {o}));
    EXPECT_EQ(v13.Objects[0].Pen.Width, 2.5f);
    EXPECT_EQ(v13.Objects[0].Height, 12.5f);
    EXPECT_EQ(v13.Objects[0].Alpha, 100);
    const TZybMapData v10 = load(stream(10, {o}));
    // Height and alpha written at version 10 read back as 0 and 255, while version 13 keeps 12.5
    // and 100.
    EXPECT_EQ(v10.Objects[0].Height, 0.0f);
    EXPECT_EQ(v10.Objects[0].Alpha, 255);
}

TEST(MapStreamVersions, DuplicateStreetKeepsTheFirstIdAndTheSecondStillNamesIt)
{
    TZYBMapObjectMem o = points(cPolygon, {{0, 0}, {1, 1}});
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->StreetId = 9;
    o.Address->House = TZybShortString<12>::FromText("3");
    // The two street names differ only in letter case, with ids 5 and 9; the object's address
    // points to id 9.
    const TZybMapData d = load(stream(14, {o}, {{QStringLiteral("ул. Ленина"), 5}, {QStringLiteral("УЛ. ЛЕНИНА"), 9}}));
    EXPECT_EQ(d.Streets.Count(), 1);
    // Only one entry is kept, and it holds the first id, 5. The lookup ignores case, since a
    // lowercase name finds it.
    EXPECT_EQ(d.Streets.IdOf(QStringLiteral("ул. ленина")), 5);
    TAdres a;
    d.GetAddress(d.Objects[0], a);
    // The address still resolves id 9, to the second spelling.
    EXPECT_EQ(a.Street, QStringLiteral("УЛ. ЛЕНИНА"));
    EXPECT_EQ(a.House, "3");
}

TEST(MapStreamFailures, UnknownVersionLoadsAnEmptyMap)
{
    for (int v : {0, 15, -3}) {
        QByteArray bytes = stream(14, {points(cLine, {{0, 0}, {1, 1}})});
        // Each out-of-range value is written into the same version-14 stream at a fixed offset.
        PatchI32(bytes, 41, v);
        bool ok = false;
        const TZybMapData d = load(bytes, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(d.Objects.empty());
        // The result counts as a success, but the map is empty and its header equals a default
        // header whose scale is 100.
        EXPECT_EQ(d.Header, [] {
            TZybMapHeader h;
            h.Scale = 100;
            return h;
        }());
    }
}

TEST(MapStreamFailures, EmptyHeaderCountReadsNothingAndKeepsTheView)
{
    TZybMapContent map;
    map.Header.Scale = 250;
    map.Header.XWind = 11;
    map.Header.YWind = 12;
    map.Streets = {{QStringLiteral("Мира"), 1}};
    map.Objects = {points(cLine, {{0, 0}, {1, 1}})};
    QByteArray bytes = WriteMapStream(map, 14);
    // With the patched count at zero nothing after it is read: no objects, no streets and a single
    // progress report of 100. The scale and window values from the header survive.
    PatchI32(bytes, 574, 0);
    TZybMapData d;
    std::vector<int> progress;
    d.OnProgress = [&](int p) { progress.push_back(p); };
    ASSERT_TRUE(d.LoadFromStream(bytes));
    EXPECT_TRUE(d.Objects.empty());
    EXPECT_EQ(d.Streets.Count(), 0);
    EXPECT_EQ(progress, std::vector<int>{100});
    EXPECT_EQ(d.Header.Scale, 250);
    EXPECT_EQ(d.Header.XWind, 11);
    EXPECT_EQ(d.Header.YWind, 12);
}

TEST(MapStreamFailures, UnusableHeaderScaleBecomes100)
{
    // Zero, negative, NaN and infinite scales are all replaced by 100.
    for (double scale : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        TZybMapContent map;
        map.Header.Scale = scale;
        map.Objects = {points(cLine, {{0, 0}, {1, 1}})};
        const TZybMapData d = load(WriteMapStream(map, 14));
        EXPECT_EQ(d.Header.Scale, 100.0) << scale;
    }
}

TEST(MapStreamFailures, MaxObjectsLimitsVersion14Only)
{
    TZybMapList objects;
    for (int i = 0; i < 500; ++i)
        objects.push_back(points(cPixel, {{float(i), 0}}, i));
    TZybMapData d;
    // The third argument caps version 14 at 10 objects and keeps GetObjectCount in step; version
    // 13 ignores it and reads all 500.
    ASSERT_TRUE(d.LoadFromStream(stream(14, objects), false, 10));
    EXPECT_EQ(d.Objects.size(), 10u);
    EXPECT_EQ(d.GetObjectCount(), 10);
    ASSERT_TRUE(d.LoadFromStream(stream(13, objects), false, 10));
    EXPECT_EQ(d.Objects.size(), 500u);
}

TEST(MapStreamFailures, ProgressEveryHundredObjectsThenOnceAtTheEnd)
{
    TZybMapList objects;
    for (int i = 0; i < 250; ++i)
        objects.push_back(points(cPixel, {{float(i), 0}}, i));
    TZybMapData d;
    std::vector<int> progress;
    d.OnProgress = [&](int p) { progress.push_back(p); };
    ASSERT_TRUE(d.LoadFromStream(stream(14, objects)));
    // With 250 objects, progress is reported after 100 (100 / 250 = 40%) and 200 (80%), then once
    // more at the end with 100.
    EXPECT_EQ(progress, (std::vector<int>{40, 80, 100}));
}

// A record of versions 13 and 14 that cannot be read is dropped and reading
// goes on; in older versions it ends the load with the objects read so far.
TEST(MapStreamFailures, BrokenRecordIsDroppedFrom13OnAndEndsOlderLoads)
{
    // A note whose block is too short to hold the note's fields.
    TZYBMapObjectMem broken = points(cPolygon, {});
    broken.Kind = cZametka;
    // The note has Size 10 but no note fields, so its block cannot be read as a note.
    broken.Size = 10;
    const TZybMapList objects{points(cLine, {{0, 0}, {1, 1}}, 1), broken, points(cLine, {{2, 2}, {3, 3}}, 3)};
    for (int v : {8, 12, 13, 14}) {
        TZybMapData d;
        // Lock and index are switched on before the load; the hook must see the index go off and
        // back on, and both options stay on after any outcome.
        d.SetLockOption(true);
        d.SetIndexActive(true);
        std::vector<bool> index;
        d.Hooks.IndexSwitched = [&](bool on) { index.push_back(on); };
        bool afterLoad = false;
        d.OnAfterLoad = [&] { afterLoad = true; };
        const bool ok = d.LoadFromStream(stream(v, objects));
        EXPECT_EQ(ok, v >= 13) << v;
        EXPECT_EQ(afterLoad, v >= 13) << v;
        ASSERT_EQ(d.Objects.size(), v >= 13 ? 2u : 1u) << v;
        EXPECT_EQ(d.Objects.back().ID, v >= 13 ? 3 : 1);
        EXPECT_EQ(d.GetObjectCount(), int(d.Objects.size())) << v;
        EXPECT_TRUE(d.LockOption()) << v;
        EXPECT_TRUE(d.IndexActive()) << v;
        EXPECT_EQ(index, (std::vector<bool>{false, true})) << v;
    }
}

TEST(MapStreamFailures, LoadRunsItsStepsInOrder)
{
    TZybMapData d;
    QStringList calls;
    d.Hooks.DropUndo = [&] { calls << "undo"; };
    d.Hooks.ClearStarted = [&] { calls << "clear"; };
    d.Hooks.ResetView = [&] { calls << "reset"; };
    // Records the new scale and the scale the header held at that moment (99 in the expected
    // list), then stores the new one.
    d.Hooks.SetScale = [&](double s) {
        calls << QStringLiteral("scale %1 from %2").arg(s).arg(d.Header.Scale);
        d.Header.Scale = s;
    };
    d.Hooks.Redraw = [&] { calls << "redraw"; };
    d.Hooks.IndexSwitched = [&](bool on) { calls << (on ? "index on" : "index off"); };
    d.Hooks.ShowLoadedMap = [&] { calls << "show"; };
    d.Hooks.LoadFinished = [&] { calls << "finished"; };
    d.OnBeforeLoad = [&] { calls << "before"; };
    d.OnAfterLoad = [&] { calls << "after"; };
    d.OnProgress = [&](int p) { calls << QString::number(p); };
    ASSERT_TRUE(d.LoadFromStream(stream(14, {points(cLine, {{0, 0}, {1, 1}})})));
    // Undo is dropped twice: before OnBeforeLoad and after the clear starts. The index is switched
    // off twice, progress 100 comes between the two, and show, after and finished close the load.
    EXPECT_EQ(calls, (QStringList{"undo", "before", "clear", "undo", "reset", "scale 100 from 99", "redraw",
                                  "index off", "100", "index off", "show", "after", "finished"}));
}

} // namespace
