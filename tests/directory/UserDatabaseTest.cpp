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
    EXPECT_EQ(names, (QStringList{"Партнеры", "Коллеги", "Поставщики", "Должники", "Избранное"}));
    EXPECT_EQ(icons, (std::vector{104, 101, 100, 102, 103}));
    EXPECT_EQ(ids, (std::vector{1, 2, 3, 4, 5}));
    // No sample comments or links.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM additional"), platform::DbValue(0));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM uJumps"), platform::DbValue(0));

    // An organisation sits in a rubric once.
    db.exec("INSERT INTO uJumps (id_main, id_utopic) VALUES (10, 1)");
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
    EXPECT_FALSE(EnsureUserDatabase(dir.filePath("missing")));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

// A disk that fills up while the file is written: the creation fails and
// leaves neither user.db nor its temporary file.
TEST(UserDatabase, FailedCreationLeavesNothingBehind)
{
    QTemporaryDir dir;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool made = EnsureUserDatabase(dir.path());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(made);
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(' ').toStdString();
    // The next opening tries again.
    EXPECT_TRUE(EnsureUserDatabase(dir.path()));
}

} // namespace
