/*
 * Tests the updater's install run end to end: it downloads and checks each chosen package, writes
 * the install list, closes and restarts the main program and starts the installer. Each test uses
 * `serveList` and `servePackage` to put a list and package files on the loopback server, then
 * calls `Check` to load the offer and `InstallSelected` to run it. The tests then read what the
 * run left behind: the `Recorder`'s row texts, balloons and asks, the package folder, the
 * `InstallList.xml` in the work folder, `installer.args`, and the main program's start and term
 * log. The first test shows the normal run, and the others show each way a package or a run is
 * refused.
 */
#include "platform/RegularFile.h"
#include "platform/Xml.h"
#include "tests/updater/UpdaterFixture.h"

namespace {

// Fixture that lays out an installation folder before every test. It holds one recorder for the
// view callbacks, plus two towns and one program item that most tests serve.
class InstallTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        // `layOutInstallation` runs after the base setup, so `path()` and `folder` already point
        // at this test's folder.
        layOutInstallation();
    }
    // Tests compare this path against `standInLog` and `findProcesses` to follow the main
    // program's lifetime.
    QString mainProgram() const { return path(QStringLiteral("mirvtl")); }
    // Starts the main program and blocks until its log holds one line. Later checks for a log of
    // three lines (start, term, start) then count from a known start.
    void startMainProgram()
    {
        ASSERT_TRUE(installStandInProgram(QStringLiteral(MIRVTL_STAND_IN_PROGRAM), mainProgram()));
        ASSERT_TRUE(platform::startProgram(mainProgram(), {}));
        // Without this wait, the updater could look for the main program before it has started,
        // and the close-and-restart path would not be exercised.
        ASSERT_TRUE(waitUntil([&] { return standInLog(mainProgram()).size() == 1; }));
    }
    // Serves the list and the packages, checks, and installs every row checked by default.
    TInstallRunResult checkAndInstall(const std::vector<TownItem>& towns, const std::vector<ProgItem>& progs)
    {
        serveList(towns, progs);
        EXPECT_EQ(updater.Check(), TCheckResult::Ok);
        std::vector<TItemRef> rows;
        // Only rows the updater itself marks as checked are passed on, so the test follows the
        // updater's own default selection.
        for (const auto& [ref, checked] : updater.OfferedRows())
            if (checked)
                rows.push_back(ref);
        return updater.InstallSelected(rows, recorder.view());
    }
    // Returns the children of the install list's root, or an empty vector when the file is missing
    // or will not parse. A missing list then fails the size assertions instead of crashing the
    // test.
    std::vector<platform::xml::Element> listedPackages() const
    {
        const auto doc = platform::xml::Document::load(path(QStringLiteral("installer.list")));
        return doc ? doc->root.children : std::vector<platform::xml::Element>{};
    }

    Recorder recorder;
    const TownItem tver{12, QStringLiteral("Тверь"), {2010, 6, 1, 0, 0}, QStringLiteral("town12.rar")};
    // Unlike `tver`, this item sets its last field to true.
    const TownItem novgorod{40, QStringLiteral("Новгород"), {2011, 2, 1, 0, 0}, QStringLiteral("town40.rar"), true};
    const ProgItem mirvtl{3, QStringLiteral("mirvtl.exe"), {1, 0, 0, 2}, QStringLiteral("mirvtl-1.0.0.2.rar")};
};

TEST_F(InstallTest, VerifiedPackagesAreInstalledAndTheMainProgramRestarted)
{
    startMainProgram();
    servePackage(tver.filename, signedTown(tver));
    servePackage(novgorod.filename, signedTown(novgorod));
    servePackage(mirvtl.filename, signedProg(mirvtl));

    // Three packages are served and checked: two towns and one program file.
    const TInstallRunResult run = checkAndInstall({tver, novgorod}, {mirvtl});
    EXPECT_EQ(run.Queued, 3);
    EXPECT_TRUE(run.ClosedMain);
    EXPECT_TRUE(run.Installed);
    EXPECT_FALSE(run.SelfEnd);

    // Downloads land in the work folder, with progress on their rows.
    for (const QString& f : {tver.filename, novgorod.filename, mirvtl.filename})
        EXPECT_TRUE(QFileInfo(packageFile(f)).isFile()) << f.toStdString();
    // Row texts are matched by the tag "town12", the town kind plus index 12.
    const QStringList texts = recorder.textsOf(QStringLiteral("town12"));
    // At least five texts are needed: the start text, two progress lines, then the two final texts
    // checked below.
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.first(), QStringLiteral("Загрузка.."));
    // Progress is reported both after the first kilobyte and at the full size, each time out of
    // the total size formatted by `FormatSize`.
    EXPECT_TRUE(texts.contains(QStringLiteral("Загружено 1Кб из ") + FormatSize(signedTown(tver).size())));
    EXPECT_TRUE(texts.contains(QStringLiteral("Загружено ") + FormatSize(signedTown(tver).size()) + " из "
                               + FormatSize(signedTown(tver).size())));
    // The last two texts must be "downloaded, awaiting install" followed by "installing", in that
    // order.
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{QStringLiteral("Загружено. Ожидает установки"), QStringLiteral("Установка..")}));

    // The installer got the program folder and the list, which holds exactly the three packages.
    EXPECT_EQ(standInInstallerArguments(folder.path()), (QStringList{folder.path(), workFile("InstallList.xml")}));
    const auto packages = listedPackages();
    ASSERT_EQ(packages.size(), 3u);
    // Joins each attribute as name=value with single spaces, so the comparisons below also check
    // the order of the attributes.
    const auto attrs = [](const platform::xml::Element& e) {
        QStringList out;
        for (const auto& a : e.attributes)
            out << a.name + u'=' + a.value;
        return out.join(u' ');
    };
    EXPECT_EQ(attrs(packages[0]), QStringLiteral("index=12 name=Тверь path=%1 params=town 12 action=0 wait=0 "
                                                 "selfclose=False kind=town")
                                      .arg(packageFile(tver.filename)));
    // Only the first two space-separated fields are compared for Novgorod, index and name.
    EXPECT_EQ(attrs(packages[1]).section(u' ', 0, 1), QStringLiteral("index=40 name=Новгород"));
    // The program row is listed under the name "Компонент 3", index 3, and its params keep the
    // quoted "x y" as one string with the space inside it.
    EXPECT_EQ(attrs(packages[2]), QStringLiteral("index=3 name=Компонент 3 path=%1 params=-q 'x y' action=0 wait=0 "
                                                 "selfclose=False kind=prog")
                                      .arg(packageFile(mirvtl.filename)));

    // The main program was asked for once, ended with SIGTERM and started again.
    EXPECT_EQ(recorder.asks.size(), 1);
    // The single question shown to the user must start with the text asking to close Мирв-ТЛ.
    EXPECT_TRUE(recorder.asks.value(0).startsWith(QStringLiteral("Для установки обновления необходимо закрыть Мирв-ТЛ.")));
    ASSERT_TRUE(waitUntil([&] { return standInLog(mainProgram()).size() == 3; }));
    const QStringList log = standInLog(mainProgram());
    // The second log line must equal the first with "start" swapped for "term". That means the
    // same process that started was the one sent SIGTERM.
    EXPECT_EQ(log[1], QString(log[0]).replace(QStringLiteral("start"), QStringLiteral("term")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("start ")));
    // After the restart, exactly one copy of the main program is running.
    EXPECT_EQ(platform::findProcesses(mainProgram()).size(), 1u);

    EXPECT_EQ(recorder.balloons,
              (QStringList{QStringLiteral("Мирв-ТЛ успешно обновлено|Загружено и установлено обновлений: 3|info|20")}));
    // A successful install clears the town's update flag, and the run leaves the updater no longer
    // busy.
    EXPECT_FALSE(updater.ServerTowns[0].HasUpdate);
    EXPECT_FALSE(updater.Busy);
}

// Every case serves one bad package for Тверь, or serves it under a name with path parts. The test
// expects that nothing is queued and nothing is left in the package folder, while the town stays
// offered.
TEST_F(InstallTest, PackagesThatFailTheCheckNeverReachTheInstaller)
{
    TestSigningKey stranger;
    const QByteArray good = signedTown(tver);
    QByteArray tampered = good;
    // Flips one bit of byte 10 of a correctly signed package.
    tampered[10] = char(tampered[10] ^ 0x20);
    // Signs the right payload with the fixture's key but lets each case change the index, version
    // or file name. Only one field then disagrees with the offered item.
    const auto signedAs = [&](int index, TTownVersion v, const QString& name) {
        return key.signedPackage(payloadFor(tver.filename), platform::PackageKind::Town, index,
                                 {v.year, v.month, v.day, v.hour, v.minute}, name);
    };
    LoopbackHttpServer::Route cut(200, good);
    // This route is set to stop after half the package, so a 4000-byte package would be cut at
    // 2000 bytes.
    cut.stopAfter = good.size() / 2;
    const struct {
        const char* what;
        QString filename;
        QByteArray bytes;
        // False marks cases where no whole file is expected to arrive. Only these are also checked
        // for the download-error balloon.
        bool downloads;
        bool cutOff = false;
    } cases[] = {
        {"tampered", tver.filename, tampered, true},
        {"unsigned", tver.filename, payloadFor(tver.filename), true},
        {"truncated", tver.filename, good.left(good.size() - 30), true},
        {"another key", tver.filename,
         stranger.signedPackage(payloadFor(tver.filename), platform::PackageKind::Town, 12, {2010, 6, 1, 0, 0},
                                tver.filename),
         true},
        {"signed for another city", tver.filename, signedAs(13, {2010, 6, 1, 0, 0}, tver.filename), true},
        {"signed for an older version", tver.filename, signedAs(12, {2010, 5, 1, 0, 0}, tver.filename), true},
        {"signed under another name", tver.filename, signedAs(12, {2010, 6, 1, 0, 0}, "other.rar"), true},
        {"signed as a program file", tver.filename,
         key.signedPackage(payloadFor(tver.filename), platform::PackageKind::Programm, 12, {2010, 6, 1, 0, 0},
                           tver.filename),
         true},
        {"server stops mid-download", tver.filename, good, false, true},
        {"climbs out of the work folder", QStringLiteral("..\\..\\evil.rar"), good, false},
        {"has a folder", QStringLiteral("../evil.rar"), good, false},
        {"drive letter", QStringLiteral("c:evil.rar"), good, false},
        {"control character", QStringLiteral("evil\n.rar"), good, false},
    };
    // The four cases whose names hold a backslash path, a slash, a drive prefix or a newline are
    // expected to be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty recorder, no installer arguments file and an empty app
        // data folder. Otherwise output left from an earlier case could pass or fail a later one.
        recorder = {};
        QFile::remove(path(QStringLiteral("installer.args")));
        QDir(platform::appDataFolder()).removeRecursively();
        TownItem item = tver;
        item.filename = c.filename;
        // The cut-off case replaces the whole route with `cut`. Every other case serves the case's
        // bytes under the case's file name.
        if (c.cutOff)
            server.setRoute("/files/" + c.filename.toUtf8(), cut);
        else
            servePackage(c.filename, c.bytes);
        const TInstallRunResult run = checkAndInstall({item}, {});
        EXPECT_EQ(run.Queued, 0);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.args")))) << "the installer did not run";
        EXPECT_EQ(recorder.lastText(QStringLiteral("town12")), QStringLiteral("Ошибка при загрузке"));
        EXPECT_FALSE(QFile::exists(workFile("InstallList.xml")));
        // Hidden files count too, so a partly written temporary file would also fail this check.
        EXPECT_EQ(QDir(updater.PackageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList())
            << "a refused package is deleted";
        EXPECT_TRUE(updater.ServerTowns[0].HasUpdate);
        if (!c.downloads) {
            EXPECT_EQ(recorder.balloons,
                      (QStringList{QStringLiteral("Ошибка|Произошла ошибка при загрузке обновлений.|info|10")}));
        }
    }
    // After all cases, no file named `evil.rar` may exist in the app data folder or in its
    // `mirv-tl` subfolder.
    EXPECT_FALSE(QFile::exists(QDir(platform::appDataFolder()).filePath(QStringLiteral("evil.rar"))));
    EXPECT_FALSE(QFile::exists(QDir(platform::appDataFolder()).filePath(QStringLiteral("mirv-tl/evil.rar"))));
    // `%5C` is the URL encoding of a backslash. A count of 0 means no request was made for either
    // name from the name cases.
    EXPECT_EQ(server.requestCount("/files/..%5C..%5Cevil.rar") + server.requestCount("/files/evil.rar"), 0);
}

// Stops the run from inside a row-text callback once the second download completes. The test
// expects nothing queued and every downloaded file removed.
TEST_F(InstallTest, AStoppedRunLeavesNoDownloadsBehind)
{
    servePackage(tver.filename, signedTown(tver));
    servePackage(novgorod.filename, signedTown(novgorod));
    serveList({tver, novgorod}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // Stopped once both are in: nothing reads them, since nothing is installed.
    TInstallView view = recorder.view();
    // The init-capture keeps the recorder's own callback, so each text is still recorded before
    // the stop check runs.
    view.SetRowText = [&, record = view.SetRowText](const TItemRef& row, const QString& text) {
        record(row, text);
        // Checking Novgorod's "downloaded" text means both files are already on disk when
        // `StopRun` is called.
        if (row.Index == novgorod.index && text == RowDownloaded)
            updater.StopRun();
    };
    const TInstallRunResult run = updater.InstallSelected(
        {{TItemRef::TKind::Town, tver.index}, {TItemRef::TKind::Town, novgorod.index}}, view);
    EXPECT_EQ(run.Queued, 0);
    EXPECT_EQ(recorder.lastText(QStringLiteral("town40")), RowDownloaded);
    EXPECT_EQ(QDir(updater.PackageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Plants symbolic links at the package file and then at the package folder. Downloads must neither
// write through them nor follow them.
TEST_F(InstallTest, PackagesAreWrittenOnlyIntoFilesTheUpdaterMade)
{
    servePackage(tver.filename, signedTown(tver));
    serveList({tver}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    const QString outside = path(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/kept.txt"), "kept");

    // A link planted under the package's name is replaced, not written through.
    ASSERT_TRUE(QDir().mkpath(updater.PackageFolder()));
    // The link points at a file outside the package folder, under the package's own file name.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept.txt"), packageFile(tver.filename)));
    EXPECT_EQ(updater.InstallSelected({{TItemRef::TKind::Town, tver.index}}, recorder.view()).Queued, 1);
    EXPECT_EQ(platform::readRegularFile(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));
    const QFileInfo package(packageFile(tver.filename));
    EXPECT_TRUE(package.isFile() && !package.isSymLink());
    // The written package must have no read bits for group or others.
    EXPECT_EQ(package.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // A link standing for the package folder is not followed.
    ASSERT_TRUE(QDir(updater.PackageFolder()).removeRecursively());
    // The package folder itself is now a link to the outside folder.
    ASSERT_TRUE(QFile::link(outside, updater.PackageFolder()));
    recorder = Recorder();
    EXPECT_EQ(updater.InstallSelected({{TItemRef::TKind::Town, tver.index}}, recorder.view()).Queued, 0);
    EXPECT_EQ(recorder.lastText(QStringLiteral("town12")), RowDownloadFailed);
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    // The first run already fetched the file once, so a total of 1 means the second run refused
    // before making any request.
    EXPECT_EQ(server.requestCount("/files/" + tver.filename.toUtf8()), 1) << "fetched for nothing";
}

TEST_F(InstallTest, NonWebPackageAddressIsRefused)
{
    TownItem item = tver;
    // The package address is a `file:` URL instead of a web one, so the updater is expected to
    // refuse it before any download.
    item.file = QUrl::fromLocalFile(path(QStringLiteral("tver/info.dat"))).toString();
    const TInstallRunResult run = checkAndInstall({item}, {});
    EXPECT_EQ(run.Queued, 0);
    EXPECT_FALSE(QFile::exists(packageFile(tver.filename)));
    EXPECT_EQ(recorder.lastText(QStringLiteral("town12")), QStringLiteral("Ошибка при загрузке"));
}

// Serves an unsigned payload after the main program was closed for the run. The refused package
// must still lead to the main program being started again, seen as the third log line.
TEST_F(InstallTest, ARefusedPackageStillRestartsTheClosedMainProgram)
{
    startMainProgram();
    servePackage(tver.filename, payloadFor(tver.filename));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 0);
    EXPECT_TRUE(run.ClosedMain);
    ASSERT_TRUE(waitUntil([&] { return standInLog(mainProgram()).size() == 3; }));
    EXPECT_TRUE(standInLog(mainProgram())[2].startsWith(QStringLiteral("start ")));
}

TEST_F(InstallTest, FailedInstallerKeepsTheItemsOffered)
{
    // Writes the installer through `writeStandInInstaller` with the value 4. The run is then
    // expected to queue the package but report that the install failed.
    ASSERT_TRUE(writeStandInInstaller(folder.path(), 4));
    startMainProgram();
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 1);
    EXPECT_FALSE(run.Installed);
    EXPECT_TRUE(updater.ServerTowns[0].HasUpdate);
    EXPECT_EQ(recorder.balloons,
              (QStringList{QStringLiteral("Ошибка|Произошла ошибка при установке обновлений.|error|10")}));
    // Even though the install failed, the main program must be restarted.
    ASSERT_TRUE(waitUntil([&] { return standInLog(mainProgram()).size() == 3; }));
}

TEST_F(InstallTest, MissingInstallerIsReportedAndTheRunEnds)
{
    // With the installer file removed, the run must record exactly one error and end with the
    // updater no longer busy.
    QFile::remove(path(QStringLiteral("installer")));
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 1);
    EXPECT_FALSE(run.Installed);
    EXPECT_EQ(recorder.errors.size(), 1);
    EXPECT_FALSE(updater.Busy);
}

// An install list already holds a town 12, a program 12, and an entry 7 with no kind. Only the
// town 12 entry may be replaced, and it keeps its first place.
TEST_F(InstallTest, AnEarlierEntryOfTheSameItemIsReplaced)
{
    serveList({}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    writeFile(workFile("InstallList.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<InstallList>\n"
              "  <package index=\"12\" name=\"Тверь\" path=\"/old/town12-old.rar\" params=\"old\" action=\"0\" "
              "wait=\"0\" selfclose=\"False\" kind=\"town\"/>\n"
              "  <package index=\"12\" name=\"Компонент\" path=\"/old/prog12.rar\" params=\"\" action=\"0\" wait=\"0\" "
              "selfclose=\"False\" kind=\"prog\"/>\n"
              "  <package index=\"7\" name=\"Старый\" path=\"/old/seven.rar\" params=\"\" action=\"0\" wait=\"0\" "
              "selfclose=\"False\"/>\n"
              "</InstallList>\n");
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 1);
    const auto packages = listedPackages();
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[0].attribute(u"path"), packageFile(tver.filename));
    EXPECT_EQ(packages[0].attribute(u"params"), QStringLiteral("town 12"));
    // The program entry with the same index survives because its kind differs from the town's.
    EXPECT_EQ(packages[1].attribute(u"path"), QStringLiteral("/old/prog12.rar"));
    EXPECT_EQ(packages[2].attribute(u"path"), QStringLiteral("/old/seven.rar"));
}

TEST_F(InstallTest, UnreadableInstallListIsSetAside)
{
    serveList({}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // The list is cut off inside an attribute, so it cannot parse.
    writeFile(workFile("InstallList.xml"), "<InstallList><package index=");
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 1);
    // The broken list is replaced by a fresh one holding only the new package. Its original bytes
    // are kept unchanged in `InstallList.xml.bad`.
    EXPECT_EQ(listedPackages().size(), 1u);
    QFile bad(workFile("InstallList.xml.bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "<InstallList><package index=");
}

TEST_F(InstallTest, InstallListThatCannotBeWrittenQueuesNothing)
{
    serveList({}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // Folders where the list and its set-aside copy should be: neither can be replaced.
    QDir(updater.WorkFolder).mkpath(QStringLiteral("InstallList.xml/x"));
    QDir(updater.WorkFolder).mkpath(QStringLiteral("InstallList.xml.bad/x"));
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    EXPECT_EQ(run.Queued, 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.args"))));
    EXPECT_TRUE(updater.ServerTowns[0].HasUpdate);
}

TEST_F(InstallTest, WithoutAWorkFolderNothingIsDownloaded)
{
    // The variable is saved first so that it can be put back right after the run.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    writeFile(path(QStringLiteral("plain-file")), "x");
    // The config home is placed under a regular file, so no folder can be created there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("plain-file/config"))));
    servePackage(tver.filename, signedTown(tver));
    const TInstallRunResult run = checkAndInstall({tver}, {});
    // The variable is restored before any check, because a failing check below would not undo it.
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(updater.WorkFolder.isEmpty());
    EXPECT_EQ(run.Queued, 0);
    EXPECT_EQ(server.requestCount("/files/town12.rar"), 0);
    // The package must appear neither under its bare relative name nor in the test folder.
    EXPECT_FALSE(QFile::exists(tver.filename));
    EXPECT_FALSE(QFile::exists(path(tver.filename)));
    EXPECT_EQ(recorder.lastText(QStringLiteral("town12")), QStringLiteral("Ошибка при загрузке"));
}

TEST_F(InstallTest, UpdaterReplacingItselfEndsAfterRestartingTheMainProgram)
{
    startMainProgram();
    // This program item sets its fifth field to 1. Its install-list entry below is then expected
    // to carry action 1 and selfclose True.
    const ProgItem self{5, QStringLiteral("updater.exe"), {2, 0, 0, 0}, QStringLiteral("updater-2.rar"), 1};
    servePackage(tver.filename, signedTown(tver));
    servePackage(self.filename, signedProg(self));
    const TInstallRunResult run = checkAndInstall({tver}, {self});
    EXPECT_EQ(run.Queued, 2);
    EXPECT_TRUE(run.SelfEnd);
    EXPECT_EQ(recorder.ended, 1);
    // When the updater is ending itself, no balloon is shown and the recorder counts one end.
    EXPECT_TRUE(recorder.balloons.isEmpty());
    const auto packages = listedPackages();
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[1].attribute(u"selfclose"), QStringLiteral("True"));
    EXPECT_EQ(packages[1].attribute(u"action"), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return standInLog(mainProgram()).size() == 3; }));
}

TEST_F(InstallTest, CityAndProgramFileWithTheSameIndexAreSeparateRows)
{
    // The program item shares index 12 with the Тверь town but is a separate row, because rows are
    // told apart by kind as well as index.
    const ProgItem same{12, QStringLiteral("mirvtl.exe"), {1, 0, 0, 2}, QStringLiteral("prog12.rar")};
    servePackage(tver.filename, signedTown(tver));
    servePackage(same.filename, signedProg(same));
    serveList({tver}, {same});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // Only the program file's row is checked.
    const TInstallRunResult run = updater.InstallSelected({TItemRef{TItemRef::TKind::Programm, 12}}, recorder.view());
    EXPECT_EQ(run.Queued, 1);
    // Only the program row was chosen, so the town's package must never be requested.
    EXPECT_EQ(server.requestCount("/files/town12.rar"), 0);
    const auto packages = listedPackages();
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].attribute(u"kind"), QStringLiteral("prog"));
}

} // namespace

namespace {

// Four packages are served. One fails its check and one is stale by install time, so exactly the
// other two must be listed.
TEST_F(InstallTest, InstallListHoldsExactlyTheVerifiedPackages)
{
    QByteArray tampered = signedTown(novgorod);
    // Flips the lowest bit of the byte 70 places from the end of Novgorod's signed package.
    tampered[tampered.size() - 70] = char(tampered[tampered.size() - 70] ^ 1);
    const ProgItem other{4, QStringLiteral("installer.exe"), {1, 0, 0, 0}, QStringLiteral("installer-1.rar")};
    servePackage(tver.filename, signedTown(tver));
    servePackage(novgorod.filename, tampered);
    servePackage(mirvtl.filename, signedProg(mirvtl));
    servePackage(other.filename, signedProg(other));
    serveList({tver, novgorod}, {mirvtl, other});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // The component was brought up to date meanwhile: its package would be a step back.
    setVersionFile(QStringLiteral("mirvtl"), "1.0.0.2");
    std::vector<TItemRef> rows;
    for (const auto& [ref, checked] : updater.OfferedRows())
        if (checked)
            rows.push_back(ref);
    const TInstallRunResult run = updater.InstallSelected(rows, recorder.view());
    EXPECT_EQ(run.Queued, 2);
    QStringList listed;
    for (const auto& e : listedPackages())
        listed << e.attribute(u"path").value_or(QString());
    EXPECT_EQ(listed, (QStringList{packageFile(tver.filename), packageFile(other.filename)}));
    // Both refused packages must be deleted from the package folder.
    EXPECT_FALSE(QFile::exists(packageFile(novgorod.filename)));
    EXPECT_FALSE(QFile::exists(packageFile(mirvtl.filename)));
    EXPECT_EQ(recorder.lastText(QStringLiteral("town40")), QStringLiteral("Ошибка при загрузке"));
    EXPECT_EQ(recorder.lastText(QStringLiteral("prog3")), QStringLiteral("Ошибка при загрузке"));
    EXPECT_EQ(recorder.lastText(QStringLiteral("prog4")), QStringLiteral("Установка.."));
}

} // namespace

namespace {

// Two town packages are named after files in the work folder. Both are served as unsigned
// payloads, and the existing `options.xml` must keep its bytes.
TEST_F(InstallTest, PackageNamesCannotReplaceTheUpdatersOwnFiles)
{
    // Mandatory new cities whose packages the server names after the updater's own files.
    const TownItem list{40, QStringLiteral("Новгород"), {2011, 2, 1, 0, 0}, QStringLiteral("InstallList.xml"), true};
    const TownItem options{41, QStringLiteral("Псков"), {2011, 2, 1, 0, 0}, QStringLiteral("options.xml"), true};
    servePackage(tver.filename, signedTown(tver));
    servePackage(list.filename, payloadFor(list.filename));
    servePackage(options.filename, payloadFor(options.filename));
    serveList({tver, list, options}, {});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    const QByteArray ownOptions = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options/>\n";
    writeFile(workFile("options.xml"), ownOptions);

    std::vector<TItemRef> rows;
    for (const auto& [ref, checked] : updater.OfferedRows())
        if (checked)
            rows.push_back(ref);
    // All three rows come back checked, including the two towns whose last field is true.
    ASSERT_EQ(rows.size(), 3u);
    const TInstallRunResult run = updater.InstallSelected(rows, recorder.view());
    EXPECT_EQ(run.Queued, 1);
    EXPECT_TRUE(run.Installed);
    QFile kept(workFile("options.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The `options.xml` written before the run must still hold the same bytes afterwards.
    EXPECT_EQ(kept.readAll(), ownOptions);
    const auto packages = listedPackages();
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].attribute(u"path"), packageFile(tver.filename));
    EXPECT_EQ(recorder.lastText(QStringLiteral("town40")), QStringLiteral("Ошибка при загрузке"));
    EXPECT_EQ(recorder.lastText(QStringLiteral("town41")), QStringLiteral("Ошибка при загрузке"));
}

// Removes the install list in the middle of a run. The test expects the installer never to start
// and both items to stay offered.
TEST_F(InstallTest, AListThatLostItsPackagesIsNeverHandedOn)
{
    servePackage(tver.filename, signedTown(tver));
    servePackage(mirvtl.filename, signedProg(mirvtl));
    serveList({tver}, {mirvtl});
    ASSERT_EQ(updater.Check(), TCheckResult::Ok);
    // The list goes after the city was queued and before the program file is.
    TInstallView view = recorder.view();
    view.SetRowText = [&, record = view.SetRowText](const TItemRef& row, const QString& text) {
        record(row, text);
        // The list is removed when the program row shows "installing", after the town is queued
        // but before the program is.
        if (row.Tag() == u"prog3" && text == u"Установка..")
            QFile::remove(workFile("InstallList.xml"));
    };
    const TInstallRunResult run = updater.InstallSelected({{TItemRef::TKind::Town, 12}, {TItemRef::TKind::Programm, 3}}, view);
    EXPECT_FALSE(run.Installed);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.args")))) << "the installer did not run";
    EXPECT_EQ(recorder.balloons,
              (QStringList{QStringLiteral("Ошибка|Произошла ошибка при установке обновлений.|error|10")}));
    EXPECT_TRUE(updater.ServerTowns[0].HasUpdate);
    EXPECT_TRUE(updater.ServerProgramms[0].HasUpdate);
}

// One route sends a byte every 20 ms, so it never goes quiet long enough to time out; another
// route never ends. Both must be given up by the overall limits.
TEST_F(InstallTest, TrickledListAndPackagesThatNeverEndAreGivenUp)
{
    // One byte at a time: never silent long enough for the transfer time-out.
    LoopbackHttpServer::Route trickle(200, listXml({tver}, {}));
    // With one byte every 20 ms, the 300 ms list deadline is used up after about 15 bytes, long
    // before the whole list arrives.
    trickle.chunkSize = 1;
    trickle.chunkDelayMs = 20;
    server.setRoute("/upd/update.php", trickle);
    updater.ListDeadlineMs = 300;
    EXPECT_EQ(updater.Check(), TCheckResult::Failed);

    updater.PackageMinBytes = 1000;
    updater.PackageWindowMs = 300;
    // The size limit is twice the signed package. A signed package of 5000 bytes, for example,
    // gives a limit of 10000 and an endless body of 30000 bytes.
    updater.MaxPackageSize = 2 * signedTown(tver).size();
    LoopbackHttpServer::Route endless(200, QByteArray(3 * updater.MaxPackageSize, 'e'));
    // No length is sent, so only the size and rate limits can end the transfer.
    endless.sendLength = false;
    endless.chunkSize = 1024;
    // The trickle route now carries the valid signed package, so the deadline and rate limits are
    // what end this download.
    trickle.body = signedTown(tver);
    for (const auto& route : {trickle, endless}) {
        recorder = {};
        server.setRoute("/files/" + tver.filename.toUtf8(), route);
        const TInstallRunResult run = checkAndInstall({tver}, {});
        EXPECT_EQ(run.Queued, 0);
        EXPECT_EQ(recorder.lastText(QStringLiteral("town12")), QStringLiteral("Ошибка при загрузке"));
        EXPECT_EQ(QDir(updater.PackageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
