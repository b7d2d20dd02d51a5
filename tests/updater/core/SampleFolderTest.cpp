#include "tests/support/sample/SampleFolder.h"
#include "tests/updater/UpdaterFixture.h"

namespace {

using SampleFolderTest = UpdaterFixture;

TEST_F(SampleFolderTest, UpdaterReadsTheSampleProgramFolder)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    for (const char* name : {"mirvtl", "updater"})
        writeFile(QDir(programs.path()).filePath(QLatin1String(name)), "program");
    sample::SampleRegion region;
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({folder.path(), programs.path(), sample::SampleSize::Small, 3}, &region, &error))
        << error.toStdString();

    // The scan must match the sample one to one: the counts are equal, and each city is found by
    // its folder path. The expected version always has day 1 and zero hour and minute.
    updater.ScanInstalledTowns();
    ASSERT_EQ(updater.InstalledTowns.size(), region.cities.size());
    for (const sample::SampleCity& city : region.cities) {
        const auto found = std::find_if(updater.InstalledTowns.begin(), updater.InstalledTowns.end(),
                                        [&](const TUpdatedTown& t) { return t.Folder == path(city.folder); });
        ASSERT_NE(found, updater.InstalledTowns.end()) << city.folder.toStdString();
        EXPECT_EQ(found->tname, city.name);
        EXPECT_EQ(found->index, city.index);
        EXPECT_EQ(found->Version, (TTownVersion{city.year, city.month, 1, 0, 0}));
    }
    EXPECT_EQ(GetFileVersion(QStringLiteral("mirvtl.exe")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetFileVersion(QStringLiteral("updater")), QStringLiteral("1.0.0.0"));
}

} // namespace
