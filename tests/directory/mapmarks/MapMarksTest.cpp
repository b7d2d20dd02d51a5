// The logos and pins a city map carries, put through the map's edit buffer on
// a small map of buildings, with the logo tables of an info.db of their own.
#include "directory/DataModule.h"
#include "directory/mapmarks/MapLogos.h"
#include "directory/mapmarks/MapPins.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using platform::DbConnection;
using platform::DbMode;

namespace {

// Encodes an 8 x 4 magenta image in the given format. As RGB the fill is 0xFF00FF, which the
// fixed-layer test expects as the transparent colour, and the BMP version starts with "BM".
QByteArray picture(const char* format)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return bytes;
}

// Wraps one TMain as a search result, where memo fills Memo and article fills FileName. In the pin
// tests, a plain result gets plane 50 "F-1", a pin with a memo but no article 52 "I-1", and a pin
// with an article among its results 51 "!-1".
TResultPtr organisation(int id, const QString& title, std::vector<int> objects, bool memo = false, bool article = false)
{
    auto m = std::make_shared<TMain>();
    m->Id = id;
    m->Title = title;
    m->Ids = std::move(objects);
    m->Memo = memo ? QStringLiteral("Описание") : QString();
    m->FileName = article ? QStringLiteral("statja.chm") : QString();
    return MakeResult(m);
}

// Every test gets a fresh temporary folder with its own info.db and a map holding three buildings,
// so indices and object counts start out the same in each test.
class MapMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DbConnection info;
        // Create mode makes the file in the empty temporary folder, so the tables below are the
        // only logo data the loading functions find.
        info.open(dir.filePath(QStringLiteral("info.db")), DbMode::Create);
        // The logo_kord row with id_logo 77 has no matching logo row, so it produces nothing.
        // logo_p places a note for Main id 7 at (230, 70) with its anchor at (200, 100). logo_r
        // gives result-logo spots for ids 5 and 9, the first with fractional coordinates.
        info.execScript(QStringLiteral(R"(
CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT, Color INTEGER, ids TEXT);
INSERT INTO Main VALUES (5, 'Банк «Заря»', '', NULL, '', '', 0, '0;');
INSERT INTO Main VALUES (7, 'Аптека «Лотос»', '', NULL, '', '', 0, '1;');
INSERT INTO Main VALUES (9, 'Кафе «Уют»', '', NULL, '', '', 0, '2;');
CREATE TABLE logo (id INTEGER PRIMARY KEY, id_main INTEGER, file BLOB);
CREATE TABLE logo_kord (x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, x0 INTEGER, y0 INTEGER, x4 INTEGER,
                        y4 INTEGER, id_logo INTEGER);
CREATE TABLE logo_p (x0 INTEGER, y0 INTEGER, x1 INTEGER, y1 INTEGER, icon INTEGER);
CREATE TABLE logo_r (icon INTEGER, x1 REAL, y1 REAL);
INSERT INTO logo_kord VALUES (110, 20, 174, 48, 100, 100, 110, 48, 1);
INSERT INTO logo_kord VALUES (300, 20, 364, 48, 300, 100, 300, 48, 77);
INSERT INTO logo_kord VALUES (500, 20, 564, 48, 500, 100, 500, 48, 2);
INSERT INTO logo_p VALUES (200, 100, 230, 70, 7);
INSERT INTO logo_r VALUES (5, 120.5, 80.25);
INSERT INTO logo_r VALUES (9, 320, 80);
)"));
        // Logo 1 belongs to Main 5 and is stored as BMP, while logo 2 belongs to Main 9 and is
        // stored as PNG, so one picture needs conversion and the other does not.
        info.exec(QStringLiteral("INSERT INTO logo VALUES (1, 5, ?)"), {picture("BMP")});
        info.exec(QStringLiteral("INSERT INTO logo VALUES (2, 9, ?)"), {picture("PNG")});

        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        // Folder, Base and History are all filled before ConnectInfo, and the assert stops the
        // test if the connection fails.
        ASSERT_TRUE(dm.ConnectInfo(town));

        map.SetInstrument(iDragMap);
        // The centres are (100, 100), (300, 100) and (500, 100), which match the x0, y0 anchors in
        // logo_kord, so each fixed logo's line starts at a building's centre.
        for (int i = 0; i < 3; ++i)
            buildings.push_back(addBuilding(100.0f + 200 * i, 100.0f));
    }

    // A 40 x 30 building whose centre is (x, y).
    int addBuilding(float x, float y)
    {
        map.AppendObject();
        map.Buffer.Kind = cPolygon;
        map.Buffer.Plane = 10;
        map.Buffer.TypeCode = 14;
        map.SetBufferPoint(0, x - 20, y - 15);
        map.SetBufferPoint(1, x + 20, y - 15);
        map.SetBufferPoint(2, x + 20, y + 15);
        map.SetBufferPoint(3, x - 20, y + 15);
        // The count is read before PostObject, so it is the index the posted building is expected
        // to receive.
        const int index = map.GetObjectCount();
        map.PostObject();
        return index;
    }

    // object() takes a map index as stored in the results and pin lists. pin(i) goes through
    // PinNotes[i].Value, and base() dereferences the Base created in SetUp.
    const TZYBMapObjectMem& object(int index) const { return map.Objects()[std::size_t(index)]; }
    const TZYBMapObjectMem& pin(int i) const { return object(base().PinNotes[std::size_t(i)].Value); }
    TBase& base() const { return *town.Base; }

    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    TGeovant map;
    std::vector<int> buildings;
};

TEST_F(MapMarks, APinStandsOnTheCentreOfEveryObjectOfTheResults)
{
    const int b0 = buildings[0], b1 = buildings[1], b2 = buildings[2];
    // The last three results test what is left out. b2 already has a pin and gets no second one,
    // 999 and -1 name no object, and the result with InArea false is skipped, so b0's pin lists
    // only id 5.
    base().Results = {organisation(5, QStringLiteral("Банк"), {b0, b1}, true),
                      organisation(7, QStringLiteral("Аптека"), {b1}, true, true),
                      organisation(9, QStringLiteral("Кафе"), {b2}),
                      // A plain pin that an organisation with a note joins later.
                      organisation(11, QStringLiteral("Кинотеатр"), {b2}, true),
                      // An object index the map does not have gets no pin.
                      organisation(13, QStringLiteral("Вне карты"), {999, -1}),
                      organisation(15, QStringLiteral("Вне области"), {b0})};
    base().Results.back()->InArea = false;
    PinResults(base(), map);

    // There are three pins, one per distinct building, in the order the buildings first appear in
    // the results.
    ASSERT_EQ(base().PinCount, 3);
    EXPECT_EQ(base().PinTargets, (std::vector<TMapObjectIndex>{TMapObjectIndex(b0), TMapObjectIndex(b1), TMapObjectIndex(b2)}));
    ASSERT_EQ(base().PinNotes.size(), 3u);
    struct Want {
        int target;
        const char* text;
        const char* icon;
        int plane;
    };
    // Each pin's text lists the ids on its building in result order, each followed by ";". On b2,
    // the plain 9 comes first, and 11 with its memo lifts the pin to 52.
    const Want wants[] = {{b0, "5;", "I-1", 52}, {b1, "5;7;", "!-1", 51}, {b2, "9;11;", "I-1", 52}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TZYBMapObjectMem& note = pin(i);
        ASSERT_EQ(note.Kind, cZametka);
        ASSERT_TRUE(note.Note);
        EXPECT_EQ(note.TypeCode, PinType);
        EXPECT_EQ(note.Plane, wants[i].plane);
        EXPECT_EQ(note.Note->LibName, QStringLiteral("mirv-tl"));
        EXPECT_EQ(note.Note->IconName, QString::fromLatin1(wants[i].icon));
        EXPECT_EQ(note.Note->Text, QString::fromLatin1(wants[i].text));
        // At the building's centre.
        const TZYBMapObjectMem& b = object(wants[i].target);
        EXPECT_FLOAT_EQ(note.Note->X, b.CenterX);
        EXPECT_FLOAT_EQ(note.Note->Y, b.CenterY);
        // IsPinNote is true for a pin's map index and false for a building's index.
        EXPECT_TRUE(IsPinNote(base(), base().PinNotes[std::size_t(i)].Value));
    }
    EXPECT_FALSE(IsPinNote(base(), b0));
}

TEST_F(MapMarks, ClearingThePinsTakesTheNewerResultLogosFirst)
{
    // The fixed logos are loaded first, so before counts them, and ClearPins has to leave them in
    // place.
    LoadFixedLogos(dm, base(), map);
    const int before = map.GetObjectCount();
    base().Results = {organisation(5, QStringLiteral("Банк"), {buildings[0]}), organisation(9, QStringLiteral("Кафе"), {buildings[2]})};
    PinResults(base(), map);
    // Ids 5 and 9 each have a logo_r row, so each gets a result logo at the stored spot.
    ShowResultLogos(dm, base(), map);
    // The place of a result logo is a real number: a fraction keeps the
    // logos after it.
    ASSERT_EQ(base().ResultLogos.size(), 2u);
    const TZYBMapObjectMem& logo = object(base().ResultLogos[0].first.Value);
    EXPECT_EQ(logo.TypeCode, ResultLogoType);
    EXPECT_EQ(logo.Plane, 56);
    EXPECT_EQ(logo.Note->IconName, QStringLiteral("logo_5"));
    EXPECT_EQ(logo.Note->Text, QStringLiteral("5;"));
    EXPECT_FLOAT_EQ(logo.Note->X, 120.5f);
    EXPECT_FLOAT_EQ(logo.Note->Y, 80.25f);
    const TZYBMapObjectMem& second = object(base().ResultLogos[1].first.Value);
    EXPECT_EQ(second.Note->Text, QStringLiteral("9;"));
    EXPECT_FLOAT_EQ(second.Note->X, 320);
    EXPECT_FLOAT_EQ(second.Note->Y, 80);
    // Two pins, on b0 and b2, plus two result logos make up the four new objects.
    EXPECT_EQ(map.GetObjectCount(), before + 4);

    // Alone, as the real-estate and route views clear them.
    ClearPins(base(), map);
    EXPECT_TRUE(base().ResultLogos.empty());
    EXPECT_TRUE(base().PinNotes.empty());
    EXPECT_EQ(base().PinCount, 0);
    // The count is back to before, so exactly the four added objects were removed.
    ASSERT_EQ(map.GetObjectCount(), before);
    // Only the map's own objects and the fixed logos are left.
    for (int i = 0; i < map.GetObjectCount(); ++i)
        EXPECT_NE(object(i).TypeCode, PinType) << i;
    // A second ClearPins, with nothing pinned, removes nothing.
    ClearPins(base(), map);
    EXPECT_EQ(map.GetObjectCount(), before);
}

TEST_F(MapMarks, SelectingAPinTurnsTheOtherBackAndListsWhatStandsThere)
{
    base().Results = {organisation(5, QStringLiteral("Банк"), {buildings[0]}, true),
                      organisation(9, QStringLiteral("Кафе"), {buildings[2]})};
    PinResults(base(), map);
    const int first = base().PinNotes[0].Value, second = base().PinNotes[1].Value;

    // Selecting pin 0 lifts it from plane 52 to 55 with the "-B" icon. The click reports the pin's
    // text as Ids and its building as Target.
    TPinClick click = SelectPin(base(), map, first);
    EXPECT_EQ(click.What, TPinClick::Organisations);
    EXPECT_EQ(click.Ids, QStringLiteral("5;"));
    EXPECT_EQ(click.Target, buildings[0]);
    EXPECT_EQ(pin(0).Plane, 55);
    EXPECT_EQ(pin(0).Note->IconName, QStringLiteral("I-1-B"));

    // Selecting pin 1 returns pin 0 to plane 52 and "I-1", and lifts pin 1 from its plain 50 to
    // 53.
    click = SelectPin(base(), map, second);
    EXPECT_EQ(click.Ids, QStringLiteral("9;"));
    EXPECT_EQ(pin(0).Plane, 52);
    EXPECT_EQ(pin(0).Note->IconName, QStringLiteral("I-1"));
    EXPECT_EQ(pin(1).Plane, 53);
    EXPECT_EQ(pin(1).Note->IconName, QStringLiteral("F-1-B"));
    // A selected pin clicked again stays selected.
    SelectPin(base(), map, second);
    EXPECT_EQ(pin(1).Plane, 53);

    // Put anew for a new list, the pin on the same building gets its look back.
    ClearPins(base(), map);
    PinResults(base(), map);
    EXPECT_EQ(pin(1).Plane, 50);
    // MarkPinSelected takes a building index rather than a pin index, and selects the pin that
    // stands on that building.
    MarkPinSelected(base(), map, buildings[2]);
    EXPECT_EQ(pin(1).Plane, 53);
    EXPECT_EQ(pin(1).Note->IconName, QStringLiteral("F-1-B"));
    MarkPinSelected(base(), map, buildings[1]); // no pin there
    // b1 has no pin, so nothing changes and pin 0 stays unselected at 52.
    EXPECT_EQ(pin(0).Plane, 52);

    // A real-estate pin hands its offers on; an object that is no note, nothing.
    map.Objects()[std::size_t(second)].Plane = PinNedvPlane;
    // Once its plane is PinNedvPlane, the same pin reports Offers with its text as Ids, while a
    // building index reports Nothing.
    click = SelectPin(base(), map, second);
    EXPECT_EQ(click.What, TPinClick::Offers);
    EXPECT_EQ(click.Ids, QStringLiteral("9;"));
    EXPECT_EQ(SelectPin(base(), map, buildings[0]).What, TPinClick::Nothing);
}

TEST_F(MapMarks, APinListsTheOrganisationsItsTextNames)
{
    // Collects the Main ids of base().Results in their current order.
    const auto listed = [&] {
        std::vector<int> out;
        for (const TResultPtr& m : base().Results)
            out.push_back(m->Main->Id);
        return out;
    };
    EXPECT_EQ(ShowPinResults(dm, town, QStringLiteral("9;5;")).Outcome, TSearchOutcome::Found);
    // By title: "Банк" before "Кафе".
    EXPECT_EQ(listed(), (std::vector<int>{5, 9}));
    // The caption counts the found results and is also copied into the current history item.
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выборка по карте (2)"));
    EXPECT_EQ(town.History->Items[std::size_t(town.History->Cur)].ResultCaption, QStringLiteral("Выборка по карте (2)"));

    // Only the pieces that are ids reach the statement.
    EXPECT_EQ(ShowPinResults(dm, town, QStringLiteral("7) OR (1=1;x;9;")).Outcome, TSearchOutcome::Found);
    // Of the pieces "7) OR (1=1", "x" and "9", only "9" is a whole number. The first piece is only
    // partly numeric and does not yield 7.
    EXPECT_EQ(listed(), std::vector<int>{9});
    // An empty text gives NothingFound and a caption with a count of 0.
    EXPECT_EQ(ShowPinResults(dm, town, QString()).Outcome, TSearchOutcome::NothingFound);
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выборка по карте (0)"));
}

TEST_F(MapMarks, TheFixedLayerHasThePicturesAndNotesOfTheLogoTables)
{
    // first is the object count before loading, so the new objects sit at first to first + 8.
    const int first = map.GetObjectCount();
    LoadFixedLogos(dm, base(), map);
    // Two pictures with a line and a dot each (the second row has no logo), a
    // note with its line and dot.
    ASSERT_EQ(map.GetObjectCount(), first + 9);
    // Each entry pairs the map index of a picture or note with a Main id. Pictures take id_main
    // from the logo table (1 → 5, 2 → 9), and the note takes logo_p.icon directly (7).
    ASSERT_EQ(base().FixedLogos.size(), 3u);
    EXPECT_EQ(base().FixedLogos[0], std::make_pair(TMapObjectIndex(first), 5));
    EXPECT_EQ(base().FixedLogos[1], std::make_pair(TMapObjectIndex(first + 3), 9));
    EXPECT_EQ(base().FixedLogos[2], std::make_pair(TMapObjectIndex(first + 6), 7));
    // LogoIds lists only the picture owners 5 and 9, not the note's 7.
    EXPECT_EQ(base().LogoIds, QStringLiteral("5;9;"));

    const TZYBMapObjectMem& p = object(first);
    EXPECT_EQ(p.Kind, cBitmap);
    EXPECT_EQ(p.Plane, 49);
    EXPECT_EQ(p.TypeCode, LogoPictureType);
    ASSERT_TRUE(p.Raster);
    // Corners 0 and 2 come from logo_kord's (x1, y1) and (x2, y2), that is (110, 20) and (174,
    // 48).
    EXPECT_EQ(p.Raster->Corners[0], (TZybMapPoint{110, 20}));
    EXPECT_EQ(p.Raster->Corners[2], (TZybMapPoint{174, 48}));
    EXPECT_EQ(p.Raster->Format, 0);
    EXPECT_EQ(p.Raster->Transparent, 1);
    // 0xFF00FF is the magenta that picture() fills the image with.
    EXPECT_EQ(p.Raster->TransparentColor, 0xFF00FF);
    EXPECT_TRUE(p.Raster->Image.startsWith("BM"));
    // A picture stored in another format becomes a bitmap of the same size.
    const QImage png = QImage::fromData(object(first + 3).Raster->Image, "BMP");
    EXPECT_EQ(png.size(), QSize(8, 4));

    const TZYBMapObjectMem& line = object(first + 1);
    const TZYBMapObjectMem& dot = object(first + 2);
    EXPECT_EQ(line.Kind, cLine);
    EXPECT_EQ(dot.Kind, cEllipse);
    for (const TZYBMapObjectMem* o : {&line, &dot}) {
        EXPECT_EQ(o->Plane, 48);
        EXPECT_EQ(o->TypeCode, LogoPictureType);
        EXPECT_EQ(o->Pen.Color, 0);
        EXPECT_EQ(o->Alpha, 255);
    }
    ASSERT_TRUE(line.Points);
    // The line runs from the anchor (x0, y0) = (100, 100) to (x4, y4) = (110, 48).
    EXPECT_EQ(*line.Points, (TZybPoints{{100, 100}, {110, 48}}));
    ASSERT_TRUE(dot.Points);
    // The dot's first point is the anchor minus 0.5 on each axis: 100 - 0.5 = 99.5.
    EXPECT_EQ(dot.Points->front(), (TZybMapPoint{99.5f, 99.5f}));

    const TZYBMapObjectMem& note = object(first + 6);
    EXPECT_EQ(note.Kind, cZametka);
    EXPECT_EQ(note.Plane, 48);
    EXPECT_EQ(note.TypeCode, LogoNoteType);
    EXPECT_EQ(note.Note->IconName, QStringLiteral("logo_7"));
    EXPECT_EQ(note.Note->Text, QStringLiteral("7;"));
    // The note stands at logo_p's (x1, y1) = (230, 70). Its line sits one plane lower, at 47, with
    // TypeCode 0, and its dot is at (200 - 0.5, 100 - 0.5).
    EXPECT_EQ(note.Note->X, 230);
    EXPECT_EQ(note.Note->Y, 70);
    EXPECT_EQ(object(first + 7).Plane, 47);
    EXPECT_EQ(object(first + 7).TypeCode, 0);
    EXPECT_EQ(object(first + 8).Points->front(), (TZybMapPoint{199.5f, 99.5f}));
}

TEST_F(MapMarks, ALogoTableThatIsMissingStopsTheLayer)
{
    DbConnection info;
    // The same file is opened read-write, so the dropped table is seen by the following
    // ConnectInfo.
    info.open(dir.filePath(QStringLiteral("info.db")), DbMode::ReadWrite);
    info.exec(QStringLiteral("DROP TABLE logo_p"));
    dm.ConnectInfo(town);
    // Loading throws DbError when it reaches the missing logo_p table.
    EXPECT_THROW(LoadFixedLogos(dm, base(), map), platform::DbError);
    EXPECT_EQ(base().FixedLogos.size(), 2u); // the pictures before it stay
    // LogoIds is still empty, because the throw comes before it is written.
    EXPECT_TRUE(base().LogoIds.isEmpty());
}

TEST(LogoIds, ResultIdsThatHaveALogoInTheirOrder)
{
    struct Case {
        const char* ids;
        const char* logoIds;
        const char* kept;
    };
    // FilterLogoIds keeps each ";"-ended id of the first text that also appears as a whole
    // ";"-ended piece of the second, in the order of the first. For example, "5;7;9;" against
    // "9;5;" keeps 5, drops 7 and keeps 9, and the empty pieces in ";;7;" match nothing.
    const Case cases[] = {
        {"5;7;9;", "9;5;", "5;9;"},
        {"5;7;", "", ""},
        {"15;", "5;", ""},   // a part of an id is no match
        {"5;", "15;5;", "5;"},
        {"", "5;", ""},
        {"5;7;", "7;5", "7;"}, // the text after the last ";" is no id
        {"5;7;", ";;7;", "7;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterLogoIds(QString::fromLatin1(c.ids), QString::fromLatin1(c.logoIds)), QString::fromLatin1(c.kept))
            << c.ids << " / " << c.logoIds;
}

TEST(PinIcons, TheIconFollowsThePlane)
{
    // The selected planes 53 to 55 show the icons of planes 50 to 52 with "-B" added.
    EXPECT_EQ(PinIcon(50), QStringLiteral("F-1"));
    EXPECT_EQ(PinIcon(51), QStringLiteral("!-1"));
    EXPECT_EQ(PinIcon(52), QStringLiteral("I-1"));
    EXPECT_EQ(PinIcon(53), QStringLiteral("F-1-B"));
    EXPECT_EQ(PinIcon(54), QStringLiteral("!-1-B"));
    EXPECT_EQ(PinIcon(55), QStringLiteral("I-1-B"));
}

} // namespace
