/*
 * Tests the real-estate queries and lists by building sample or hand-written ndv.db files in a
 * temporary folder and connecting them through TDataModule1. The search test loads all offers
 * once, then compares each statement that NedvSearchStatement builds with a plain filter, meets,
 * over a grid of types, district sets, room sets and price bounds. The other tests fix letter-case
 * rules for agencies, the agency list built from offer names, the errors for missing tables,
 * stable sort orders, pin id parsing, and what the sample bases contain.
 */
#include "directory/DataModule.h"
#include "directory/realestate/NedvBase.h"
#include "platform/TextUtil.h"
#include "tests/support/sample/NdvDbUnit.h"
#include "tests/support/sample/SampleRegion.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A city whose ndv.db is connected to a data module.
struct NedvCity {
    QTemporaryDir dir;
    TDataModule1 dm;
    // connect fills Folder and Base before ConnectNedv is called. writeSample and writeScript call
    // connect only after the file is fully written.
    TTown town;

    void connect()
    {
        town.Folder = dir.path();
        // A fresh TBase replaces any earlier one, so nothing loaded by a previous connection is
        // kept.
        town.Base = std::make_unique<TBase>();
        ASSERT_TRUE(dm.ConnectNedv(town));
    }
    void writeSample(const sample::SampleRegion& region, const sample::SampleCity& city, int offers)
    {
        QString error;
        ASSERT_TRUE(sample::writeNdvDb(QDir(dir.path()).filePath("ndv.db"), region, city, offers, &error))
            << error.toStdString();
        connect();
    }
    void writeScript(const char* sql)
    {
        platform::DbConnection db;
        db.open(QDir(dir.path()).filePath("ndv.db"), platform::DbMode::Create);
        db.execScript(QString::fromUtf8(sql));
        // The test's own connection is closed before connect opens the file again through the data
        // module.
        db.close();
        connect();
    }
    // Ids come in the order OpenNedvOffers left the offers, so comparing them also checks that
    // order.
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const TNedv& n : town.Base->NedvOffers)
            out.push_back(n.Id);
        return out;
    }
};

// The search read off the offers one by one: what the statement has to select.
bool meets(const TNedv& n, const TNedvSearch& s)
{
    if (n.Types != s.TypePosition)
        return false;
    if (!s.Areas.empty() && std::find(s.Areas.begin(), s.Areas.end(), n.Area) == s.Areas.end())
        return false;
    const auto& r = s.Rooms;
    const bool anyRooms = std::find(r.begin(), r.end(), true) != r.end();
    // Komnaty covers Komnat -4 to -1, Houses covers 0, and FourAndMore covers 4 and up. For
    // example, Komnat -3 fits only Komnaty and Komnat 7 fits only FourAndMore.
    const bool roomsFit = (r[NedvRooms::Komnaty] && n.Komnat >= -4 && n.Komnat <= -1) ||
                          (r[NedvRooms::One] && n.Komnat == 1) || (r[NedvRooms::Two] && n.Komnat == 2) ||
                          (r[NedvRooms::Three] && n.Komnat == 3) || (r[NedvRooms::FourAndMore] && n.Komnat >= 4) ||
                          (r[NedvRooms::Houses] && n.Komnat == 0);
    if (anyRooms && !roomsFit)
        return false;
    // Because the comparison is negated, a NaN price fails either bound that is set and is left
    // out.
    if (s.PriceFrom && !(n.Price >= *s.PriceFrom))
        return false;
    if (s.PriceTo && !(n.Price <= *s.PriceTo))
        return false;
    return true;
}

// Sets the listed room indices and leaves the rest false. rooms({}) checks no box, which meets
// treats as no room filter.
std::array<bool, NedvRooms::Count> rooms(std::initializer_list<int> checked)
{
    std::array<bool, NedvRooms::Count> r{};
    for (int i : checked)
        r[std::size_t(i)] = true;
    return r;
}

} // namespace

TEST(NedvSearch, SelectsWhatAPlainReadingOfTheOffersSelects)
{
    using namespace NedvRooms;
    const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 3);
    NedvCity c;
    // The second city of the region is used, with 600 offers.
    c.writeSample(region, region.cities.at(1), 600);
    ASSERT_EQ(OpenNedvOffers(c.dm, NedvAllStatement()), 600);
    // Loaded by the all-offers statement; this copy is the reference that meets filters, and its
    // order is the order every search must keep.
    const std::vector<TNedv> all = c.town.Base->NedvOffers;
    // A price that stands in the base, for the bounds themselves.
    const double edge = all.at(10).Price;

    // Includes the empty set, which places no limit on districts.
    const std::vector<std::vector<int>> areaSets = {{}, {1}, {10}, {2, 7}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {42}};
    const std::vector<std::array<bool, Count>> roomSets = {
        rooms({Komnaty, One, Two, Three, FourAndMore, Houses}), rooms({Komnaty}), rooms({Houses}),
        rooms({One, Two}), rooms({FourAndMore}), rooms({Three, Houses}), rooms({})};
    // Cases include inverted bounds (5000 to 1000), which select nothing, and equal bounds on a
    // stored price, which test that both bounds are inclusive. There is also a negative lower
    // bound.
    const std::vector<std::pair<std::optional<double>, std::optional<double>>> prices = {
        {{}, {}}, {1000.0, {}}, {{}, 30.0}, {20.0, 5000.0}, {5000.0, 1000.0}, {edge, edge}, {0.0, 0.0}, {-5.0, {}}};
    int found = 0;
    // 4 types × 6 district sets × 7 room sets × 8 price pairs gives 1344 statements, each checked
    // against meets.
    for (int type = 0; type < 4; ++type)
        for (const auto& areas : areaSets)
            for (const auto& r : roomSets)
                for (const auto& [from, to] : prices) {
                    TNedvSearch s;
                    s.TypePosition = type;
                    s.Areas = areas;
                    s.Rooms = r;
                    s.PriceFrom = from;
                    s.PriceTo = to;
                    std::vector<int> expected;
                    for (const TNedv& n : all)
                        if (meets(n, s))
                            expected.push_back(n.Id);
                    const TNedvStatement st = NedvSearchStatement(s);
                    // The values are parameters, never text of the statement.
                    ASSERT_FALSE(st.Sql.contains(QRegularExpression(QStringLiteral("[0-9]")))) << st.Sql.toStdString();
                    ASSERT_EQ(OpenNedvOffers(c.dm, st), int(expected.size()));
                    // Ids must match in order, so a search keeps the same order as the all-offers
                    // statement.
                    ASSERT_EQ(c.ids(), expected) << st.Sql.toStdString();
                    found += int(expected.size());
                }
    // The table covers searches that find something.
    EXPECT_GT(found, 1000);
}

// Agency names match whatever the letter case, including Ё against ё. Ель differs in its letters
// and is not matched.
TEST(NedvSearch, AgencyOffersIgnoreLetterCase)
{
    NedvCity c;
    c.writeScript(R"(
CREATE TABLE nedv (id INTEGER, dateadd REAL, komnat INTEGER, adress TEXT, etazh TEXT, s TEXT, pl TEXT, su TEXT,
                   bl TEXT, t TEXT, comment TEXT, id_agent TEXT, tel TEXT, source TEXT, price REAL, area INTEGER,
                   types INTEGER, id_map INTEGER);
INSERT INTO nedv VALUES (1, 0, 1, 'ул. Мира, 1', '', '', '', '', '', '', '', 'АН «Ёлка»', '', '', 100, 1, 0, 5);
INSERT INTO nedv VALUES (2, 0, 1, 'ул. Мира, 2', '', '', '', '', '', '', '', 'ан «ёлка»', '', '', 100, 1, 0, 5);
INSERT INTO nedv VALUES (3, 0, 1, 'ул. Мира, 3', '', '', '', '', '', '', '', 'АН «Ель»', '', '', 100, 1, 0, 5);
INSERT INTO nedv VALUES (4, 0, 1, 'ул. Мира, 4', '', '', '', '', '', '', '', ''' OR 1=1 --', '', '', 100, 1, 0, 5);
)");
    // Both spellings of Ёлка are found, and id 3 with Ель is not.
    EXPECT_EQ(OpenNedvOffers(c.dm, NedvAgentStatement(QStringLiteral("Ан «ЁЛКА»"))), 2);
    EXPECT_EQ(c.ids(), (std::vector<int>{1, 2}));
    // A name holding a quote and SQL text finds exactly the one row whose agency is that text.
    EXPECT_EQ(OpenNedvOffers(c.dm, NedvAgentStatement(QStringLiteral("' OR 1=1 --"))), 1);
    EXPECT_EQ(OpenNedvOffers(c.dm, NedvAgentStatement(QStringLiteral("Нет такого"))), 0);
    // A search without a match empties NedvOffers instead of keeping the earlier result.
    EXPECT_TRUE(c.town.Base->NedvOffers.empty());
}

TEST(NedvLists, TypesDistrictsAndAgenciesOfTheirTables)
{
    NedvCity c;
    c.writeScript(R"(
CREATE TABLE sprav (id INTEGER, nameA TEXT, valueA INTEGER, typeA INTEGER);
INSERT INTO sprav VALUES (1, 'Аренда', 20, 1);
INSERT INTO sprav VALUES (2, 'Центральный', 3, 0);
INSERT INTO sprav VALUES (3, 'Продажа', 10, 1);
INSERT INTO sprav VALUES (4, 'Заречный', 1, 0);
INSERT INTO sprav VALUES (5, 'Испорченный', 'два', 0);
CREATE TABLE agent (id INTEGER, name TEXT, pict BLOB);
INSERT INTO agent VALUES (7, '  АН «Ключ» ', X'89504E47');
INSERT INTO agent VALUES (9, 'АН «Дом»', NULL);
CREATE TABLE nedv (id INTEGER, id_agent TEXT);
)");
    TBase& base = *c.town.Base;
    // Types are the typeA 1 rows and districts the typeA 0 rows, each ordered by valueA: Продажа
    // (10) before Аренда (20), and Заречный (1) before Центральный (3).
    LoadNedvTypes(c.dm.ADONedv, base);
    LoadNedvAreas(c.dm.ADONedv, base);
    ASSERT_EQ(base.NedvTypes.size(), 2u);
    EXPECT_EQ(base.NedvTypes[0].NameA, QStringLiteral("Продажа"));
    EXPECT_EQ(base.NedvTypes[1].ValueA, 20);
    // A district whose value is no number is left out.
    ASSERT_EQ(base.NedvAreas.size(), 2u);
    EXPECT_EQ(base.NedvAreas[0].NameA, QStringLiteral("Заречный"));
    EXPECT_EQ(base.NedvAreas[1].Id, 2);

    LoadNedvAgents(c.dm.ADONedv, base);
    ASSERT_EQ(base.NedvAgents.size(), 2u);
    EXPECT_EQ(base.NedvAgents[0].Id, 7);
    // The stored name's surrounding spaces are trimmed.
    EXPECT_EQ(base.NedvAgents[0].Name, QStringLiteral("АН «Ключ»"));
    EXPECT_EQ(base.NedvAgents[0].Count, 0); // no countnedv column
    EXPECT_EQ(base.NedvAgents[0].Picture, QByteArray("\x89PNG"));
    // A NULL pict gives an empty optional rather than an empty array.
    EXPECT_FALSE(base.NedvAgents[1].Picture);
    EXPECT_EQ(NedvAgentById(base.NedvAgents, 9), &base.NedvAgents[1]);
    // An id that is not in the list gives nullptr.
    EXPECT_EQ(NedvAgentById(base.NedvAgents, 8), nullptr);
    // The picture belongs to the agency of exactly that name.
    EXPECT_EQ(NedvAgentPicture(base.NedvAgents, QStringLiteral("АН «Ключ»")), &base.NedvAgents[0]);
    EXPECT_EQ(NedvAgentPicture(base.NedvAgents, QStringLiteral("ан «ключ»")), nullptr);
    // An agency without a picture gives nullptr even when its name matches.
    EXPECT_EQ(NedvAgentPicture(base.NedvAgents, QStringLiteral("АН «Дом»")), nullptr);
}

TEST(NedvLists, WithoutAgencyTableTheOffersNameTheAgencies)
{
    NedvCity c;
    // The agent table is there but empty, so the agencies come from nedv.id_agent.
    c.writeScript(R"(
CREATE TABLE agent (id INTEGER, name TEXT, countnedv INTEGER, pict BLOB);
CREATE TABLE nedv (id INTEGER, id_agent TEXT);
INSERT INTO nedv VALUES (1, 'Домострой');
INSERT INTO nedv VALUES (2, '   ');
INSERT INTO nedv VALUES (3, 'АН «Ёлка»');
INSERT INTO nedv VALUES (4, 'ДОМОСТРОЙ');
INSERT INTO nedv VALUES (5, NULL);
INSERT INTO nedv VALUES (6, 'Домострой');
)");
    TBase& base = *c.town.Base;
    LoadNedvAgents(c.dm.ADONedv, base);
    // In the order of the names, letter case aside; the blank name keeps its number.
    ASSERT_EQ(base.NedvAgents.size(), 2u);
    EXPECT_EQ(base.NedvAgents[0].Id, 1);
    EXPECT_EQ(base.NedvAgents[0].Name, QStringLiteral("АН «Ёлка»"));
    EXPECT_EQ(base.NedvAgents[0].Count, 1);
    EXPECT_EQ(base.NedvAgents[1].Id, 2);
    // Which spelling of Домострой is kept is left open; only its upper-case form is compared.
    EXPECT_EQ(platform::upperText(base.NedvAgents[1].Name), QStringLiteral("ДОМОСТРОЙ"));
    // 3 joins the two "Домострой" rows and "ДОМОСТРОЙ" under one agency.
    EXPECT_EQ(base.NedvAgents[1].Count, 3);
}

TEST(NedvLists, AMissingTableThrows)
{
    NedvCity c;
    // Only nedv exists, so loading types and loading agencies each throw DbError instead of giving
    // empty lists.
    c.writeScript("CREATE TABLE nedv (id INTEGER);");
    EXPECT_THROW(LoadNedvTypes(c.dm.ADONedv, *c.town.Base), platform::DbError);
    EXPECT_THROW(LoadNedvAgents(c.dm.ADONedv, *c.town.Base), platform::DbError);
}

TEST(NedvOffers, SortingKeepsTheOrderOfEqualOffers)
{
    const auto offer = [](int id, int rooms, const char* address, double price) {
        TNedv n;
        n.Id = id;
        n.Komnat = rooms;
        n.Adress = QString::fromUtf8(address);
        n.Price = price;
        return n;
    };
    const std::vector<TNedv> list = {offer(1, 2, "ул. ленина, 5", 3000), offer(2, 0, "ул. Ленина, 5", 1500),
                                     offer(3, 2, "ёлочная ул., 1", 1500), offer(4, -3, "Абрикосовая ул., 2", 0),
                                     offer(5, 0, "ул. Ленина, 5", 3000)};
    const auto sorted = [&](int mode) {
        std::vector<TNedv> l = list;
        SortNedv(l, mode);
        std::vector<int> ids;
        for (const TNedv& n : l)
            ids.push_back(n.Id);
        return ids;
    };
    // Mode 0 orders by rooms: -3, then the two 0s (2 before 5, as in the list), then the two 2s (1
    // before 3).
    EXPECT_EQ(sorted(0), (std::vector<int>{4, 2, 5, 1, 3}));
    // Windows-1251 bytes: ё (0xB8) before the capitals, the capitals before the small letters.
    EXPECT_EQ(sorted(1), (std::vector<int>{3, 4, 2, 5, 1}));
    // Mode 2 orders by price: 0, 1500, 1500, 3000, 3000, with ties again in list order.
    EXPECT_EQ(sorted(2), (std::vector<int>{4, 2, 3, 1, 5}));
    // Mode 3 gives ids 1 to 5, which is both the list order and the order of ids.
    EXPECT_EQ(sorted(3), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(NedvOffers, APinTextListsItsOffers)
{
    // Ids are split on ';', and a trailing separator adds nothing.
    EXPECT_EQ(NedvIdsOfText(QStringLiteral("12;15;")), (std::vector<int>{12, 15}));
    // A non-number and 0 are dropped, while a negative id is kept.
    EXPECT_EQ(NedvIdsOfText(QStringLiteral("12;x;0;-3")), (std::vector<int>{12, -3}));
    EXPECT_TRUE(NedvIdsOfText(QString()).empty());

    std::vector<TNedv> offers(3);
    offers[0].Id = 12;
    offers[1].Id = 13;
    offers[2].Id = 15;
    // An empty id list hides nothing.
    ShowOnlyNedvIds(offers, {});
    EXPECT_TRUE(offers[1].Visible);
    // A non-empty list shows only the offers whose ids it holds.
    ShowOnlyNedvIds(offers, {12, 15});
    EXPECT_TRUE(offers[0].Visible);
    EXPECT_FALSE(offers[1].Visible);
    EXPECT_TRUE(offers[2].Visible);
}

TEST(NedvOffers, TheSampleBasesHoldWhatTheViewShows)
{
    const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 1);
    for (int i : {1, 2}) {
        NedvCity c;
        // Cities 1 and 2 of a one-city-seeded small region, each filled with the standard sample
        // number of offers.
        c.writeSample(region, region.cities.at(std::size_t(i)), sample::SampleNdvOffers);
        ASSERT_EQ(OpenNedvOffers(c.dm, NedvAllStatement()), sample::SampleNdvOffers);
        const auto& offers = c.town.Base->NedvOffers;
        const auto any = [&](auto pred) { return std::any_of(offers.begin(), offers.end(), pred); };
        EXPECT_TRUE(any([](const TNedv& n) { return n.Komnat == 0; }));
        EXPECT_TRUE(any([](const TNedv& n) { return n.Komnat == -4; }));
        // A fractional price must survive the round trip through the base exactly.
        EXPECT_TRUE(any([](const TNedv& n) { return n.Price == 2500.5; }));
        EXPECT_TRUE(any([](const TNedv& n) { return n.Price == 0; }));
        EXPECT_TRUE(any([](const TNedv& n) { return n.IdAgent.isEmpty(); }));
        EXPECT_EQ(offers[0].IdMap, offers[1].IdMap); // two offers in one house
        EXPECT_EQ(offers[2].Adress, offers[3].Adress.toLower());
        EXPECT_NE(offers[2].Adress, offers[3].Adress);
        EXPECT_EQ(offers[0].IdMap2 != -1, i == 1); // only the first city knows the objects' ids

        TBase& base = *c.town.Base;
        LoadNedvAreas(c.dm.ADONedv, base);
        LoadNedvAgents(c.dm.ADONedv, base);
        // The first city has ten districts and three agencies with pictures; the second has three
        // districts and none.
        EXPECT_EQ(base.NedvAreas.size(), i == 1 ? 10u : 3u);
        EXPECT_EQ(base.NedvAgents.size(), 5u);
        EXPECT_EQ(std::count_if(base.NedvAgents.begin(), base.NedvAgents.end(),
                                [](const TNedvAgent& a) { return a.Picture.has_value(); }),
                  i == 1 ? 3 : 0);
    }
}
