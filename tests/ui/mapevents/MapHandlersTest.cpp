// The main window's answers to a city map's events on the generated sample
// city: a click on a building lists its organisations and shows its balloon, a
// click on a street blinks its houses, a logo or a pin lists the organisations
// behind it, drags select nothing, the keys scroll, and the street and house
// pickers show their choice on the map.
#include "directory/DataModule.h"
#include "directory/Town.h"
#include "directory/mapmarks/MapPins.h"
#include "directory/search/StreetHouses.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "platform/RichView.h"
#include "platform/TextUtil.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

TEST(FormatDistance, WholeKilometresMetresAndOneTruncatedDecimal)
{
    struct Case {
        double metres;
        const char* text;
    };
    const Case cases[] = {
        {1234.56, "1 234.5 м"}, {5, "5.0 м"},        {56.78, "56.7 м"},        {0, "0.0 м"},
        {0.04, "0.0 м"},        {999.94, "999.9 м"}, {1005.27, "1 005.2 м"},   {12045.33, "12 045.3 м"},
        {2000.01, "2 000.0 м"}, {123456.78, "123 456.7 м"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMapEventHandlers::FormatDistance(c.metres), QString::fromUtf8(c.text)) << c.metres;
}

// One address row of the directory, read straight from the city's info.db.
struct AdrRow {
    int idMain = 0;
    QString street;
    QString number;
    int idMap = -1;
};

class MapHandlers : public SampleWindowTest {
protected:
    TTown& open(int i)
    {
        const QString name = region->cities[std::size_t(i)].name;
        TTown& town = openCity(name);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return town;
    }
    static std::vector<AdrRow> addresses(const TTown& town)
    {
        platform::DbConnection db;
        db.open(town.Folder + QStringLiteral("/info.db"), platform::DbMode::Read);
        const platform::DbDataset set = db.query(QStringLiteral(
            "SELECT Adr.Id_Main, Adr.Number, Adr.id_Map, Streets.Name FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street"));
        std::vector<AdrRow> rows;
        for (int r = 0; r < set.recordCount(); ++r) {
            const platform::DbRow row = set.row(r);
            rows.push_back({row.field(0).asInt(), row.field(3).asText(), row.field(1).asText(),
                            row.field(2).toInt().value_or(-1)});
        }
        return rows;
    }
    // The organisations with an address at one of the (street, house) pairs,
    // compared as the directory always compared them: trimmed, case ignored.
    static std::set<int> organisationsAt(const std::vector<AdrRow>& rows,
                                         std::initializer_list<std::pair<QString, QString>> places)
    {
        std::set<int> ids;
        for (const AdrRow& a : rows)
            for (const auto& [street, house] : places)
                if (platform::sameText(a.street, platform::trimText(street))
                    && platform::sameText(a.number, platform::trimText(house)))
                    ids.insert(a.idMain);
        return ids;
    }
    static std::vector<int> resultIds(const TTown& town)
    {
        std::vector<int> ids;
        for (const TResultPtr& m : town.Base->Results)
            ids.push_back(m->Main->Id);
        return ids;
    }
    QStringList shownLines() const { return cardmodel::shownLines(*window->Cards->rvFull); }
    // Presses and releases the left button on a map point, the window moved
    // by `moveBy` map units in between as a drag would move it.
    static void clickAt(TGeovant& map, float x, float y, QPointF moveBy = {})
    {
        map.MapToScreen(x, y);
        const QPoint at(qRound(x), qRound(y));
        // A press in the border zones scrolls for as long as it lasts.
        const QRect work = map.rect().adjusted(40, 40, -40, -40);
        ASSERT_TRUE(work.contains(at)) << at.x() << "," << at.y();
        QTest::mouseMove(&map, at);
        QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, at);
        if (!moveBy.isNull()) {
            map.SetXWind(map.XWind() + float(moveBy.x()));
            map.SetYWind(map.YWind() + float(moveBy.y()));
        }
        QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Presses and releases on the middle of an object's frame.
    static void clickOn(TGeovant& map, int index, QPointF moveBy = {})
    {
        const TZYBMapObjectMem& o = map.Objects()[std::size_t(index)];
        clickAt(map, (o.Frame[0].X + o.Frame[2].X) / 2, (o.Frame[0].Y + o.Frame[2].Y) / 2, moveBy);
    }
    // Brings an object into the middle of the map at the scale shown.
    static void centreObject(TGeovant& map, int index)
    {
        const TZYBMapObjectMem& o = map.Objects()[std::size_t(index)];
        map.Options.SetLockScrollOutMap(false);
        map.CenterAt((o.Frame[0].X + o.Frame[2].X) / 2, (o.Frame[0].Y + o.Frame[2].Y) / 2, map.Scale());
    }
    // Brings an object into the middle of the map, large enough to hit.
    static void showObject(TGeovant& map, int index)
    {
        const int one[] = {index};
        map.ZoomToObjects(one, -1);
    }
    // A building of one part whose address has at least `least` organisations
    // and no second address; -1 when there is none.
    // A building other than `skip` and its wings, which share its address.
    static int buildingWith(TGeovant& map, const std::vector<AdrRow>& rows, std::size_t least, int skip = -1)
    {
        const TZybMapList& objects = map.Objects();
        TAdres skipped;
        if (skip >= 0)
            map.GetAddress(objects[std::size_t(skip)], skipped);
        for (int i = 0; i < int(objects.size()); ++i) {
            const TZYBMapObjectMem& o = objects[std::size_t(i)];
            if (o.Kind != cPolygon || !o.HasAddress || !o.Address || o.Address->Street1Id != -1)
                continue;
            TAdres a;
            map.GetAddress(o, a);
            if (skip >= 0 && platform::sameText(a.Street, skipped.Street) && platform::sameText(a.House, skipped.House))
                continue;
            if (organisationsAt(rows, {{a.Street, a.House}}).size() >= least)
                return i;
        }
        return -1;
    }
};

TEST_F(MapHandlers, ClickOnABuildingListsExactlyItsOrganisations)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int index = buildingWith(map, rows, 2);
    ASSERT_GE(index, 0);
    TAdres address;
    map.GetAddress(map.Objects()[std::size_t(index)], address);
    const std::set<int> expected = organisationsAt(rows, {{address.Street, address.House}});
    // Read independently by the map index the directory keeps for the address.
    std::set<int> byIndex;
    for (const AdrRow& a : rows)
        if (a.idMap == index)
            byIndex.insert(a.idMain);
    EXPECT_EQ(byIndex, expected);

    showObject(map, index);
    clickOn(map, index);

    EXPECT_EQ(window->MapEvents->ClickedIndex, index);
    const std::vector<int> ids = resultIds(town);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected);
    EXPECT_EQ(ids.size(), expected.size()); // each once
    // The buffer holds the marks put for the new list by now: the building's own address.
    const QString caption = QStringLiteral("Выбрано здание: ") + address.Street + QStringLiteral(", ") + address.House;
    EXPECT_EQ(town.Base->ResultCaption, caption);
    EXPECT_TRUE(std::is_sorted(town.Base->Results.begin(), town.Base->Results.end(),
                               [](const TResultPtr& a, const TResultPtr& b) {
                                   return platform::compareText(a->Main->Title, b->Main->Title) < 0;
                               }));
    // The cards show under the caption, in that order.
    QStringList expectedLines{caption};
    for (const TResultPtr& m : town.Base->Results)
        if (m->InArea)
            expectedLines << m->Main->Title;
    EXPECT_EQ(shownLines(), expectedLines);
    // The building blinks.
    EXPECT_THAT(map.BlinkList(), ElementsAre(index));
}

TEST_F(MapHandlers, CornerHouseListsTheOrganisationsOfBothAddresses)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int first = buildingWith(map, rows, 1);
    const int second = buildingWith(map, rows, 1, first);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    TAdres a1, a2;
    map.GetAddress(map.Objects()[std::size_t(first)], a1);
    map.GetAddress(map.Objects()[std::size_t(second)], a2);
    ASSERT_FALSE(platform::sameText(a1.Street, a2.Street) && platform::sameText(a1.House, a2.House));
    // The first building becomes the corner of its own street and the second's.
    TZYBMapObjectMem& corner = map.Objects()[std::size_t(first)];
    corner.Address = std::make_shared<TZybMapAddress>(*corner.Address);
    corner.Address->Street1Id = map.Objects()[std::size_t(second)].Address->StreetId;
    corner.Address->House1 = map.Objects()[std::size_t(second)].Address->House;

    std::set<int> expected = organisationsAt(rows, {{a1.Street, a1.House}, {a2.Street, a2.House}});
    std::set<int> union_ = organisationsAt(rows, {{a1.Street, a1.House}});
    const std::set<int> atSecond = organisationsAt(rows, {{a2.Street, a2.House}});
    union_.insert(atSecond.begin(), atSecond.end());
    ASSERT_EQ(expected, union_);

    showObject(map, first);
    clickOn(map, first);
    ASSERT_EQ(window->MapEvents->ClickedIndex, first);
    const std::vector<int> ids = resultIds(town);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected);
    EXPECT_EQ(ids.size(), expected.size());
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Выбрано здание: ") + a1.Street + QStringLiteral(", ") + a1.House
                                            + u'/' + a2.Street + QStringLiteral(", ") + a2.House);
}

TEST_F(MapHandlers, ClickOnAStreetBlinksItsHousesAndRunsNoQuery)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int house = buildingWith(map, rows, 1);
    ASSERT_GE(house, 0);
    const qint16 streetId = map.Objects()[std::size_t(house)].Address->StreetId;
    // Street lines carry their street with no house.
    int line = -1;
    for (int i = 0; i < int(map.Objects().size()) && line < 0; ++i) {
        const TZYBMapObjectMem& o = map.Objects()[std::size_t(i)];
        if (o.Kind == cLine && o.HasAddress && o.Address && o.Address->StreetId == streetId)
            line = i;
    }
    ASSERT_GE(line, 0);
    const QString street = map.StreetName(streetId);

    window->Search->sEMegaFind->enterRule();
    window->Search->sEMegaFind->setText(QStringLiteral("аптека"));
    window->Search->sBFindClick();
    const std::vector<int> before = resultIds(town);
    const QStringList shownBefore = shownLines();

    map.EditObject(line);
    window->MapEvents->HouseClickGeovant();

    // Every building with a house on the street blinks, and nothing else.
    std::set<int> houses;
    for (int i = 0; i < int(map.Objects().size()); ++i) {
        TAdres a;
        map.GetAddress(map.Objects()[std::size_t(i)], a);
        if (a.Street == street && !platform::trimText(a.House).isEmpty())
            houses.insert(i);
    }
    ASSERT_FALSE(houses.empty());
    const std::vector<int>& blinking = map.BlinkList();
    EXPECT_EQ(std::set<int>(blinking.begin(), blinking.end()), houses);
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Выбрана улица: ") + street);
    EXPECT_EQ(resultIds(town), before);
    EXPECT_EQ(shownLines(), shownBefore);
    // The street's houses are collected into the city's street list.
    const auto s = std::find_if(town.Base->Streets.begin(), town.Base->Streets.end(),
                                [&](const TStreet& x) { return platform::sameText(x.Name, street); });
    ASSERT_NE(s, town.Base->Streets.end());
    EXPECT_EQ(int(s->Houses.size()), int(StreetHouseNumbers(map, street).size()));
}

TEST_F(MapHandlers, ClickOnALogoListsItsOrganisation)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int index = buildingWith(map, rows, 1);
    ASSERT_GE(index, 0);
    // A fixed logo on the map, paired with an organisation somewhere else.
    map.Objects()[std::size_t(index)].TypeCode = 98;
    const int id = rows.back().idMain;
    town.Base->FixedLogos.push_back({TMapObjectIndex(index), id});

    showObject(map, index);
    clickOn(map, index);
    ASSERT_EQ(window->MapEvents->ClickedIndex, index);
    EXPECT_EQ(resultIds(town), std::vector<int>{id});
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Выбран логотип на карте"));
    EXPECT_THAT(map.BlinkList(), Not(Contains(index)));

    // A result logo is looked up among the result logos only: none is there.
    map.Objects()[std::size_t(index)].TypeCode = 97;
    town.Base->ResultCaption = QStringLiteral("до щелчка");
    clickOn(map, index);
    EXPECT_EQ(resultIds(town), std::vector<int>{id});
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("до щелчка"));
}

TEST_F(MapHandlers, TheLogosOfTheDirectoryStandOnTheMapAndAClickOnOneListsItsOrganisation)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    platform::DbConnection db;
    db.open(town.Folder + QStringLiteral("/info.db"), platform::DbMode::Read);
    // The permanent layer: a picture for each logo_kord row with a logo, a note
    // for each logo_p row, each paired with its organisation.
    const platform::DbDataset pictures = db.query(QStringLiteral(
        "SELECT logo.id_main, logo_kord.x1, logo_kord.y1 FROM logo_kord INNER JOIN logo ON logo.id = logo_kord.id_logo"));
    const platform::DbDataset notes = db.query(QStringLiteral("SELECT icon FROM logo_p"));
    ASSERT_GT(pictures.recordCount(), 0);
    ASSERT_GT(notes.recordCount(), 0);
    const TBase& base = *town.Base;
    ASSERT_EQ(base.FixedLogos.size(), std::size_t(pictures.recordCount() + notes.recordCount()));
    const auto& [pictureIndex, pictureOrg] = base.FixedLogos.front();
    const TZYBMapObjectMem& picture = map.Objects()[std::size_t(pictureIndex.Value)];
    EXPECT_EQ(picture.Kind, cBitmap);
    EXPECT_EQ(picture.TypeCode, 99);
    EXPECT_EQ(pictureOrg, pictures.row(0).field(0).asInt());
    EXPECT_FLOAT_EQ(picture.Frame[0].X, float(pictures.row(0).field(1).asInt()));
    EXPECT_FLOAT_EQ(picture.Frame[0].Y, float(pictures.row(0).field(2).asInt()));

    // Shown large enough, a click on the picture lists its organisation.
    showObject(map, pictureIndex.Value);
    clickOn(map, pictureIndex.Value);
    EXPECT_EQ(resultIds(town), std::vector<int>{pictureOrg});
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Выбран логотип на карте"));
}

TEST_F(MapHandlers, TheResultLogosOfAListStandWhereTheirRowsSay)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    platform::DbConnection db;
    db.open(town.Folder + QStringLiteral("/info.db"), platform::DbMode::Read);
    const platform::DbDataset rows = db.query(QStringLiteral("SELECT icon, x1, y1 FROM logo_r ORDER BY icon"));
    ASSERT_GT(rows.recordCount(), 1);
    QString ids;
    std::map<int, QPointF> places;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int id = rows.row(r).field(0).asInt();
        ids += QString::number(id) + u';';
        places[id] = {rows.row(r).field(1).asReal(), rows.row(r).field(2).asReal()};
    }
    // The sample's places carry fractions, as a base may.
    EXPECT_NE(places.begin()->second.x(), std::floor(places.begin()->second.x()));

    window->Cards->ShowSearchRun(ShowPinResults(dm, town, ids), 1);
    ASSERT_EQ(resultIds(town).size(), places.size());
    ASSERT_EQ(town.Base->ResultLogos.size(), places.size());
    for (const auto& [index, id] : town.Base->ResultLogos) {
        SCOPED_TRACE(id);
        const TZYBMapObjectMem& logo = map.Objects()[std::size_t(index.Value)];
        ASSERT_TRUE(logo.Note);
        EXPECT_EQ(logo.TypeCode, 97);
        EXPECT_FLOAT_EQ(logo.Note->X, float(places.at(id).x()));
        EXPECT_FLOAT_EQ(logo.Note->Y, float(places.at(id).y()));
    }
}

TEST_F(MapHandlers, APinListsTheOrganisationsStandingThereAndStaysSelected)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int building = buildingWith(map, rows, 2);
    ASSERT_GE(building, 0);
    // The building's organisations listed by a click on it: its pin names them all.
    showObject(map, building);
    clickOn(map, building);
    const std::vector<int> listed = resultIds(town);
    ASSERT_GE(listed.size(), 2u);

    const TBase& base = *town.Base;
    const auto target = std::find(base.PinTargets.begin(), base.PinTargets.end(), TMapObjectIndex(building));
    ASSERT_NE(target, base.PinTargets.end());
    const int pin = base.PinNotes[std::size_t(target - base.PinTargets.begin())].Value;
    std::set<int> named;
    for (const QString& id : map.Objects()[std::size_t(pin)].Note->Text.split(u';', Qt::SkipEmptyParts))
        named.insert(id.toInt());
    EXPECT_EQ(named, std::set<int>(listed.begin(), listed.end()));

    // The pin stands on the building's centre: a click there hits it first.
    const TZYBMapObjectMem& b = map.Objects()[std::size_t(building)];
    clickAt(map, b.CenterX, b.CenterY);
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Выборка по карте (%1)").arg(listed.size()));
    const std::vector<int> picked = resultIds(town);
    EXPECT_EQ(std::set<int>(picked.begin(), picked.end()), std::set<int>(listed.begin(), listed.end()));
    // Put anew for the new list, the pin on the building keeps the selected look.
    const auto again = std::find(base.PinTargets.begin(), base.PinTargets.end(), TMapObjectIndex(building));
    ASSERT_NE(again, base.PinTargets.end());
    const TZYBMapObjectMem& selected = map.Objects()[std::size_t(base.PinNotes[std::size_t(again - base.PinTargets.begin())].Value)];
    EXPECT_GE(selected.Plane, 53);
    EXPECT_TRUE(selected.Note->IconName.endsWith(QStringLiteral("-B"))) << selected.Note->IconName.toStdString();
}

TEST_F(MapHandlers, AClickOnABuildingShowsItsBalloonUntilTheNextPress)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int building = buildingWith(map, rows, 1);
    ASSERT_GE(building, 0);
    TAdres address;
    map.GetAddress(map.Objects()[std::size_t(building)], address);
    showObject(map, building);
    clickOn(map, building);

    const TzAPIBalloon* balloon = window->Balloon->Balloon();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->Visible());
    ASSERT_FALSE(balloon->Prompt.isEmpty());
    EXPECT_EQ(balloon->Prompt.front(), QStringLiteral("Адрес: ") + address.Street + QStringLiteral(", ") + address.House);
    EXPECT_EQ(balloon->BackGroundColor, QColor(0xBC, 0xD9, 0xF2));
    const QWidget* shown = balloon->Window();
    ASSERT_TRUE(shown && shown->isVisible());

    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, map.rect().center());
    EXPECT_FALSE(window->Balloon->Balloon()->Visible());
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, map.rect().center());
}

TEST_F(MapHandlers, DragOnBothAxesSelectsNothingOneAxisIsAClick)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    const std::vector<AdrRow> rows = addresses(town);
    const int index = buildingWith(map, rows, 1);
    ASSERT_GE(index, 0);
    showObject(map, index);
    const std::vector<int> before = resultIds(town);

    clickOn(map, index, {3, 2});
    EXPECT_EQ(window->MapEvents->ClickedIndex, -1);
    EXPECT_EQ(resultIds(town), before);

    // Moved along one axis only: the release still counts as a click.
    showObject(map, index);
    clickOn(map, index, {0, 0.5});
    EXPECT_NE(window->MapEvents->ClickedIndex, -1);
    EXPECT_FALSE(town.Base->Results.empty());

    // Another tool than dragging never lists anything.
    window->MapEvents->ClickedIndex = -1;
    map.SetInstrument(iMeasure);
    showObject(map, index);
    clickOn(map, index);
    EXPECT_EQ(window->MapEvents->ClickedIndex, -1);
}

TEST_F(MapHandlers, ArrowKeysScrollTwentyPixels)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    map.Options.SetLockScrollOutMap(false);
    map.setFocus();
    const float perPixel = float(100.0 / map.Scale());
    struct Case {
        Qt::Key key;
        float dx, dy;
    };
    for (const Case& c : {Case{Qt::Key_Left, -20, 0}, Case{Qt::Key_Right, 20, 0}, Case{Qt::Key_Up, 0, -20},
                          Case{Qt::Key_Down, 0, 20}}) {
        const float x = map.XWind(), y = map.YWind();
        QTest::keyClick(&map, c.key);
        EXPECT_NEAR(map.XWind(), x + c.dx * perPixel, perPixel / 100) << c.key;
        EXPECT_NEAR(map.YWind(), y + c.dy * perPixel, perPixel / 100) << c.key;
    }
    // The zoom keys run the zoom buttons' handlers while the buttons are enabled.
    for (const Qt::Key in : {Qt::Key_PageUp, Qt::Key_Plus, Qt::Key_Equal}) {
        const double before = map.Scale();
        QTest::keyClick(&map, in);
        EXPECT_GT(map.Scale(), before) << in;
        const double zoomed = map.Scale();
        QTest::keyClick(&map, Qt::Key_PageDown);
        EXPECT_LT(map.Scale(), zoomed) << in;
    }
    const double before = map.Scale();
    QTest::keyClick(&map, Qt::Key_Minus);
    EXPECT_LT(map.Scale(), before);
    window->MapTools->sbZoomIn->setEnabled(false);
    const double atMinus = map.Scale();
    QTest::keyClick(&map, Qt::Key_PageUp);
    EXPECT_EQ(map.Scale(), atMinus);
}

TEST_F(MapHandlers, CursorsScrollingAndMeasuring)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    int cursor = 1020;
    bool active = false;
    map.OnCursorChange(cursor, active);
    EXPECT_EQ(cursor, 0);
    EXPECT_TRUE(active);
    cursor = 1003;
    active = false;
    map.OnCursorChange(cursor, active);
    EXPECT_EQ(cursor, 1003);
    EXPECT_FALSE(active);

    map.OnBeforeScroll(map);
    EXPECT_TRUE(window->MapEvents->Scrolling);
    map.OnMouseLeave(map);
    EXPECT_FALSE(window->MapEvents->Scrolling);

    QString text = QStringLiteral("as the map wrote it");
    map.OnMeasure(map, 1234.56, 56.78, text);
    EXPECT_EQ(window->MapTools->fMeasureResult->lSumm->text(), QStringLiteral("1 234.5 м"));
    EXPECT_EQ(window->MapTools->fMeasureResult->lLast->text(), QStringLiteral("56.7 м"));
    EXPECT_EQ(text, QStringLiteral("as the map wrote it"));
}

TEST_F(MapHandlers, ClickOnACityLabelOfTheRegionMapOffersToOpenIt)
{
    TTown& regionTown = open(0);
    regionTown.IsRegion = true; // as the load list marks the region base
    TGeovant& map = *regionTown.Map;
    const QString other = region->cities[1].name;
    // A text of the region map, on top where it lies, names the other city
    // as its town.
    int label = -1;
    for (int i = 0; i < int(map.Objects().size()) && label < 0; ++i) {
        TZYBMapObjectMem& o = map.Objects()[std::size_t(i)];
        if (o.Kind != cText)
            continue;
        const qint32 type = o.TypeCode;
        o.TypeCode = 33;
        if (map.LocateAt((o.Frame[0].X + o.Frame[2].X) / 2, (o.Frame[0].Y + o.Frame[2].Y) / 2) == i)
            label = i;
        else
            o.TypeCode = type;
    }
    ASSERT_GE(label, 0);
    map.Towns().Add(other, 7);
    TZYBMapObjectMem& text = map.Objects()[std::size_t(label)];
    text.HasAddress = 1;
    text.Address = std::make_shared<TZybMapAddress>();
    text.Address->TownId = 7;

    QStringList asked;
    bool answer = false;
    window->MapEvents->AskQuestion = [&](const QString& question, const QString& title) {
        asked << title + u'|' + question;
        return answer;
    };
    const std::vector<int> before = resultIds(regionTown);
    centreObject(map, label);
    clickOn(map, label);
    ASSERT_EQ(window->MapEvents->ClickedIndex, label);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Подтверждение|Открыть карту ") + map.BufferTown
                                 + QStringLiteral(" в отдельной вкладке?")});
    EXPECT_TRUE(platform::sameText(map.BufferTown, other));
    EXPECT_EQ(dm.World.Current, regionTown.Id); // No: nothing else happens
    EXPECT_EQ(resultIds(regionTown), before);
    EXPECT_TRUE(map.BlinkList().empty());

    answer = true;
    centreObject(map, label);
    clickOn(map, label);
    EXPECT_EQ(asked.size(), 2);
    TTown* opened = dm.World.Town(dm.World.Current);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Name, other);
    EXPECT_TRUE(opened->Loaded);
    passSplash(*opened);

    // A label naming no known city asks nothing.
    window->Towns->spcTowns->setCurrentWidget(regionTown.TabSheet);
    ASSERT_EQ(dm.World.Current, regionTown.Id);
    map.Towns().Add(QStringLiteral("Нигдеград"), 8);
    text.Address->TownId = 8;
    centreObject(map, label);
    ASSERT_TRUE(map.isEnabled());
    clickOn(map, label);
    EXPECT_EQ(window->MapEvents->ClickedIndex, label);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(dm.World.Current, regionTown.Id);
}

// Typing on a Russian layout: the key codes say little, the texts count.
void typeKeys(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

TEST_F(MapHandlers, StreetAndHousePickersShowTheChoiceOnTheMap)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const std::vector<AdrRow> rows = addresses(town);
    const int house = buildingWith(map, rows, 1);
    ASSERT_GE(house, 0);
    TAdres address;
    map.GetAddress(map.Objects()[std::size_t(house)], address);
    // The directory's spelling of the street, as the list shows it.
    const auto dirStreet = std::find_if(town.Base->Streets.begin(), town.Base->Streets.end(),
                                        [&](const TStreet& s) { return platform::sameText(s.Name, address.Street); });
    ASSERT_NE(dirStreet, town.Base->Streets.end());
    const QString streetName = dirStreet->Name;
    // The street's line carries it on the map.
    const qint16 streetId = map.Objects()[std::size_t(house)].Address->StreetId;
    std::vector<int> lines;
    for (int i = 0; i < int(map.Objects().size()); ++i) {
        const TZYBMapObjectMem& o = map.Objects()[std::size_t(i)];
        if (o.Kind == cLine && o.HasAddress && o.Address && o.Address->StreetId == streetId)
            lines.push_back(i);
    }
    ASSERT_FALSE(lines.empty());

    // Typed: the list opens; Down goes into it; Up on its first line goes back.
    window->Search->sEStreet->setFocus();
    typeKeys(window->Search->sEStreet, streetName);
    ASSERT_TRUE(window->Search->sLStreetBox->isVisible());
    ASSERT_GE(window->Search->sLStreetBox->count(), 1);
    QTest::keyClick(window->Search->sEStreet, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), window->Search->sLStreetBox);
    EXPECT_EQ(window->Search->sLStreetBox->currentRow(), 0);
    QTest::keyClick(window->Search->sLStreetBox, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), window->Search->sEStreet);

    // Enter in the box chooses the line: the street shows and blinks.
    QTest::keyClick(window->Search->sEStreet, Qt::Key_Return);
    EXPECT_FALSE(window->Search->sLStreetBox->isVisible());
    EXPECT_EQ(window->Search->sEStreet->value(), streetName);
    EXPECT_EQ(town.Find->Street, streetName);
    EXPECT_EQ(map.BlinkList(), lines);
    EXPECT_FALSE(dirStreet->Houses.empty());
    if (dirStreet->Houses.size() > 1) {
        EXPECT_EQ(QApplication::focusWidget(), window->Search->sENumber);
    }

    // The house list: typed, Down into it, Enter takes the house, shows it
    // and runs the search for street and house.
    window->Search->sENumber->setFocus();
    const QString number = platform::trimText(address.House);
    typeKeys(window->Search->sENumber, number);
    ASSERT_TRUE(window->Search->sLNumberBox->isVisible());
    QTest::keyClick(window->Search->sENumber, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), window->Search->sLNumberBox);
    const QString chosen = window->Search->sLNumberBox->item(0)->text();
    QTest::keyClick(window->Search->sLNumberBox, Qt::Key_Return);
    EXPECT_FALSE(window->Search->sLNumberBox->isVisible());
    EXPECT_EQ(window->Search->sENumber->value(), chosen);
    map.FindAddress(-1, QString(), address.Street, chosen);
    EXPECT_EQ(map.BlinkList(), map.FoundObjects);
    EXPECT_FALSE(map.BlinkList().empty());
    const std::set<int> expected = organisationsAt(rows, {{streetName, chosen}});
    const std::vector<int> ids = resultIds(town);
    // The search also wants a rubric; every found organisation is at the house.
    for (const int id : ids)
        EXPECT_TRUE(expected.count(id)) << id;
    EXPECT_FALSE(ids.empty());

    // Escape in the house list empties the box and closes the list.
    window->Search->sENumber->setFocus();
    window->Search->sENumber->clear();
    typeKeys(window->Search->sENumber, number.left(1));
    ASSERT_TRUE(window->Search->sLNumberBox->isVisible());
    QTest::keyClick(window->Search->sENumber, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), window->Search->sLNumberBox);
    QTest::keyClick(window->Search->sLNumberBox, Qt::Key_Escape);
    EXPECT_FALSE(window->Search->sLNumberBox->isVisible());
    EXPECT_TRUE(window->Search->sENumber->value().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window->Search->sENumber);
}

} // namespace
