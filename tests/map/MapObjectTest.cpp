// The record helpers, shared and deep copies, object frames, dictionaries,
// addresses and Clear.
#include "map/MapStore.h"
#include "tests/map/MapTestUtil.h"
#include "tests/support/MapStreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An empty point list leaves Points null, while Size still records the count of zero.
TZYBMapObjectMem shape(quint8 kind, TZybPoints pts, qint32 id = 1)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = kind;
    o.Size = qint32(pts.size());
    if (!pts.empty())
        o.Points = std::make_shared<TZybPoints>(std::move(pts));
    return o;
}

// Size is the character count plus 22: ten characters give the 32-byte block that the stream test
// expects.
TZYBMapObjectMem textAt(float x, float y, float size, qint32 angle, const QString& s)
{
    TZYBMapObjectMem o;
    o.Kind = cText;
    o.Text = std::make_shared<TZYBMapText>(TZYBMapText{x, y, angle, 0, size, s});
    o.Size = qint32(s.size() + 22);
    return o;
}

// The data size depends on the kind: a polygon takes 8 bytes per point (5 points, 40 bytes), text
// and note sizes are already bytes, a group's count is returned as is, and kinds 12 and 255 give
// 0. The last row, 2e9 points, yields 16e9, so the result is 64-bit and the product does not
// overflow.
TEST(MapRecord, ShapeDataSizeByKind)
{
    struct Case {
        quint8 kind;
        qint32 size;
        qint64 bytes;
    } cases[] = {{cBitmap, 999, 42}, {12, 5, 0}, {255, 5, 0}, {cPolygon, 5, 40}, {cText, 32, 32},
                 {cZametka, 80, 80}, {cGroup, 3, 3}, {cBezierFill, 2000000000, 16000000000LL}};
    for (const auto& c : cases) {
        TZYBMapObjectMem o;
        o.Kind = c.kind;
        o.Size = c.size;
        EXPECT_EQ(ShapeDataSize(o), c.bytes) << int(c.kind);
    }
}

// The expected stream length includes the 32-byte text block, and after LoadFromStream both Size
// and the data size are still 32.
TEST(MapRecord, TenCharacterTextHasA32ByteBlock)
{
    TZybMapContent map;
    map.Objects = {textAt(0, 0, 12, 0, QStringLiteral("Переулок 1"))};
    const QByteArray bytes = WriteMapStream(map, 14);
    EXPECT_EQ(bytes.size(), 615 + 56 + 32);
    TZybMapData d;
    ASSERT_TRUE(d.LoadFromStream(bytes));
    EXPECT_EQ(d.Objects[0].Size, 32);
    EXPECT_EQ(ShapeDataSize(d.Objects[0]), 32);
}

// AddObjectCopy returns the new index and shares blocks with the source, so a point changed
// through one holder shows in all. Deleting at an index outside the list does nothing, and freeing
// one holder leaves the shared block alive for the others.
TEST(MapRecord, ShallowCopiesShareBlocksAndOutliveEachOther)
{
    TZybMapList list;
    TZYBMapObjectMem o = shape(cLine, {{0, 0}, {1, 1}});
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    EXPECT_EQ(AddObjectCopy(list, o), 0);
    EXPECT_EQ(AddObjectCopy(list, o), 1);
    (*list[0].Points)[0].X = 42;
    EXPECT_EQ((*list[1].Points)[0].X, 42);
    EXPECT_EQ((*o.Points)[0].X, 42);
    DeleteObjectAt(list, 0);
    DeleteObjectAt(list, 5);
    DeleteObjectAt(list, -1);
    ASSERT_EQ(list.size(), 1u);
    FreeObject(o);
    EXPECT_FALSE(o.Points);
    EXPECT_EQ((*list[0].Points)[1].Y, 1);

    // An index in range replaces, one past the end appends (9 ends up at position 1), and a
    // negative index is ignored.
    PutObjectAt(list, 0, shape(cPixel, {{5, 5}}, 7));
    PutObjectAt(list, 9, shape(cPixel, {{6, 6}}, 8));
    PutObjectAt(list, -2, shape(cPixel, {{6, 6}}, 9));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ID, 7);
    EXPECT_EQ(list[1].ID, 8);
}

// The deep copy gets its own children list, point and address blocks and raster, so editing one
// side leaves the other intact. Freeing the source group leaves the copy usable, and the extra
// block is dropped with its flag cleared.
TEST(MapRecord, DeepCopyOwnsEverythingButTheExtraBlock)
{
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.ID = 1;
    group.HasExtra = 1;
    group.Extra = std::make_shared<TZybMapExtra>();
    TZYBMapObjectMem child = shape(cPolygon, {{0, 0}, {2, 0}, {2, 2}});
    child.HasAddress = 1;
    child.Address = std::make_shared<TZybMapAddress>();
    TZYBMapObjectMem r;
    r.Kind = cBitmap;
    r.Raster = std::make_shared<TZybMapRaster>();
    r.Raster->Image = "image";
    group.Children = std::make_shared<TZybMapList>(TZybMapList{child, r});
    group.Size = 2;

    TZYBMapObjectMem copy;
    CopyObjectDeep(group, copy);
    EXPECT_FALSE(copy.Extra);
    EXPECT_EQ(copy.HasExtra, 0);
    ASSERT_EQ(copy.Children->size(), 2u);
    EXPECT_NE(copy.Children, group.Children);
    EXPECT_NE((*copy.Children)[0].Points, child.Points);
    EXPECT_NE((*copy.Children)[0].Address, child.Address);
    EXPECT_EQ(*(*copy.Children)[0].Points, *child.Points);
    (*(*copy.Children)[1].Raster).Image[0] = 'I';
    EXPECT_EQ(r.Raster->Image, "image");
    FreeObject(group);
    EXPECT_EQ((*copy.Children)[0].Points->size(), 3u);
}

// Ids are taken from nextId group first (500), then each child (501 to 503), and nextId is left
// after the last. Every child point, text anchor and note anchor moves by (10,-5), as does a
// child's CenterX (3 to 13). The group's own centre stays at 100 and the source is not changed.
TEST(MapRecord, CloneNumbersTheGroupBeforeItsChildrenAndMovesEveryPoint)
{
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.CenterX = 100;
    group.CenterY = 100;
    TZYBMapObjectMem note;
    note.Kind = cZametka;
    note.Note = std::make_shared<TZYBMapZametka>();
    note.Note->X = 1;
    note.Note->Y = 2;
    TZYBMapObjectMem c0 = shape(cLine, {{0, 0}, {1, 1}});
    c0.CenterX = 3;
    group.Children = std::make_shared<TZybMapList>(TZybMapList{c0, textAt(1, 1, 10, 0, "Т"), note});
    group.Size = 3;

    qint32 nextId = 500;
    TZYBMapObjectMem copy;
    CloneObjectDeep(group, nextId, 10, -5, copy);
    EXPECT_EQ(nextId, 504);
    EXPECT_EQ(copy.ID, 500);
    const auto& ch = *copy.Children;
    EXPECT_EQ(ch[0].ID, 501);
    EXPECT_EQ(ch[1].ID, 502);
    EXPECT_EQ(ch[2].ID, 503);
    EXPECT_EQ(*ch[0].Points, (TZybPoints{{10, -5}, {11, -4}}));
    EXPECT_EQ(ch[0].CenterX, 13);
    EXPECT_EQ(ch[1].Text->X, 11);
    EXPECT_EQ(ch[1].Text->Y, -4);
    EXPECT_EQ(ch[2].Note->X, 11);
    EXPECT_EQ(copy.CenterX, 100);
    EXPECT_EQ((*group.Children)[0].Points->at(0).X, 0);
}

TEST(MapFrame, FramesOfEveryKind)
{
    TZybTextMeasure m;
    TZYBMapObjectMem l = shape(cLine, {{0, 0}, {10, 0}});
    l.Pen.Width = 2;
    CalcObjectFrame(l, m);
    EXPECT_EQ(l.Frame, (std::array<TZybMapPoint, 4>{TZybMapPoint{-1, -1}, {11, -1}, {11, 1}, {-1, 1}}));

    // A note's frame collapses onto its anchor, whatever the pen width.
    TZYBMapObjectMem note;
    note.Kind = cZametka;
    note.Pen.Width = 8;
    note.Note = std::make_shared<TZYBMapZametka>();
    note.Note->X = 4;
    note.Note->Y = 5;
    CalcObjectFrame(note, m);
    EXPECT_EQ(note.Frame, (std::array<TZybMapPoint, 4>{TZybMapPoint{4, 5}, {4, 5}, {4, 5}, {4, 5}}));

    // Without a point there is no frame; nothing past the block is read.
    TZYBMapObjectMem empty = shape(cPolygon, {});
    empty.Frame[0] = {9, 9};
    CalcObjectFrame(empty, m);
    EXPECT_EQ(empty.Frame, (std::array<TZybMapPoint, 4>{}));

    // A raster frame bounds its four corners; the pen width of 10 does not widen it.
    TZYBMapObjectMem r;
    r.Kind = cBitmap;
    r.Pen.Width = 10;
    r.Raster = std::make_shared<TZybMapRaster>();
    r.Raster->Corners = {TZybMapPoint{5, 1}, {9, 3}, {7, 8}, {2, 4}};
    CalcObjectFrame(r, m);
    EXPECT_EQ(r.Frame, (std::array<TZybMapPoint, 4>{TZybMapPoint{2, 1}, {9, 1}, {9, 8}, {2, 8}}));

    // The group frame bounds its children's frames, which are already widened, then adds half its
    // own pen width: x runs -1-2 = -3 to 11+2 = 13, and y runs to 8+2 = 10.
    TZYBMapObjectMem g;
    g.Kind = cGroup;
    g.Pen.Width = 4;
    g.Children = std::make_shared<TZybMapList>(TZybMapList{l, r});
    CalcObjectFrame(g, m);
    EXPECT_EQ(g.Frame, (std::array<TZybMapPoint, 4>{TZybMapPoint{-3, -3}, {13, -3}, {13, 10}, {-3, 10}}));

    // An unknown kind leaves the existing frame as it was.
    TZYBMapObjectMem odd = shape(cLine, {{0, 0}});
    odd.Kind = 10;
    odd.Frame[1] = {3, 3};
    CalcObjectFrame(odd, m);
    EXPECT_EQ(odd.Frame[1], (TZybMapPoint{3, 3}));
}

// The frame starts at the anchor, runs right by the measured width and down by about the font
// size.
TEST(MapFrame, TextFramesFollowSizeAndAngle)
{
    TZybTextMeasure m;
    TZYBMapObjectMem t = textAt(100, 200, 20, 0, QStringLiteral("Садовая"));
    CalcObjectFrame(t, m);
    const auto f = t.Frame;
    const float w = f[1].X - f[0].X, h = f[3].Y - f[0].Y;
    EXPECT_EQ(f[0], (TZybMapPoint{100, 200}));
    EXPECT_GT(w, 40);
    EXPECT_LT(w, 200);
    EXPECT_NEAR(h, 20, 1);
    EXPECT_EQ(f[1].Y, 200);

    // Sizes below 10 are measured a hundred times larger: the same proportions.
    TZYBMapObjectMem small = textAt(100, 200, 5, 0, QStringLiteral("Садовая"));
    CalcObjectFrame(small, m);
    EXPECT_NEAR(small.Frame[1].X - 100, w / 4, w * 0.05);
    EXPECT_NEAR(small.Frame[3].Y - 200, 5, 0.3);

    // 90 degrees counter-clockwise: the text runs upwards from its anchor.
    TZYBMapObjectMem up = textAt(100, 200, 20, 900, QStringLiteral("Садовая"));
    CalcObjectFrame(up, m);
    EXPECT_NEAR(up.Frame[1].X, 100, 1e-3);
    EXPECT_NEAR(up.Frame[1].Y, 200 - w, 1e-3);
    EXPECT_NEAR(up.Frame[3].X, 100 + h, 1e-3);

    // A size of 2e6 still scales linearly, giving 1e5 times the width at size 20.
    TZYBMapObjectMem huge = textAt(0, 0, 2e6f, 0, QStringLiteral("Садовая"));
    CalcObjectFrame(huge, m);
    EXPECT_NEAR(huge.Frame[1].X, w * 1e5f, w * 1e5f * 0.05);

    // Zero, negative and NaN sizes collapse the frame onto the anchor.
    for (float size : {0.0f, -3.0f, std::nanf("")}) {
        TZYBMapObjectMem none = textAt(7, 8, size, 0, QStringLiteral("Мира"));
        CalcObjectFrame(none, m);
        EXPECT_EQ(none.Frame, (std::array<TZybMapPoint, 4>{TZybMapPoint{7, 8}, {7, 8}, {7, 8}, {7, 8}}));
    }
}

// Names match regardless of case, Ё and ё included, so a second spelling of an existing name is
// refused, and entries sort Ё after Е. NameOf(8) still returns the refused spelling. Unknown or
// negative ids give an empty string, and an unknown name gives 0.
TEST(MapDictionary, NamesFoldCyrillicCaseAndSortYoAfterYe)
{
    TZybMapDictionary d;
    EXPECT_TRUE(d.Add(QStringLiteral("Жуковского"), 3));
    EXPECT_TRUE(d.Add(QStringLiteral("Ёлочная"), 2));
    EXPECT_TRUE(d.Add(QStringLiteral("Еловая"), 1));
    EXPECT_TRUE(d.Add(QStringLiteral("Абрикосовая"), 4));
    EXPECT_FALSE(d.Add(QStringLiteral("ЁЛОЧНАЯ"), 8));
    QStringList order;
    for (const auto& e : d.Entries())
        order << e.Name;
    EXPECT_EQ(order, (QStringList{"Абрикосовая", "Еловая", "Ёлочная", "Жуковского"}));
    EXPECT_EQ(d.IdOf(QStringLiteral("ёлочная")), 2);
    EXPECT_EQ(d.NameOf(8), QStringLiteral("ЁЛОЧНАЯ"));
    EXPECT_EQ(d.NameOf(-1), "");
    EXPECT_EQ(d.NameOf(77), "");
    EXPECT_FALSE(d.IdOf(QStringLiteral("Мира")));
}

// Town and street ids are resolved through the dictionaries and the house strings are copied.
// Unknown ids give empty names, and with HasAddress cleared the house comes back empty too.
TEST(MapAddress, NamesComeFromTheDictionaries)
{
    TZybMapData d;
    d.Streets.Add(QStringLiteral("ул. Мира"), 2);
    d.Streets.Add(QStringLiteral("пр-т Ленина"), 3);
    d.Towns.Add(QStringLiteral("Новоградск"), 0);
    TZYBMapObjectMem o;
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->TownId = 0;
    o.Address->StreetId = 2;
    o.Address->House = TZybShortString<12>::FromText(QStringLiteral("12А"));
    o.Address->Street1Id = 3;
    o.Address->House1 = TZybShortString<12>::FromText(QStringLiteral("1"));
    TAdres a;
    d.GetAddress(o, a);
    EXPECT_EQ(a.Town, QStringLiteral("Новоградск"));
    EXPECT_EQ(a.Street, QStringLiteral("ул. Мира"));
    EXPECT_EQ(a.House, QStringLiteral("12А"));
    EXPECT_EQ(a.Street1, QStringLiteral("пр-т Ленина"));
    EXPECT_EQ(a.House1, "1");
    o.Address->StreetId = 40;
    o.Address->TownId = -1;
    d.GetAddress(o, a);
    EXPECT_EQ(a.Street, "");
    EXPECT_EQ(a.Town, "");
    o.HasAddress = 0;
    d.GetAddress(o, a);
    EXPECT_EQ(a.House, "");
}

// Clear empties the objects and both dictionaries and resets the header. The SetScale hook then
// receives 100 while the header still holds 99.
TEST(MapClear, ClearEmptiesTheMapAndSetsTheScaleFrom99)
{
    TZybMapData d;
    d.Objects.push_back(shape(cLine, {{0, 0}, {1, 1}}));
    d.Streets.Add("a", 1);
    d.Towns.Add("b", 1);
    d.Header.ObjectCount = 1;
    d.Header.XWind = 5;
    double scaleBefore = 0;
    d.Hooks.SetScale = [&](double s) {
        scaleBefore = d.Header.Scale;
        d.Header.Scale = s;
    };
    d.Clear();
    EXPECT_TRUE(d.Objects.empty());
    EXPECT_EQ(d.Streets.Count(), 0);
    EXPECT_EQ(d.Towns.Count(), 0);
    EXPECT_EQ(d.StreetName(1), "");
    EXPECT_EQ(d.GetObjectCount(), 0);
    EXPECT_EQ(d.Header.XWind, 0);
    EXPECT_EQ(scaleBefore, 99.0);
    EXPECT_EQ(d.Header.Scale, 100.0);
}

} // namespace
