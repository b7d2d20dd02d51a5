// A directory whose info.db has a damaged page of organisations: SQLite fails
// a scan over that page, but a look-up of an organisation by its id passes the
// page by without a word, so a search would list fewer organisations as if
// nothing were wrong. Once the file has shown damage, no list is read from it:
// the user is told, the cards and the history stay.
#include "directory/DataModule.h"
#include "directory/rubrics/RubricLists.h"
#include "directory/search/QueryBuilder.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/SearchedTown.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::DbConnection;
using platform::DbMode;

namespace {

constexpr int Organisations = 200;

const QString Damaged = QStringLiteral("файл info.db повреждён. Переустановите программу.");

// Organisations over several pages, each with an address on a street and a
// rubric, every fiftieth marked for autoload.
void writeDirectory(const QString& path)
{
    DbConnection db;
    db.open(path, DbMode::Create);
    db.execScript(QStringLiteral(
        "CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT,"
        " Color INTEGER, ids TEXT, www TEXT, mail TEXT, AutoLoad INTEGER);"
        "CREATE TABLE Topics (id INTEGER PRIMARY KEY, Name TEXT);"
        "CREATE TABLE Jumps (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Topic INTEGER);"
        "CREATE TABLE Streets (id INTEGER PRIMARY KEY, Name TEXT);"
        "CREATE TABLE Adr (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Street INTEGER, Number TEXT);"
        "CREATE TABLE Phones (Id INTEGER PRIMARY KEY, Id_Adr INTEGER, Kind TEXT, Phone TEXT);"
        "INSERT INTO Topics VALUES (1, 'Ремонт обуви');"
        "INSERT INTO Streets VALUES (1, 'ул. Ленина');"));
    platform::DbTransaction t(db);
    for (int i = 1; i <= Organisations; ++i) {
        db.exec(QStringLiteral("INSERT INTO Main (Id, Title, Memo, Color, ids, AutoLoad) VALUES (?, ?, ?, 0, '1;', ?)"),
                {i, QStringLiteral("Мастерская №%1").arg(i),
                 QStringLiteral("Ремонт обуви и сумок, изготовление ключей, заточка ножей. ").repeated(3),
                 i % 50 == 0 ? 1 : 0});
        db.exec(QStringLiteral("INSERT INTO Adr VALUES (?, ?, 1, ?)"), {i, i, QString::number(i)});
        db.exec(QStringLiteral("INSERT INTO Jumps VALUES (?, ?, 1)"), {i, i});
    }
    t.commit();
}

class DamagedDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeDirectory(dir.filePath(QStringLiteral("info.db")));
        ASSERT_TRUE(OpenForSearch(dm, town, dir.path()));
        intact = search(QStringLiteral("ремонт"));
        ASSERT_EQ(intact.Outcome, TSearchOutcome::Found);
        ASSERT_EQ(town.Base->Results.size(), static_cast<std::size_t>(Organisations));
        dm.ADOConnection1.close();
        // The cells of the first of several pages of organisations
        // overwritten, what a bad sector leaves.
        ASSERT_TRUE(DamageLeafPages(dir.filePath(QStringLiteral("info.db")), QStringLiteral("Main"),
                                    TPageDamage::Garbage, 0, 1));
        ASSERT_TRUE(dm.ConnectInfo(town));
    }

    TSearchRun search(const QString& keyword)
    {
        *town.Find = TFind();
        town.Find->Mega = keyword;
        return RunSearch(dm, town);
    }

    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    TSearchRun intact;
};

TEST_F(DamagedDirectory, NoListIsReadFromAFileThatShowedDamage)
{
    const std::vector<int> shown = ResultIds(*town.Base);
    const QString caption = town.Base->ResultCaption;
    const int top = town.History->Top;
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(ResultIds(*town.Base), shown) << what;
        EXPECT_EQ(town.History->Top, top) << what;
    };

    // Opening the city: the autoload rubric reads every organisation and meets the page.
    LogRecorder log;
    const TSearchRun autoLoad = ShowAutoLoad(dm, town);
    EXPECT_EQ(autoLoad.Outcome, TSearchOutcome::Failed);
    EXPECT_EQ(autoLoad.Error, QStringLiteral("Рубрика автозагрузка не открылась: ") + Damaged);
    unchanged("autoload");
    EXPECT_FALSE(town.History->Suppress);
    ASSERT_EQ(log.warnings("mirvtl.directory").size(), 1u);
    EXPECT_TRUE(log.warnings("mirvtl.directory")[0].contains(QStringLiteral("malformed")));
    town.Base->ResultCaption = caption;

    // A search whose look-ups pass the damaged page by is not shown short.
    const TSearchRun searched = search(QStringLiteral("ремонт"));
    EXPECT_EQ(searched.Outcome, TSearchOutcome::Failed);
    EXPECT_EQ(searched.Error, QStringLiteral("Поиск не выполнен: ") + Damaged);
    unchanged("search");
    EXPECT_EQ(town.Base->ResultCaption, caption);
    EXPECT_EQ(ShowTopic(dm, town, 1).Outcome, TSearchOutcome::Failed);
    unchanged("rubric");
    // Each refusal is one line of the log.
    EXPECT_EQ(log.warnings("mirvtl.directory").size(), 3u);

    // Another connection to the same file knows it from its path.
    ASSERT_TRUE(dm.ConnectInfo(town));
    EXPECT_EQ(search(QStringLiteral("обуви")).Outcome, TSearchOutcome::Failed);
    unchanged("again");
}

} // namespace
