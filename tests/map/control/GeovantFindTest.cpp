/*
 * Exercises the map control's searching, dictionaries, view fitting, scrolling and blinking
 * through its public calls. The helpers build the inputs: a control sized 800 by 600 pixels,
 * polygon boxes that have only a frame, houses that carry address ids, a small address map over
 * two towns and three streets, and a serialized map whose next street and town ids can be chosen.
 * Most tests are tables of cases, each run against a fresh or reset control and checked through
 * FoundObjects, the returned index, the scale, the window origin or the fired events. The blinking
 * tests run the Qt event loop so that the control's timers fire.
 */
#include "map/control/Geovant.h"

#include "tests/support/SampleMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using Ints = std::vector<int>;

// The fixed pixel size matters: the zoom, centring and scroll expectations below are worked out
// for a window of 800 by 600.
std::unique_ptr<TGeovant> makeMap(int w = 800, int h = 600)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    return m;
}

// Only the frame is set, with no point block. Corner 0 is the low corner and corner 2 the high
// one, which is the order the extent checks rely on.
TZYBMapObjectMem box(float x1, float y1, float x2, float y2, qint32 id = 0, int typeCode = 100)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.TypeCode = typeCode;
    o.Kind = cPolygon;
    o.Frame = {TZybMapPoint{x1, y1}, TZybMapPoint{x2, y1}, TZybMapPoint{x2, y2}, TZybMapPoint{x1, y2}};
    return o;
}

// Street1 and House1 hold the second address of a corner house. Their defaults of -1 and an empty
// text mean there is none.
TZYBMapObjectMem house(int typeCode, qint16 town, qint16 street, const QString& number, qint16 street1 = -1,
                       const QString& number1 = {})
{
    TZYBMapObjectMem o = box(0, 0, 10, 10, 0, typeCode);
    o.HasAddress = 1;
    o.Address = std::make_shared<TZybMapAddress>();
    o.Address->TownId = town;
    o.Address->StreetId = street;
    o.Address->House = TZybShortString<12>::FromText(number);
    o.Address->Street1Id = street1;
    o.Address->House1 = TZybShortString<12>::FromText(number1);
    return o;
}

// Two towns, three streets and houses written the ways a map holds them.
std::unique_ptr<TGeovant> addressMap()
{
    auto m = makeMap();
    // The names go in already in capitals, the form AddStreet stores while upper-casing is on.
    m->Towns().Add(QStringLiteral("НОВОГРАДСК"), 0);
    m->Towns().Add(QStringLiteral("ЗАРЕЧНЫЙ"), 1);
    m->Streets().Add(QStringLiteral("УЛ. ЛЕНИНА"), 0);
    m->Streets().Add(QStringLiteral("ПР. МИРА"), 1);
    m->Streets().Add(QStringLiteral("УЛ. ЁЛОЧНАЯ"), 2);
    TZybMapList& l = m->Objects();
    l.push_back(house(100, 0, 0, QStringLiteral("12А")));        // 0
    l.push_back(house(100, 0, 0, QStringLiteral("12а")));        // 1 stored in small letters
    l.push_back(house(100, 0, 0, QStringLiteral(" 12А")));       // 2 stored with a blank
    l.push_back(house(100, 0, 1, QStringLiteral("5"), 0, QStringLiteral("14/2"))); // 3 corner
    l.push_back(house(200, 1, 0, QStringLiteral("12А")));        // 4 other town
    l.push_back(house(0, 0, 0, QStringLiteral("12А")));          // 5 type code 0
    l.push_back(box(0, 0, 1, 1));                                // 6 no address
    l.push_back(house(100, 0, 0, QString()));                    // 7 no house number
    l.push_back(house(100, 0, 2, QStringLiteral("7к1")));        // 8
    return m;
}

// Writes one street and one town at id 0 and one square with a four-point block at stream version
// 14. The chosen next ids let a test begin the counters anywhere, including past the 16-bit range
// or below zero.
QByteArray streamWithNextIds(qint32 nextStreet, qint32 nextTown)
{
    TZybMapContent c;
    c.Header.Scale = 100;
    c.Header.NextStreetId = nextStreet;
    c.Header.NextTownId = nextTown;
    c.Streets.push_back({QStringLiteral("УЛ. ЛЕНИНА"), 0});
    c.Towns.push_back({QStringLiteral("НОВОГРАДСК"), 0});
    TZYBMapObjectMem o = box(0, 0, 10, 10);
    o.Points = std::make_shared<TZybPoints>(TZybPoints{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    o.Size = 4;
    c.Objects.push_back(o);
    return WriteMapStream(c, 14);
}

} // namespace

// ---- Address search ------------------------------------------------------------------

TEST(GeovantFind, FindAddressCases)
{
    auto m = addressMap();
    struct Case {
        const char* what;
        int type;
        QString town, street, house;
        Ints found;
    };
    // The type -1 matches any type code, while 0 is a type of its own (object 5). Results are
    // expected in ascending list order. The house " 12А", stored with a leading blank, is found by
    // the town search but not by the house search.
    const Case cases[] = {
        {"no town: every town", -1, "", "ул. ленина", " 12а ", {0, 1, 4, 5}},
        {"town and capitals", -1, "Новоградск", "УЛ. ЛЕНИНА", "12А", {0, 1, 5}},
        {"type code 100 only", 100, "новоградск", "ул. Ленина", "12а", {0, 1}},
        {"type code 0 only", 0, "", "ул. Ленина", "12А", {5}},
        {"second address of a corner", -1, "Новоградск", " ул. Ленина ", "14/2", {3}},
        {"first address of a corner", -1, "", "пр. мира", "5", {3}},
        {"Ё folds", -1, "", "ул. ёлочная", "7К1", {8}},
        {"empty house: houses without number", -1, "", "ул. Ленина", "", {7}},
        {"town search", -1, "Новоградск", "", "", {0, 1, 2, 3, 5, 7, 8}},
        {"town search with type", 200, "  заречный ", "", "ignored", {4}},
        {"town not in the dictionary", -1, "Москва", "ул. Ленина", "12А", {}},
        {"nothing given", -1, "", "", "", {}},
        {"street not in the dictionary", -1, "", "ул. Садовая", "12А", {}},
        {"house not there", -1, "", "ул. Ленина", "99", {}},
    };
    for (const Case& c : cases) {
        // Presetting a stale result shows that each search replaces FoundObjects, including when
        // nothing is found.
        m->FoundObjects = {42};
        const int first = m->FindAddress(c.type, c.town, c.street, c.house);
        EXPECT_EQ(m->FoundObjects, c.found) << c.what;
        // The return value is the first index in FoundObjects, or -1 when the list is empty.
        EXPECT_EQ(first, c.found.empty() ? -1 : c.found.front()) << c.what;
    }
}

TEST(GeovantFind, FindAddressOnTheSampleTown)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 600, .Seed = 3}), 14)));
    const TZybMapList& l = m->Objects();

    // Every address of the town as it would be typed: small letters, blanks around.
    auto typed = [](const QString& s) { return QStringLiteral("  ") + s.toLower() + QStringLiteral(" "); };
    int wings = 0, corners = 0, lettered = 0;
    // Objects with no address or no street are skipped, since a search by street could not find
    // them.
    for (size_t i = 0; i < l.size(); ++i) {
        const TZYBMapObjectMem& o = l[i];
        if (!o.HasAddress || o.Address->StreetId < 0)
            continue;
        TAdres a;
        m->GetAddress(o, a);
        const int first = m->FindAddress(-1, typed(a.Town), typed(a.Street), typed(a.House));
        ASSERT_GE(first, 0) << a.Street.toStdString() << " " << a.House.toStdString();
        // A set is used because several objects may share the address, and the test needs only
        // membership.
        const std::set<int> found(m->FoundObjects.begin(), m->FoundObjects.end());
        EXPECT_TRUE(found.count(int(i)));
        EXPECT_TRUE(std::is_sorted(m->FoundObjects.begin(), m->FoundObjects.end()));
        // Each part of a building of several parts carries the address.
        int parts = 0;
        for (size_t j = 0; j < l.size(); ++j)
            if (l[j].ID == o.ID && l[j].HasAddress) {
                ++parts;
                EXPECT_TRUE(found.count(int(j))) << "part " << j << " of " << i;
            }
        wings += parts > 1;
        lettered += a.House.contains(QLatin1Char('/')) || a.House.contains(QChar(0x0410));
        if (o.Address->Street1Id >= 0) {
            ++corners;
            // A corner house must also be found by its second street and number, searched here
            // with its own type code.
            m->FindAddress(o.TypeCode, a.Town, a.Street1, a.House1);
            EXPECT_TRUE(std::count(m->FoundObjects.begin(), m->FoundObjects.end(), int(i))) << "corner " << i;
        }
    }
    // These counts check that the sample map holds buildings of several parts, corners and numbers
    // with a slash or letter, so the loop above has tested them.
    EXPECT_GT(wings, 0);
    EXPECT_GT(corners, 0);
    EXPECT_GT(lettered, 0);
}

TEST(GeovantFind, FindById)
{
    auto m = makeMap();
    for (int i = 0; i < 10; ++i)
        m->Objects().push_back(box(0, 0, 1, 1, i == 2 || i == 5 || i == 9 ? 7 : 100 + i));
    std::vector<bool> events;
    m->OnAfterFind = [&](TGeovant&, bool found) { events.push_back(found); };
    struct Case {
        int id;
        bool fromEnd;
        int result;
        Ints found;
    };
    // With fromEnd, the scan runs from the end, so the order is 9, 5, 2. In both directions the
    // result is the last index found: 2 from the end, 9 from the start.
    const Case cases[] = {
        {7, true, 2, {9, 5, 2}},
        {7, false, 9, {2, 5, 9}},
        {103, false, 3, {3}},
        {55, false, -1, {}},
    };
    for (const Case& c : cases) {
        m->FoundObjects = {1};
        EXPECT_EQ(m->FindById(c.id, c.fromEnd), c.result) << c.id;
        EXPECT_EQ(m->FoundObjects, c.found) << c.id;
    }
    // OnAfterFind fires once per call and reports whether anything was found.
    EXPECT_EQ(events, (std::vector<bool>{true, true, true, false}));
}

// ---- Dictionaries ------------------------------------------------------------------

TEST(GeovantFind, AddStreetAndTown)
{
    auto m = makeMap();
    // The dictionary starts with street 0 and town 0. Next ids of 5 and 3 show that new names take
    // the counter and not the dictionary size.
    ASSERT_TRUE(m->LoadFromStream(streamWithNextIds(5, 3)));
    const int street = m->AddStreet(QStringLiteral("  пр. Победы "));
    EXPECT_EQ(street, 5);
    EXPECT_EQ(m->Header().NextStreetId, 6);
    EXPECT_EQ(m->StreetName(5), QStringLiteral("ПР. ПОБЕДЫ"));
    // A name already present, in any case or with blanks, returns its id and leaves the counter
    // unchanged.
    EXPECT_EQ(m->AddStreet(QStringLiteral("Пр. победы")), 5);
    EXPECT_EQ(m->FindStreetId(QStringLiteral(" пр. ПОБЕДЫ ")), 5);
    EXPECT_EQ(m->AddStreet(QStringLiteral("ул. ленина")), 0);
    EXPECT_EQ(m->Header().NextStreetId, 6);
    // Names that are blank after trimming are refused by adding and by finding.
    for (const QString& empty : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        EXPECT_EQ(m->AddStreet(empty), -1);
        EXPECT_EQ(m->AddTown(empty), -1);
        EXPECT_EQ(m->FindStreetId(empty), -1);
    }

    // A letter whose capital the map's code page lacks stays as it is.
    EXPECT_EQ(m->AddTown(QStringLiteral("µ-посёлок")), 3);
    EXPECT_EQ(m->TownName(3), QStringLiteral("µ-ПОСЁЛОК"));
    EXPECT_EQ(m->Header().NextTownId, 4);
    EXPECT_EQ(m->TownName(-1), QString());
    EXPECT_EQ(m->TownName(77), QString());
    EXPECT_EQ(m->StreetName(-1), QString());

    // Without upper-casing the name is kept as written, but still trimmed.
    m->Options.SetAddressUpperCase(false);
    EXPECT_EQ(m->AddStreet(QStringLiteral(" Тихая ")), 6);
    EXPECT_EQ(m->StreetName(6), QStringLiteral("Тихая"));
    // Lookup still ignores case and blanks even though the stored text keeps its case.
    EXPECT_EQ(m->FindStreetId(QStringLiteral("тихая  ")), 6);
}

TEST(GeovantFind, IdsStopAtTheSixteenBitLimit)
{
    struct Case {
        qint32 next;
        int first; // id of the first new name
        int second;
    };
    // The ids are limited to 32767. Starting at 32766 gives two new ids; starting at 32767 gives
    // one; 32768 or a negative counter gives none.
    const Case cases[] = {
        {32766, 32766, 32767},
        {32767, 32767, -1},
        {32768, -1, -1},
        {-3, -1, -1}, // a damaged header
    };
    for (const Case& c : cases) {
        auto m = makeMap();
        ASSERT_TRUE(m->LoadFromStream(streamWithNextIds(c.next, c.next)));
        EXPECT_EQ(m->AddStreet(QStringLiteral("А")), c.first) << c.next;
        EXPECT_EQ(m->AddStreet(QStringLiteral("Б")), c.second) << c.next;
        EXPECT_EQ(m->AddTown(QStringLiteral("А")), c.first) << c.next;
        EXPECT_EQ(m->AddTown(QStringLiteral("Б")), c.second) << c.next;
        // Names already there keep their ids.
        EXPECT_EQ(m->AddStreet(QStringLiteral("ул. Ленина")), 0);
        EXPECT_EQ(m->AddTown(QStringLiteral("Новоградск")), 0);
        // A refused name was not stored either, so it cannot be found afterwards.
        if (c.second == -1) {
            EXPECT_EQ(m->FindStreetId(QStringLiteral("Б")), -1);
        }
    }
}

TEST(GeovantFind, LinkedMapUsesTheMastersStreets)
{
    auto master = makeMap();
    ASSERT_TRUE(master->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 300, .Seed = 5}), 14)));
    auto linked = makeMap(400, 300);
    linked->SetMainGeovant(master.get());

    // Street names and their counter are the master's: an id taken through the linked map advances
    // the master's NextStreetId, and names added on either side are seen by both.
    const int next = master->Header().NextStreetId;
    const int id = linked->AddStreet(QStringLiteral("ул. Новая"));
    EXPECT_EQ(id, next);
    EXPECT_EQ(master->FindStreetId(QStringLiteral("УЛ. НОВАЯ")), id);
    EXPECT_EQ(master->Header().NextStreetId, next + 1);
    EXPECT_EQ(master->AddStreet(QStringLiteral("ул. Вторая")), next + 1);
    EXPECT_EQ(linked->StreetName(qint16(next + 1)), QStringLiteral("УЛ. ВТОРАЯ"));

    // The search runs over the master's objects and gives the same indexes.
    const TZYBMapObjectMem* building = nullptr;
    for (const auto& o : master->Objects())
        if (o.HasAddress && o.Address->StreetId >= 0) {
            building = &o;
            break;
        }
    ASSERT_NE(building, nullptr);
    TAdres a;
    master->GetAddress(*building, a);
    master->FindAddress(-1, a.Town, a.Street, a.House);
    // The linked search passes no town, while the master's passes one. The test expects the same
    // index list for this address.
    linked->FindAddress(-1, QString(), a.Street, a.House);
    EXPECT_FALSE(linked->FoundObjects.empty());
    EXPECT_EQ(linked->FoundObjects, master->FoundObjects);
    EXPECT_EQ(linked->FindById(building->ID, false), master->FindById(building->ID, false));

    // The town dictionary stays the linked map's own.
    linked->AddTown(QStringLiteral("Посёлок"));
    EXPECT_GE(linked->FindTownId(QStringLiteral("посёлок")), 0);
    EXPECT_EQ(master->FindTownId(QStringLiteral("посёлок")), -1);
}

// ---- Fitting the view --------------------------------------------------------------

TEST(GeovantFind, ZoomToObjects)
{
    struct Case {
        const char* what;
        Ints indexes;
        double newScale;
        double scale;
        float xw, yw;
    };
    // Map 800 x 600 at scale 100, origin 0, 0; ScaleFind 800.
    const Case cases[] = {
        {"box fills the window", {0}, -1, 200, 0, 0},
        {"width decides", {1}, -1, 50, 0, -450},
        {"point: capped at ScaleFind", {2}, -1, 800, 100.05f - 50, 100.05f - 37.5f},
        {"point at a given scale", {2}, 250, 250, 100.05f - 160, 100.05f - 120},
        {"box of two objects", {0, 2}, -1, 200, 0, 0},
        {"invalid indexes skipped", {-1, 0, 99}, -1, 200, 0, 0},
        {"scale 0 refused", {0}, 0, 100, 0, 0},
        {"NaN refused", {0}, std::numeric_limits<double>::quiet_NaN(), 100, 0, 0},
        {"nothing listed", {}, -1, 100, 0, 0},
        {"only invalid indexes", {5, -2}, -1, 100, 0, 0},
    };
    for (const Case& c : cases) {
        auto m = makeMap();
        m->SetScale(100);
        m->SetXWind(0);
        m->SetYWind(0);
        m->Objects().push_back(box(0, 0, 400, 300));
        m->Objects().push_back(box(0, 0, 1600, 300));
        m->Objects().push_back(box(100, 100, 100, 100));
        // A newScale of -1 asks for a fitted scale. Zero, NaN, an empty list and lists with no
        // valid index leave the scale and the origin as they were.
        m->ZoomToObjects(c.indexes, c.newScale);
        EXPECT_DOUBLE_EQ(m->Scale(), c.scale) << c.what;
        EXPECT_NEAR(m->XWind(), c.xw, 1e-3) << c.what;
        EXPECT_NEAR(m->YWind(), c.yw, 1e-3) << c.what;
    }
}

TEST(GeovantFind, ScrollStepOfCenterAt)
{
    using S = TGeovant::TScrollStep;
    struct Case {
        double dx, dy;
        S step;
    };
    // Directions read from the table: 0 left, 1 up, 2 right, 3 down, 4 left and up, 5 right and
    // up, 6 right and down, 7 left and down. The steps are the absolute values rounded, with
    // halves going to the even neighbour (2.5 to 2, 3.5 to 4, 0.5 to 0). When both steps round to
    // 0, the result is the empty step.
    const Case cases[] = {
        {-10, 0, {0, 10, 0}},   {-10, -3, {4, 10, 3}},  {-10, 3.4, {7, 10, 3}}, {10, 0.5, {2, 10, 0}},
        {10, -1, {5, 10, 1}},   {9.6, 1, {6, 10, 1}},   {0, -7, {1, 0, 7}},     {0.5, 2.5, {3, 0, 2}},
        {-0.5, 3.5, {3, 0, 4}}, {0.2, -0.3, {}},        {-0.5, 0.49, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGeovant::ScrollStepFor(c.dx, c.dy), c.step) << c.dx << "," << c.dy;
}

TEST(GeovantFind, CenterAt)
{
    struct Case {
        const char* what;
        float x, y;
        double newScale;
        double scale;
        float xw, yw;
        bool scaleEvent;
    };
    // Map 800 x 600 at scale 100, origin 0, 0: the centre is 400, 300.
    const Case cases[] = {
        {"10 px left scrolls", 390, 300, 100, 100, -10, 0, false},
        {"right and down scrolls", 420.4f, 310.6f, 100, 100, 20, 11, false},
        {"under half a pixel stays", 400.3f, 299.8f, 100, 100, 0, 0, false},
        {"more than a window away", 5000, 300, 100, 100, 4600, 0, true},
        {"another scale", 400, 300, 200, 200, 200, 150, true},
        {"scale 0 refused", 10, 10, 0, 100, 0, 0, false},
        {"negative scale refused", 10, 10, -5, 100, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto m = makeMap();
        m->SetScale(100);
        m->SetXWind(0);
        m->SetYWind(0);
        bool scaleEvent = false;
        m->OnChangeScale = [&](TGeovant&) { scaleEvent = true; };
        m->CenterAt(c.x, c.y, c.newScale);
        EXPECT_DOUBLE_EQ(m->Scale(), c.scale) << c.what;
        EXPECT_NEAR(m->XWind(), c.xw, 1e-3) << c.what;
        EXPECT_NEAR(m->YWind(), c.yw, 1e-3) << c.what;
        EXPECT_EQ(scaleEvent, c.scaleEvent) << c.what;
    }
}

TEST(GeovantFind, ScrollByKeepsNearTheMap)
{
    auto m = makeMap(); // the margin: a third of the width, 266.7 map units at scale 100
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 200}), 14)));
    m->SetScale(100);
    m->Options.SetLockScrollOutMap(true);
    const float left = float(m->MapMinX());
    m->SetXWind(left);
    m->SetYWind(float(m->MapMinY()) + 100);
    // 300 units to the left passes the 266.7 margin beyond MapMinX, so the whole scroll is
    // refused.
    m->ScrollBy(0, 300, 0); // beyond the margin: refused
    EXPECT_FLOAT_EQ(m->XWind(), left);
    m->ScrollBy(4, 300, 10); // a diagonal needs both axes
    EXPECT_FLOAT_EQ(m->XWind(), left);
    m->ScrollBy(0, 200, 0);
    EXPECT_FLOAT_EQ(m->XWind(), left - 200);
    // Direction 6 moves right and down: x goes from −200 to −170, and y grows by 40.
    m->ScrollBy(6, 30, 40);
    EXPECT_FLOAT_EQ(m->XWind(), left - 170);
    EXPECT_FLOAT_EQ(m->YWind(), float(m->MapMinY()) + 140);
    m->ScrollBy(8, 30, 40); // no such direction
    EXPECT_FLOAT_EQ(m->XWind(), left - 170);
    m->Options.SetLockScrollOutMap(false);
    m->ScrollBy(0, 5000, 0);
    EXPECT_FLOAT_EQ(m->XWind(), left - 5170);

    // The same margin beyond the right and the bottom edge.
    m->Options.SetLockScrollOutMap(true);
    // The window's right and bottom edges are placed at the map's maximum, so further scrolling is
    // measured against the margin past those edges.
    const float right = float(m->MapMaxX()) - 800, bottom = float(m->MapMaxY()) - 600;
    m->SetXWind(right);
    m->SetYWind(bottom);
    m->ScrollBy(2, 300, 0);
    m->ScrollBy(3, 0, 300);
    EXPECT_FLOAT_EQ(m->XWind(), right);
    EXPECT_FLOAT_EQ(m->YWind(), bottom);
    m->ScrollBy(6, 250, 250);
    EXPECT_FLOAT_EQ(m->XWind(), right + 250);
    EXPECT_FLOAT_EQ(m->YWind(), bottom + 250);
}

// ---- Blinking ----------------------------------------------------------------------

TEST(GeovantFind, StartBlinkEndsOnItsOwn)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 50}), 14)));
    int redraws = 0;
    m->OnAfterRisovan = [&](TCanvas&) { ++redraws; };
    const Ints list = {3, 4, 500}; // an index past the end is only never drawn
    // The arguments here are an interval of 5 ms and an end after 150 ms. BlinkEnding stays true
    // until the end timer fires.
    m->StartBlink(list, 5, 150);
    EXPECT_EQ(m->BlinkList(), list);
    EXPECT_EQ(m->TimerInterval(), 5);
    EXPECT_TRUE(m->BlinkEnding());
    EXPECT_EQ(redraws, 0); // nothing changes before the first tick

    QElapsedTimer t;
    t.start();
    // The loop runs the event loop until the end timer fires, giving up after 5 s.
    while (m->BlinkEnding() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(m->BlinkEnding());
    EXPECT_GT(redraws, 1);
    EXPECT_EQ(m->TimerInterval(), TGeovant::BlinkOffInterval);
    EXPECT_EQ(m->BlinkTimerObject().interval(), TGeovant::BlinkOffInterval);
    EXPECT_EQ(m->BlinkList(), list); // the list stays until StopBlink

    // Ended: no more ticks.
    const bool phase = m->BlinkPhase();
    const int before = redraws;
    t.restart();
    // The event loop is run for 60 ms more to show that no tick arrives after the end.
    while (t.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m->BlinkPhase(), phase);
    EXPECT_EQ(redraws, before);
    m->StopBlink();
    EXPECT_TRUE(m->BlinkList().empty());
}

TEST(GeovantFind, ABlinkEndedByTimeLeavesItsObjectsShown)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 50}), 14)));
    int redraws = 0;
    m->OnAfterRisovan = [&](TCanvas&) { ++redraws; };
    // No tick comes before the end, so the blink ends in the phase it began
    // in: the one a blink before left, either of the two.
    for (const bool begunShown : {false, true}) {
        SCOPED_TRACE(begunShown);
        // With an interval of a million ms no tick comes before the 20 ms end. BlinkTimer is
        // called by hand to start the blink in the wanted phase.
        m->StartBlink(Ints{3, 4}, 1'000'000, 20);
        if (m->BlinkPhase() != begunShown)
            m->BlinkTimer();
        ASSERT_EQ(m->BlinkPhase(), begunShown);
        const int before = redraws;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m->BlinkEnding(); }, 5000));
        EXPECT_EQ(m->TimerInterval(), TGeovant::BlinkOffInterval);
        EXPECT_TRUE(m->BlinkPhase());
        // Drawn again only when it had to turn them on.
        EXPECT_EQ(redraws - before, begunShown ? 0 : 1);
    }
}

TEST(GeovantFind, EndBlinkStopsTheBackstop)
{
    auto m = makeMap();
    ASSERT_TRUE(m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 50}), 14)));
    m->StartBlink(Ints{1});
    // StartBlink with the list alone uses a 300 ms interval.
    EXPECT_EQ(m->TimerInterval(), 300);
    m->BlinkTimer();
    EXPECT_TRUE(m->BlinkPhase());
    // EndBlink stops the end timer and sets the off interval, but leaves the phase as it is.
    m->EndBlink();
    EXPECT_FALSE(m->BlinkEnding());
    EXPECT_EQ(m->TimerInterval(), TGeovant::BlinkOffInterval);
    EXPECT_TRUE(m->BlinkPhase()); // stops in its current phase
    // A new blink restarts the backstop.
    m->StartBlink(Ints{2}, 300, 1000);
    EXPECT_TRUE(m->BlinkEnding());
    EXPECT_EQ(m->BlinkList(), Ints{2});
}
