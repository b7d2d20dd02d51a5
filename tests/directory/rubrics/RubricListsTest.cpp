// The result lists of a rubric, a user rubric and the autoload rubric, read
// through the data module from an info.db and a user.db of their own.
#include "directory/DataModule.h"
#include "directory/rubrics/RubricLists.h"
#include "platform/Db.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::DbConnection;
using platform::DbMode;

namespace {

// A null result becomes -1, so a missing card shows in the compared list instead of being
// dereferenced.
std::vector<int> ids(const TResults& results)
{
    std::vector<int> out;
    for (const TResultPtr& m : results)
        out.push_back(m ? m->Main->Id : -1);
    return out;
}

class RubricLists : public ::testing::Test {
protected:
    // info.db gets 500 organisations and four rubrics, where 1 and 4 share the name Аптеки. Rubric
    // 1 links to 10, 11 and 13, rubric 2 to 12, and rubric 3 to none. user.db holds the user
    // rubrics' links.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DbConnection info;
        info.open(dir.filePath(QStringLiteral("info.db")), DbMode::Create);
        info.execScript(QStringLiteral(R"(
CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT, Color INTEGER,
                   ids TEXT, AutoLoad INTEGER);
CREATE TABLE Topics (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Jumps (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Topic INTEGER);
INSERT INTO Topics VALUES (1, 'Аптеки'), (2, 'Банки'), (3, 'Кафе'), (4, 'Аптеки');
)"));
        // 500 organisations; titles run against the ids, so that an order by
        // title shows.
        platform::DbTransaction t(info);
        for (int id = 1; id <= 500; ++id)
            info.exec(QStringLiteral("INSERT INTO Main VALUES (?, ?, ?, NULL, '', 'Описание', 0, '', ?)"),
                      {id, QStringLiteral("Организация %1").arg(1000 - id), id % 50 == 0 || id == 107 ? QStringLiteral("Шапка") : QString(),
                       id % 100 == 7 ? id % 3 : 0});
        for (const auto& [main, topic] : std::vector<std::pair<int, int>>{{10, 1}, {11, 1}, {12, 2}, {13, 1}})
            info.exec(QStringLiteral("INSERT INTO Jumps (Id_Main, Id_Topic) VALUES (?, ?)"), {main, topic});
        // One transaction holds the 500 inserts and the links, and commits them before the data
        // module connects.
        t.commit();

        DbConnection user;
        user.open(dir.filePath(QStringLiteral("user.db")), DbMode::Create);
        user.execScript(QStringLiteral("CREATE TABLE uJumps (id INTEGER PRIMARY KEY, id_main INTEGER, id_utopic INTEGER);"));
        platform::DbTransaction u(user);
        // Rubric 1: 450 links, rubric 2: 200, rubric 3: two, one of them to
        // an organisation that is gone; rubric 4 has none.
        for (int i = 1; i <= 450; ++i)
            user.exec(QStringLiteral("INSERT INTO uJumps (id_main, id_utopic) VALUES (?, 1)"), {i});
        for (int i = 1; i <= 200; ++i)
            user.exec(QStringLiteral("INSERT INTO uJumps (id_main, id_utopic) VALUES (?, 2)"), {i});
        user.exec(QStringLiteral("INSERT INTO uJumps (id_main, id_utopic) VALUES (9999, 3), (42, 3)"));
        u.commit();

        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        town.Options = std::make_unique<TOptions>();
        ASSERT_TRUE(dm.ConnectInfo(town));
        ASSERT_TRUE(dm.ConnectUser(town));
        dm.TblTopics.open();
        // Each batch of a user rubric clears the map marks first: one call a batch.
        dm.Events.RemoveResultMarks = [this](TTown&) { ++batches; };
        // Keeps the last maximum; -1 means no progress was started.
        dm.Events.ProgressStart = [this](int maximum) { progressMaximum = maximum; };
        dm.Events.ProgressEnd = [this] { ++progressEnds; };
    }

    TBase& base() { return *town.Base; }

    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    // Counted by the RemoveResultMarks handler; tests reset it before each run they measure.
    int batches = 0;
    int progressMaximum = -1;
    int progressEnds = 0;
};

TEST_F(RubricLists, ARubricListsItsOrganisationsByTitleUnderItsName)
{
    base().ResultCaption = QStringLiteral("Поиск: аптека");
    // Rubric 1 links 10, 11 and 13, listed by title, so 13 with the smallest number comes first.
    EXPECT_EQ(ShowTopic(dm, town, 1).Outcome, TSearchOutcome::Found);
    EXPECT_EQ(ids(base().Results), (std::vector<int>{13, 11, 10}));
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Рубрика: Аптеки"));
    // The history keeps the list under its name.
    ASSERT_EQ(town.History->Top, 0);
    EXPECT_EQ(town.History->Items[0].ResultCaption, QStringLiteral("Рубрика: Аптеки"));

    // An empty rubric leaves the caption as it was.
    EXPECT_EQ(ShowTopic(dm, town, 3).Outcome, TSearchOutcome::NothingFound);
    EXPECT_TRUE(base().Results.empty());
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Рубрика: Аптеки"));
}

TEST_F(RubricLists, TheFirstRubricOfANameIsTheOneFound)
{
    // Rubrics 1 and 4 are both named Аптеки, and the lower id, 1, is returned.
    EXPECT_EQ(TopicIdByName(base(), QStringLiteral("Аптеки")), 1);
    EXPECT_EQ(TopicIdByName(base(), QStringLiteral("Банки")), 2);
    // Names are compared exactly.
    EXPECT_EQ(TopicIdByName(base(), QStringLiteral("аптеки")), std::nullopt);
    EXPECT_EQ(TopicIdByName(base(), QStringLiteral("Апт")), std::nullopt);
}

TEST_F(RubricLists, AUserRubricIsReadInBatchesOfTwoHundred)
{
    struct Case {
        int rubric;
        int batches;
        std::size_t cards;
        const char* caption;
    };
    const Case cases[] = {
        {1, 3, 450, "Рубрика: Мои (450)"},
        {2, 1, 200, "Рубрика: Мои (200)"},
        // A link to an organisation that is gone counts but gives no card.
        {3, 1, 1, "Рубрика: Мои (2)"},
    };
    int pushes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rubric);
        batches = 0;
        base().ResultCaption = QStringLiteral("Рубрика: Мои");
        EXPECT_EQ(ShowUserTopic(dm, town, c.rubric).Outcome, TSearchOutcome::Found);
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(base().Results.size(), c.cards);
        EXPECT_EQ(base().ResultCaption, QString::fromUtf8(c.caption));
        // The maximum counts links, so rubric 3 shows 2 though only one card is made.
        EXPECT_EQ(progressMaximum, c.rubric == 3 ? 2 : int(c.cards));
        // One list, one snapshot, whatever the number of batches.
        EXPECT_EQ(town.History->Top, pushes++);
        EXPECT_EQ(town.History->Items[std::size_t(town.History->Top)].Results.size(), c.cards);
    }
    // One ProgressEnd for each of the three rubrics shown.
    EXPECT_EQ(progressEnds, 3);
}

TEST_F(RubricLists, EachBatchOfAUserRubricIsOrderedByTitleOnItsOwn)
{
    ShowUserTopic(dm, town, 1);
    const std::vector<int> got = ids(base().Results);
    ASSERT_EQ(got.size(), 450u);
    // Titles fall as ids rise: each batch of links 1..200, 201..400, 401..450
    // comes back from its highest id down.
    EXPECT_EQ(got.front(), 200);
    EXPECT_EQ(got[199], 1);
    EXPECT_EQ(got[200], 400);
    // got[400] is the first card of the last batch, the highest of links 401..450.
    EXPECT_EQ(got[400], 450);
    EXPECT_EQ(got.back(), 401);
}

TEST_F(RubricLists, AUserRubricWithoutLinksEmptiesTheListAndAsksNothing)
{
    // Results are filled first so that the test can see them cleared.
    ShowTopic(dm, town, 1);
    ASSERT_FALSE(base().Results.empty());
    progressMaximum = -1;
    base().ResultCaption = QStringLiteral("Рубрика: Пустая");
    EXPECT_EQ(ShowUserTopic(dm, town, 4).Outcome, TSearchOutcome::NothingFound);
    EXPECT_EQ(batches, 0);
    // No progress is started when a rubric has no links.
    EXPECT_EQ(progressMaximum, -1);
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Рубрика: Пустая"));
    // The previous organisations are neither shown nor stored under the new name.
    EXPECT_TRUE(base().Results.empty());
    // The empty list is still stored, as a second snapshot under the new caption.
    ASSERT_EQ(town.History->Top, 1);
    EXPECT_TRUE(town.History->Items[1].Results.empty());
    EXPECT_EQ(town.History->Items[1].ResultCaption, QStringLiteral("Рубрика: Пустая"));
}

TEST_F(RubricLists, TheAutoloadListShowsTheLargestMarksFirstWithHeadersOnly)
{
    EXPECT_EQ(ShowAutoLoad(dm, town).Outcome, TSearchOutcome::Found);
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Текущая рубрика: Автозагрузка"));
    // Marks: 107 → 2, 207 → 0 (left out), 307 → 1, 407 → 2; ties by id.
    EXPECT_EQ(ids(base().Results), (std::vector<int>{107, 407, 7, 307}));
    EXPECT_FALSE(town.History->Suppress);
    EXPECT_EQ(town.History->Top, 0);
    for (const TResultPtr& m : base().Results)
        EXPECT_EQ(m->Expandable, m->Main->Header.isEmpty()) << m->Main->Id;

    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id = 50"));
    EXPECT_TRUE(base().Results.front()->Expandable);
}

TEST_F(RubricLists, AnEmptyOrMissingAutoloadReportsSoAndStoresTheNextList)
{
    DbConnection info;
    // A second connection of the test's own edits info.db beside the data module's.
    info.open(dir.filePath(QStringLiteral("info.db")), DbMode::ReadWrite);
    info.exec(QStringLiteral("UPDATE Main SET AutoLoad = 0"));
    EXPECT_EQ(ShowAutoLoad(dm, town).Outcome, TSearchOutcome::NothingFound);

    info.exec(QStringLiteral("ALTER TABLE Main DROP COLUMN AutoLoad"));
    // ConnectInfo is called again after the column is dropped, and the autoload query then fails.
    dm.ConnectInfo(town);
    EXPECT_EQ(ShowAutoLoad(dm, town).Outcome, TSearchOutcome::Failed);
    EXPECT_FALSE(town.History->Suppress);
}

TEST_F(RubricLists, AnotherCitysDataIsNotListed)
{
    // A town that was never connected, with no folder, gets NotRun from all three lists.
    TTown other;
    other.Base = std::make_unique<TBase>();
    EXPECT_EQ(ShowTopic(dm, other, 1).Outcome, TSearchOutcome::NotRun);
    EXPECT_EQ(ShowUserTopic(dm, other, 1).Outcome, TSearchOutcome::NotRun);
    EXPECT_EQ(ShowAutoLoad(dm, other).Outcome, TSearchOutcome::NotRun);
}

} // namespace
