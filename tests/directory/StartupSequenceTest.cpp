// The start-up sequence on a program folder written by the sample generator.
#include "directory/ErrorMessages.h"
#include "directory/Startup.h"
#include "directory/descriptor/CityInfo.h"
#include "tests/support/LoadListPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OptionsXmlFixture.h"
#include "tests/support/sample/InfoDatUnit.h"
#include "tests/support/sample/SampleFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets a fresh temporary tree: a programs folder made by the sample generator and a
// config folder for application data, with an empty world and message recorder.
class StartupSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below is built inside temp, so a temporary directory that could not be made
        // stops the test first.
        ASSERT_TRUE(temp.isValid());
        programs = temp.filePath(QStringLiteral("programs"));
        appData = temp.filePath(QStringLiteral("config"));
        QString error;
        // The Small sample planned from 7 is written under programs and described in region; the
        // second member is left empty, so no program files are copied beside it.
        ASSERT_TRUE(sample::makeSampleFolder({programs, {}, sample::SampleSize::Small, 7}, &region, &error))
            << error.toStdString();
        // At least three cities are needed because the tests use cityName(1) and cityName(2)
        // besides the region base at index 0.
        ASSERT_GE(region.cities.size(), 3u);
        settings.ProgramFolder = programs;
        settings.AppDataFolder = appData;
        // A fixed machine number makes the fallback user id predictable: with no id in the
        // options, UserId must read "500001111".
        settings.MachineNumber = [] { return qint64{500001111}; };
    }
    // ShowDiagnostics is a global, so it is reset here and not left for whichever test runs next.
    void TearDown() override { ShowDiagnostics = false; }

    // The city names in the order discovery must find them: by folder name.
    QStringList namesByFolder() const
    {
        auto cities = region.cities;
        // Folders are ordered by their UTF-8 bytes, not by locale collation, so capitals sort
        // before every lowercase letter and Latin before Cyrillic.
        std::sort(cities.begin(), cities.end(), [](auto& a, auto& b) { return a.folder.toUtf8() < b.folder.toUtf8(); });
        QStringList names;
        for (const auto& c : cities)
            names << c.name;
        return names;
    }
    // Town names in the order the world holds them, to compare with namesByFolder.
    static QStringList names(const TWorld& world)
    {
        QStringList n;
        for (const auto& t : world.Towns)
            n << t->Name;
        return n;
    }
    QString cityName(std::size_t i) const { return region.cities[i].name; } // 0 is the region base
    QString regionName() const { return region.regionBase()->name; }

    // Removed with its contents when the fixture is destroyed, so each test's folders go with it.
    QTemporaryDir temp;
    QString programs, appData;
    sample::SampleRegion region;
    TStartupSettings settings;
    TWorld world;
    // Records every message shown while the fixture lives; the tests compare its texts with the
    // expected list.
    MessageRecorder messages;
};

} // namespace

TEST_F(StartupSequence, WithoutOptionsTheRegionBaseOpens)
{
    // With no options file, discovery still finds every city, but the load list holds only the
    // region base, with its second flag set.
    const TStartupResult r = RunStartup(world, settings);
    ASSERT_FALSE(r.NoTowns);
    EXPECT_EQ(names(world), namesByFolder());
    for (const auto& t : world.Towns) {
        const auto* planned = region.city(t->Name);
        ASSERT_NE(planned, nullptr);
        // Each town's folder is the planned relative folder resolved against programs.
        EXPECT_EQ(t->Folder, QDir(programs).filePath(planned->folder));
        EXPECT_EQ(t->Year, planned->year);
        EXPECT_EQ(t->Month, planned->month);
        EXPECT_EQ(t->IsRegion, planned->region);
    }
    EXPECT_EQ(r.LoadList.Entries, (std::vector<TLoadTowns>{{regionName(), true, false}}));
    EXPECT_EQ(world.Town(world.Current)->Name, regionName());
    EXPECT_EQ(world.UserId, QStringLiteral("500001111"));
    EXPECT_TRUE(world.SaveLastLoad);
    EXPECT_TRUE(r.SkinFile.isEmpty());
    // A start with no options and nothing damaged shows no message.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StartupSequence, RemembersTabsSkinAndUserId)
{
    OptionsFixture o;
    o.userId = QStringLiteral("412345678");
    o.skinName = region.skinName;
    o.saveLastLoad = QStringLiteral("True");
    // Stored as "False", "True" and no value; they come back in the same order with second flags
    // false, true, false, and the third flag set for the two cities but not for the region base.
    o.tabs = {{regionName(), QStringLiteral("False")}, {cityName(2), QStringLiteral("True")}, {cityName(1), std::nullopt}};
    ASSERT_TRUE(writeOptionsFile(appData, optionsXml(o)));

    const TStartupResult r = RunStartup(world, settings);
    EXPECT_EQ(r.LoadList.Entries,
              (std::vector<TLoadTowns>{{regionName(), false, false}, {cityName(2), true, true}, {cityName(1), false, true}}));
    EXPECT_EQ(world.UserId, QStringLiteral("412345678"));
    // The remembered skin resolves to Skins/<name>.asz under the program folder.
    EXPECT_EQ(r.SkinFile, QDir(programs).filePath(QStringLiteral("Skins/") + region.skinName + QStringLiteral(".asz")));
}

TEST_F(StartupSequence, TownParameterComesBeforeTheRememberedTabs)
{
    OptionsFixture o;
    o.tabs = {{cityName(1), QStringLiteral("True")}, {cityName(2), std::nullopt}};
    o.skinName = QStringLiteral("Нет такой");
    ASSERT_TRUE(writeOptionsFile(appData, optionsXml(o)));
    // The argument is city 2's name upper-cased and followed by ';'.
    settings.Arguments = {QStringLiteral("town=") + cityName(2).toUpper() + u';'};

    const TStartupResult r = RunStartup(world, settings);
    // The town from the command line goes right after the region base, keeps the case it was given
    // and is the only entry with its second flag set; the remembered tabs follow with that flag
    // cleared, so city 2 appears twice.
    EXPECT_EQ(r.LoadList.Entries, (std::vector<TLoadTowns>{{regionName(), false, false},
                                                           {cityName(2).toUpper(), true, false},
                                                           {cityName(1), false, true},
                                                           {cityName(2), false, true}}));
    EXPECT_TRUE(r.SkinFile.isEmpty()); // a skin whose file is missing changes nothing
}

TEST_F(StartupSequence, DamagedDescriptorsSkipTheirFoldersOnly)
{
    // Two broken cities: each is skipped, the rest are found, and one report is made.
    const QString first = region.cities[1].folder, second = region.cities[2].folder;
    // Both descriptors are overwritten with the same text, so two folders carry the same broken
    // content.
    for (const QString& folder : {first, second}) {
        QFile f(QDir(programs).filePath(folder + QStringLiteral("/info.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sample::infoDatFile(QStringLiteral("20x6*1*Сломанный*")));
    }
    settings.Diagnostics = true;
    const TStartupResult r = RunStartup(world, settings);
    // Only the two rewritten folders are dropped: the count is the planned count minus 2, and the
    // name in the broken text is never a town.
    EXPECT_EQ(world.TownCount(), static_cast<int>(region.cities.size()) - 2);
    EXPECT_EQ(world.FindTown(QStringLiteral("Сломанный")), -1);
    EXPECT_GE(world.FindTown(regionName()), 0);
    // With diagnostics on, the two broken folders give a single ErrorMessages(0), not one message
    // per folder.
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(0)});

    TWorld quiet;
    MessageRecorder silent;
    settings.Diagnostics = false;
    // A second run over the same folders with diagnostics off loads the same number of towns and
    // shows nothing.
    RunStartup(quiet, settings);
    EXPECT_EQ(quiet.TownCount(), world.TownCount());
    EXPECT_TRUE(silent.messages.empty());
}

TEST_F(StartupSequence, NamesCopiedFromOtherSystemsMayDifferInCase)
{
    const QString folder = QDir(programs).filePath(region.cities[1].folder);
    // Only the case of the names changes: INFO.DAT in one city and SKINS for the skins folder.
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/info.dat"), folder + QStringLiteral("/INFO.DAT")));
    ASSERT_TRUE(QDir(programs).rename(QStringLiteral("Skins"), QStringLiteral("SKINS")));
    OptionsFixture o;
    o.skinName = region.skinName;
    // The options go to mirv-tl/options.xml under application data and name the sample's skin.
    ASSERT_TRUE(writeOptionsFile(appData, optionsXml(o), QStringLiteral("mirv-tl"), QStringLiteral("options.xml")));

    const TStartupResult r = RunStartup(world, settings);
    // The city whose descriptor is now INFO.DAT is still found, and the skin still resolves under
    // SKINS.
    EXPECT_GE(world.FindTown(region.cities[1].name), 0);
    EXPECT_FALSE(r.SkinFile.isEmpty());
}

TEST_F(StartupSequence, HalfWrittenOptionsAreIgnored)
{
    OptionsFixture o;
    o.userId = QStringLiteral("412345678");
    o.tabs = {{cityName(1), QStringLiteral("True")}};
    const QByteArray xml = optionsXml(o);
    // Only the first half of the XML is written, so the file ends in the middle of the document.
    ASSERT_TRUE(writeOptionsFile(appData, xml.left(xml.size() / 2)));

    const TStartupResult r = RunStartup(world, settings);
    // Nothing from the cut file is used: the load list, the user id and the silence match a start
    // with no options.
    EXPECT_EQ(r.LoadList.Entries, (std::vector<TLoadTowns>{{regionName(), true, false}}));
    EXPECT_EQ(world.UserId, QStringLiteral("500001111"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StartupSequence, WithoutApplicationDataOnlyTheSettingsAreLost)
{
    // An empty application data folder leaves no place for the settings.
    settings.AppDataFolder.clear();
    settings.Diagnostics = true;
    settings.Arguments = {QStringLiteral("town=") + cityName(1) + u';'};
    const TStartupResult r = RunStartup(world, settings);
    // One error, ErrorMessages(28), is shown with the error icon, and the town parameter still
    // opens city 1 after the region base.
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(28)});
    EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(world.UserId, QStringLiteral("500001111"));
    EXPECT_EQ(r.LoadList.Entries, (std::vector<TLoadTowns>{{regionName(), false, false}, {cityName(1), true, false}}));
}

TEST_F(StartupSequence, NoCityEndsTheProgram)
{
    const QString empty = temp.filePath(QStringLiteral("empty"));
    // The program folder has a Skins folder and one other folder with no descriptor, so no city
    // can be found.
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/Skins")));
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/not a city")));
    settings.ProgramFolder = empty;
    int asked = 0;
    // The counter shows that MachineNumber is never called when no town was found.
    settings.MachineNumber = [&] { return ++asked, qint64{1}; };
    const TStartupResult r = RunStartup(world, settings);
    EXPECT_TRUE(r.NoTowns);
    EXPECT_TRUE(r.LoadList.Entries.empty());
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Не найдено ни одной базы.")});
    EXPECT_EQ(asked, 0);
}

TEST_F(StartupSequence, SkinNamesStayInsideTheSkinsFolder)
{
    // The sample's own skin resolves, so an empty result below comes from the name, not from a
    // missing Skins folder.
    EXPECT_FALSE(SkinFile(programs, region.skinName).isEmpty());
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("outside"))));
    // The .asz file made outside exists, so a name that reached it would give a non-empty path.
    QFile planted(temp.filePath(QStringLiteral("outside/evil.asz")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    // A relative path leaving the folder, an absolute path and an empty name all give an empty
    // result.
    for (const QString& name : {QStringLiteral("../../outside/evil"), QStringLiteral("/etc/passwd"), QString()})
        EXPECT_TRUE(SkinFile(programs, name).isEmpty()) << name.toStdString();
}

TEST(SampleFolder, SameSeedSameFolder)
{
    // Two separate folders written from the same Large plan with 3 must match byte for byte.
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    sample::SampleRegion ra, rb;
    ASSERT_TRUE(sample::makeSampleFolder({a.path(), {}, sample::SampleSize::Large, 3}, &ra));
    ASSERT_TRUE(sample::makeSampleFolder({b.path(), {}, sample::SampleSize::Large, 3}, &rb));
    // A Large region has seven cities, and its region base's name contains "область".
    ASSERT_EQ(ra.cities.size(), 7u);
    EXPECT_TRUE(ra.regionBase()->name.contains(QStringLiteral("область")));
    for (std::size_t i = 0; i < ra.cities.size(); ++i) {
        const QString rel = ra.cities[i].folder + QStringLiteral("/info.dat");
        QFile fa(a.filePath(rel)), fb(b.filePath(rel));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        const QByteArray content = fa.readAll();
        EXPECT_EQ(content, fb.readAll());
        // Seven fields, all of which the updater's reader takes.
        const auto info = ReadCityInfoFull(a.filePath(rel));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Name, ra.cities[i].name);
        EXPECT_EQ(info->Index, ra.cities[i].index);
        EXPECT_NEAR(info->Number1, ra.cities[i].latitude, 1e-4);
        EXPECT_NEAR(info->Number2, ra.cities[i].longitude, 1e-4);
    }
    // planRegion plans without writing anything; Small with 4 gives three cities.
    sample::SampleRegion other = sample::planRegion(sample::SampleSize::Small, 4);
    EXPECT_EQ(other.cities.size(), 3u);
}

TEST(SampleFolder, CopiesThePrograms)
{
    QTemporaryDir out, bin;
    ASSERT_TRUE(out.isValid() && bin.isValid());
    QString error;
    // With an empty bin folder the run fails and the error names mirvtl.
    EXPECT_FALSE(sample::makeSampleFolder({out.path(), bin.path(), sample::SampleSize::Small, 1}, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("mirvtl")));
    // Each program file holds its own name, so the copy can be checked by content.
    for (const char* name : {"mirvtl", "updater"}) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    ASSERT_TRUE(sample::makeSampleFolder({out.path(), bin.path(), sample::SampleSize::Small, 1}, nullptr, &error));
    // A second run over a folder that already holds the copies must also succeed.
    ASSERT_TRUE(sample::makeSampleFolder({out.path(), bin.path(), sample::SampleSize::Small, 1}, nullptr, &error)); // again, over it
    QFile copied(out.filePath(QStringLiteral("updater")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The copy in out holds the content written in bin.
    EXPECT_EQ(copied.readAll(), QByteArray("updater"));
}
