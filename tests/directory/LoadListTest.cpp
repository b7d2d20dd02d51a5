// The load list: region base, "town=" parameter, remembered tabs and the active slot.
#include "directory/Startup.h"
#include "tests/support/LoadListPrinter.h"
#include "tests/support/OptionsXmlFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Adds the names in the given order, so a town's index and id are its position in names; each gets
// a folder under /programs/ named after it.
void addTowns(TWorld& world, const QStringList& names)
{
    for (const QString& n : names)
        world.AddTown(n, QStringLiteral("/programs/") + n, 2026, 3);
}

// One table row: the towns to discover, the command-line arguments, the optional remembered
// options and the expected entries, each written as name, Active and a third flag that, when
// false, makes OpenLoadList ask its opener to hide the close button.
struct ListCase {
    const char* title;
    QStringList towns;
    QStringList arguments;
    std::optional<OptionsFixture> options;
    std::vector<TLoadTowns> expected;
};

// Builds the list in a fixed order: region base, then command-line towns, then remembered tabs,
// then one entry is made active. The order matters, because a remembered tab that repeats a
// command-line name is dropped and the command line keeps the active slot.
TLoadList buildList(TWorld& world, const ListCase& c)
{
    TLoadList list;
    AddRegionBase(world, list);
    AddCommandLineTowns(world, c.arguments, list);
    if (c.options) {
        EXPECT_TRUE(ReadStartupOptions(optionsXml(*c.options), world, list));
    }
    SettleActiveEntry(world, list);
    return list;
}

const QString Region = QStringLiteral("Озёрская область");
const QString A = QStringLiteral("Берёзовск");
const QString B = QStringLiteral("Заречный");
const QString C = QStringLiteral("Ольховка");

OptionsFixture tabs(std::vector<OptionsTab> t)
{
    OptionsFixture o;
    o.tabs = std::move(t);
    return o;
}

} // namespace

TEST(LoadList, Cases)
{
    // An Active text that marks a remembered tab as the one to open; the cases show False and junk
    // do not, while 1 does.
    const auto yes = std::optional<QString>(QStringLiteral("True"));
    // Worked case: town=A;B; over towns A, Region and B gives the region base first without a
    // close button, then A active from the first name, then B as a closable tab. With town=A;B the
    // B that has no closing ; is lost.
    const ListCase cases[] = {
        {"one city, nothing else: it opens without close button", {A}, {}, std::nullopt, {{A, true, false}}},
        {"no region, nothing else: the first discovered city opens", {B, A}, {}, std::nullopt, {{B, true, false}}},
        {"region base and town=A;B;", {A, Region, B}, {QStringLiteral("town=") + A + u';' + B + u';'}, std::nullopt,
         {{Region, false, false}, {A, true, false}, {B, false, true}}},
        {"a name without its closing ; is dropped", {A, Region, B}, {QStringLiteral("town=") + A + u';' + B}, std::nullopt,
         {{Region, false, false}, {A, true, false}}},
        {"the text after the first town= counts; other parameters are ignored", {A, B},
         {QStringLiteral("-x"), QStringLiteral("--open=town=") + B + u';', QStringLiteral("town=") + A + u';'}, std::nullopt,
         {{B, true, false}}},
        {"remembered tabs: A opens, the region base gets a tab", {A, Region, B}, {},
         tabs({{A, yes}, {B, std::nullopt}}), {{Region, false, false}, {A, true, true}, {B, false, true}}},
        {"remembered tabs without an active one: the region base opens", {A, Region, B}, {},
         tabs({{A, QStringLiteral("False")}, {B, QStringLiteral("junk")}}),
         {{Region, true, false}, {A, false, true}, {B, false, true}}},
        {"Active given as an integer", {A, B}, {}, tabs({{A, std::nullopt}, {B, QStringLiteral("1")}}),
         {{A, false, true}, {B, true, true}}},
        {"a tab already named on the command line is not added twice; the command line keeps the active slot", {A, B, C},
         {QStringLiteral("town=") + B + u';'}, tabs({{A, yes}, {B, yes}, {C, std::nullopt}}),
         {{B, true, false}, {A, false, true}, {C, false, true}}},
        {"doubles are found with letter case counting", {A, B}, {QStringLiteral("town=") + A.toLower() + u';'},
         tabs({{A, std::nullopt}}), {{A.toLower(), true, false}, {A, false, true}}},
        {"an unknown command-line name gets no active slot", {A, B}, {QStringLiteral("town=Нигдеевск;") + B + u';'},
         std::nullopt, {{QStringLiteral("Нигдеевск"), false, true}, {B, true, false}}},
        {"only unknown names: the first discovered city is appended to open", {A, B},
         {QStringLiteral("town=Нигдеевск;")}, std::nullopt, {{QStringLiteral("Нигдеевск"), false, true}, {A, true, false}}},
        {"a stale active tab does not take the slot; the first known entry opens", {A, B}, {},
         tabs({{QStringLiteral("Снесённый"), yes}, {B, std::nullopt}}),
         {{QStringLiteral("Снесённый"), false, true}, {B, true, false}}},
        {"the region mark is found in any letter case", {A, QStringLiteral("Ханты-Мансийский автономный ОКРУГ")}, {},
         std::nullopt, {{QStringLiteral("Ханты-Мансийский автономный ОКРУГ"), true, false}}},
        {"the first region base in discovery order wins", {QStringLiteral("Приморский край"), Region}, {}, std::nullopt,
         {{QStringLiteral("Приморский край"), true, false}}},
    };
    // Each case starts from a fresh world, and whichever rule picks it, exactly one entry must end
    // up active.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.title);
        TWorld world;
        addTowns(world, c.towns);
        const TLoadList list = buildList(world, c);
        EXPECT_EQ(list.Entries, c.expected);
        const int active = static_cast<int>(std::count_if(list.Entries.begin(), list.Entries.end(), [](auto& e) { return e.Active; }));
        EXPECT_EQ(active, 1);
    }
}

// Adding towns leaves the last one current. AddRegionBase moves Current to the town it flags as
// region, here index 1, and flags no other town.
TEST(LoadList, RegionBaseBecomesCurrent)
{
    TWorld world;
    addTowns(world, {A, Region, B});
    EXPECT_EQ(world.Current, 2); // discovery leaves the last city current
    TLoadList list;
    AddRegionBase(world, list);
    EXPECT_EQ(world.Current, 1);
    EXPECT_TRUE(world.Towns[1]->IsRegion);
    EXPECT_FALSE(world.Towns[0]->IsRegion);
}

TEST(LoadList, TownParameterNames)
{
    // TownParameterNames takes the text after the first town= and splits it on ';'. Each ';'
    // closes one name, even an empty one, and text after the last ';' is dropped, so town=;; gives
    // two empty names and town=А;Б gives only А.
    const struct {
        QString arg;
        QStringList names;
    } cases[] = {
        {QStringLiteral("town=А;Б;"), {QStringLiteral("А"), QStringLiteral("Б")}},
        {QStringLiteral("town=А;Б"), {QStringLiteral("А")}},
        {QStringLiteral("town="), {}},
        {QStringLiteral("town=;;"), {QString(), QString()}},
        {QStringLiteral("xtown=town=А;"), {QStringLiteral("town=А")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TownParameterNames({c.arg}), c.names) << c.arg.toStdString();
    EXPECT_TRUE(TownParameterNames({QStringLiteral("city=А;")}).isEmpty());
}

// Lookup ignores letter case, Cyrillic included, and an empty name finds nothing. A new town has
// its index as id, shows its panel and is not loaded yet.
TEST(World, FindTownIgnoresCyrillicCase)
{
    TWorld world;
    addTowns(world, {A, B});
    EXPECT_EQ(world.FindTown(QStringLiteral("БЕРЁЗОВСК")), 0);
    EXPECT_EQ(world.FindTown(QStringLiteral("заречный")), 1);
    EXPECT_EQ(world.FindTown(QStringLiteral("Березовск")), -1); // Ё is not Е
    EXPECT_EQ(world.FindTown(QString()), -1);
    EXPECT_EQ(world.Towns[1]->Id, 1);
    EXPECT_TRUE(world.Towns[1]->ShowTownPanel);
    EXPECT_FALSE(world.Towns[1]->Loaded);
}

// Known edition names map to fixed folder names; any other name falls back to the folder of the
// first one.
TEST(World, EditionFolders)
{
    EXPECT_EQ(EditionFolderName(QStringLiteral("Мирв-ТЛ")), QStringLiteral("mirv-tl"));
    EXPECT_EQ(EditionFolderName(QStringLiteral("ВЕКСАлота")), QStringLiteral("veksaLOTA"));
    EXPECT_EQ(EditionFolderName(QStringLiteral("КвилоБУР")), QStringLiteral("KviloBUR"));
    EXPECT_EQ(EditionFolderName(QStringLiteral("Другое")), QStringLiteral("mirv-tl"));
}

// The active entry goes to LoadTown and every other entry to AddTownTab, in list order, and a
// false third flag passes hide as true. With AddTownTab unset, the other entries are skipped and
// only the active one loads.
TEST(LoadList, EntriesGoToTheirOpenersInOrder)
{
    TLoadList list;
    list.Entries = {{A, false, false}, {B, true, false}, {C, false, true}};
    QStringList calls;
    TTownOpeners openers;
    openers.LoadTown = [&calls](const QString& name, bool hide) {
        calls << QStringLiteral("load ") + name + (hide ? QStringLiteral(" no close") : QString());
        return true;
    };
    openers.AddTownTab = [&calls](const QString& name, bool hide) {
        calls << QStringLiteral("tab ") + name + (hide ? QStringLiteral(" no close") : QString());
    };
    openers.ChooseTown = [&calls] { calls << QStringLiteral("choose"); };
    OpenLoadList(list, openers);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tab ") + A + QStringLiteral(" no close"),
                                  QStringLiteral("load ") + B + QStringLiteral(" no close"), QStringLiteral("tab ") + C}));
    calls.clear();
    openers.AddTownTab = {};
    OpenLoadList(list, openers);
    EXPECT_EQ(calls, QStringList{QStringLiteral("load ") + B + QStringLiteral(" no close")});
}

// A city that cannot open hands its place on: the next entries first, then
// those before it, and the city chooser when none opens.
TEST(LoadList, ACityThatCannotOpenHandsOnToTheNext)
{
    struct Case {
        QStringList failing;
        QStringList loads; // the cities tried, in order; "choose" for the chooser
    };
    // Trace with B and C failing: B is tried, then C after it, then A before it, which opens. When
    // all three fail, the chooser is called after the last try.
    const Case cases[] = {
        {{B}, {B, C}},
        {{B, C}, {B, C, A}},
        {{A, B, C}, {B, C, A, QStringLiteral("choose")}},
        {{}, {B}},
    };
    TLoadList list;
    list.Entries = {{A, false, false}, {B, true, false}, {C, false, true}};
    for (const Case& c : cases) {
        QStringList calls;
        TTownOpeners openers;
        openers.LoadTown = [&](const QString& name, bool) {
            calls << name;
            return !c.failing.contains(name);
        };
        openers.ChooseTown = [&calls] { calls << QStringLiteral("choose"); };
        // The list is built once for all cases, so each expectation assumes the earlier calls left
        // it as it was.
        OpenLoadList(list, openers);
        EXPECT_EQ(calls, c.loads) << c.failing.join(u',').toStdString();
    }
    // A list without an active entry still leaves a way to choose.
    list.Entries = {{A, false, false}};
    QStringList calls;
    TTownOpeners openers;
    openers.LoadTown = [&calls](const QString& name, bool) {
        calls << name;
        return true;
    };
    openers.ChooseTown = [&calls] { calls << QStringLiteral("choose"); };
    OpenLoadList(list, openers);
    EXPECT_EQ(calls, QStringList{QStringLiteral("choose")});
}
