/*
 * Tests the updater against a sample update server. SetUp builds a three-city sample region and
 * writes a server folder of lists, packages and module descriptions from it. It then serves that
 * folder on the fixture's loopback server. The tests check what Check offers, install through
 * InstallSelected and ask for data versions through TServerRequests. readArchive lets one test
 * look inside the module archives the server folder holds.
 */
#include "directory/ServerRequests.h"
#include "directory/descriptor/CityInfo.h"
#include "platform/DateUtil.h"
#include "platform/Db.h"
#include "platform/Xml.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/UpdateServerFolder.h"
#include "tests/updater/UpdaterFixture.h"

#include <QScopeGuard>
#include <QSettings>

#include <archive.h>
#include <archive_entry.h>

#include <map>

namespace {

// Entry names and contents of an archive, as libarchive reads it.
std::map<QString, QByteArray> readArchive(const QString& path)
{
    std::map<QString, QByteArray> entries;
    // Only the RAR format is enabled, so an archive in any other format fails to open and an empty
    // map is returned.
    archive* a = archive_read_new();
    archive_read_support_format_rar(a);
    // When opening fails the loop is skipped, but the handle is still freed below.
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            // The buffer is sized from the size the header declares, so each entry is read in a
            // single call.
            QByteArray data(qsizetype(archive_entry_size(e)), '\0');
            // A short read stops the loop: entries read before it are kept and later ones are
            // dropped. An entry with a pathname seen before overwrites the earlier one.
            if (archive_read_data(a, data.data(), size_t(data.size())) != la_ssize_t(data.size()))
                break;
            entries[QString::fromUtf8(archive_entry_pathname(e))] = data;
        }
    }
    archive_read_free(a);
    return entries;
}

// Each test starts from a fresh sample region and server folder. The region is kept so tests can
// compare the updater's results with the sample cities.
class SampleUpdatesTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        // With the fixture's key file gone, packages are checked against the key the sample
        // brings.
        QFile::remove(TUpdater::PublicKeysFile()); // the sample brings its own key
        ASSERT_TRUE(serverFolder.isValid());
        QString error;
        ASSERT_TRUE(sample::makeSampleFolder({folder.path(), {}, sample::SampleSize::Small, 3}, &region, &error))
            << error.toStdString();
        ASSERT_TRUE(sample::writeUpdateServerFolder(region, folder.path(), serverFolder.path(), &error))
            << error.toStdString();
        ASSERT_GT(sample::serveUpdateServerFolder(server, serverFolder.path()), 0);
    }

    QTemporaryDir serverFolder;
    sample::SampleRegion region;
};

TEST_F(SampleUpdatesTest, TheSampleServerOffersSignedUpdatesOfItsCities)
{
    ASSERT_TRUE(writeStandInInstaller(folder.path(), 0));
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    QStringList rows;
    for (const auto& [ref, checked] : updater.OfferedRows())
        rows << ref.Tag() + (checked ? u'+' : u'-');
    QStringList expected;
    for (const sample::SampleCity& c : region.cities)
        expected << QStringLiteral("town%1+").arg(c.index);
    // Every sample city comes first, checked, then program 1, then town 1001 checked and town 1002
    // unchecked. The '+' or '-' suffix records the row's checked state.
    expected << QStringLiteral("prog1+") << QStringLiteral("town1001+") << QStringLiteral("town1002-");
    EXPECT_EQ(rows, expected);

    // Every package passes the check against the sample's own key.
    Recorder recorder;
    std::vector<TItemRef> all;
    for (const auto& [ref, checked] : updater.OfferedRows())
        all.push_back(ref);
    // All offered rows are passed, the unchecked town1002 included, so Queued must equal the full
    // row count.
    const TInstallRunResult run = updater.InstallSelected(all, recorder.view());
    EXPECT_EQ(run.Queued, int(all.size()));
    EXPECT_TRUE(run.Installed);

    // The main program's data-version request gets a date after any last update.
    server.clearRequests();
    TServerRequests requests;
    QString reply;
    // The trailing slash of the base URL is chopped off. The last argument takes a day number, as
    // the later test's toDayNumber call shows, and the reply must parse as a later one.
    ASSERT_TRUE(requests.QueryDataVersion(server.baseUrl().chopped(1), QStringLiteral("zarechny"), QStringLiteral("1"),
                                          reply, 40000));
    ASSERT_TRUE(DataVersionReply(reply));
    EXPECT_GT(*DataVersionReply(reply), 40000);
}

TEST_F(SampleUpdatesTest, TheSamplesInstallerInstallsSoThatNothingIsOfferedAgain)
{
    // The sample's installer is placed in the folder as "installer", so the run really unpacks
    // what it downloads.
    ASSERT_TRUE(installStandInProgram(QStringLiteral(MIRVTL_SAMPLE_INSTALLER), path(QStringLiteral("installer"))));
    {
        // A user file is written into the last city before the run, and it must survive the
        // install.
        QFile user(path(region.cities.back().folder + QStringLiteral("/user.db")));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
        user.write("the user's own");
    }
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    std::vector<TItemRef> checked;
    // Only rows checked by default are installed, which leaves town1002 out.
    for (const auto& [ref, on] : updater.OfferedRows())
        if (on)
            checked.push_back(ref);
    Recorder recorder;
    const TInstallRunResult run = updater.InstallSelected(checked, recorder.view());
    EXPECT_EQ(run.Queued, int(checked.size()));
    ASSERT_TRUE(run.Installed) << recorder.balloons.join(u'\n').toStdString();

    // Every city reads its new month, the main program its new version, and the new
    // mandatory city stands beside them; the user's own files stayed.
    TServerRequests requests;
    for (const sample::SampleCity& c : region.cities) {
        SCOPED_TRACE(c.folder.toStdString());
        const auto info = ReadCityInfoFull(path(c.folder + QStringLiteral("/info.dat")));
        ASSERT_TRUE(info);
        // Each city must move on by exactly one month. For example, a city at 2010 month 12
        // expects January 2011, because addMonths carries into the year.
        const QDate month = QDate(c.year, c.month, 1).addMonths(1);
        EXPECT_EQ(QDate(info->Year, info->Month, 1), month);
        EXPECT_EQ(info->Index, c.index);
        // The directory's own date, which the program shows, too.
        platform::DbConnection db;
        db.open(path(c.folder + QStringLiteral("/info.db")), platform::DbMode::Read);
        // Year * 100 + Month packs the month into one number, e.g. 2011 * 100 + 1 = 201101.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Year * 100 + Month FROM Town")),
                  platform::DbValue(month.year() * 100 + month.month()));
        // The main program's data-version request for the new version: nothing newer.
        QString reply = QStringLiteral("<unchanged>");
        // The city key is the folder name in lower case, the same key that names the .upd files.
        ASSERT_TRUE(requests.QueryDataVersion(server.baseUrl().chopped(1), c.folder.toLower(), QStringLiteral("1"),
                                              reply, platform::toDayNumber(month)));
        EXPECT_EQ(reply, QString());
    }
    EXPECT_EQ(GetFileVersion(QStringLiteral("mirvtl")), QStringLiteral("1.1.0.0"));
    const auto lesogorsk = ReadCityInfoFull(path(QStringLiteral("Lesogorsk/info.dat")));
    ASSERT_TRUE(lesogorsk);
    EXPECT_EQ(lesogorsk->Index, 1001);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Lesogorsk/info.db"))));
    // The new city's folder must not have gained a user.db.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Lesogorsk/user.db"))));
    QFile user(path(region.cities.back().folder + QStringLiteral("/user.db")));
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), "the user's own");

    // The next check finds nothing newer; only the city never chosen is still on offer.
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    QStringList rows;
    for (const auto& [ref, on] : updater.OfferedRows())
        rows << ref.Tag() + (on ? u'+' : u'-');
    EXPECT_EQ(rows, QStringList{QStringLiteral("town1002-")});
    const auto list = platform::xml::Document::load(updater.InstallListFile());
    ASSERT_TRUE(list);
    // The install list file is read back as XML, and its root must have no children left.
    EXPECT_TRUE(list->root.children.empty()) << "the installer takes what it installed off the list";
    EXPECT_EQ(QDir(updater.PackageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "packages installed are no longer kept";
}

TEST_F(SampleUpdatesTest, ARelativeRootIsServedAtTheSamePaths)
{
    // sample-server --root with a folder named from the current one.
    const QString before = QDir::currentPath();
    // The guard restores the working directory even when an ASSERT returns early, so later tests
    // do not run from another folder.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    const QFileInfo root(serverFolder.path());
    // The working directory becomes the server folder's parent, so root.fileName() is a path to it
    // relative to that directory.
    ASSERT_TRUE(QDir::setCurrent(root.absolutePath()));
    LoopbackHttpServer relative;
    ASSERT_TRUE(relative.start());
    ASSERT_GT(sample::serveUpdateServerFolder(relative, root.fileName()), 0);
    // Pointing the first server URL at the second server sends the check through the relatively
    // rooted one.
    updater.ServerUrls[0] = relative.baseUrl();
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    EXPECT_FALSE(updater.OfferedRows().empty());
}

TEST_F(SampleUpdatesTest, ModuleDescriptionsNameArchivesThatUnpack)
{
    const sample::SampleCity& city = region.cities.back();
    const QString key = city.folder.toLower();
    // Each city has a <key>.upd INI file in the server folder, with one group per module.
    QSettings ini(QDir(serverFolder.path()).filePath(key + QStringLiteral(".upd")), QSettings::IniFormat);
    for (const char* section : {"Afisha", "Nedv"}) {
        SCOPED_TRACE(section);
        ini.beginGroup(QString::fromLatin1(section));
        EXPECT_GT(ini.value(QStringLiteral("Ver")).toInt(), 0);
        const QString file = ini.value(QStringLiteral("File")).toString();
        const QString archive = QDir(serverFolder.path()).filePath(file);
        // The Size value must equal the archive's byte size on disk.
        EXPECT_EQ(ini.value(QStringLiteral("Size")).toLongLong(), QFileInfo(archive).size());
        // The archive brings the module's database, and nothing that would be left lying in the city folder.
        auto entries = readArchive(archive);
        // Afisha must bring afisha.db and Nedv must bring ndv.db.
        const QString database = QByteArray(section) == "Afisha" ? QStringLiteral("afisha.db") : QStringLiteral("ndv.db");
        ASSERT_EQ(entries.size(), 1u);
        // Every SQLite database file starts with the header text "SQLite format 3".
        EXPECT_TRUE(entries[database].startsWith("SQLite format 3"));
        ini.endGroup();
        // The archives were read from disk here, so the server must have had no request for them.
        EXPECT_EQ(server.requestCount(("/" + file).toUtf8()), 0);
    }
}

} // namespace
