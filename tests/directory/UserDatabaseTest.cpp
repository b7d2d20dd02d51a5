/*
 * Checks EnsureUserDatabase, which creates user.db in a folder with its tables and five starting
 * rubrics, and ReplaceDamagedUserDatabase, which sets a damaged user.db aside and puts a copy in
 * its place. Creation leaves an existing user.db untouched and, when it fails, leaves no file
 * behind, so the next call can try again. The entries helper also lists hidden files, so any
 * leftover temporary or journal file shows up in the comparisons.
 */
#include "directory/UserDatabase.h"

#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(UserDatabase, MadeWithItsTablesAndTheFiveRubrics)
{
    QTemporaryDir dir;
    ASSERT_TRUE(EnsureUserDatabase(dir.path()));
    // Only user.db is left, with no temporary or journal file beside it.
    EXPECT_EQ(entries(dir.path()), QStringList{"user.db"});

    platform::DbConnection db;
    db.open(dir.filePath("user.db"), platform::DbMode::ReadWrite);
    const std::pair<const char*, QStringList> tables[] = {
        {"additional", {"id", "id_main", "comment"}},
        {"uJumps", {"id", "id_main", "id_utopic"}},
        {"usertopics", {"id", "name", "id_icon"}},
        {"synk", {"id", "synk_date"}},
        {"mapbookmarks", {"id", "name", "scale", "xwind", "ywind"}},
    };
    // Column names are compared in order, table by table.
    for (const auto& [table, columns] : tables)
        EXPECT_EQ(db.columnNames(table), columns) << table;

    platform::DbDataset topics = db.query("SELECT id, name, id_icon FROM usertopics ORDER BY id");
    QStringList names;
    std::vector<int> icons, ids;
    for (topics.first(); !topics.eof(); topics.next()) {
        ids.push_back(topics.field("id").asInt());
        names.push_back(topics.field("name").asText());
        icons.push_back(topics.field("id_icon").asInt());
    }
    // The rubrics come in id order 1 to 5, each with its own icon.
    EXPECT_EQ(names, (QStringList{"Партнеры", "Коллеги", "Поставщики", "Должники", "Избранное"}));
    EXPECT_EQ(icons, (std::vector{104, 101, 100, 102, 103}));
    EXPECT_EQ(ids, (std::vector{1, 2, 3, 4, 5}));
    // No sample comments or links.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM additional"), platform::DbValue(0));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM uJumps"), platform::DbValue(0));

    // An organisation sits in a rubric once.
    db.exec("INSERT INTO uJumps (id_main, id_utopic) VALUES (10, 1)");
    // A second row with the same pair is refused, and so is an additional row holding only
    // id_main.
    EXPECT_THROW(db.exec("INSERT INTO uJumps (id_main, id_utopic) VALUES (10, 1)"), platform::DbError);
    EXPECT_THROW(db.exec("INSERT INTO additional (id_main) VALUES (10)"), platform::DbError);
}

TEST(UserDatabase, ExistingFileIsKept)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("user.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's own data");
    f.close();
    EXPECT_TRUE(EnsureUserDatabase(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the user's own data");
    EXPECT_EQ(entries(dir.path()), QStringList{"user.db"});
}

TEST(UserDatabase, FolderThatCannotBeWrittenGetsNothing)
{
    QTemporaryDir dir;
    // A folder that does not exist gives false and is not created.
    EXPECT_FALSE(EnsureUserDatabase(dir.filePath("missing")));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

// A disk that fills up while the file is written: the creation fails and
// leaves neither user.db nor its temporary file.
TEST(UserDatabase, FailedCreationLeavesNothingBehind)
{
    QTemporaryDir dir;
    // RLIMIT_FSIZE caps every file this process writes at 4096 bytes; ignoring SIGXFSZ makes an
    // oversized write fail with an error instead of ending the process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool made = EnsureUserDatabase(dir.path());
    // The limit and the signal handler are restored before any check, so a failed assertion below
    // cannot leave them set for other tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(made);
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(' ').toStdString();
    // The next opening tries again.
    EXPECT_TRUE(EnsureUserDatabase(dir.path()));
}

// The damaged file goes aside with its own journal, so that no journal is
// played back into the file put in its place, and none of a file set aside
// before stays beside the new one.
TEST(UserDatabase, ADamagedFileGoesAsideWithItsJournalAndTheCopyTakesItsPlace)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    {
        platform::DbConnection copy;
        // The copy holds one comment row; closing the block closes the connection before the
        // replace.
        copy.open(UserCopyPath(dir.path()), platform::DbMode::Create);
        copy.execScript("CREATE TABLE additional (id INTEGER PRIMARY KEY, id_main, comment);"
                        "INSERT INTO additional VALUES (1, 10, 'Звонить после обеда');");
    }
    // 4096 zero bytes are not a valid database.
    write("user.db", QByteArray(4096, '\0'));
    write("user.db-journal", "the damaged file's journal");
    write("user.db.damaged-journal", "a journal of a file set aside before");
    QString error;
    ASSERT_TRUE(ReplaceDamagedUserDatabase(dir.path(), true, &error)) << error.toStdString();
    // Four files remain, and user.db.damaged-journal now holds the journal that belonged to the
    // damaged file.
    EXPECT_EQ(entries(dir.path()), (QStringList{"user.db", "user.db.bak", "user.db.damaged", "user.db.damaged-journal"}));
    QFile journal(dir.filePath("user.db.damaged-journal"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), QByteArray("the damaged file's journal"));
    platform::DbConnection restored;
    restored.open(dir.filePath("user.db"), platform::DbMode::ReadWrite);
    EXPECT_EQ(restored.scalar("SELECT comment FROM additional"), platform::DbValue(QStringLiteral("Звонить после обеда")));

    // Damaged again, without a journal: the old one goes with the file it belonged to.
    restored.close();
    // This time there is no user.db-journal, so the old damaged-journal is removed along with the
    // file it belonged to.
    write("user.db", QByteArray(4096, '\0'));
    ASSERT_TRUE(ReplaceDamagedUserDatabase(dir.path(), false, &error)) << error.toStdString();
    EXPECT_EQ(entries(dir.path()), (QStringList{"user.db", "user.db.bak", "user.db.damaged"}));
}

} // namespace
