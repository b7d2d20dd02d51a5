#include "map/control/Geovant.h"

#include "tests/map/control/MapInputTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Ints = std::vector<int>;

TZYBMapObjectMem shape(TGeovant& m, quint8 kind, const TZybPoints& points, int plane = 0, int typeCode = 100)
{
    TZYBMapObjectMem o;
    o.Kind = kind;
    o.Plane = plane;
    o.TypeCode = typeCode;
    o.Points = std::make_shared<TZybPoints>(points);
    o.Size = int(points.size());
    m.CalcObjectFrame(o);
    return o;
}

TZYBMapObjectMem note(TGeovant& m, float x, float y)
{
    TZYBMapObjectMem o;
    o.Kind = cZametka;
    o.TypeCode = 100;
    o.Note = std::make_shared<TZYBMapZametka>();
    o.Note->X = x;
    o.Note->Y = y;
    o.Note->LibName = QStringLiteral("Default");
    m.CalcObjectFrame(o);
    return o;
}

} // namespace

TEST(GeovantHit, TopmostByPlaneThenListOrder)
{
    auto m = hiddenMap();
    m->Objects().push_back(rect(*m, 0, 0, 100, 100, 5));   // 0: plane 5
    m->Objects().push_back(rect(*m, 50, 50, 150, 150, 3)); // 1: plane 3, later in the list
    m->Objects().push_back(rect(*m, 60, 60, 90, 90, 3));   // 2: plane 3, later still
    m->Objects().push_back(rect(*m, 300, 300, 310, 310, 9));
    int finds = 0, locates = 0;
    bool lastLocate = false;
    m->OnAfterFind = [&](TGeovant&, bool) { ++finds; };
    m->OnAfterLocate = [&](TGeovant&, bool v) {
        ++locates;
        lastLocate = v;
    };

    EXPECT_EQ(m->LocateAt(70, 70), 0);
    EXPECT_EQ(m->FoundObjects, (Ints{1, 2, 0}));
    EXPECT_TRUE(m->BufferActive);
    EXPECT_EQ(m->BufferIndex, 0);
    EXPECT_EQ(m->Buffer.Plane, 5);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(locates, 1);
    EXPECT_TRUE(lastLocate);

    // One plane: the object drawn later is on top.
    EXPECT_EQ(m->LocateAt(120, 120), 1);
    m->Objects()[0].Plane = 3;
    EXPECT_EQ(m->LocateAt(70, 70), 2);
    EXPECT_EQ(m->FoundObjects, (Ints{0, 1, 2}));

    // Nothing there: the buffer is released, the hit list is empty.
    EXPECT_EQ(m->LocateAt(200, 20), -1);
    EXPECT_FALSE(m->BufferActive);
    EXPECT_TRUE(m->FoundObjects.empty());
    EXPECT_FALSE(lastLocate);
}

TEST(GeovantHit, FilterDecidesWhatIsTaken)
{
    auto m = hiddenMap();
    m->Objects().push_back(rect(*m, 0, 0, 100, 100, 1, 200));
    m->Objects().push_back(rect(*m, 0, 0, 100, 100, 2, 300));
    m->SetFilter(true);
    m->SetFilterType(300, false);
    EXPECT_EQ(m->LocateAt(50, 50), 0);
    EXPECT_EQ(m->FoundObjects, (Ints{0}));

    // The application's filter handler hides the other one too.
    m->OnFilteredObject = [](const TZYBMapObjectMem& o, bool& visible) { visible = visible && o.TypeCode != 200; };
    bool located = true;
    m->OnAfterLocate = [&](TGeovant&, bool v) { located = v; };
    m->BufferActive = true;
    EXPECT_EQ(m->LocateAt(50, 50), -1);
    EXPECT_FALSE(m->BufferActive);
    EXPECT_FALSE(located);

    // Filter off: everything counts again, and the hit types still apply.
    m->SetFilter(false);
    EXPECT_EQ(m->LocateAt(50, 50), 1);
    m->HitTypeSet.Set(300, false);
    EXPECT_EQ(m->LocateAt(50, 50), 0);
    m->Objects()[0].TypeCode = -5; // outside the type range: never hit
    EXPECT_EQ(m->LocateAt(50, 50), -1);
}

TEST(GeovantHit, ShapesByKind)
{
    struct Case {
        const char* what;
        float x, y;
        bool hit;
    };
    auto m = hiddenMap();
    m->Options.SetZoneFindLine(3);
    // A diagonal line; at scale 100 and pen width 0 the tolerance is 3 map
    // units. Points lie d units off the middle of the line.
    m->Objects().push_back(shape(*m, cLine, {{0, 0}, {200, 200}}));
    const auto off = [](float d) { return d / std::sqrt(2.0f); };
    const Case thin[] = {
        {"1 unit off", 100 + off(1), 100 - off(1), true},
        {"2 units off", 100 + off(2), 100 - off(2), false},
        {"beyond the end", 203, 203, false},
        {"on the line", 150, 150, true},
    };
    for (const Case& c : thin)
        EXPECT_EQ(m->ObjectHitAt(c.x, c.y, m->Objects(), 0) == 0, c.hit) << c.what;
    m->Objects()[0].Pen.Width = 2; // tolerance 5
    m->CalcObjectFrame(m->Objects()[0]);
    EXPECT_EQ(m->ObjectHitAt(100 + off(2), 100 - off(2), m->Objects(), 0), 0);
    EXPECT_EQ(m->ObjectHitAt(100 + off(3), 100 - off(3), m->Objects(), 0), -1);
    m->SetScale(50); // the pixel tolerance is worth more map units farther out: 8
    EXPECT_EQ(m->ObjectHitAt(100 + off(4), 100 - off(4), m->Objects(), 0), 0);

    // An L-shaped polygon: its bounding box covers more than the polygon.
    auto l = hiddenMap();
    l->Objects().push_back(shape(*l, cPolygon, {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}));
    EXPECT_EQ(l->ObjectHitAt(10, 90, l->Objects(), 0), 0);
    EXPECT_EQ(l->ObjectHitAt(60, 60, l->Objects(), 0), -1);
    EXPECT_EQ(l->ObjectHitAt(5, 5, l->Objects(), 5), -1); // index past the end

    // A filled Bezier curve: one cubic arc closed by the flattening.
    l->Objects().push_back(shape(*l, cBezierFill, {{200, 0}, {200, 100}, {300, 100}, {300, 0}}));
    EXPECT_EQ(l->ObjectHitAt(250, 40, l->Objects(), 1), 1);
    EXPECT_EQ(l->ObjectHitAt(250, 90, l->Objects(), 1), -1);

    // A group is hit through any child, and gives its own index.
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.TypeCode = 100;
    group.Children = std::make_shared<TZybMapList>();
    group.Children->push_back(rect(*l, 0, 200, 10, 210));
    group.Children->push_back(rect(*l, 100, 200, 110, 210));
    group.Size = 2;
    l->CalcObjectFrame(group);
    l->Objects().push_back(group);
    EXPECT_EQ(l->LocateAt(105, 205), 2);
    EXPECT_EQ(l->LocateAt(50, 205), -1);
}

TEST(GeovantHit, NotesOnlyFromTheirScale)
{
    auto m = hiddenMap();
    m->Objects().push_back(note(*m, 100, 100));
    const QImage icon = m->Painter().NoteIcon(QStringLiteral("Default"), QString()).Image;
    ASSERT_FALSE(icon.isNull());
    const float half = icon.width() / 2.0f;
    EXPECT_EQ(m->LocateAt(100 + half - 0.5f, 100), 0);
    EXPECT_EQ(m->LocateAt(100 + half + 1, 100), -1);
    m->Options.SetMinScaleIcon(150);
    EXPECT_EQ(m->LocateAt(100, 100), -1);
}

TEST(GeovantHit, RaisedBuildingsAreHitOnRoofAndWalls)
{
    auto m = hiddenMap();
    m->Options.SetView3DAngle(90); // roofs shift straight up: (0, -h)
    m->Options.SetMinScale3D(50);
    m->Options.SetView3D(true);
    TZYBMapObjectMem building = rect(*m, 100, 100, 120, 120);
    building.Height = 30;
    m->Objects().push_back(building);
    // Far more than 100 points: only the footprint counts.
    TZybPoints many;
    for (int i = 0; i < 101; ++i)
        many.push_back({300 + 20 * float(std::cos(i * 0.0622)), 100 + 20 * float(std::sin(i * 0.0622))});
    TZYBMapObjectMem round = shape(*m, cPolygon, many);
    round.Height = 30;
    m->Objects().push_back(round);

    EXPECT_EQ(m->LocateAt(110, 110), 0); // footprint
    EXPECT_EQ(m->LocateAt(110, 80), 0);  // roof
    EXPECT_EQ(m->LocateAt(110, 95), 0);  // wall
    EXPECT_EQ(m->LocateAt(110, 65), -1);
    EXPECT_EQ(m->LocateAt(300, 100), 1);
    EXPECT_EQ(m->LocateAt(300, 75), -1);

    // The application's height wins while 3D is shown; below MinScale3D only
    // the footprint is hit.
    m->OnHeightObject = [](const TZYBMapObjectMem&, float& h) { h = 5; };
    EXPECT_EQ(m->LocateAt(110, 80), -1);
    m->OnHeightObject = nullptr;
    m->SetScale(40);
    EXPECT_EQ(m->LocateAt(110, 80), -1);
}

TEST(GeovantHit, InThreeDTheBuildingDrawnOnTopIsTaken)
{
    auto m = hiddenMap();
    m->Options.SetView3DAngle(90);
    m->Options.SetMinScale3D(50);
    m->Options.SetView3D(true);
    // The nearer building's roof (y 90..110) covers the back of the one
    // behind it at the click.
    TZYBMapObjectMem behind = rect(*m, 100, 100, 120, 120);
    behind.Height = 10;
    TZYBMapObjectMem front = rect(*m, 100, 130, 120, 150);
    front.Height = 40;
    TZYBMapObjectMem flat = rect(*m, 90, 90, 130, 160);
    m->Objects() = {behind, front, flat};
    m->NeedRedraw = true;
    m->Redraw();
    const Ints drawn = m->Plane3DList(0);
    ASSERT_EQ(drawn, (Ints{0, 1})) << "the nearer building is drawn last";
    EXPECT_TRUE(m->FindObjectsAt(110, 105));
    EXPECT_EQ(m->FoundObjects, (Ints{2, 0, 1})) << "the flat object first, then the buildings as drawn";
    EXPECT_EQ(m->LocateAt(110, 105), 1);
    // Listed the other way round, the order still follows the drawing.
    m->Objects() = {front, behind, flat};
    EXPECT_EQ(m->LocateAt(110, 105), 0);
}

// What the pointer is over is what the picture shows there: every pixel of
// a small raised scene whose neighbours have its colour (edges and smoothed
// seams left out) shows a colour of the object LocateAt takes at it, its roof
// or its darker walls, and the background where nothing is taken.
TEST(GeovantHit, ThreeDClicksTakeTheBuildingThePixelShows)
{
    constexpr qint32 red = 0x0000C8, green = 0x00C800, blue = 0xC80000, grey = 0x808080;
    const auto walls = [](qint32 c) {
        const auto q = [](int v) { return int(std::lround(v * 0.75)); };
        return q(c & 0xFF) | q((c >> 8) & 0xFF) << 8 | q((c >> 16) & 0xFF) << 16;
    };
    const auto rgb = [](qint32 c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    for (const bool smooth : {false, true}) {
        auto m = hiddenMap();
        m->Options.SetUseGDIPlus(smooth);
        m->Options.SetAntiAliasing(smooth ? zybSmoothingModeAntiAlias : zybSmoothingModeDefault);
        m->Options.SetView3DAngle(80); // as the program shows its cities
        m->Options.SetMinScale3D(50);
        m->Options.SetView3D(true);
        const auto building = [&](float x1, float y1, float x2, float y2, float h, qint32 colour, int plane = 0) {
            TZYBMapObjectMem o = rect(*m, x1, y1, x2, y2, plane);
            o.Height = h;
            o.Pen = {colour, 0, 0, 0};
            o.Brush = {colour, 0};
            return o;
        };
        // A low building behind a tall one whose roof covers its back, a
        // third one beside them, all on a flat yard.
        m->Objects() = {building(60, 60, 260, 260, 0, grey, -1), building(100, 100, 140, 140, 20, red),
                        building(105, 150, 150, 190, 55, green), building(170, 120, 230, 170, 35, blue)};
        m->NeedRedraw = true;
        m->Redraw();
        const QImage& picture = m->Picture();
        const QRgb background = ToQColor(m->BackgroundColor()).rgb();
        std::vector<int> roofs(4), wallPixels(4);
        int outside = 0;
        for (int y = 1; y < picture.height() - 1; y += 2)
            for (int x = 1; x < picture.width() - 1; x += 2) {
                const QRgb here = picture.pixel(x, y);
                bool even = true;
                for (int dy = -1; dy <= 1 && even; ++dy)
                    for (int dx = -1; dx <= 1 && even; ++dx)
                        even = picture.pixel(x + dx, y + dy) == here;
                if (!even)
                    continue;
                const int taken = m->LocateAt(float(x), float(y));
                if (taken < 0) {
                    ASSERT_EQ(here, background) << "nothing taken at " << x << "," << y << " smooth " << smooth;
                    ++outside;
                    continue;
                }
                const qint32 colour = m->Objects()[size_t(taken)].Brush.Color;
                if (here == rgb(colour))
                    ++roofs[size_t(taken)];
                else if (here == rgb(walls(colour)) && taken > 0)
                    ++wallPixels[size_t(taken)];
                else
                    FAIL() << "object " << taken << " taken at " << x << "," << y << " shows "
                           << std::hex << here << ", smooth " << smooth;
            }
        // Every part of the scene was looked at.
        EXPECT_GT(outside, 100);
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(roofs[size_t(i)], 20) << i;
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(wallPixels[size_t(i)], 5) << i;
    }
}

TEST(GeovantHit, ThePainterKeepsTheNoteMargin)
{
    auto m = hiddenMap();
    m->Objects().push_back(note(*m, 100, 100));
    m->Objects().push_back(rect(*m, 300, 200, 320, 220));
    const QImage icon = m->Painter().NoteIcon(QStringLiteral("Default"), QString()).Image;
    EXPECT_EQ(m->NoteMargin(), QPoint());
    m->NeedRedraw = true;
    m->Redraw();
    EXPECT_EQ(m->NoteMargin(), QPoint(icon.width() + 30, icon.height() + 30));
    for (bool indexed : {false, true}) {
        m->SetUseIndex(indexed);
        m->SetIndexSize(100);
        EXPECT_TRUE(m->FindObjectsAt(100 + icon.width() / 2.0f - 1, 100)) << indexed;
        EXPECT_EQ(m->FoundObjects, Ints{0}) << indexed;
    }
}

TEST(GeovantHit, SpatialIndexGivesTheSameHits)
{
    auto m = hiddenMap();
    for (int i = 0; i < 50; ++i)
        m->Objects().push_back(rect(*m, i * 40.0f, 0, i * 40.0f + 50, 50, i % 3));
    m->SetUseIndex(true);
    m->SetIndexSize(200);
    ASSERT_TRUE(m->Index().Active());
    for (float x : {5.0f, 45.0f, 1000.0f, 1990.0f, 2100.0f}) {
        m->SetUseIndex(true);
        m->FindObjectsAt(x, 25);
        const Ints indexed = m->FoundObjects;
        m->SetUseIndex(false);
        m->FindObjectsAt(x, 25);
        EXPECT_EQ(indexed, m->FoundObjects) << x;
        if (x < 2000) {
            EXPECT_FALSE(indexed.empty()) << x;
        }
    }
}

TEST(GeovantHit, SnapToVertex)
{
    auto m = hiddenMap();
    m->Options.SetSizeRect(4); // within 7 pixels
    m->Objects().push_back(rect(*m, 100, 100, 150, 150));
    m->Objects().push_back(shape(*m, cLine, {{200, 100}, {250, 100}}, 2));
    float x = 104, y = 97;
    m->SnapToVertex(x, y); // ShowPointsObject off: never moves
    EXPECT_FLOAT_EQ(x, 104);
    m->Options.SetShowPointsObject(true);
    m->SnapToVertex(x, y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
    x = 258;
    y = 100;
    m->SnapToVertex(x, y); // 8 pixels away
    EXPECT_FLOAT_EQ(x, 258);
    x = 257;
    m->SnapToVertex(x, y);
    EXPECT_FLOAT_EQ(x, 250);
    // The object in the edit buffer is never a target.
    m->EditObject(1);
    x = 252;
    m->SnapToVertex(x, y);
    EXPECT_FLOAT_EQ(x, 252);
}

TEST(GeovantHit, ObjectScreenRect)
{
    auto m = hiddenMap();
    m->Options.SetSizeRect(4); // grown by 12 pixels
    TRect r;
    m->ObjectScreenRect(rect(*m, 100, 50, 150, 80), r);
    EXPECT_EQ(r, (TRect{88, 38, 162, 92}));
    m->SetScale(200);
    m->SetXWind(80);
    m->SetYWind(40);
    m->ObjectScreenRect(rect(*m, 100, 50, 150, 80), r);
    EXPECT_EQ(r, (TRect{28, 8, 152, 92}));
    // Clipped to the control.
    m->ObjectScreenRect(rect(*m, 0, 0, 1000, 1000), r);
    EXPECT_EQ(r, (TRect{0, 0, 400, 300}));
    // A house number needs at least its box.
    TZYBMapObjectMem house = rect(*m, 180, 110, 181, 111);
    house.HasAddress = 1;
    house.Address = std::make_shared<TZybMapAddress>();
    m->ObjectScreenRect(house, r);
    EXPECT_GE(r.Width(), int(m->HouseNumberBox().width()));
    // A note's rectangle is its icon plus 30 pixels each way, which becomes the
    // note margin.
    m->ObjectScreenRect(note(*m, 150, 100), r);
    const QImage icon = m->Painter().NoteIcon(QStringLiteral("Default"), QString()).Image;
    EXPECT_EQ(m->NoteMargin(), QPoint(icon.width() + 30, icon.height() + 30));
    EXPECT_EQ(r.Left, std::max(0, 140 - m->NoteMargin().x() - 12));
}

// ---- Edit buffer -----------------------------------------------------------------------

TEST(GeovantEdit, EditObjectTakesTheObjectAndItsAddress)
{
    auto m = hiddenMap();
    m->Towns().Add(QStringLiteral("НОВОГРАДСК"), 0);
    m->Streets().Add(QStringLiteral("УЛ. ЛЕНИНА"), 3);
    m->Streets().Add(QStringLiteral("ПР. МИРА"), 4);
    TZYBMapObjectMem corner = rect(*m, 0, 0, 10, 10, 2, 777);
    corner.ID = 42;
    corner.HasAddress = 1;
    corner.Address = std::make_shared<TZybMapAddress>();
    corner.Address->TownId = 0;
    corner.Address->StreetId = 3;
    corner.Address->House = TZybShortString<12>::FromText(QStringLiteral("12А корпус 345"));
    corner.Address->Street1Id = 4;
    corner.Address->House1 = TZybShortString<12>::FromText(QStringLiteral("7"));
    m->Objects().push_back(corner);
    m->Objects().push_back(rect(*m, 20, 20, 30, 30));

    m->EditObject(0);
    EXPECT_TRUE(m->BufferActive);
    EXPECT_EQ(m->BufferIndex, 0);
    EXPECT_EQ(m->Buffer.ID, 42);
    EXPECT_EQ(m->Buffer.TypeCode, 777);
    EXPECT_EQ(m->Buffer.Points, m->Objects()[0].Points); // shared until posted
    EXPECT_EQ(m->BufferTown, QStringLiteral("НОВОГРАДСК"));
    EXPECT_EQ(m->BufferStreet, QStringLiteral("УЛ. ЛЕНИНА"));
    EXPECT_EQ(m->BufferHouse, QStringLiteral("12А корпус 3"));
    EXPECT_EQ(m->BufferStreet1, QStringLiteral("ПР. МИРА"));
    EXPECT_EQ(m->BufferHouse1, QStringLiteral("7"));

    // An object without an address empties the texts.
    m->EditObject(1);
    EXPECT_EQ(m->BufferIndex, 1);
    EXPECT_TRUE(m->BufferTown.isEmpty());
    EXPECT_TRUE(m->BufferStreet.isEmpty());
    EXPECT_TRUE(m->BufferHouse.isEmpty());
    EXPECT_TRUE(m->BufferStreet1.isEmpty());
    EXPECT_TRUE(m->BufferHouse1.isEmpty());

    // An invalid index only moves BufferIndex.
    m->BufferActive = false;
    m->EditObject(7);
    EXPECT_EQ(m->BufferIndex, 7);
    EXPECT_FALSE(m->BufferActive);
    EXPECT_EQ(m->Buffer.Points, m->Objects()[1].Points);
}
