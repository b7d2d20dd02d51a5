/*
 * Tests RarExtract against a temporary program folder that holds two city folders and a file
 * beside them. Each case writes an archive built by writeStoredRar into the Kamensk folder as
 * upd.rar, extracts it into that folder, and compares the file tree and the log lines with what
 * they were before. folderSnapshot reads the tree without the archive. The cases cover replacement
 * that ignores letter case, and all-or-nothing failure on unreadable, encrypted, full-disk or
 * unplaceable input. They also cover skipping of escaping names, links, devices and the user's own
 * files, the default destination, and how often a folder is listed.
 */
#include "directory/modules/RarExtract.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderOpens.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/RarWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A fixture whose tree is rebuilt for each test, so a case can change files freely without
// affecting the next test.
class RarExtractTest : public ::testing::Test {
protected:
    // Builds the tree the tests compare against: Kamensk has three .db files and an afisha
    // subfolder with a picture under a Cyrillic name, Ozerskaya has its own ndv.db, and
    // outside.txt sits in the root. A write that escapes into a sibling or parent folder therefore
    // shows up as a change in the snapshot.
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so a test never runs on a
        // half-built tree.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("Kamensk/afisha"));
        ASSERT_TRUE(QDir(root.path()).mkpath("Ozerskaya"));
        city = root.filePath("Kamensk");
        put(city + "/ndv.db", "old real estate");
        put(city + "/afisha.db", "old guide");
        put(city + "/info.db", "directory");
        put(city + "/afisha/Фон.jpg", "old picture");
        put(root.filePath("Ozerskaya/ndv.db"), "another city");
        put(root.filePath("outside.txt"), "outside");
    }
    // Truncate makes a second put to the same path replace the whole content, which unpack relies
    // on when it writes a new upd.rar over the last one. The ASSERT inside returns from this
    // helper only, not from the calling test.
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    // An unopenable file yields the marker "<missing>", so absence compares unequal to any real
    // content and can itself be checked, as the many-files test does.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Writes the archive over any earlier upd.rar and extracts it into the city folder, relying on
    // RarExtract's default for the kept names. Each log line is appended to log in the order it is
    // reported.
    TRarExtractResult unpack(const QByteArray& archive)
    {
        put(city + "/upd.rar", archive);
        return RarExtract(city + "/upd.rar", city, [this](const QString& t) { log.push_back(t); });
    }
    // The whole program folder but the archive itself.
    QMap<QString, QByteArray> snapshot() const { return folderSnapshot(root.path(), {"upd.rar"}); }

    // QTemporaryDir removes the folder with its contents when the fixture is destroyed.
    QTemporaryDir root;
    // The Kamensk path serves both as the archive's folder and as the destination that unpack
    // passes.
    QString city;
    // Every run appends here; tests that need only one run's lines clear it first.
    QStringList log;
};

TEST_F(RarExtractTest, ArchiveReplacesTheCityFilesAndLogsEachStep)
{
    // The first entry differs from ndv.db only in letter case. The second uses a backslash
    // separator and a lower-case фон that matches the existing Фон.jpg only by case. The third is
    // new in a subfolder, and the fourth carries UTF-8 text, so all four count as installed.
    const auto result = unpack(writeStoredRar({{"NDV.DB", "new real estate"},
                                               {"afisha\\фон.jpg", "new picture"},
                                               {"afisha/новое.jpg", "added"},
                                               {"module.txt", "Модуль Nedv, версия 40."}}));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Installed, 4);
    EXPECT_EQ(result.Skipped, 0);
    // Names differing only in letter case replace the file that is there.
    EXPECT_EQ(read(city + "/ndv.db"), "new real estate");
    EXPECT_EQ(read(city + "/afisha/Фон.jpg"), "new picture");
    EXPECT_EQ(read(city + "/afisha/новое.jpg"), "added");
    EXPECT_EQ(read(city + "/module.txt"), QStringLiteral("Модуль Nedv, версия 40.").toUtf8());
    EXPECT_EQ(read(city + "/info.db"), "directory");
    // The file that was there keeps its own spelling; no upper-case twin is created beside it.
    EXPECT_FALSE(QFile::exists(city + "/NDV.DB"));
    // No staging folder stays behind.
    EXPECT_EQ(QDir(city).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"afisha"});

    // The first log line shows the archive path as QDir::filePath builds it, so the expected text
    // is built the same way.
    const QString archive = QDir(city).filePath("upd.rar");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.front(), QStringLiteral("Распаковываю архив \"%1\" в папку \"%2\"...").arg(archive, city));
    // The size is 15 because "new real estate" has 15 bytes.
    EXPECT_TRUE(log.contains(QStringLiteral("Распаковываю файл \"NDV.DB\"... 15 байт.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Распаковал 15 байт")));
    // The closing line comes last, after every file is in place.
    EXPECT_EQ(log.back(), QStringLiteral("Всё распаковано, закрываю архив."));
}

// Every case starts from one snapshot taken before the loop. Each must fail with an error text and
// no installed file, and must leave the tree equal to that snapshot, so a first file written
// before the failure would break the case.
TEST_F(RarExtractTest, ArchiveThatCannotBeReadWholeChangesNothing)
{
    const QByteArray good = writeStoredRar({{"ndv.db", QByteArray(5000, 'N')}, {"afisha.db", QByteArray(5000, 'A')}});
    // The offset 5058 is taken as the start of the second entry, after the first entry's 5000 data
    // bytes. The cut and damage points below are placed relative to it.
    const qsizetype secondHeader = 7 + 13 + 38 + 5000;
    QByteArray damaged = good;
    // One byte inside the second file's 'A' data is changed, at 5058 + 38 + 2500 = 7596. The
    // length stays the same, so only a content check can catch it.
    damaged[secondHeader + 38 + 2500] = 'x';
    // The cuts end at 5058 + 38 + 100 = 5196, inside the second file, and at 5058, with the first
    // file whole. The encrypted case sets the last RarEntry field to true for the second entry.
    // The last two inputs are no archive at all.
    const struct {
        const char* what;
        QByteArray archive;
    } cases[] = {
        {"cut inside the second file", good.left(secondHeader + 38 + 100)},
        {"cut between the files", good.left(secondHeader)},
        {"damaged data of the second file", damaged},
        {"an encrypted second file",
         writeStoredRar({{"ndv.db", "new"}, {"afisha.db", "new", {}, RarEntry::Kind::File, true}})},
        {"an error page", "<html>500 Internal Server Error</html>"},
        {"empty", {}},
    };
    // Taken once for all cases, so a change left by an earlier case also fails every later one.
    const auto before = snapshot();
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case name to each failure message inside the loop body.
        SCOPED_TRACE(c.what);
        const auto result = unpack(c.archive);
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_EQ(result.Installed, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

// Each bad entry is first extracted alone and then together with the others beside good ones. The
// two runs check that a skip changes nothing and that it does not stop the good entries.
TEST_F(RarExtractTest, NamesLeavingTheFolderLinksAndDevicesAreSkipped)
{
    // This absolute name points at a real file inside the city folder and is still refused, so
    // absolute names are rejected as such and not only by where they lead.
    const QString absolute = QDir(city).filePath("afisha.db");
    const struct {
        const char* what;
        RarEntry entry;
    } bad[] = {
        {"absolute", {absolute, "planted"}},
        {"drive", {"C:\\Kamensk\\afisha.db", "planted"}},
        {"dot-dot", {"../Ozerskaya/ndv.db", "planted"}},
        {"dot-dot with backslashes", {"..\\outside.txt", "planted"}},
        {"dot-dot inside", {"afisha/../../outside.txt", "planted"}},
        {"symbolic link", {"afisha.db", root.filePath("outside.txt").toUtf8(), {}, RarEntry::Kind::Symlink}},
        {"device", {"info.db", {}, {}, RarEntry::Kind::Device}},
    };
    const auto before = snapshot();
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // Alone it installs nothing: no success, nothing changed.
        log.clear();
        const auto alone = unpack(writeStoredRar({b.entry}));
        // With nothing installed the result counts as a failure, even though the archive was read.
        EXPECT_FALSE(alone.Ok);
        EXPECT_EQ(alone.Skipped, 1);
        EXPECT_EQ(snapshot(), before);
        const QStringList skipped = log.filter(QStringLiteral("Пропускаю"));
        ASSERT_EQ(skipped.size(), 1);
        // Every kind of refusal, from dot-dot names to devices, shares this message ending.
        EXPECT_TRUE(skipped[0].endsWith(QStringLiteral("\": это не файл внутри папки."))) << skipped[0].toStdString();
    }
    // Beside a good entry, the good one is installed and the others skipped.
    std::vector<RarEntry> mixed;
    for (const auto& b : bad)
        mixed.push_back(b.entry);
    // The one plain entry, which must be installed although every entry before it is skipped.
    mixed.push_back({"module.txt", "Модуль"});
    // A link planted first cannot carry a later file out of the folder either.
    mixed.push_back({"out", root.path().toUtf8(), {}, RarEntry::Kind::Symlink});
    // The link "out" is skipped, so "out" becomes a real folder in the city and this file lands
    // inside it instead of in the root.
    mixed.push_back({"out/outside.txt", "through the link"});
    const auto result = unpack(writeStoredRar(mixed));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    // Skipped counts the seven bad entries plus the link "out", which gives 8. Installed counts
    // module.txt and out/outside.txt.
    EXPECT_EQ(result.Skipped, int(std::size(bad)) + 1);
    EXPECT_EQ(result.Installed, 2);
    auto after = snapshot();
    EXPECT_EQ(after.take("Kamensk/module.txt"), QStringLiteral("Модуль").toUtf8());
    EXPECT_EQ(after.take("Kamensk/out/outside.txt"), "through the link");
    // Removes the entry for the new folder itself, leaving the tree to compare equal to the start.
    after.remove("Kamensk/out/");
    EXPECT_EQ(after, before);
}

TEST_F(RarExtractTest, FullDiskChangesNothing)
{
    // The second entry holds 64 KiB, four times the 16 KiB limit set below. The small first entry
    // fits, so an all-or-nothing result must not leave it applied.
    const QByteArray archive = writeStoredRar({{"ndv.db", "new"}, {"afisha.db", QByteArray(64 * 1024, 'A')}});
    // The archive is written before the limit takes effect, so only the extraction runs under it.
    put(city + "/upd.rar", archive);
    const auto before = snapshot();
    TRarExtractResult result;
    {
        // The inner block bounds the limit's lifetime, so it covers only the RarExtract call and
        // not the snapshot afterwards.
        const FileSizeLimit fullDisk(16 * 1024);
        ASSERT_TRUE(fullDisk.active());
        // An empty callback is passed because this case does not look at the log.
        result = RarExtract(city + "/upd.rar", city, {});
    }
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RarExtractTest, FileThatCannotBeReplacedPutsBackTheOnesReplacedBefore)
{
    // "module" is a folder in the city: the archive's file of that name cannot go there.
    ASSERT_TRUE(QDir(city).mkdir("module"));
    const auto before = snapshot();
    // ndv.db and the picture come before module in the archive. The later failure must still leave
    // both as they were.
    const auto result = unpack(writeStoredRar({{"ndv.db", "new"}, {"afisha/Фон.jpg", "new"}, {"module", "file"}}));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(snapshot(), before);
}

// The user's own files are judged by the name an entry would be written under:
// names that upper-case to one of them land on it, whatever letters they hold.
TEST_F(RarExtractTest, EntriesLandingOnTheUsersOwnFilesAreSkipped)
{
    // The kept names are compared after upper-casing, so "User.db-Journal" is kept although the
    // folder has no journal file.
    const QStringList kept{"user.db", "user.db-journal", "Kirovsk.xml"};
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"the same name", "user.db"},
        {"other letter case", "USER.DB"},
        {"a long s, upper-cased to S", QStringLiteral("uſer.db")},
        {"a dotless i, upper-cased to I", QStringLiteral("kırovsk.xml")},
        {"a journal the folder has not got", "User.db-Journal"},
        {"below a user file", "USER.DB/x"},
    };
    // Each round restores the user's files and removes module.txt, so every round starts from the
    // same tree and module.txt counts as one new install.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(city + "/user.db", "the user's comments");
        put(city + "/Kirovsk.xml", "<Options/>");
        QFile::remove(city + "/module.txt");
        const auto before = snapshot();
        log.clear();
        put(city + "/upd.rar", writeStoredRar({{c.name, "planted"}, {"module.txt", "Модуль"}}));
        // RarExtract is called directly because unpack passes no kept names.
        const auto result =
            RarExtract(city + "/upd.rar", city, [this](const QString& t) { log.push_back(t); }, kept);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(result.Installed, 1);
        EXPECT_EQ(result.Skipped, 1);
        auto after = snapshot();
        EXPECT_EQ(after.take("Kamensk/module.txt"), QStringLiteral("Модуль").toUtf8());
        EXPECT_EQ(after, before);
        // The skip line quotes the entry's name as the archive spells it, not the name of the file
        // it would land on.
        EXPECT_TRUE(log.contains(QStringLiteral("Пропускаю \"%1\": это файл пользователя.").arg(c.name)));
    }
}

TEST_F(RarExtractTest, EmptyDestinationMeansTheArchiveNameWithoutExtension)
{
    put(root.filePath("pack.rar"), writeStoredRar({{"a.txt", "a"}}));
    // With an empty destination the files go to the folder pack beside the archive, named after it
    // without .rar.
    const auto result = RarExtract(root.filePath("pack.rar"), {}, {});
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(read(root.filePath("pack/a.txt")), "a");
}

} // namespace

// 2001 entries go into two folders, checking that a target folder is listed a few times and not
// once per file.
TEST_F(RarExtractTest, ManyFilesListTheCityFolderOnce)
{
    std::vector<RarEntry> entries;
    for (int i = 0; i < 1500; ++i)
        entries.push_back({QStringLiteral("afisha/pic%1.jpg").arg(i), QByteArray::number(i)});
    for (int i = 0; i < 500; ++i)
        entries.push_back({QStringLiteral("TV%1.CHM").arg(i), QByteArray::number(i)});
    // This name lands on afisha/pic7.jpg, which the same archive wrote earlier, so later entries
    // match earlier ones by letter case too.
    entries.push_back({"Afisha/PIC7.JPG", "again, in other letters"});
    const QByteArray archive = writeStoredRar(entries);
    put(city + "/upd.rar", archive);
    // city_ is named so because the fixture already has a member city. The counters are read back
    // with take() after the extraction.
    FolderOpens city_(city), pictures(city + "/afisha");
    ASSERT_TRUE(city_.ok() && pictures.ok());
    const auto result = RarExtract(city + "/upd.rar", city, {});
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Installed, 2001);
    // Each folder the files go to is listed a few times at most, not once a file.
    EXPECT_LE(city_.take().folder, 5);
    EXPECT_LE(pictures.take().folder, 5);
    EXPECT_EQ(read(city + "/afisha/pic7.jpg"), "again, in other letters");
    // The TV files keep the archive's upper-case spelling because no file of that name was there
    // before.
    EXPECT_EQ(read(city + "/tv499.chm"), "<missing>");
    EXPECT_EQ(read(city + "/TV499.CHM"), "499");
    // The count is 1501: the 1500 numbered pictures plus the Фон.jpg from SetUp, with the re-cased
    // pic7 not counted twice.
    EXPECT_EQ(QDir(city + "/afisha").entryList(QDir::Files).size(), 1501);
}
