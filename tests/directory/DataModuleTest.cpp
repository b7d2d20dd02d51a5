/*
 * Tests TDataModule1 against throwaway database files in a temporary directory. The fixture writes
 * info.db and user.db from SQL scripts, builds a TTown with fresh Base, History and Options,
 * records every article the module opens through Events.OpenArticle, and connects both files. Each
 * test then opens the module's queries and tables and checks what lands in the town's Base and
 * History: results, shared organisation records, reference lists, details, real-estate offers and
 * reads on a worker connection. Some tests change the files through a separate DbConnection and
 * reconnect so the module sees the new schema.
 */
#include "directory/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::DbConnection;
using platform::DbMode;

namespace {

// The directory tables as the city databases hold them, with rows that cover
// the damaged and dangling cases.
const char* const InfoSchema = R"(
CREATE TABLE Main (Id INTEGER, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT, Color INTEGER,
                   ids TEXT, www TEXT, mail TEXT);
CREATE TABLE Topics (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Jumps (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Topic INTEGER);
CREATE TABLE Streets (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Adr (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Street INTEGER, Number TEXT, Adr_Pre TEXT,
                  Adr_Post TEXT, id_Map INTEGER, id_worktime INTEGER, "Range" INTEGER);
CREATE TABLE Phones (Id INTEGER PRIMARY KEY, Id_Adr INTEGER, Kind TEXT, Phone TEXT, Comment TEXT, "Range" INTEGER);
CREATE TABLE worktime (id INTEGER, alltime INTEGER,
  pnactive, pnstart, pnend, pnobedactive, pnobedstart, pnobedend, vtactive, vtstart, vtend, vtobedactive, vtobedstart, vtobedend,
  sractive, srstart, srend, srobedactive, srobedstart, srobedend, chactive, chstart, chend, chobedactive, chobedstart, chobedend,
  ptactive, ptstart, ptend, ptobedactive, ptobedstart, ptobedend, sbactive, sbstart, sbend, sbobedactive, sbobedstart, sbobedend,
  vsactive, vsstart, vsend, vsobedactive, vsobedstart, vsobedend);

INSERT INTO Main VALUES (1, 'Аптека «Здоровье»', '  Круглосуточно ', NULL, ' ', 'Лекарства и товары для здоровья', 2, '3;', 'www.a.ru', 'a@a.ru');
INSERT INTO Main VALUES (NULL, 'Без номера', '', NULL, '', '', 0, '', '', '');
INSERT INTO Main VALUES (3, 'Неверный цвет', '', NULL, '', '', 'красный', '', '', '');
INSERT INTO Main VALUES (4, 'Банк «Альфа»', '', X'', '', 'ab', 0, '4;', '', '');
INSERT INTO Main VALUES (5, 'Кафе «Уют»', char(160) || 'Обеды', X'89504E47', 'uyut', NULL, NULL, '3;4;', NULL, NULL);
INSERT INTO Main VALUES (10, 'Торговый центр «Глобус»', '', NULL, '', 'Магазины', 0, '1;', ' www.globus.ru ', 'info@globus.ru');
INSERT INTO Main VALUES (20, 'Без рубрик', '', NULL, '', '', 0, '', ' www.norubric.ru ', 'mail@norubric.ru');

INSERT INTO Topics VALUES (1, 'Торговые центры');
INSERT INTO Topics VALUES (2, 'аптеки');
INSERT INTO Topics VALUES (3, 'Банки');
INSERT INTO Jumps VALUES (1, 10, 1);
INSERT INTO Jumps VALUES (2, 10, 2);
INSERT INTO Jumps VALUES (3, 1, 2);
INSERT INTO Jumps VALUES (4, 10, 77);

INSERT INTO Streets VALUES (1, 'ул. Ленина');
INSERT INTO Streets VALUES (2, 'пр-т Мира');

INSERT INTO Adr VALUES (101, 10, 1, '5', '', ', офис 3', 40, NULL, 2);
INSERT INTO Adr VALUES (102, 10, 2, '12а', 'ТЦ «Плаза», ', '', 41, 7, 1);
INSERT INTO Adr VALUES (103, 10, 1, '7', '', '', NULL, 99, 1);
INSERT INTO Adr VALUES (104, 10, 55, '1', '', '', 42, NULL, 0);
INSERT INTO Adr VALUES (105, 20, 2, '3', '', '', 43, NULL, 1);
INSERT INTO Adr VALUES (106, 1, 1, '9', '', '', 44, NULL, 1);

INSERT INTO Phones VALUES (1, 102, 'т', '123456', 'приёмная', 2);
INSERT INTO Phones VALUES (2, 102, 'м', '89123456789', '', 1);
INSERT INTO Phones VALUES (3, 101, 'ф', '654321', '', 1);
INSERT INTO Phones VALUES (4, 101, 'д', '215', 'бухгалтерия', 2);
INSERT INTO Phones VALUES (5, 105, 'i', '83452123456', '', 1);

INSERT INTO worktime VALUES (7, 0,
  1, 0.375, 0.75, 1, 0.5416666666666666, 0.5833333333333334, 1, 0.375, 0.75, 1, 0.5416666666666666, 0.5833333333333334,
  1, 0.375, 0.75, 1, 0.5416666666666666, 0.5833333333333334, 1, 0.375, 0.75, 1, 0.5416666666666666, 0.5833333333333334,
  1, 0.375, 0.75, 1, 0.5416666666666666, 0.5833333333333334, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
)";

// The user's own data: two comments for organisation 10, of which the first is expected to load,
// plus user rubrics with icon ids and map bookmarks. There is no uJumps table, which
// CityListsOpenPastAMissingTable relies on.
const char* const UserSchema = R"(
CREATE TABLE additional (id INTEGER PRIMARY KEY AUTOINCREMENT, id_main INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE TABLE usertopics (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, id_icon INTEGER NOT NULL);
CREATE TABLE mapbookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, scale REAL NOT NULL,
                           xwind REAL NOT NULL, ywind REAL NOT NULL);
INSERT INTO additional VALUES (1, 10, 'Звонить после обеда');
INSERT INTO additional VALUES (2, 10, 'второй');
INSERT INTO usertopics VALUES (1, 'Партнеры', 104);
INSERT INTO usertopics VALUES (2, 'Коллеги', 101);
INSERT INTO mapbookmarks VALUES (1, 'Дом', 40, 1200.5, 3400.25);
INSERT INTO mapbookmarks VALUES (2, 'Работа', 80, 100, 200);
)";

// The connection lives only for this call, so the module later opens the finished file through its
// own connections.
void writeDb(const QString& path, const char* script)
{
    DbConnection db;
    db.open(path, DbMode::Create);
    db.execScript(QString::fromUtf8(script));
}

// A null result maps to -1, so a gap in the list would show in the comparison.
std::vector<int> ids(const TResults& results)
{
    std::vector<int> out;
    for (const auto& m : results)
        out.push_back(m ? m->Main->Id : -1);
    return out;
}

class DataModuleFixture : public ::testing::Test {
protected:
    // The files must exist before the Connect calls. The OpenArticle handler is set before any
    // list opens, since a list with one result opens that organisation's card.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeDb(dir.filePath("info.db"), InfoSchema);
        writeDb(dir.filePath("user.db"), UserSchema);
        town = makeTown(dir.path());
        dm.Events.OpenArticle = [this](TTown&, TMain& m) { opened.push_back(m.Id); };
        ASSERT_TRUE(dm.ConnectInfo(*town));
        ASSERT_TRUE(dm.ConnectUser(*town));
    }

    // Folder is where the Connect calls look for info.db and user.db, as the tests that use other
    // temporary directories show.
    static std::unique_ptr<TTown> makeTown(const QString& folder)
    {
        auto t = std::make_unique<TTown>();
        t->Folder = folder;
        t->Base = std::make_unique<TBase>();
        t->History = std::make_unique<THistory>();
        t->Options = std::make_unique<TOptions>();
        return t;
    }

    TBase& base() { return *town->Base; }

    // Declared before the module and the town, so it is destroyed after them and its files are
    // deleted only once nothing holds them.
    QTemporaryDir dir;
    TDataModule1 dm;
    std::unique_ptr<TTown> town;
    std::vector<int> opened;
};

TEST_F(DataModuleFixture, ResultListLeavesOutRowsThatDoNotRead)
{
    // 4 marks the bank as commented; -1 matches no row.
    base().CommentedIds = {4, -1};
    dm.QMain.open(QStringLiteral("SELECT * FROM Main ORDER BY rowid"));
    // No id and a colour that is no number: left out, no gaps.
    EXPECT_EQ(ids(base().Results), (std::vector<int>{1, 4, 5, 10, 20}));
    // The rows with ids 1, 4, 5, 10 and 20 in that order, so index 0 is the pharmacy, 1 the bank
    // and 2 the cafe.
    const TResult& firstCard = *base().Results[0];
    const TMain& first = *firstCard.Main;
    EXPECT_EQ(first.Title, QStringLiteral("Аптека «Здоровье»"));
    // The stored header '  Круглосуточно ' comes back trimmed, and the File value ' ' becomes an
    // empty FileName.
    EXPECT_EQ(first.Header, QStringLiteral("Круглосуточно"));
    EXPECT_TRUE(first.FileName.isEmpty());
    EXPECT_EQ(firstCard.Color, 2);
    EXPECT_EQ(first.Ids, std::vector<int>{3});
    // A NULL HeaderB gives no picture at all.
    EXPECT_FALSE(first.HeaderPicture.has_value());
    EXPECT_TRUE(firstCard.Expandable);
    EXPECT_FALSE(firstCard.Expanded);
    EXPECT_FALSE(first.DetailsLoaded);

    const TMain& bank = *base().Results[1]->Main;
    EXPECT_TRUE(bank.Memo.isEmpty()); // shorter than three characters
    ASSERT_TRUE(bank.HeaderPicture.has_value()); // an empty blob is not a null one
    EXPECT_TRUE(bank.HeaderPicture->isEmpty());
    EXPECT_TRUE(bank.Commented);
    EXPECT_FALSE(first.Commented);

    const TMain& cafe = *base().Results[2]->Main;
    EXPECT_EQ(cafe.Header, QString(QChar(0xA0)) + QStringLiteral("Обеды")); // only blanks up to U+0020 are trimmed
    EXPECT_EQ(cafe.HeaderPicture, QByteArray::fromHex("89504E47"));
    // The cafe's Color column is NULL and is read as 0.
    EXPECT_EQ(base().Results[2]->Color, 0);

    // History starts at -1 (see UserRubricBatchesArePushedOnce), so 0 means this list was stored
    // once. Nothing opened because the list holds more than one result.
    EXPECT_EQ(town->History->Top, 0);
    EXPECT_TRUE(opened.empty());
}

// However many lists show an organisation, the city holds one record of it:
// details loaded in one list show in the others, while a card opened in one
// list is closed in the next; a record no list holds any more is let go.
TEST_F(DataModuleFixture, ListsShareTheOrganisationsButNotTheirCards)
{
    // Index 0 is the pharmacy (1) and index 1 the shop (10). The weak_ptr lets the test see when
    // the city lets the pharmacy's record go.
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id IN (1, 10) ORDER BY Id"));
    std::weak_ptr<TMain> pharmacy = base().Results[0]->Main;
    TResult& shop = *base().Results[1];
    shop.Expanded = true;
    ASSERT_TRUE(dm.LoadMainDetails(*town, *shop.Main));
    const TMain* shopRecord = shop.Main.get();

    // The second list holds the shop again: the same record object, its three addresses already
    // loaded, but a fresh card that is closed.
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id IN (10, 20) ORDER BY Id"));
    EXPECT_EQ(base().Results[0]->Main.get(), shopRecord);
    EXPECT_TRUE(base().Results[0]->Main->DetailsLoaded);
    EXPECT_EQ(base().Results[0]->Main->Addresses.size(), 3u);
    EXPECT_FALSE(base().Results[0]->Expanded);
    base().Results.clear();
    // A user-rubric list reuses the same record too.
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id = 10"));
    dm.FinishUserList(*town);
    EXPECT_EQ(base().Results[0]->Main.get(), shopRecord);

    // The history now holds three lists: the first, the second and the user list. Two steps back
    // return to the first, whose shop card is still expanded, and the history keeps the pharmacy's
    // record alive.
    ASSERT_TRUE(town->History->Back(base()));
    ASSERT_TRUE(town->History->Back(base()));
    EXPECT_TRUE(base().Results[1]->Expanded);
    EXPECT_FALSE(pharmacy.expired());

    // Lists without the pharmacy push its list out of the ring.
    for (int i = 0; i < THistory::Size; ++i)
        dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id = 20"));
    EXPECT_TRUE(pharmacy.expired());
    // Only organisation 20 is left in any list, so one record remains.
    EXPECT_EQ(base().MainRecords.Count(), 1u);
}

TEST_F(DataModuleFixture, AreaFilterMarksResults)
{
    // Area ids are matched against each organisation's Ids: 1 has "3;" and is out, while 4 ("4;")
    // and 5 ("3;4;") hold id 4 and are in.
    town->Options->AreaFilter = true;
    base().AreaIds = {4};
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id IN (1, 4, 5) ORDER BY Id"));
    ASSERT_EQ(base().Results.size(), 3u);
    EXPECT_FALSE(base().Results[0]->InArea);
    EXPECT_TRUE(base().Results[1]->InArea);
    EXPECT_TRUE(base().Results[2]->InArea);
}

TEST_F(DataModuleFixture, OneResultOpensItsCard)
{
    // A single result is expanded, its details are loaded and OpenArticle fires with its id.
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Main.Id=10"));
    ASSERT_EQ(base().Results.size(), 1u);
    const TMain& m = *base().Results[0]->Main;
    EXPECT_TRUE(base().Results[0]->Expanded);
    EXPECT_TRUE(m.DetailsLoaded);
    EXPECT_EQ(m.Addresses.size(), 3u);
    EXPECT_EQ(opened, std::vector<int>{10});

    // An empty list empties the results and is stored as well.
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id = 999"));
    EXPECT_TRUE(base().Results.empty());
    // The empty list is stored as the second history entry.
    EXPECT_EQ(town->History->Top, 1);
}

// The autoload list reads with the flag set (headers only) and is stored once
// the flag is cleared.
TEST_F(DataModuleFixture, SuppressedListShowsHeadersOnlyAndIsStored)
{
    // The flag is cleared by the first open, and that list is still stored (Top goes from -1 to
    // 0).
    town->History->Suppress = true;
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id IN (1, 4) ORDER BY Id"));
    EXPECT_FALSE(town->History->Suppress);
    EXPECT_EQ(town->History->Top, 0);
    // While the flag is set, the pharmacy has a header and is not expandable, while the bank has
    // none and is. Opened normally, the pharmacy is expandable again.
    EXPECT_FALSE(base().Results[0]->Expandable); // has a header
    EXPECT_TRUE(base().Results[1]->Expandable);
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id IN (1, 4) ORDER BY Id"));
    EXPECT_EQ(town->History->Top, 1);
    EXPECT_TRUE(base().Results[0]->Expandable);
}

TEST_F(DataModuleFixture, UserRubricBatchesArePushedOnce)
{
    // The first two calls only add batches to Results: nothing is stored in the history and no
    // card opens until FinishUserList.
    base().CommentedIds = {10};
    base().Results.clear();
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id = 5 OR Main.Id = 10 ORDER BY Title"));
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id = 1 ORDER BY Title"));
    EXPECT_EQ(town->History->Top, -1);
    EXPECT_TRUE(opened.empty());
    dm.FinishUserList(*town);
    EXPECT_EQ(town->History->Top, 0);
    // Batches are kept in the order they were read: the first batch, sorted by title, gives 5 and
    // 10, then the second batch adds 1.
    EXPECT_EQ(ids(base().Results), (std::vector<int>{5, 10, 1}));
    // The cafe's Color column is NULL, yet it gets 1 because it has the article file 'uyut'.
    EXPECT_EQ(base().Results[0]->Color, 1); // has an article file
    EXPECT_TRUE(base().Results[1]->Main->Commented);
    EXPECT_TRUE(base().Results[0]->InArea);
    EXPECT_FALSE(base().Results[0]->Expanded);

    // A whole list of one organisation opens it.
    base().Results.clear();
    // Through FinishUserList, a whole list of one organisation opens its card just as QMain does,
    // and is stored as the second entry.
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id = 10"));
    dm.FinishUserList(*town);
    EXPECT_TRUE(base().Results[0]->Expanded);
    EXPECT_EQ(opened, std::vector<int>{10});
    EXPECT_EQ(town->History->Top, 1);
}

TEST_F(DataModuleFixture, ReferenceListsRebuildOnReopen)
{
    int topicsShown = 0, bookmarksShown = 0;
    dm.Events.TopicsLoaded = [&](TTown&) { ++topicsShown; };
    dm.Events.BookmarksLoaded = [&](TTown&) { ++bookmarksShown; };
    // Each table is opened twice to show that a reopen rebuilds the list rather than adding to it
    // (still 3 topics) and fires its event each time.
    dm.TblTopics.open();
    dm.TblTopics.open();
    ASSERT_EQ(base().Topics.size(), 3u);
    // The Russian order, letter case ignored.
    EXPECT_EQ(base().Topics[0].Name, QStringLiteral("аптеки"));
    EXPECT_EQ(base().Topics[1].Name, QStringLiteral("Банки"));
    EXPECT_EQ(topicsShown, 2);

    // Street names are sorted too: "пр-т Мира" (id 2) comes before "ул. Ленина" (id 1).
    dm.TblStreets.open();
    ASSERT_EQ(base().Streets.size(), 2u);
    EXPECT_EQ(base().Streets[0].Name, QStringLiteral("пр-т Мира"));
    // The street-map table refills the same list without duplicating it, now with id 1 first.
    dm.TblStreetMap.open();
    EXPECT_EQ(base().Streets.size(), 2u);
    EXPECT_EQ(base().Streets[0].Id, 1);

    dm.TblMapBookmark.open();
    dm.TblMapBookmark.open();
    ASSERT_EQ(base().Bookmarks.size(), 2u);
    EXPECT_EQ(base().Bookmarks[0].Name, QStringLiteral("Дом"));
    // The REAL bookmark columns come back as doubles without loss.
    EXPECT_DOUBLE_EQ(base().Bookmarks[0].XWind, 1200.5);
    EXPECT_DOUBLE_EQ(base().Bookmarks[0].YWind, 3400.25);
    EXPECT_DOUBLE_EQ(base().Bookmarks[0].Scale, 40);
    EXPECT_EQ(bookmarksShown, 2);

    dm.TblUserTopic.open();
    ASSERT_EQ(base().UserTopics.size(), 2u);
    EXPECT_EQ(base().UserTopics[0].IdIcon, 104);
}

TEST_F(DataModuleFixture, CityListsOpenPastAMissingTable)
{
    // The fixture's user.db has no uJumps table.
    dm.OpenCityLists(*town);
    EXPECT_EQ(base().UserTopics.size(), 2u);
    EXPECT_EQ(base().Bookmarks.size(), 2u);
    EXPECT_TRUE(dm.TblAdditional.isOpen());
    EXPECT_FALSE(dm.TblUJumps.isOpen());
    EXPECT_EQ(base().Topics.size(), 3u);
    EXPECT_EQ(base().Streets.size(), 2u);

    // A second city without user.db: ConnectUser fails, yet the info lists still load and the user
    // topics stay empty.
    QTemporaryDir noUser;
    ASSERT_TRUE(noUser.isValid());
    writeDb(noUser.filePath("info.db"), InfoSchema);
    auto second = makeTown(noUser.path());
    ASSERT_TRUE(dm.ConnectInfo(*second));
    EXPECT_FALSE(dm.ConnectUser(*second));
    dm.OpenCityLists(*second);
    EXPECT_EQ(second->Base->Topics.size(), 3u);
    EXPECT_TRUE(second->Base->UserTopics.empty());
}

TEST_F(DataModuleFixture, EmptyReferenceTableKeepsTheList)
{
    dm.TblTopics.open();
    ASSERT_EQ(base().Topics.size(), 3u);
    {
        // The scoped writer leaves Topics empty, without dropping the table, before the reopen.
        DbConnection w;
        w.open(dir.filePath("info.db"), DbMode::ReadWrite);
        w.exec(QStringLiteral("DELETE FROM Topics"));
        w.exec(QStringLiteral("INSERT INTO Topics (id, Name) VALUES (NULL, 'x')"));
        w.exec(QStringLiteral("DELETE FROM Topics"));
    }
    // An empty table leaves the previous three topics in place.
    dm.TblTopics.open();
    EXPECT_EQ(base().Topics.size(), 3u);
}

TEST_F(DataModuleFixture, ListsFeedTheCityTheyWereOpenedFor)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    writeDb(other.filePath("info.db"), InfoSchema);
    auto second = makeTown(other.path());
    // Connecting another city closes QMain, and the next list goes to the city last connected,
    // leaving the first city's results and history untouched.
    ASSERT_TRUE(dm.ConnectInfo(*second));
    EXPECT_FALSE(dm.QMain.isOpen());
    dm.QMain.open(QStringLiteral("SELECT * FROM Main WHERE Id = 1"));
    EXPECT_TRUE(base().Results.empty());
    EXPECT_EQ(second->Base->Results.size(), 1u);
    EXPECT_EQ(second->History->Top, 0);
    EXPECT_EQ(town->History->Top, -1);
}

// A list is read on a connection of its own, off the window's thread, which
// answers meanwhile; a list asked for meanwhile is read on the window's
// connection, and a list read while the city moved to another file is none.
TEST_F(DataModuleFixture, ListsAreReadOffTheWindowsThreadOneAtATime)
{
    std::atomic<bool> nestedDone = false;
    std::optional<qint64> nested;
    const platform::DbConnection* nestedOn = nullptr;
    // Posted to the event loop before the outer read starts. It can only run while ReadInfo waits,
    // which shows that the window's thread keeps answering during a read.
    QTimer::singleShot(0, [&] {
        nested = dm.ReadInfo([&](DbConnection& db) {
            nestedOn = &db;
            return std::get<qint64>(db.scalar(QStringLiteral("SELECT count(*) FROM Topics")).data());
        }).value_or(-1);
        nestedDone = true;
    });
    std::thread::id readOn;
    const platform::DbConnection* outerOn = nullptr;
    const auto outer = dm.ReadInfo([&](DbConnection& db) {
        readOn = std::this_thread::get_id();
        outerOn = &db;
        // Waits up to ten seconds for the nested read, so that both reads overlap.
        for (int i = 0; i < 1000 && !nestedDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::get<qint64>(db.scalar(QStringLiteral("SELECT count(*) FROM Main")).data());
    });
    // Main holds 7 rows, the unreadable ones included, since the count is taken straight from the
    // table; Topics holds 3.
    EXPECT_EQ(outer, std::optional<qint64>(7));
    EXPECT_NE(readOn, std::this_thread::get_id());
    EXPECT_NE(outerOn, &dm.ADOConnection1);
    EXPECT_EQ(nested, std::optional<qint64>(3));
    // The read asked for meanwhile ran on the window's connection, while the outer one ran on a
    // worker thread with a connection of its own.
    EXPECT_EQ(nestedOn, &dm.ADOConnection1);

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    writeDb(other.filePath("info.db"), InfoSchema);
    auto second = makeTown(other.path());
    // The city moves to another file while the read is in progress, and that read then yields
    // nullopt.
    QTimer::singleShot(0, [&] { dm.ConnectInfo(*second); });
    const auto moved = dm.ReadInfo([&](DbConnection& db) {
        for (int i = 0; i < 1000 && dm.InfoTown() != second.get(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return db.path();
    });
    EXPECT_FALSE(moved.has_value());
    // The next list is read from the city's new file.
    EXPECT_EQ(dm.ReadInfo([](DbConnection& db) { return db.path(); }), std::optional<QString>(dm.ADOConnection1.path()));
    EXPECT_TRUE(dm.ADOConnection1.path().startsWith(other.path()));
}

TEST_F(DataModuleFixture, MissingDatabasesAreNotCreated)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    auto nowhere = makeTown(empty.path());
    // Connecting fails for a folder with no databases and creates no files; QMain then throws
    // DbError when opened.
    EXPECT_FALSE(dm.ConnectInfo(*nowhere));
    EXPECT_FALSE(dm.ADOConnection1.isOpen());
    EXPECT_FALSE(dm.ConnectUser(*nowhere));
    EXPECT_FALSE(dm.ConnectTransp(*nowhere));
    EXPECT_FALSE(QFile::exists(empty.filePath("user.db")));
    EXPECT_FALSE(QFile::exists(empty.filePath("info.db")));
    EXPECT_THROW(dm.QMain.open(), platform::DbError);

    // A file that exists but holds no database is refused as well.
    QFile junk(empty.filePath("info.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just some text that is long enough");
    junk.close();
    EXPECT_FALSE(dm.ConnectInfo(*nowhere));
}

TEST_F(DataModuleFixture, DirectoryIsOpenedReadOnly)
{
    EXPECT_TRUE(dm.ADOConnection1.isReadOnly());
    // The directory connection refuses writes; the user connection is writable.
    EXPECT_THROW(dm.ADOConnection1.exec(QStringLiteral("DELETE FROM Main")), platform::DbError);
    EXPECT_FALSE(dm.ADOUserConnection.isReadOnly());
}

TEST_F(DataModuleFixture, RealEstateOffers)
{
    writeDb(dir.filePath("ndv.db"), R"(
CREATE TABLE nedv (id INTEGER, komnat INTEGER, dateadd REAL, adress TEXT, etazh TEXT, s TEXT, pl TEXT, su TEXT,
                   bl TEXT, comment TEXT, id_agent TEXT, tel TEXT, t TEXT, price REAL, area INTEGER, types INTEGER,
                   source TEXT, id_map INTEGER);
INSERT INTO nedv VALUES (1, 2, 45000.5, 'ул. Ленина, 5', '3/5', '54', 'кирпич', 'раздельный', 'есть', '', 'Уют', '123456', 'есть', 2500, 3, 1, 'газета', 40);
INSERT INTO nedv VALUES (2, 'много', 0, '', '', '', '', '', '', '', '', '', '', 0, 0, 0, '', NULL);
INSERT INTO nedv VALUES (3, 0, 0, 'пос. Дачный', '', '', '', '', '', '', '', '', '', 0, 0, 0, '', NULL);
)");
    // The offers need their own connection to ndv.db, made with ConnectNedv.
    ASSERT_TRUE(dm.ConnectNedv(*town));
    // Filled beforehand so the open can be seen to replace the offers rather than add to them. Row
    // 2, whose room count 'много' is not a number, is left out, leaving rows 1 and 3.
    base().NedvOffers.resize(5);
    dm.ADONedvQuery.open(QStringLiteral("SELECT * FROM nedv ORDER BY id"));
    ASSERT_EQ(base().NedvOffers.size(), 2u);
    const TNedv& flat = base().NedvOffers[0];
    EXPECT_EQ(flat.Komnat, 2);
    EXPECT_DOUBLE_EQ(flat.DateAdd, 45000.5);
    EXPECT_EQ(flat.IdMap, TMapObjectIndex(40));
    EXPECT_EQ(flat.IdMap2, -1); // no such column
    EXPECT_TRUE(flat.Visible);
    // A NULL id_map gives an invalid map index.
    EXPECT_FALSE(base().NedvOffers[1].IdMap.isValid());

    // A module update lets go of the file and opens it again afterwards.
    dm.DisconnectNedv();
    EXPECT_FALSE(dm.ADONedvConnect.isOpen());
    EXPECT_FALSE(dm.ADONedvQuery.isOpen());
    ASSERT_TRUE(dm.ConnectNedv(*town));
    dm.ADONedvQuery.open(QStringLiteral("SELECT * FROM nedv ORDER BY id"));
    EXPECT_EQ(base().NedvOffers.size(), 2u);
}

// ---- details

TEST_F(DataModuleFixture, DetailsOfAnOrganisationWithSeveralAddresses)
{
    // Work times must be loaded first for schedule 7 to be attached to an address.
    base().LoadWorkTimes(dm.ADOConnection1);
    ASSERT_EQ(base().WorkTimes.size(), 1u);
    town->Options->Discont = 1; // the discount table is missing: the rest still loads
    TMain m;
    m.Id = 10;
    m.Commented = true;
    ASSERT_TRUE(dm.LoadMainDetails(*town, m));

    // The names follow the Jumps rows to topics 1 and 2; the jump to the unknown topic 77 is
    // dropped. WWW and mail come back trimmed.
    EXPECT_EQ(m.TopicNames, (QStringList{QStringLiteral("Торговые центры"), QStringLiteral("аптеки")}));
    EXPECT_EQ(m.WWW, QStringLiteral("www.globus.ru"));
    EXPECT_EQ(m.Mail, QStringLiteral("info@globus.ru"));
    EXPECT_FALSE(m.Discont.has_value());
    EXPECT_EQ(m.Comment, QStringLiteral("Звонить после обеда"));

    // Range, then id; the address on an unknown street is not listed.
    ASSERT_EQ(m.Addresses.size(), 3u);
    const TAdr& a = m.Addresses[0];
    EXPECT_EQ(a.Id, 102);
    EXPECT_EQ(a.Street, QStringLiteral("пр-т Мира"));
    EXPECT_EQ(a.Number, QStringLiteral("12а"));
    EXPECT_EQ(a.AdrPre, QStringLiteral("ТЦ «Плаза», "));
    EXPECT_EQ(a.IdMap, TMapObjectIndex(41));
    ASSERT_TRUE(a.WorkTime);
    EXPECT_EQ(a.WorkTime->Id, 7);
    // Phones are sorted by range too: the 'м' phone (range 1) comes before the 'т' one (range 2).
    ASSERT_EQ(a.Phones.size(), 2u);
    EXPECT_EQ(a.Phones[0].Kind, QStringLiteral("м"));
    // '89123456789' is written as "8-912-345-67-89  " and '123456' as "12-34-56  ". Phone 4, '215'
    // of kind 'д', is kept unchanged.
    EXPECT_EQ(a.Phones[0].Number, QStringLiteral("8-912-345-67-89  "));
    EXPECT_EQ(a.Phones[1].Number, QStringLiteral("12-34-56  "));
    EXPECT_EQ(a.Phones[1].Comment, QStringLiteral("приёмная"));

    const TAdr& b = m.Addresses[1];
    EXPECT_EQ(b.Id, 103);
    EXPECT_FALSE(b.IdMap.isValid());
    EXPECT_FALSE(b.WorkTime); // no schedule 99
    EXPECT_TRUE(b.Phones.empty());

    const TAdr& c = m.Addresses[2];
    EXPECT_EQ(c.Id, 101);
    EXPECT_EQ(c.AdrPost, QStringLiteral(", офис 3"));
    EXPECT_FALSE(c.WorkTime);
    ASSERT_EQ(c.Phones.size(), 2u);
    EXPECT_EQ(c.Phones[0].Number, QStringLiteral("65-43-21  "));
    EXPECT_EQ(c.Phones[1].Number, QStringLiteral("215"));

    // Loaded once: a second opening changes nothing.
    m.Addresses[0].Shown = true;
    ASSERT_TRUE(dm.LoadMainDetails(*town, m));
    EXPECT_EQ(m.Addresses.size(), 3u);
    EXPECT_TRUE(m.Addresses[0].Shown);
}

TEST_F(DataModuleFixture, OrganisationWithoutRubricsLoadsOnce)
{
    TMain m;
    m.Id = 20;
    ASSERT_TRUE(dm.LoadMainDetails(*town, m));
    EXPECT_TRUE(m.TopicNames.isEmpty());
    EXPECT_EQ(m.WWW, QStringLiteral("www.norubric.ru"));
    EXPECT_EQ(m.Mail, QStringLiteral("mail@norubric.ru"));
    ASSERT_EQ(m.Addresses.size(), 1u);
    ASSERT_EQ(m.Addresses[0].Phones.size(), 1u);
    // '83452123456' of kind 'i' is written as "8(3452)12-34-56  ".
    EXPECT_EQ(m.Addresses[0].Phones[0].Number, QStringLiteral("8(3452)12-34-56  "));
    ASSERT_TRUE(dm.LoadMainDetails(*town, m));
    EXPECT_EQ(m.Addresses.size(), 1u);
    EXPECT_EQ(m.Addresses[0].Phones.size(), 1u);
}

TEST_F(DataModuleFixture, DiscountAndCommentAreOptional)
{
    {
        DbConnection w;
        w.open(dir.filePath("info.db"), DbMode::ReadWrite);
        w.execScript(QStringLiteral("CREATE TABLE discont (id INTEGER, id_main INTEGER, disc TEXT, text TEXT);"
                                    "INSERT INTO discont VALUES (0, 1, ' 10% ', ' На все услуги. ');"));
        DbConnection u;
        u.open(dir.filePath("user.db"), DbMode::ReadWrite);
        u.exec(QStringLiteral("DROP TABLE additional"));
    }
    // Reconnecting lets the module see the new discount table and the dropped comment table.
    ASSERT_TRUE(dm.ConnectInfo(*town));
    ASSERT_TRUE(dm.ConnectUser(*town));

    TMain m;
    m.Id = 1;
    m.Commented = true; // but user.db has lost its table
    ASSERT_TRUE(dm.LoadMainDetails(*town, m)); // discount module off
    EXPECT_FALSE(m.Discont.has_value());
    EXPECT_TRUE(m.Comment.isEmpty());
    EXPECT_EQ(m.Addresses.size(), 1u);

    town->Options->Discont = 1;
    TMain again;
    again.Id = 1;
    ASSERT_TRUE(dm.LoadMainDetails(*town, again));
    ASSERT_TRUE(again.Discont.has_value());
    // The row's id 0 comes back as -1, while disc and text are trimmed.
    EXPECT_EQ(again.Discont->Id, -1);
    EXPECT_EQ(again.Discont->IdMain, 1);
    EXPECT_EQ(again.Discont->Disc, QStringLiteral("10%"));
    EXPECT_EQ(again.Discont->Text, QStringLiteral("На все услуги."));
}

TEST_F(DataModuleFixture, DetailsFailWithoutLeavingHalfALoad)
{
    {
        DbConnection w;
        w.open(dir.filePath("info.db"), DbMode::ReadWrite);
        // Without Adr the details cannot load. The call then fails and leaves no part of the load
        // behind: no topic names, no WWW and no loaded flag.
        w.exec(QStringLiteral("DROP TABLE Adr"));
    }
    ASSERT_TRUE(dm.ConnectInfo(*town));
    TMain m;
    m.Id = 10;
    EXPECT_FALSE(dm.LoadMainDetails(*town, m));
    EXPECT_FALSE(m.DetailsLoaded);
    EXPECT_TRUE(m.TopicNames.isEmpty());
    EXPECT_TRUE(m.WWW.isEmpty());
}

} // namespace

namespace {

TEST_F(DataModuleFixture, UserRubricProgressCountsAcrossBatches)
{
    std::vector<int> positions;
    int starts = 0;
    dm.Events.ProgressStart = [&](int) { ++starts; };
    dm.Events.Progress = [&](int p) { positions.push_back(p); };
    // Progress keeps counting across batches, 1 and 2 for the first and 3 for the second, and
    // never restarts.
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id IN (1, 4)"));
    dm.qMainUser.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id = 5"));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(starts, 0);
}

TEST(SkinManager, AppliesAStyleSheetFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Осень.asz"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("QWidget { color: #123456; }");
    f.close();
    TDataModuleCustom custom;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString before = app->styleSheet();
    // A missing file and an empty path both fail and leave the style sheet unchanged; a file with
    // a non-ASCII name loads and is applied verbatim.
    EXPECT_FALSE(custom.sSkinManager1.LoadSkin(dir.filePath(QStringLiteral("нет.asz"))));
    EXPECT_FALSE(custom.sSkinManager1.LoadSkin(QString()));
    EXPECT_EQ(app->styleSheet(), before);
    EXPECT_TRUE(custom.sSkinManager1.LoadSkin(path));
    EXPECT_EQ(app->styleSheet(), QStringLiteral("QWidget { color: #123456; }"));
    EXPECT_EQ(custom.sSkinManager1.SkinFile(), path);
    // The previous style sheet is restored so that later tests run unstyled.
    app->setStyleSheet(before);
}

} // namespace
