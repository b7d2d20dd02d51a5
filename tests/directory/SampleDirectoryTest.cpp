/*
 * Checks a generated sample directory against the readers. Once per suite a small sample region is
 * written into a temporary folder. Each test then connects a fresh TDataModule1 to the second
 * city's info and user databases, through a TTown with new Base, History and Options. The tests
 * cover the lists the builders fill, the kinds of working hours, address links into the city map,
 * user comments, the links between database rows, every city's splash panels and whether the data
 * reads like a real town's.
 */
#include "directory/DataModule.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/SampleStreets.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

class SampleDirectory : public ::testing::Test {
protected:
    // The folder and region are static and shared by every test in the suite; they are made once
    // here and deleted in TearDownTestSuite, so generation runs only once for all tests.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        region = new sample::SampleRegion;
        QString error;
        // The generator fills region, which the tests then use to predict counts, streets and map
        // options.
        ASSERT_TRUE(sample::makeSampleFolder({folder->path(), {}, sample::SampleSize::Small, 11}, region, &error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete region;
        delete folder;
    }

    void SetUp() override
    {
        // at(1) needs at least two cities and throws otherwise; the per-test checks read this
        // city.
        city = &region->cities.at(1);
        town.Folder = QDir(folder->path()).filePath(city->folder);
        // New objects for each test, so history and lists never carry over from one test to the
        // next.
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        town.Options = std::make_unique<TOptions>();
        ASSERT_TRUE(dm.ConnectInfo(town));
        ASSERT_TRUE(dm.ConnectUser(town));
    }

    static QTemporaryDir* folder;
    static sample::SampleRegion* region;
    const sample::SampleCity* city = nullptr;
    TDataModule1 dm;
    TTown town;
};

QTemporaryDir* SampleDirectory::folder = nullptr;
sample::SampleRegion* SampleDirectory::region = nullptr;

TEST_F(SampleDirectory, BuildersFillTheLists)
{
    // Opening the lists leaves one snapshot in the history, hence Top is 0, and the counts are
    // compared with what the generator planned.
    dm.OpenCityLists(town);
    dm.QMain.open();
    const TBase& base = *town.Base;
    EXPECT_GE(base.Topics.size(), 40u);
    EXPECT_EQ(base.Streets.size(), sample::planStreets(*region, *city).streets.size());
    EXPECT_EQ(base.UserTopics.size(), 5u);
    EXPECT_FALSE(base.Bookmarks.empty());
    EXPECT_EQ(static_cast<int>(base.Results.size()), sample::organisationCount(*region, *city));
    EXPECT_GE(base.Results.size(), 200u);
    for (const auto& m : base.Results) {
        ASSERT_TRUE(m);
        EXPECT_FALSE(m->Main->Title.isEmpty());
        EXPECT_FALSE(m->Main->Ids.empty());
    }
    EXPECT_EQ(town.History->Top, 0);
}

TEST_F(SampleDirectory, WorkingHoursOfEveryKind)
{
    town.Base->LoadWorkTimes(dm.ADOConnection1);
    const TWorkTimes& all = town.Base->WorkTimes;
    ASSERT_GE(all.size(), 7u);
    // Each flag records that at least one day of some work time has that kind: all-time hours, a
    // day off, hours past midnight (end before start), or a lunch strictly inside the hours.
    bool allTime = false, acrossMidnight = false, dayOff = false, lunch = false;
    for (const auto& w : all) {
        allTime |= w->AllTime;
        for (const TWorkDay& d : w->Days) {
            dayOff |= !d.Active;
            acrossMidnight |= d.Active && d.End < d.Start;
            lunch |= d.Active && d.LunchActive && d.LunchStart > d.Start && d.LunchEnd < d.End;
        }
    }
    EXPECT_TRUE(allTime);
    EXPECT_TRUE(acrossMidnight);
    EXPECT_TRUE(dayOff);
    EXPECT_TRUE(lunch);
    EXPECT_EQ(workTimeSeconds(all.front()->Days[0].Start) % 1800, 0); // on the half hour exactly
}

TEST_F(SampleDirectory, AddressesPointAtTheirBuildings)
{
    // The map the city is drawn from, and the names of its streets by id.
    const TZybMapContent map = MakeSampleMap(sample::sampleMapOptions(*region, *city));
    // Street names by id from the same generated map, to compare with the names stored in the
    // addresses.
    std::map<int, QString> streetNames;
    for (const TZybDictEntry& s : map.Streets)
        streetNames[s.Id] = s.Name;

    town.Base->LoadWorkTimes(dm.ADOConnection1);
    // Up to five organisations with three or more addresses on listed streets, lowest ids first;
    // the details loader must then give exactly three addresses each.
    const platform::DbDataset several = dm.ADOConnection1.query(
        QStringLiteral("SELECT Id_Main FROM Adr WHERE Id_Street IN (SELECT id FROM Streets) GROUP BY Id_Main "
                       "HAVING count(*) >= 3 ORDER BY Id_Main LIMIT 5"));
    ASSERT_FALSE(several.isEmpty());
    std::set<QString> kinds;
    int checked = 0;
    for (int r = 0; r < several.recordCount(); ++r) {
        TMain m;
        m.Id = several.row(r).field(0).asInt();
        ASSERT_TRUE(dm.LoadMainDetails(town, m));
        ASSERT_EQ(m.Addresses.size(), 3u);
        for (const TAdr& a : m.Addresses) {
            // IdMap must be set and index map.Objects, and the building there must carry the same
            // street and house number as the address.
            ASSERT_TRUE(a.IdMap.isValid());
            ASSERT_LT(a.IdMap.Value, static_cast<int>(map.Objects.size()));
            const TZYBMapObjectMem& building = map.Objects[static_cast<std::size_t>(a.IdMap.Value)];
            ASSERT_TRUE(building.HasAddress && building.Address);
            EXPECT_EQ(streetNames[building.Address->StreetId], a.Street);
            EXPECT_EQ(building.Address->House.Text(), a.Number);
            EXPECT_FALSE(a.Phones.empty());
            ++checked;
        }
    }
    EXPECT_GE(checked, 3);

    // Every phone kind the generator uses must appear somewhere in the city's Phones table.
    const platform::DbDataset phoneKinds = dm.ADOConnection1.query(QStringLiteral("SELECT DISTINCT Kind FROM Phones"));
    for (int r = 0; r < phoneKinds.recordCount(); ++r)
        kinds.insert(phoneKinds.row(r).field(0).asText());
    for (const char16_t* k : sample::SamplePhoneKinds)
        EXPECT_TRUE(kinds.count(QString::fromUtf16(k))) << QString::fromUtf16(k).toStdString();
}

TEST_F(SampleDirectory, CommentsOfTheUserLoadWithTheDetails)
{
    const platform::DbDataset comments =
        dm.ADOUserConnection.query(QStringLiteral("SELECT id_main, comment FROM additional ORDER BY id"));
    ASSERT_FALSE(comments.isEmpty());
    TMain m;
    // The first comment row of the user database. Its organisation is marked Commented, as a card
    // with a comment is, and the loaded comment must match.
    m.Id = comments.field(QStringLiteral("id_main")).asInt();
    m.Commented = true;
    ASSERT_TRUE(dm.LoadMainDetails(town, m));
    EXPECT_EQ(m.Comment, comments.field(QStringLiteral("comment")).asText());
}

} // namespace

namespace {

// The rules the city databases keep and the readers rely on: no dangling
// links, and map indexes inside the city map's buildings.
TEST_F(SampleDirectory, DatabaseKeepsItsLinks)
{
    // count runs a scalar query on the info database; zero is a DbValue, so each comparison is
    // between database values.
    const auto count = [&](const char* sql) { return dm.ADOConnection1.scalar(QString::fromUtf8(sql)); };
    const platform::DbValue zero(0);
    // An address may name only a listed street or the sample's unlisted street id.
    EXPECT_EQ(dm.ADOConnection1.scalar(QStringLiteral("SELECT count(*) FROM Adr WHERE Id_Street NOT IN "
                                                      "(SELECT id FROM Streets) AND Id_Street <> ?"),
                                       {sample::SampleUnlistedStreetId}),
              zero);
    EXPECT_EQ(count("SELECT count(*) FROM Adr WHERE Id_Main NOT IN (SELECT Id FROM Main)"), zero);
    EXPECT_EQ(count("SELECT count(*) FROM Phones WHERE Id_Adr NOT IN (SELECT Id FROM Adr)"), zero);
    EXPECT_EQ(count("SELECT count(*) FROM Jumps WHERE Id_Topic NOT IN (SELECT id FROM Topics)"), zero);
    EXPECT_EQ(count("SELECT count(*) FROM Adr WHERE id_worktime IS NOT NULL AND id_worktime NOT IN (SELECT id FROM worktime)"),
              zero);
    const int buildings = sample::planStreets(*region, *city).objectCount;
    // Map indexes must run from 0 to the planned building count minus one.
    EXPECT_EQ(dm.ADOConnection1.scalar(QStringLiteral("SELECT count(*) FROM Adr WHERE id_Map < 0 OR id_Map >= ?"), {buildings}),
              zero);
    // Organisations without rubrics exist, so that the card of one can be tested.
    EXPECT_NE(count("SELECT count(*) FROM Main WHERE Id NOT IN (SELECT Id_Main FROM Jumps)"), zero);
    EXPECT_NE(count("SELECT count(*) FROM discont"), zero);
    // Addresses on a street the list lacks, with telephones, which the search and the cards leave out.
    EXPECT_NE(dm.ADOConnection1.scalar(QStringLiteral("SELECT count(*) FROM Adr JOIN Phones ON Phones.Id_Adr = Adr.Id "
                                                      "WHERE Adr.Id_Street = ?"),
                                       {sample::SampleUnlistedStreetId}),
              zero);
}

} // namespace

// Every city's splash gets four distinct panels of the picture frames' size,
// each leading to an organisation of its kind when the city has one.
TEST_F(SampleDirectory, SplashPanelsOfEveryCityLeadToTheirOrganisations)
{
    const QStringList kinds{QStringLiteral("Аптека"), QStringLiteral("Такси"), QStringLiteral("Мебельный салон"),
                            QStringLiteral("Кафе")};
    for (const sample::SampleCity& c : region->cities) {
        SCOPED_TRACE(c.folder.toStdString());
        platform::DbConnection db;
        db.open(QDir(folder->path()).filePath(c.folder + QStringLiteral("/info.db")), platform::DbMode::Read);
        // Rows come in insertion order, so row i is the panel for kinds[i].
        platform::DbDataset rows = db.query(QStringLiteral("SELECT File, id_main FROM splash ORDER BY rowid"));
        ASSERT_EQ(rows.recordCount(), 4);
        std::set<QByteArray> pictures;
        int linked = 0;
        for (int i = 0; i < 4; ++i, rows.next()) {
            const QByteArray file = rows.field(QStringLiteral("File")).asBlob();
            pictures.insert(file);
            const QImage image = QImage::fromData(file, "PNG");
            EXPECT_EQ(image.size(), QSize(260, 120)) << i;
            const int id = rows.field(QStringLiteral("id_main")).asInt();
            // An id below 1 means the panel leads to no organisation, as when the city has none of
            // that kind.
            if (id < 1)
                continue;
            ++linked;
            const QString title =
                db.query(QStringLiteral("SELECT Title FROM Main WHERE Id = ?"), {id}).field(QStringLiteral("Title")).asText();
            EXPECT_TRUE(title.startsWith(kinds[i])) << title.toStdString();
        }
        EXPECT_EQ(pictures.size(), 4u);
        EXPECT_GE(linked, 2);
    }
}

// The sample reads as a real town's directory: a rubric lists organisations
// of a few trades that belong together, only a night club is open until the
// morning, an office is on a floor its house has, a flat on offer is in a
// house of as many floors as the map's, and the town's numbers are written
// alike, the long-distance ones with the town's own code.
TEST_F(SampleDirectory, TheDirectoryReadsAsATownsDoes)
{
    platform::DbConnection& db = dm.ADOConnection1;
    const TZybMapContent map = MakeSampleMap(sample::sampleMapOptions(*region, *city));
    // Floors of a building from its map height, rounded: a height of 3.0 gives 5.
    const auto floorsOf = [&](int mapIndex) {
        return int(std::lround(map.Objects.at(static_cast<std::size_t>(mapIndex)).Height / 0.6));
    };

    // A title's kind: what precedes the name in quotes or the number, or a
    // company's form, whatever form it is.
    std::map<QString, std::set<QString>> kinds;
    platform::DbDataset listed = db.query(
        QStringLiteral("SELECT Topics.Name AS rubric, Main.Title AS title FROM Jumps JOIN Topics ON Topics.id = Jumps.Id_Topic "
                       "JOIN Main ON Main.Id = Jumps.Id_Main WHERE Topics.id <> ?"),
        {sample::SampleDiscountRubricId});
    for (; !listed.eof(); listed.next()) {
        const QString title = listed.field(QStringLiteral("title")).asText();
        // A title such as Аптека №3 gives the kind Аптека. A title with neither marker falls back
        // to its first word, and the three company forms count as one kind.
        QString kind = title.section(QRegularExpression(QStringLiteral(" «| №")), 0, 0);
        if (kind == title)
            kind = title.section(u' ', 0, 0);
        if (kind == u"ООО" || kind == u"АО" || kind == u"ИП")
            kind = QStringLiteral("company");
        kinds[listed.field(QStringLiteral("rubric")).asText()].insert(kind);
    }
    // At least 40 rubrics, each gathering organisations of at most four kinds.
    ASSERT_GE(kinds.size(), 40u);
    for (const auto& [rubric, of] : kinds)
        EXPECT_LE(of.size(), 4u) << rubric.toStdString() << ": " << QStringList(of.begin(), of.end()).join(u',').toStdString();

    // Over every city: a town has few night clubs.
    QStringList untilMorning;
    // One condition per weekday column prefix: the day is active, its end is before its start so
    // the hours cross midnight, and it ends at 4:00 or later, written as a fraction of the day.
    for (const char* day : {"pn", "vt", "sr", "ch", "pt", "sb", "vs"})
        untilMorning << QStringLiteral("(w.%1active <> 0 AND w.%1end < w.%1start AND w.%1end >= 4.0 / 24)").arg(QLatin1String(day));
    int late = 0;
    // Every city's database is searched, not just the connected one. Each hit must be a night
    // club, and at least one hit is needed over all cities.
    for (const sample::SampleCity& c : region->cities) {
        platform::DbConnection other;
        other.open(QDir(folder->path()).filePath(c.folder + QStringLiteral("/info.db")), platform::DbMode::Read);
        const platform::DbDataset open = other.query(
            QStringLiteral("SELECT Title FROM Main WHERE Id IN "
                           "(SELECT Adr.Id_Main FROM Adr JOIN worktime w ON w.id = Adr.id_worktime WHERE %1)")
                .arg(untilMorning.join(QStringLiteral(" OR "))));
        for (int i = 0; i < open.recordCount(); ++i, ++late)
            EXPECT_TRUE(open.row(i).field(0).asText().startsWith(QStringLiteral("Ночной клуб")))
                << open.row(i).field(0).asText().toStdString();
    }
    EXPECT_GT(late, 0);

    platform::DbDataset floors =
        db.query(QStringLiteral("SELECT Adr_Post, id_Map FROM Adr WHERE Adr_Post LIKE '% этаж' OR Adr_Post LIKE 'офис %'"));
    ASSERT_FALSE(floors.isEmpty());
    // An office or floor must be in a house of two or more floors, and a stated floor, such as 3
    // in 3 этаж, must not exceed the floors of its house.
    for (; !floors.eof(); floors.next()) {
        const QString post = floors.field(QStringLiteral("Adr_Post")).asText();
        const int house = floorsOf(floors.field(QStringLiteral("id_Map")).asInt());
        EXPECT_GE(house, 2) << post.toStdString();
        if (post.endsWith(QStringLiteral(" этаж"))) {
            EXPECT_LE(post.section(u' ', 0, 0).toInt(), house) << post.toStdString();
        }
    }

    platform::DbConnection ndv;
    ndv.open(QDir(town.Folder).filePath(QStringLiteral("ndv.db")), platform::DbMode::Read);
    // Offers whose map index lies inside this city's map. A komnat of 0 must give the house's
    // floor count alone; otherwise etazh reads floor/floors, e.g. 3/5 in a five-floor house, and
    // both parts are checked against the map.
    platform::DbDataset offers = ndv.query(QStringLiteral("SELECT komnat, etazh, id_map FROM nedv WHERE id_map < ?"),
                                           {int(map.Objects.size())});
    int flats = 0;
    for (; !offers.eof(); offers.next()) {
        const QString etazh = offers.field(QStringLiteral("etazh")).asText();
        const int house = floorsOf(offers.field(QStringLiteral("id_map")).asInt());
        if (offers.field(QStringLiteral("komnat")).asInt() == 0) {
            EXPECT_EQ(etazh, QString::number(house));
            continue;
        }
        ++flats;
        EXPECT_EQ(etazh.section(u'/', 1).toInt(), house) << etazh.toStdString();
        EXPECT_LE(etazh.section(u'/', 0, 0).toInt(), house) << etazh.toStdString();
    }
    EXPECT_GE(flats, 100);

    const QString code = db.query(QStringLiteral("SELECT PhoneKode FROM Town")).field(0).asText();
    ASSERT_EQ(code.size(), 4);
    platform::DbDataset numbers = db.query(QStringLiteral("SELECT Kind, Phone FROM Phones WHERE Kind IN ('т', 'ф', 'i')"));
    ASSERT_FALSE(numbers.isEmpty());
    for (; !numbers.eof(); numbers.next()) {
        const QString number = numbers.field(QStringLiteral("Phone")).asText();
        // A long-distance number (kind i) that starts with 8 and the four-character town code
        // loses those five characters; with code 3452, 83452123456 leaves 123456. What remains
        // must be six digits starting with 2 to 7.
        const QString local = numbers.field(QStringLiteral("Kind")).asText() == u"i" && number.startsWith(u'8' + code)
                                  ? number.mid(5)
                                  : number;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[2-7][0-9]{5}$")).match(local).hasMatch()) << number.toStdString();
    }
}
