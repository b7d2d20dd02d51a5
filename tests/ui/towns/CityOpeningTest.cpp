// Cities of a generated sample folder opened in the main window: loading, lazy
// tabs, switching, closing and reopening, and the settings written at the end.
#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/Startup.h"
#include "directory/TownOptions.h"
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
#include "platform/Db.h"
#include "platform/RichView.h"
#include "platform/Xml.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/SampleStreets.h"
#include "tests/support/sample/TownTableUnit.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/ToolWindows.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A step in a failure message: its number, its entries and whether it went through.
static void PrintTo(const TOpeningStep& s, std::ostream* os)
{
    *os << s.Number.toStdString() << " {";
    for (int d : s.Diagnostics)
        *os << ' ' << d;
    *os << " } " << (s.Ok ? "ok" : "failed");
}

namespace {

// The sample city's Town table loses one of its columns.
void dropTownColumn(const QTemporaryDir& programs, const sample::SampleCity& city, const QString& column)
{
    platform::DbConnection db;
    db.open(QDir(programs.path()).filePath(city.folder + QStringLiteral("/info.db")), platform::DbMode::ReadWrite);
    db.execScript(QStringLiteral("ALTER TABLE Town DROP COLUMN \"%1\";").arg(column));
}

// A sample folder of the test's own, for a test that damages it.
void makeOwnSample(const QTemporaryDir& programs, sample::SampleRegion& region, std::uint64_t seed)
{
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({programs.path(), {}, sample::SampleSize::Small, seed}, &region, &error))
        << error.toStdString();
}

// A window on the cities of `programs`, wired as the program wires it.
std::unique_ptr<TForm1> boundWindow(TDataModule1& dm, const QTemporaryDir& programs, const QTemporaryDir& appData)
{
    DiscoverTowns(dm.World, programs.path());
    auto window = std::make_unique<TForm1>(dm.World);
    dm.World.AppDataFolder = appData.path();
    window->BindWorld();
    return window;
}

class CityOpening : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        ASSERT_EQ(dm.World.TownCount(), int(region->cities.size()));
        dm.World.UserId = QStringLiteral("1234567");
    }

    TTown& town(int i) { return *dm.World.Town(dm.World.FindTown(region->cities[std::size_t(i)].name)); }
    QString name(int i) const { return region->cities[std::size_t(i)].name; }
    // The objects of the city's map stream and those the program puts on it:
    // each fixed logo with its callout line and dot, the pins and result logos.
    int expectedObjects(int i)
    {
        const auto& city = region->cities[std::size_t(i)];
        const TBase& base = *town(i).Base;
        return int(MakeSampleMap(sample::sampleMapOptions(*region, city)).Objects.size() + 3 * base.FixedLogos.size()
                   + base.PinNotes.size() + base.ResultLogos.size());
    }
    int pageOf(const TTown& t) const { return window->PageIndex(t.TabSheet); }

};

TEST_F(CityOpening, LoadTownOpensTheCityInItsTab)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TTown& t = town(1);
    EXPECT_TRUE(t.Loaded);
    EXPECT_TRUE(t.Opened);
    EXPECT_EQ(dm.World.Current, t.Id);
    EXPECT_EQ(dm.InfoTown(), &t);
    ASSERT_TRUE(t.Map);
    EXPECT_EQ(t.Map->GetObjectCount(), expectedObjects(1));
    EXPECT_EQ(t.Map->parentWidget(), t.TabSheet.data());
    ASSERT_TRUE(t.Options);
    EXPECT_EQ(t.Options->TownName, name(1));
    EXPECT_EQ(t.Options->Town, sample::sampleTownKey(region->cities[1]));
    EXPECT_EQ(t.Options->Tool, 1);
    // The Town row's start view looks at the map: the check of the view
    // against the map's extent keeps it.
    EXPECT_DOUBLE_EQ(t.Map->Scale(), sample::SampleStartScale);
    EXPECT_FLOAT_EQ(t.Map->XWind(), float(t.Options->P1));
    EXPECT_EQ(window->PageCaption(pageOf(t)), name(1));
    EXPECT_TRUE(window->windowTitle().contains(name(1)));
    EXPECT_TRUE(t.Map->Filter());
    // Layers by scale: the 300s are always off, the rest follow the thresholds.
    for (int code : {300, 310, 319})
        EXPECT_FALSE(t.Map->IsFilterType(code)) << code;
    const double s = t.Map->Scale();
    if (s > t.Options->ScaleSCND) {
        EXPECT_TRUE(t.Map->IsFilterType(99));
        EXPECT_FALSE(t.Map->IsFilterType(31));
    } else if (s < t.Options->ScaleSCND) {
        EXPECT_FALSE(t.Map->IsFilterType(99));
        EXPECT_TRUE(t.Map->IsFilterType(31));
    }
    // Smoothing by name, never by value: 0 is "none".
    if (t.Options->AntiAliasing == 0) {
        EXPECT_EQ(t.Map->Options.AntiAliasing(), zybSmoothingModeNone);
    }
    EXPECT_EQ(t.Map->Options.View3DAngle(), 80);
    // The city's data carry the scale its pins and logos show from.
    EXPECT_DOUBLE_EQ(t.Map->Options.MinScaleIcon(), sample::SampleIconScale);
    EXPECT_EQ(t.Map->Options.ObjectView(), sample::SampleObjectView);
    EXPECT_TRUE(MapReady);
    // A new user.db was made beside the city's data.
    EXPECT_TRUE(QFile::exists(QDir(t.Folder).filePath(QStringLiteral("user.db"))));
    EXPECT_FALSE(dm.World.LoadTown(QStringLiteral("Нет такого"), false));
}

// The opening's steps in their order, each with the diagnostic entries that
// report its failures. Step 3 is the window's alone (the user-rubric list
// never shows; "Скрыть" remembers the panel's height when pressed).
const std::vector<TOpeningStep>& openingSteps()
{
    static const std::vector<TOpeningStep> steps = [] {
        const std::vector<std::pair<const char*, QList<int>>> list = {
            {"1", {}},   {"2", {7}},  {"4", {}},    {"5", {9}},    {"6", {}},    {"7", {4}},
            {"8", {}},   {"9", {}},   {"10", {11, 12, 13}},         {"11", {}},   {"12", {}},
            {"13", {}},  {"14", {}},  {"15", {14}}, {"16", {15, 16}}, {"17", {}}, {"18", {20}},
            {"19", {}},  {"20.1", {}}, {"20.2", {}}, {"20.3", {}}, {"20.4", {}}, {"21", {}}, {"22", {}},
        };
        std::vector<TOpeningStep> out;
        for (const auto& [number, diagnostics] : list)
            out.push_back({QString::fromLatin1(number), diagnostics, true});
        return out;
    }();
    return steps;
}

// Every step of a sound city goes through in order, silently even with the
// diagnostics on; the keyboard layout step is one of them.
TEST_F(CityOpening, OpeningRunsEveryStepInOrder)
{
    std::vector<TOpeningStep> steps;
    dm.World.OnOpeningStep = [&](const TTown& t, const TOpeningStep& s) {
        EXPECT_EQ(t.Name, name(1));
        steps.push_back(s);
    };
    ShowDiagnostics = true;
    MessageRecorder messages;
    const bool loaded = dm.World.LoadTown(name(1), false);
    ShowDiagnostics = false;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(steps, openingSteps());
    EXPECT_TRUE(messages.texts().empty());
    // Opened again from its tab, the city runs the same steps once more.
    steps.clear();
    window->Towns->spcTownsCloseBtnClick(pageOf(town(1)));
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    EXPECT_EQ(steps, openingSteps());
}

TEST_F(CityOpening, LazyTabLoadsOnFirstShowAndSwitchingReconnects)
{
    ASSERT_TRUE(dm.World.LoadTown(name(0), true));
    const QString opened = window->windowTitle();
    dm.World.AddTownTab(name(1), false);
    TTown& a = town(0);
    TTown& b = town(1);
    ASSERT_EQ(window->PageCount(), 2);
    EXPECT_FALSE(b.Loaded);
    EXPECT_FALSE(b.Opened);
    ASSERT_TRUE(b.Map);
    EXPECT_EQ(b.Map->GetObjectCount(), 0);
    EXPECT_EQ(window->PageCaption(1), name(1));
    EXPECT_EQ(dm.World.Current, a.Id);

    window->Towns->spcTowns->setCurrentIndex(pageOf(b));
    EXPECT_TRUE(b.Loaded);
    EXPECT_EQ(b.Map->GetObjectCount(), expectedObjects(1));
    EXPECT_EQ(dm.World.Current, b.Id);
    EXPECT_EQ(dm.InfoTown(), &b);

    window->Towns->spcTowns->setCurrentIndex(pageOf(a));
    EXPECT_EQ(dm.World.Current, a.Id);
    EXPECT_EQ(dm.InfoTown(), &a);
    EXPECT_EQ(a.Map->GetObjectCount(), expectedObjects(0));
    // The city brought back reads as it did when it opened.
    EXPECT_EQ(window->windowTitle(), opened);
}

TEST_F(CityOpening, ClosedTabWritesItsSettingsAndReopensFromThem)
{
    ASSERT_TRUE(dm.World.LoadTown(name(0), true));
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TTown& b = town(1);
    ASSERT_TRUE(b.Options);
    const QString key = b.Options->Town;
    b.Options->CC = 123456; // a user's choice the Town row does not hold

    window->Towns->spcTownsCloseBtnClick(pageOf(b));
    EXPECT_EQ(window->PageCount(), 1);
    EXPECT_FALSE(b.Loaded);
    EXPECT_FALSE(b.Opened);
    EXPECT_FALSE(b.Map);
    EXPECT_FALSE(b.Options);
    EXPECT_FALSE(b.Find);
    EXPECT_FALSE(b.TabSheet);
    // The city of the tab left shown is current again, connected.
    EXPECT_EQ(dm.World.Current, town(0).Id);
    EXPECT_EQ(dm.InfoTown(), &town(0));
    EXPECT_TRUE(QFile::exists(TownOptionsFile(dm.World.GetSettingsFolder(), key)));

    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    ASSERT_TRUE(b.Map);
    EXPECT_EQ(b.Map->GetObjectCount(), expectedObjects(1));
    EXPECT_EQ(b.Options->CC, 123456);
    EXPECT_EQ(window->PageCount(), 2);
}

// The region base opened while another city is current lists that city among
// the others, and not itself: the list is of the opening city's others.
TEST_F(CityOpening, RegionBaseOpenedAfterACityListsTheOtherCities)
{
    TLoadList list;
    AddRegionBase(dm.World, list);
    TTown& regionBase = town(0);
    ASSERT_TRUE(regionBase.IsRegion);
    regionBase.ShowTownPanel = true;
    openCity(name(1));
    openCity(name(0));
    ASSERT_EQ(dm.World.Current, regionBase.Id);

    EXPECT_FALSE(window->TownList->sTownPanel->isHidden());
    QStringList listed;
    const auto& items = window->TownList->rvTown->model().body.items;
    for (std::size_t i = 1; i < items.size(); ++i)
        listed << items[i].text;
    QStringList others;
    for (const auto& t : dm.World.Towns)
        if (t.get() != &regionBase)
            others << t->Name;
    EXPECT_EQ(listed, others);
}

// A city whose splash texts fail (a Town table without PhoneKode) still opens
// and becomes current: the mini map shows its map and its own tool is down.
TEST(CityOpeningBroken, CityWithoutPhoneCodeGetsTheMiniMapAndItsTool)
{
    QTemporaryDir programs, appData;
    sample::SampleRegion region;
    ASSERT_NO_FATAL_FAILURE(makeOwnSample(programs, region, 11));
    const sample::SampleCity& damaged = region.cities[2];
    dropTownColumn(programs, damaged, QStringLiteral("PhoneKode"));

    TDataModule1 dm;
    const auto own = boundWindow(dm, programs, appData);
    TForm1& window = *own;
    ASSERT_TRUE(dm.World.LoadTown(region.cities[1].name, false));
    qobject_cast<TSplash*>(dm.World.CurrentTown()->Splash.data())->sbNext->click();
    window.MapTools->sSBmeasure->click();
    ASSERT_TRUE(window.MapTools->sSBmeasure->isChecked());

    LogRecorder log;
    EXPECT_FALSE(dm.World.LoadTown(damaged.name, false)); // entry 4: the result is false
    TTown& opened = *dm.World.Town(dm.World.FindTown(damaged.name));
    EXPECT_EQ(dm.World.Current, opened.Id);
    EXPECT_EQ(SmallView(*opened.Map), window.MapTools->fMinimap->SmallPreView);
    EXPECT_EQ(SmallView(*dm.World.Town(dm.World.FindTown(region.cities[1].name))->Map), nullptr);
    EXPECT_TRUE(window.MapTools->sSBdragmap->isChecked());
    EXPECT_FALSE(window.MapTools->sSBmeasure->isChecked());
    // What failed is in the log, beside the entry.
    const auto warnings = log.warnings("mirvtl.directory");
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const QString& w) {
        return w.startsWith(ErrorMessages(4)) && w.contains(QStringLiteral("PhoneKode"));
    }));
    dm.World.Window = nullptr;
}

// The house-number font is sized for the scale as the city opens, also when
// the city comes back at the high zoom it was left at.
TEST_F(CityOpening, HouseNumberFontFollowsTheScaleTheCityOpensAt)
{
    TTown& t = openCity(name(1));
    ASSERT_TRUE(t.Options);
    ASSERT_GT(t.Options->Font, 0);
    const auto expected = [&t] { return std::max(6, int(t.Map->Scale() / t.Options->Font)); };
    EXPECT_EQ(t.Map->Options.mpNumberDomSizeFont(), expected());

    float cx = 0, cy = 0;
    t.Map->GetViewCenter(cx, cy);
    t.Map->CenterAt(cx, cy, float(t.Options->MaxScale * 0.9));
    window->Towns->spcTownsCloseBtnClick(pageOf(t));
    openCity(name(1));
    ASSERT_GT(t.Map->Scale(), t.Options->MaxScale * 0.8);
    EXPECT_EQ(t.Map->Options.mpNumberDomSizeFont(), expected());
    EXPECT_GT(expected(), 8); // not the size every map starts with
}

TEST_F(CityOpening, LastTabClosedLeavesNoCurrentCity)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    window->Towns->spcTownsCloseBtnClick(0);
    EXPECT_EQ(window->PageCount(), 0);
    EXPECT_EQ(dm.World.Current, -1);
    dm.World.SaveSettings(); // nothing loaded, no current city: still a whole file
    const auto doc = platform::xml::Document::load(dm.World.GetSettingsFolder() + QStringLiteral("Options.xml"));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->root.child(u"TownTabs"));
    EXPECT_TRUE(doc->root.child(u"TownTabs")->children.empty());
}

TEST_F(CityOpening, OptionsXmlListsTheTabsInOrderWithTheActiveOne)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    dm.World.AddTownTab(name(2), false);
    dm.World.SkinName = QStringLiteral("Синий");
    dm.World.SaveLastLoad = false;
    window->close();

    const QString file = dm.World.GetSettingsFolder() + QStringLiteral("Options.xml");
    const auto doc = platform::xml::Document::load(file);
    ASSERT_TRUE(doc);
    const auto* tabs = doc->root.child(u"TownTabs");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->children.size(), 2u);
    EXPECT_EQ(tabs->children[0].text, name(1));
    EXPECT_EQ(tabs->children[0].attribute(u"Active"), QStringLiteral("True"));
    EXPECT_EQ(tabs->children[1].text, name(2));
    EXPECT_EQ(tabs->children[1].attribute(u"Active"), QStringLiteral("False"));
    EXPECT_NE(doc->root.child(u"User")->childText(u"UserId"), QStringLiteral("1234567")); // scrambled

    // The next start reads it back.
    TWorld next;
    for (const auto& t : dm.World.Towns)
        next.AddTown(t->Name, t->Folder, t->Year, t->Month);
    TLoadList list;
    ASSERT_TRUE(ReadStartupOptionsFile(file, next, list));
    EXPECT_EQ(next.UserId, QStringLiteral("1234567"));
    EXPECT_EQ(next.SkinName, QStringLiteral("Синий"));
    EXPECT_FALSE(next.SaveLastLoad);
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].Name, name(1));
    EXPECT_TRUE(list.Entries[0].Active);
    EXPECT_EQ(list.Entries[1].Name, name(2));
    EXPECT_FALSE(list.Entries[1].Active);
    // Every loaded city wrote its own file as well.
    EXPECT_TRUE(QFile::exists(
        TownOptionsFile(dm.World.GetSettingsFolder(), sample::sampleTownKey(region->cities[1]))));
}

TEST_F(CityOpening, SaveOptionsThatFailsKeepsTheOldFile)
{
    const QString file = dm.World.GetSettingsFolder() + QStringLiteral("Options.xml");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("<Options><User><UserId>x</UserId></User></Options>");
    old.close();
    // A folder where the file would go: the write fails as a whole.
    const QString blocked = dm.World.GetSettingsFolder() + QStringLiteral("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/Options.xml")));
    EXPECT_FALSE(dm.World.SaveOptions(blocked + QStringLiteral("/Options.xml")));
    EXPECT_FALSE(dm.World.SaveOptions(blocked + QStringLiteral("/missing/Options.xml")));
    EXPECT_TRUE(dm.World.SaveOptions(file));
    const auto doc = platform::xml::Document::load(file);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->root.child(u"Programm"));
    EXPECT_TRUE(QDir(dm.World.GetSettingsFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

} // namespace

// A city folder that lost its info.db: entry 3, and the other cities still open.
TEST(CityOpeningBroken, CityWithoutInfoDbReportsAndOthersKeepWorking)
{
    QTemporaryDir programs, appData;
    sample::SampleRegion region;
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({programs.path(), {}, sample::SampleSize::Small, 7}, &region, &error))
        << error.toStdString();
    const sample::SampleCity& lost = region.cities[1];
    ASSERT_TRUE(QFile::remove(QDir(programs.path()).filePath(lost.folder + QStringLiteral("/info.db"))));

    TDataModule1 dm;
    DiscoverTowns(dm.World, programs.path());
    TForm1 window(dm.World);
    dm.World.Window = &window;
    dm.World.AppDataFolder = appData.path();
    window.Hooks.TabShow = [&](int i) { dm.World.TabShow(i); };

    const int before = dm.World.Current;
    ShowDiagnostics = true;
    MessageRecorder messages;
    EXPECT_FALSE(dm.World.LoadTown(lost.name, false));
    ShowDiagnostics = false;
    // The entry, and what the user is told whatever the diagnostics say.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, ErrorMessages(3));
    EXPECT_EQ(messages.messages[1].text, QStringLiteral("Не удалось открыть «%1»: файл info.db не найден. "
                                                        "Переустановите программу.")
                                             .arg(lost.name));
    EXPECT_EQ(dm.World.Current, before); // a city that did not open never becomes current
    EXPECT_FALSE(QFile::exists(QDir(programs.path()).filePath(lost.folder + QStringLiteral("/info.db"))));
    EXPECT_TRUE(window.Towns->spcTowns->isEnabled());

    ASSERT_TRUE(dm.World.LoadTown(region.cities[2].name, false));
    TTown& other = *dm.World.Town(dm.World.FindTown(region.cities[2].name));
    EXPECT_EQ(dm.World.Current, other.Id);
    EXPECT_GT(other.Map->GetObjectCount(), 0);
    dm.World.Window = nullptr;
}

// A step that fails shows its diagnostic (with the diagnostics on), or
// nothing where it has none, and the opening goes on with the steps after
// it, in order; the splash's progress passes 101 at the user's data.
TEST(CityOpeningBroken, AFailingStepReportsItsEntryAndTheOpeningGoesOn)
{
    struct Case {
        const char* what;
        std::function<void(const QString& cityFolder, const QString& infoDb)> damage;
        const char* step;
        int entry;
    };
    const Case cases[] = {
        {"no icon library", [](const QString& folder, const QString&) { QFile::remove(folder + QStringLiteral("/pict.lib")); },
         "15", 14},
        {"a damaged map blob",
         [](const QString&, const QString& infoDb) {
             platform::DbConnection db;
             db.open(infoDb, platform::DbMode::ReadWrite);
             db.execScript(QStringLiteral("UPDATE Town SET file = X'0102030405';"));
         },
         "16", 15},
        {"a user.db that cannot be made",
         [](const QString& folder, const QString&) {
             // A link to nowhere in its place: no file to open, none can be put there.
             QFile::remove(folder + QStringLiteral("/user.db"));
             QFile::link(folder + QStringLiteral("/gone/user.db"), folder + QStringLiteral("/user.db"));
         },
         "20.1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir programs, appData;
        sample::SampleRegion region;
        ASSERT_NO_FATAL_FAILURE(makeOwnSample(programs, region, 13));
        const sample::SampleCity& city = region.cities[1];
        const QString folder = QDir(programs.path()).filePath(city.folder);
        c.damage(folder, folder + QStringLiteral("/info.db"));

        TDataModule1 dm;
        const auto window = boundWindow(dm, programs, appData);
        std::vector<TOpeningStep> steps;
        int userDataProgress = 0;
        dm.World.OnOpeningStep = [&](const TTown& t, const TOpeningStep& s) {
            steps.push_back(s);
            if (s.Number == QLatin1String("20.2"))
                if (const auto* splash = qobject_cast<const TSplash*>(t.Splash.data()))
                    userDataProgress = splash->sProgressBar1->value();
        };
        ShowDiagnostics = true;
        MessageRecorder messages;
        dm.World.LoadTown(city.name, false);
        ShowDiagnostics = false;

        std::vector<TOpeningStep> expected = openingSteps();
        for (TOpeningStep& s : expected)
            s.Ok = s.Number != QLatin1String(c.step);
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(userDataProgress, 101);
        const auto texts = messages.texts();
        if (c.entry < 0)
            EXPECT_TRUE(texts.empty());
        else
            EXPECT_NE(std::find(texts.begin(), texts.end(), ErrorMessages(c.entry)), texts.end());
        dm.World.Window = nullptr;
    }
}

// A Town table without a column city opening needs: entry 25, the city does not
// become current, and the next city opens.
TEST(CityOpeningBroken, TownTableWithoutAColumnEndsTheOpening)
{
    QTemporaryDir programs, appData;
    sample::SampleRegion region;
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({programs.path(), {}, sample::SampleSize::Small, 9}, &region, &error))
        << error.toStdString();
    const sample::SampleCity& damaged = region.cities[1];
    dropTownColumn(programs, damaged, QStringLiteral("kmap"));

    TDataModule1 dm;
    DiscoverTowns(dm.World, programs.path());
    TForm1 window(dm.World);
    dm.World.Window = &window;
    dm.World.AppDataFolder = appData.path();
    const int before = dm.World.Current;
    ShowDiagnostics = true;
    MessageRecorder messages;
    LogRecorder log;
    EXPECT_FALSE(dm.World.LoadTown(damaged.name, false));
    ShowDiagnostics = false;
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(25)});
    // The log tells which column is missing.
    const auto warnings = log.warnings("mirvtl.directory");
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const QString& w) {
        return w.startsWith(ErrorMessages(25)) && w.contains(QStringLiteral("kmap"));
    }));
    EXPECT_EQ(dm.World.Current, before);
    // The tabs are enabled again; the window waits for "Далее" on the splash.
    EXPECT_TRUE(window.Towns->spcTowns->isEnabledTo(&window));

    ASSERT_TRUE(dm.World.LoadTown(region.cities[2].name, false));
    EXPECT_GT(dm.World.Town(dm.World.Current)->Map->GetObjectCount(), 0);
    dm.World.Window = nullptr;
}
