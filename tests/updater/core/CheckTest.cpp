/*
 * Tests the updater's check phase. It reads the installed cities from their descriptors, fetches
 * the server's list, and marks which towns are installed and which towns and programs have
 * updates, judged by the city descriptors and the `.version` files. Each test lays out its state
 * with the fixture helpers, then calls ScanInstalledTowns, Check or GetFileVersion. Further cases
 * cover failing requests, a Check started while another runs, the work folder's place and how
 * version files are found.
 */
#include "tests/updater/UpdaterFixture.h"

namespace {

using CheckTest = UpdaterFixture;

TEST_F(CheckTest, ScanReadsEveryCityOnceAndSkipsDamagedOnes)
{
    addCity(QStringLiteral("b-tver"), QStringLiteral("2010*5*Тверь*text*12*56.8*35.9"));
    addCity(QStringLiteral("a-damaged"), QStringLiteral("20x0*5*Сломанный*t*14*0*0"));
    addCity(QStringLiteral("c-tver-copy"), QStringLiteral("2011*1*Другая Тверь*text*12*0*0"));
    addCity(QStringLiteral("d-kluchi"), QStringLiteral("2009*12*Ключи*t*-1*0*0"));
    addCity(QStringLiteral("e-kluchi-again"), QStringLiteral("2012*1*Ключи*t*0*0*0"));
    addCity(QStringLiteral("f-upper"), QStringLiteral("2008*2*Озёрск*t"), QStringLiteral("INFO.DAT"));
    addCity(QStringLiteral("g-bad-index"), QStringLiteral("2008*2*Бор*t*x*1*2"));
    QDir(folder.path()).mkdir(QStringLiteral("h-empty"));
    writeFile(path(QStringLiteral("info.dat")), "not a folder");

    // Only b-tver, d-kluchi and f-upper are expected, in that folder order. The rows for a bad
    // year, a second index 12, a second "Ключи", a bad index, an empty folder and a root-level
    // file are dropped. f-upper is read through "INFO.DAT" and has only four fields.
    updater.ScanInstalledTowns();
    ASSERT_EQ(updater.InstalledTowns.size(), 3u);
    const TUpdatedTown& tver = updater.InstalledTowns[0];
    EXPECT_EQ(tver.index, 12);
    EXPECT_EQ(tver.tname, QStringLiteral("Тверь"));
    EXPECT_EQ(tver.Folder, path(QStringLiteral("b-tver")));
    // The version is built from year and month, with day 1 and time 0:00.
    EXPECT_EQ(tver.Version, (TTownVersion{2010, 5, 1, 0, 0}));
    EXPECT_EQ(updater.InstalledTowns[1].tname, QStringLiteral("Ключи"));
    EXPECT_EQ(updater.InstalledTowns[1].index, -1);
    EXPECT_EQ(updater.InstalledTowns[2].tname, QStringLiteral("Озёрск"));
    EXPECT_EQ(updater.InstalledTowns[2].index, -1);
}

TEST_F(CheckTest, NewerItemsAreFoundAndOlderOnesAreNot)
{
    addCity(QStringLiteral("tver"), QStringLiteral("2010*5*Тверь*t*12*0*0"));
    addCity(QStringLiteral("kluchi"), QStringLiteral("2010*5*Ключи*t*0*0*0"));
    addCity(QStringLiteral("bor"), QStringLiteral("2010*5*Бор*t*-1*0*0"));
    addCity(QStringLiteral("lesnoy"), QStringLiteral("2010*5*Лесной*t*30*0*0"));
    setVersionFile(QStringLiteral("mirvtl"), "1.2.3.4");
    setVersionFile(QStringLiteral("installer"), "2.0.0.0");

    // Each row holds what Check should set, with `why` printed on failure. The installed Тверь is
    // May 2010, index 12.
    const struct {
        TownItem item;
        bool installed, update;
        const char* why;
    } towns[] = {
        {{12, "Тверь", {2010, 6, 1, 0, 0}, "t12.rar"}, true, true, "next month"},
        {{12, "Тверь", {2010, 5, 2, 0, 0}, "t12b.rar"}, true, true, "a later day of the same month"},
        {{12, "Тверь", {2010, 5, 1, 0, 0}, "t12c.rar"}, true, false, "the installed month"},
        {{12, "Тверь", {2009, 12, 1, 0, 0}, "t12d.rar"}, true, false, "older"},
        {{12, "Tver", {2011, 1, 1, 0, 0}, "t12e.rar"}, true, true, "same index, another name"},
        {{0, "Ключи", {2011, 1, 1, 0, 0}, "k.rar"}, true, true, "no index: by name"},
        {{-1, "Бор", {2011, 1, 1, 0, 0}, "b.rar"}, true, false, "index -1 is never updated"},
        {{-1, "бор", {2011, 1, 1, 0, 0}, "b2.rar"}, false, false, "names differ in case"},
        {{31, "Лесной", {2011, 1, 1, 0, 0}, "l.rar"}, false, false, "both indexes known and different"},
        {{40, "Новгород", {2011, 1, 1, 0, 0}, "n.rar"}, false, false, "not installed"},
    };
    const struct {
        ProgItem item;
        bool update;
        const char* why;
    } progs[] = {
        {{1, "mirvtl.exe", {1, 2, 3, 10}, "m1.rar"}, true, "numeric build"},
        {{2, "mirvtl.exe", {1, 2, 3, 4}, "m2.rar"}, false, "same version"},
        {{3, "mirvtl", {1, 2, 2, 99}, "m3.rar"}, false, "older"},
        {{4, "updater.exe", {0, 0, 0, 1}, "u.rar"}, true, "no version file is 0.0.0.0"},
        {{6, "installer.exe", {2, 0, 0, 1}, "i2.rar"}, true, ".exe dropped"},
        {{7, "../mirvtl", {9, 0, 0, 0}, "x.rar"}, false, "not a plain name"},
    };
    std::vector<TownItem> townItems;
    for (const auto& t : towns)
        townItems.push_back(t.item);
    std::vector<ProgItem> progItems;
    for (const auto& p : progs)
        progItems.push_back(p.item);
    serveList(townItems, progItems);

    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // A single list request serves the whole check.
    EXPECT_EQ(server.requestCount("/upd/update.php"), 1);
    ASSERT_EQ(updater.ServerTowns.size(), std::size(towns));
    for (size_t i = 0; i < std::size(towns); ++i) {
        EXPECT_EQ(updater.ServerTowns[i].Installed, towns[i].installed) << towns[i].why;
        EXPECT_EQ(updater.ServerTowns[i].HasUpdate, towns[i].update) << towns[i].why;
    }
    ASSERT_EQ(updater.ServerProgramms.size(), std::size(progs));
    for (size_t i = 0; i < std::size(progs); ++i)
        EXPECT_EQ(updater.ServerProgramms[i].HasUpdate, progs[i].update) << progs[i].why;
    for (const TUpdatedTown& i : updater.InstalledTowns)
        EXPECT_EQ(i.HasUpdate, i.index == 12 || i.tname == QStringLiteral("Ключи")) << i.tname.toStdString();

    // Rows: updates of installed cities, program files, then cities to install.
    const auto rows = updater.OfferedRows();
    QStringList tags;
    for (const auto& [ref, checked] : rows)
        tags << ref.Tag() + (checked ? "+" : "-");
    // Tags read "town"/"prog" plus the index, then + if checked and - if not. The three Тверь
    // updates and Ключи come first, then programs 1, 4 and 6, then uninstalled towns unchecked.
    // The installed Бор, which has no update, gives no row.
    EXPECT_EQ(tags.join(u' ').toStdString(), "town12+ town12+ town12+ town0+ prog1+ prog4+ prog6+ town-1- town31- town40-");
}

TEST_F(CheckTest, FailedRequestsGiveAFailedCheck)
{
    updater.ServerUrls[0] = server.baseUrl();
    // Failures tried in turn: HTTP 500, a non-list body, a file URL and an empty URL.
    server.setRoute("/upd/update.php", LoopbackHttpServer::Route(500, "<MIRVTL/>"));
    EXPECT_EQ(updater.Check(), TCheckResult::Failed);
    server.setRoute("/upd/update.php", "<html>proxy login</html>");
    EXPECT_EQ(updater.Check(), TCheckResult::Failed);
    updater.ServerUrls[0] = QStringLiteral("file:///etc/");
    EXPECT_EQ(updater.Check(), TCheckResult::Failed);
    updater.ServerUrls[0].clear();
    EXPECT_EQ(updater.Check(), TCheckResult::Failed);
    // A failed check leaves no server towns behind.
    EXPECT_TRUE(updater.ServerTowns.empty());
}

TEST_F(CheckTest, ACheckStartedDuringACheckDoesNothing)
{
    LoopbackHttpServer::Route slow(200, "<MIRVTL/>");
    // The outer Check waits 1000 ms. The 50 ms timer can fire only while it is still waiting, so
    // the inner call meets a check already in progress.
    slow.delayMs = 1000;
    server.setRoute("/upd/update.php", slow);
    TCheckResult inner = TCheckResult::Ok;
    QTimer::singleShot(50, [&] { inner = updater.Check(); });
    EXPECT_EQ(updater.Check(), TCheckResult::Ok);
    EXPECT_EQ(inner, TCheckResult::Busy);
    // The busy call never reaches the server.
    EXPECT_EQ(server.requestCount("/upd/update.php"), 1);
}

TEST_F(CheckTest, WorkFolderIsTheEditionFolderOfTheUserData)
{
    serveList({}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // The edition "Мирв-ТЛ" maps to "mirv-tl", under the user data folder.
    EXPECT_EQ(updater.WorkFolder, QDir(platform::appDataFolder()).filePath(QStringLiteral("mirv-tl/updater")));
    EXPECT_TRUE(QFileInfo(updater.WorkFolder).isDir());
    // Another edition name maps to its own folder: "КвилоБУР" gives "KviloBUR".
    EXPECT_EQ(TUpdater::GetWorkFolder(QStringLiteral("КвилоБУР")),
              QDir(platform::appDataFolder()).filePath(QStringLiteral("KviloBUR/updater")));
}

} // namespace

namespace {

TEST_F(CheckTest, VersionFilesAreReadFromTheProgramFolderOnly)
{
    // The trailing "\r" must be dropped, and "5" has too few parts to count as a version.
    setVersionFile(QStringLiteral("mirvtl"), "1.2.3.4\r");
    setVersionFile(QStringLiteral("short"), "5");
    writeFile(path(QStringLiteral("sub/inner.version")), "3.0.0.0\n");
    QTemporaryDir elsewhere;
    writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("stray.version")), "9.9.9.9\n");
    const QString savedCurrent = QDir::currentPath();
    // With "stray.version" in the current directory, a lookup that used the current directory
    // would find it.
    QDir::setCurrent(elsewhere.path());
    const struct {
        const char *name, *version;
    } cases[] = {
        {"mirvtl.exe", "1.2.3.4"}, {"mirvtl", "1.2.3.4"},    {"MIRVTL.EXE", "0.0.0.0"},
        {"short", "0.0.0.0"},      {"missing", "0.0.0.0"},   {"sub/inner", "0.0.0.0"},
        {"../mirvtl", "0.0.0.0"},  {"stray", "0.0.0.0"},     {"", "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileVersion(QString::fromUtf8(c.name)), QString::fromUtf8(c.version)) << c.name;
    // EXPECT failures do not end the test, so this line always runs and restores the current
    // directory.
    QDir::setCurrent(savedCurrent);
}

} // namespace
