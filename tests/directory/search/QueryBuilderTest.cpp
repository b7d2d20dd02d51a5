/*
 * Tests the directory search, which turns the typed boxes into a parameterised WHERE condition and
 * runs it over an info.db. Most tests write a small city from an SQL script into a temporary
 * folder and open it through SearchCity. They then fill the TFind boxes from a Typed and call
 * RunSearch, or call SearchBuilding, BuildWhere and the word helpers directly. They check the
 * result ids, the condition text, the bound values, the caption and the history. Most search
 * results are also compared with JoinedSearchIds over the same TFind, and the last suite compares
 * a generated sample city with a filter written in the test.
 */
#include "directory/DataModule.h"
#include "directory/search/BuildingSearch.h"
#include "directory/search/QueryBuilder.h"
#include "platform/TextUtil.h"
#include "tests/support/JoinedSearch.h"
#include "tests/support/RandomText.h"
#include "tests/support/SearchedTown.h"
#include "tests/support/sample/SampleFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using platform::DbConnection;
using platform::DbMode;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

namespace {

// A city whose rows each show one rule of the search.
const char* const FixtureSchema = R"(
CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title TEXT, Header TEXT, HeaderB BLOB, File TEXT, Memo TEXT, Color INTEGER,
                   ids TEXT, www TEXT, mail TEXT);
CREATE TABLE Topics (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Jumps (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Topic INTEGER);
CREATE TABLE Streets (id INTEGER PRIMARY KEY, Name TEXT);
CREATE TABLE Adr (Id INTEGER PRIMARY KEY, Id_Main INTEGER, Id_Street INTEGER, Number TEXT, Adr_Pre TEXT,
                  Adr_Post TEXT, id_Map INTEGER, id_worktime INTEGER, "Range" INTEGER);
CREATE TABLE Phones (Id INTEGER PRIMARY KEY, Id_Adr INTEGER, Kind TEXT, Phone TEXT, Comment TEXT, "Range" INTEGER);

INSERT INTO Topics VALUES (1, 'Аптеки'), (2, 'Кафе'), (3, 'Банки'), (4, 'Финансовые услуги');
INSERT INTO Streets VALUES (1, 'ул. Ленина'), (2, 'пр-т Мира'), (3, 'ул. Садовая');

INSERT INTO Main VALUES (1, 'Аптека «Здоровье»', '', NULL, '', 'Лекарства и товары для здоровья', 0, '1;',
                         'www.zdorovie.ru', 'info@zdorovie.ru');
INSERT INTO Adr VALUES (11, 1, 1, '5', '', '', 0, NULL, 1);
INSERT INTO Phones VALUES (111, 11, 'т', '123456', '', 1);
INSERT INTO Jumps VALUES (1, 1, 1);

-- Two rubrics, two addresses and several telephones: many joined rows, one organisation.
INSERT INTO Main VALUES (2, 'Банк «Альфа»', '', NULL, '', 'Вклады и кредиты', 0, '1;', 'www.alfa.ru', 'bank@alfa.ru');
INSERT INTO Adr VALUES (21, 2, 2, '12а', '', '', 0, NULL, 1);
INSERT INTO Adr VALUES (22, 2, 1, '7', '', '', 0, NULL, 2);
INSERT INTO Phones VALUES (211, 21, 'т', '654321', '', 1), (212, 21, 'м', '89123456789', '', 2),
                          (221, 22, 'т', '223344', '', 1);
INSERT INTO Jumps VALUES (2, 2, 3), (3, 2, 4);

-- An address without telephones.
INSERT INTO Main VALUES (3, 'Кафе «Уют»', '', NULL, '', 'Обеды и ужины, банкеты', 0, '1;', NULL, NULL);
INSERT INTO Adr VALUES (31, 3, 2, '5', '', '', 0, NULL, 1);
INSERT INTO Jumps VALUES (4, 3, 2);

-- Never found: no address, no rubric, only an unknown street, only an unknown rubric.
INSERT INTO Main VALUES (4, 'Кафе без адреса', '', NULL, '', 'Обеды', 0, '1;', NULL, NULL);
INSERT INTO Jumps VALUES (5, 4, 2);
INSERT INTO Main VALUES (5, 'Кафе без рубрики', '', NULL, '', 'Обеды', 0, '1;', NULL, NULL);
INSERT INTO Adr VALUES (51, 5, 1, '9', '', '', 0, NULL, 1);
INSERT INTO Main VALUES (6, 'Кафе на неизвестной улице', '', NULL, '', 'Обеды', 0, '1;', NULL, NULL);
INSERT INTO Adr VALUES (61, 6, 99, '5', '', '', 0, NULL, 1);
INSERT INTO Jumps VALUES (6, 6, 2);
INSERT INTO Main VALUES (7, 'Кафе в неизвестной рубрике', '', NULL, '', 'Обеды', 0, '1;', NULL, NULL);
INSERT INTO Adr VALUES (71, 7, 1, '9', '', '', 0, NULL, 1);
INSERT INTO Jumps VALUES (7, 7, 99);

-- A title with typed-looking characters and a house number with a blank in it.
INSERT INTO Main VALUES (8, 'Кафе "100%_сытно"', '', NULL, '', 'Пицца', 0, '1;', 'www.sytno.ru', NULL);
INSERT INTO Adr VALUES (81, 8, 3, '1 к2', '', '', 0, NULL, 1);
INSERT INTO Phones VALUES (811, 81, 'т', '551122', '', 1);
INSERT INTO Jumps VALUES (8, 8, 2);

-- A second address whose street the list lacks: its house number and telephone are never searched.
INSERT INTO Topics VALUES (5, 'Цветы');
INSERT INTO Main VALUES (9, 'Цветы «Орхидея»', '', NULL, '', 'Букеты и композиции', 0, '1;', NULL, NULL);
INSERT INTO Adr VALUES (91, 9, 3, '14', '', '', 0, NULL, 1), (92, 9, 99, '77б', '', '', 0, NULL, 2);
INSERT INTO Phones VALUES (911, 91, 'т', '778899', '', 1), (921, 92, 'т', '998877', '', 1);
INSERT INTO Jumps VALUES (9, 9, 5);
)";

// Creates the file in Create mode and runs the whole script on it in one call. The connection is
// local to this function, so tests that open the same file later do it through their own
// connections.
void writeDb(const QString& path, const QString& script)
{
    DbConnection db;
    db.open(path, DbMode::Create);
    db.execScript(script);
}

// The typed texts of one search.
struct Typed {
    // The parameters follow the box order mega, title, phone, topic, street, number, www, email. A
    // case such as {{}, {}, "65-43-21"} therefore fills only the telephone box, and {"кафе"} fills
    // only the keyword.
    Typed(QString mega = {}, QString title = {}, QString phone = {}, QString topic = {}, QString street = {},
          QString number = {}, QString www = {}, QString email = {})
        : mega(std::move(mega)), title(std::move(title)), phone(std::move(phone)), topic(std::move(topic)),
          street(std::move(street)), number(std::move(number)), www(std::move(www)), email(std::move(email))
    {
    }
    // An empty QString stands for a box left empty. The builder decides what an empty or
    // blank-only box means.
    QString mega, title, phone, topic, street, number, www, email;

    // Every box is copied, empty ones included. A text typed in an earlier search on the same
    // TFind is therefore overwritten and never joins the next condition.
    void into(TFind& f) const
    {
        f.Mega = mega;
        f.Title = title;
        f.Phone = phone;
        f.Topic = topic;
        f.Street = street;
        f.Number = number;
        f.Www = www;
        f.Email = email;
    }
};

// Holds one data module and one town opened on a folder. search() is valid only when connected is
// true, and each caller asserts that first.
class SearchCity {
public:
    explicit SearchCity(const QString& folder)
    {
        // The outcome is stored rather than asserted because a constructor cannot use gtest's
        // ASSERT macros. Callers check connected straight after construction.
        connected = OpenForSearch(dm, town, folder);
    }

    // RunSearch reads the texts from town.Find, so they are written there first. Afterwards the
    // same TFind still holds the built Where, WhereParams and WhereKeywords, which the tests
    // inspect through find().
    TSearchRun search(const Typed& typed)
    {
        typed.into(*town.Find);
        return RunSearch(dm, town);
    }

    // QMain and ADOConnection1 on this module are what tests read to see the statement that ran
    // and to query the same database.
    TDataModule1 dm;
    TTown town;
    bool connected = false;
};

// Each test gets its own temporary folder and a fresh copy of the fixture city. Rows changed
// through a writer connection in one test therefore never reach another test.
class QueryBuilderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file must be named info.db inside the folder handed to SearchCity. Tests that edit
        // rows later open this same path.
        writeDb(dir.filePath("info.db"), QString::fromUtf8(FixtureSchema));
        city = std::make_unique<SearchCity>(dir.path());
        ASSERT_TRUE(city->connected);
    }

    // Returns the ids in result order, which is title order. EXPECT_NE is used instead of ASSERT
    // so a failed run still returns the ids of the results as they stand, and the loop goes on to
    // the next case under its trace.
    std::vector<int> found(const Typed& typed)
    {
        const TSearchRun run = city->search(typed);
        EXPECT_NE(run.Outcome, TSearchOutcome::Failed) << run.Error.toStdString();
        return ResultIds(*city->town.Base);
    }

    TBase& base() { return *city->town.Base; }
    TFind& find() { return *city->town.Find; }

    QTemporaryDir dir;
    std::unique_ptr<SearchCity> city;
};

struct FixtureCase {
    const char* name;
    Typed typed;
    std::vector<int> ids; // in title order
};

// Orgs 4 to 7 all contain words that other cases search for, yet no case ever finds them. They
// show that an organisation counts only through a joined row with an address on a listed street
// and a listed rubric.
TEST_F(QueryBuilderFixture, EachBoxAndCombinationsSelectTheirOrganisations)
{
    // In "keyword in a rubric reached twice", "а" matches orgs 1, 2, 3, 8 and 9. Org 2 has two
    // rubrics, two addresses and three telephones, so it appears on many joined rows but is listed
    // once. "уют обеды" finds nothing because Title holds one word and Memo the other, and every
    // word must be in the same column. "3-4" drops its dash and matches "34" in 123456 and in org
    // 2's 89123456789 and 223344.
    const FixtureCase cases[] = {
        {"keyword in a title", {"аптека"}, {1}},
        {"keyword in upper case", {"АПТЕКА"}, {1}},
        {"keyword in a memo", {"банкеты"}, {3}},
        {"keyword in a rubric reached twice", {"а"}, {1, 2, 8, 3, 9}},
        {"keyword in a street", {"мира"}, {2, 3}},
        {"keyword in a house number", {"12а"}, {2}},
        {"keyword in a telephone", {"2233"}, {2}},
        {"keyword words together in one column", {"обеды ужины"}, {3}},
        {"keyword words in different columns", {"уют обеды"}, {}},
        {"keyword with blanks around", {"  кафе  "}, {8, 3}},
        {"keyword in a house number on a listed street", {"14"}, {9}},
        {"keyword in a house number on a street not listed", {"77б"}, {}},
        {"keyword in a telephone on a street not listed", {"9988"}, {}},
        {"name", {{}, "кафе"}, {8, 3}},
        {"name quoted", {{}, "\"уют\""}, {3}},
        {"telephone with dashes", {{}, {}, "65-43-21"}, {2}},
        {"telephone part with dashes", {{}, {}, "3-4"}, {1, 2}},
        {"rubric", {{}, {}, {}, "финанс"}, {2}},
        {"street in another letter case", {{}, {}, {}, {}, "УЛ. ЛЕНИНА"}, {1, 2}},
        {"street is not a substring test", {{}, {}, {}, {}, "Ленина"}, {}},
        {"house alone on any street", {{}, {}, {}, {}, {}, "5"}, {1, 3}},
        {"house is compared whole", {{}, {}, {}, {}, {}, "1 к2"}, {8}},
        {"house with a trailing blank", {{}, {}, {}, {}, {}, "5 "}, {}},
        {"house on a street not listed", {{}, {}, {}, {}, {}, "77б"}, {}},
        {"telephone on a street not listed", {{}, {}, "99-88"}, {}},
        {"street and house on one address", {{}, {}, {}, {}, "пр-т Мира", "5"}, {3}},
        {"street and house on different addresses", {{}, {}, {}, {}, "ул. Ленина", "12а"}, {}},
        {"web address", {{}, {}, {}, {}, {}, {}, "alfa"}, {2}},
        {"e-mail", {{}, {}, {}, {}, {}, {}, {}, "@"}, {1, 2}},
        {"rubric and keyword", {"сытно", {}, {}, "кафе"}, {8}},
        {"telephone and street on one joined row", {{}, {}, "2233", {}, "пр-т Мира"}, {}},
        {"name and house", {{}, "банк", {}, {}, {}, "7"}, {2}},
        {"keyword in a title and house", {"цветы", {}, {}, {}, {}, "14"}, {9}},
        {"keyword in a street and telephone of that address", {"садовая", {}, "7788"}, {9}},
        {"keyword in a street and telephone of another address", {"садовая", {}, "9988"}, {}},
        {"keyword in a house number and rubric", {"14", {}, {}, "цветы"}, {9}},
        {"keyword and rubric on different rubric rows", {"финанс", {}, {}, "банки"}, {}},
        {"typed % and _ match as wildcards", {{}, "к_фе%сыт"}, {8}},
        {"typed [ is a plain character", {{}, "[к]афе"}, {}},
    };
    // SCOPED_TRACE labels any failure with the case name, because the loop runs every case inside
    // a single test.
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(found(c.typed), ElementsAreArray(c.ids));
        // The same TFind is run a second time through the joined reference. Results must match in
        // content and in order, which ties the built condition to a plain join over the same
        // tables.
        EXPECT_THAT(JoinedSearchIds(city->dm.ADOConnection1, find()), ElementsAreArray(c.ids));
    }
}

TEST_F(QueryBuilderFixture, ConditionHoldsOnlyPlaceholdersAndTheValuesAreBound)
{
    // Uses two keyword words, a quoted name, a dashed telephone, a street and a house number, so
    // every kind of condition appears once in the expected Where.
    city->search({"обеды ужины", "\"Уют\"", "12-34", {}, "пр-т Мира", "5"});
    const TFind& f = find();
    // Keyword words are tested per column and joined by "and" inside one column, and the columns
    // are joined by "or". Street and house are whole-value comparisons using RU_NOCASE. The
    // telephone uses LIKE on its digits.
    EXPECT_EQ(f.Where, QStringLiteral(
                           " and ( (Main.MEMO like ?) and (Main.MEMO like ?) or (Main.Title like ?) and (Main.Title like ?)"
                           " or (Topics.Name like ?) and (Topics.Name like ?) or (Streets.Name like ?) and (Streets.Name like ?)"
                           " or (Adr.Number like ?) and (Adr.Number like ?) or (Phones.Phone like ?) and (Phones.Phone like ?) )"
                           " and ( (Main.Title like ?) ) and ( Streets.Name = ? COLLATE RU_NOCASE )"
                           " and ( Adr.Number = ? COLLATE RU_NOCASE ) and ( (Phones.Phone like ?) )"));
    std::vector<platform::DbValue> expected;
    // There are 12 keyword values because the keyword condition covers six columns (Memo, Title,
    // Topics.Name, Streets.Name, Adr.Number, Phones.Phone) with the two words each. The values are
    // bound in the order the placeholders appear.
    for (int i = 0; i < 6; ++i) {
        expected.emplace_back(QStringLiteral("%обеды%"));
        expected.emplace_back(QStringLiteral("%ужины%"));
    }
    // The quotes typed around "Уют" are removed before the value is wrapped in '%'. The dashes of
    // "12-34" are removed as well, giving %1234%.
    expected.emplace_back(QStringLiteral("%Уют%"));
    expected.emplace_back(QStringLiteral("пр-т Мира"));
    expected.emplace_back(QStringLiteral("5"));
    expected.emplace_back(QStringLiteral("%1234%"));
    EXPECT_EQ(f.WhereParams, expected);
    // The caption repeats the texts as typed, quotes and dashes included, unlike the bound values.
    EXPECT_EQ(base().ResultCaption,
              QStringLiteral("Вы искали: ключевое слово обеды ужины, название \"Уют\", пр-т Мира, 5,  т.\u00A012-34"));
    // The statement QMain ran must equal the one SearchStatement builds from the same TFind and
    // shape. Therefore the text checked below is exactly the text that ran.
    EXPECT_EQ(city->dm.QMain.sql(), SearchStatement(f, SearchShapeOf(city->dm.ADOConnection1, f, false)));
    // None of the typed words may appear in the statement text, so they reach the database only as
    // bound values.
    for (const char* typed : {"обеды", "Уют", "Мира", "1234"})
        EXPECT_FALSE(city->dm.QMain.sql().contains(QString::fromUtf8(typed))) << typed;
}

TEST(QueryBuilder, AMainWithoutColumnsTheListCanDoWithoutIsSearchedAsOneWithThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Drops three columns from Main after the fixture is written. The search must still build its
    // statement from the columns that remain.
    writeDb(dir.filePath("info.db"), QString::fromUtf8(FixtureSchema) +
                                         "ALTER TABLE Main DROP COLUMN HeaderB; ALTER TABLE Main DROP COLUMN Color;"
                                         "ALTER TABLE Main DROP COLUMN mail;");
    SearchCity city(dir.path());
    ASSERT_TRUE(city.connected);
    // Only these six come back, in the table's order. The dropped columns are gone, and www, which
    // is still in the table, is not in the list either.
    EXPECT_EQ(SearchColumns(city.dm.ADOConnection1),
              QStringList({"Id", "Title", "Header", "File", "Memo", "ids"}));
    const TSearchRun run = city.search({"а"});
    ASSERT_EQ(run.Outcome, TSearchOutcome::Found) << run.Error.toStdString();
    EXPECT_THAT(ResultIds(*city.town.Base), ElementsAreArray({1, 2, 8, 3, 9}));
    // The first result must still carry its Title and Memo, so the rows load fully with the
    // narrower Main.
    EXPECT_EQ(city.town.Base->Results.front()->Main->Title, QStringLiteral("Аптека «Здоровье»"));
    EXPECT_EQ(city.town.Base->Results.front()->Main->Memo, QStringLiteral("Лекарства и товары для здоровья"));
}

TEST(QueryBuilder, SearchOrderPutsTheRowsAsOrderingByTitleAndRowidWould)
{
    // Texts of the quick characters and of those that take the general way,
    // equal titles in other letter cases, prefixes of one another, and titles
    // that are no text: NULL, numbers of both kinds, blobs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Builds its own one-column table, so Title can hold values of any storage class, not only
    // text.
    DbConnection db;
    db.open(dir.filePath("t.db"), DbMode::Create);
    db.execScript("CREATE TABLE Main (Id INTEGER PRIMARY KEY, Title)");
    const QString alphabet = QStringLiteral("aAz09 -«»–—ёЁеЕжЯ№ßµéΩ");
    // A fixed seed makes the 1500 rows the same on every run, so a failure can be reproduced.
    RandomText random(31337);
    auto next = [&] { return random.next(); };
    // All 1500 inserts go into one transaction, committed once below.
    platform::DbTransaction rows(db);
    for (int id = 1; id <= 1500; ++id) {
        platform::DbValue title;
        // Five of the twelve residues give non-text or special titles: NULL, an integer, a double
        // in halves, a short blob, and an emoji followed by a digit (a character outside the
        // 16-bit range). The other seven give a word drawn from the alphabet above.
        switch (next() % 12) {
        case 0: break;
        case 1: title = static_cast<qint64>(next() % 5); break;
        case 2: title = static_cast<double>(next() % 9) / 2; break;
        case 3: title = QByteArray(1 + next() % 3, static_cast<char>(0x7E + next() % 4)); break;
        case 4: title = QStringLiteral("😀") + QString::number(next() % 3); break;
        default: title = random.word(alphabet, 5);
        }
        db.exec("INSERT INTO Main VALUES (?, ?)", {id, title});
    }
    rows.commit();
    platform::DbDataset set(&db);
    // SearchOrder() is handed to the dataset as its order. The select names Main.rowid alongside
    // Title, the two keys the reference ORDER BY below uses.
    set.open("SELECT Main.Title, Main.Id, Main.rowid FROM Main", {}, SearchOrder());
    std::vector<int> ordered;
    for (set.first(); !set.eof(); set.next())
        ordered.push_back(set.field("Id").asInt());
    std::vector<int> expected;
    // The reference order: Title under RU_NOCASE, with rowid deciding between equal titles. The
    // two id lists must be identical, not just contain the same ids.
    platform::DbDataset sorted = db.query("SELECT Id FROM Main ORDER BY Title COLLATE RU_NOCASE, rowid");
    for (sorted.first(); !sorted.eof(); sorted.next())
        expected.push_back(sorted.field("Id").asInt());
    EXPECT_EQ(ordered, expected);
}

TEST_F(QueryBuilderFixture, TheKeptOrganisationsFollowChangesMadeToTheFileMeanwhile)
{
    const Typed cafe{"кафе"};
    ASSERT_THAT(found(cafe), ElementsAreArray({8, 3}));
    // The statement reads from SearchableOrganisations. The steps below check that this set
    // follows rows changed by another connection after the first search.
    EXPECT_TRUE(city->dm.QMain.sql().contains(QStringLiteral("SearchableOrganisations")));
    // Each change opens its own read-write connection on the same file, apart from the city's
    // connection.
    const auto change = [&](const char* sql) {
        DbConnection writer;
        writer.open(dir.filePath("info.db"), DbMode::ReadWrite);
        writer.exec(QString::fromUtf8(sql));
    };
    // Org 3 loses its only rubric row, so "кафе" leaves only org 8.
    change("DELETE FROM Jumps WHERE Id_Main = 3"); // no rubric left
    EXPECT_THAT(found(cafe), ElementsAreArray({8}));
    change("INSERT INTO Jumps VALUES (4, 3, 2)");
    // Org 6's address moves from street 99, which is not in Streets, to street 1, so org 6 becomes
    // searchable. It sorts after the two other cafés by title.
    change("UPDATE Adr SET Id_Street = 1 WHERE Id = 61"); // the unknown street becomes a known one
    EXPECT_THAT(found(cafe), ElementsAreArray({8, 3, 6}));
    EXPECT_THAT(JoinedSearchIds(city->dm.ADOConnection1, find()), ElementsAreArray({8, 3, 6}));
}

TEST_F(QueryBuilderFixture, CaptionNamesEveryBoxInItsOrder)
{
    // The caption's order is not the box order. Street and house come right after the name, ahead
    // of rubric, telephone, site and mail.
    city->search({"кафе", "уют", "1-2", "Кафе", "пр-т Мира", "5", "www", "mail"});
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Вы искали: ключевое слово кафе, название уют, пр-т Мира, 5,  в рубрике "
                                                   "Кафе,  т.\u00A01-2,  сайт www,  почта mail"));
}

TEST_F(QueryBuilderFixture, TypedTextNeverBecomesSql)
{
    // Texts containing quotes, semicolons, comment marks, SQL keywords, placeholder-like tokens
    // and one word of 10000 letters. Each is typed into all eight boxes at once.
    const QString hostile[] = {
        QStringLiteral("'; DROP TABLE Main; --"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("') OR ('1'='1"),
        QStringLiteral("кафе; DELETE FROM Adr"),
        QStringLiteral("? ?1 :id @x $y"),
        QStringLiteral("\\ ' `"),
        QString(10000, u'я'),
    };
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.left(40).toStdString());
        // As many different words made harmless: the statement must not differ.
        QString plain = text;
        // Keeps blanks, quotes and dashes where they are and turns every other character into a
        // letter, cycling a to z by position: index 0 gives 'a', index 27 gives 'b'. Word
        // splitting, quote removal and dash removal then give the same shape as the original text.
        for (qsizetype i = 0; i < plain.size(); ++i)
            if (plain[i] != u' ' && plain[i] != u'"' && plain[i] != u'-')
                plain[i] = QChar(static_cast<char16_t>(u'a' + i % 26));
        // The plain text's Where and statement are the reference. The same shape from the hostile
        // text must produce identical SQL, so the typed characters can only be in the bound
        // values.
        city->search({plain, plain, plain, plain, plain, plain, plain, plain});
        const QString plainWhere = find().Where;
        const QString plainStatement = SearchStatement(find(), SearchShapeOf(city->dm.ADOConnection1, find(), false));

        const TSearchRun run = city->search({text, text, text, text, text, text, text, text});
        EXPECT_EQ(run.Outcome, TSearchOutcome::NothingFound) << run.Error.toStdString();
        EXPECT_EQ(find().Where, plainWhere);
        EXPECT_EQ(city->dm.QMain.sql(), plainStatement);
        // The first bound value is the first word of the text with its quotes removed, wrapped in
        // '%'. This shows the text reaches the database unchanged apart from that removal.
        EXPECT_EQ(find().WhereParams.front(), platform::DbValue(u'%' + SplitWords(RemoveAll(text, QStringLiteral("\""))).front() + u'%'));
    }
    // After all the runs, Main still has its 9 rows and Adr its 10 (11, 21, 22, 31, 51, 61, 71,
    // 81, 91, 92).
    EXPECT_EQ(city->dm.ADOConnection1.scalar(QStringLiteral("SELECT count(*) FROM Main")), platform::DbValue(9));
    EXPECT_EQ(city->dm.ADOConnection1.scalar(QStringLiteral("SELECT count(*) FROM Adr")), platform::DbValue(10));
}

TEST_F(QueryBuilderFixture, TextsLeftEmptyByTheBuilderSearchNothingAndForgetTheCondition)
{
    ASSERT_EQ(city->search({"банк"}).Outcome, TSearchOutcome::Found);
    const std::vector<int> before = ResultIds(base());
    // Top is kept so the loop can check that none of the leftover searches adds a history entry.
    const int top = city->town.History->Top;

    struct Leftover {
        Typed typed;
        const char* caption;
    };
    // Each text turns into nothing to search once blanks, quotes and, in the telephone box, dashes
    // are removed. Blank-only keyword and street boxes are left out of the caption, while a
    // keyword made only of quotes is still named.
    const Leftover leftovers[] = {
        {{"   "}, "Вы искали: "},
        {{"\"\""}, "Вы искали: ключевое слово \"\""},
        {{{}, {}, "- - -"}, "Вы искали:  т.\u00A0- - -"},
        {{{}, {}, {}, {}, "  ", " "}, "Вы искали: "},
        {{" \" ", "\"", "\"-\"", "  ", "\"", " ", "\"", " "},
         "Вы искали: ключевое слово  \" , название \", \",  т.\u00A0\"-\",  сайт \""},
    };
    for (const Leftover& t : leftovers) {
        // The cards show again, under a caption that says what was typed.
        EXPECT_EQ(city->search(t.typed).Outcome, TSearchOutcome::Found) << t.caption;
        // The results from the "банк" search stay on screen unchanged, and only the caption
        // changes.
        EXPECT_EQ(ResultIds(base()), before);
        EXPECT_EQ(base().ResultCaption, QString::fromUtf8(t.caption));
        EXPECT_EQ(city->town.History->Top, top);
        // Where is cleared instead of keeping the condition of the search before.
        EXPECT_TRUE(find().Where.isEmpty());
    }
    // "Найти" with every box empty no longer repeats the search before them.
    base().ResultCaption = QStringLiteral("Рубрика: Кафе");
    // Once a leftover search has run, an all-empty search no longer repeats "банк". It returns
    // NotRun and keeps even a caption set by hand.
    EXPECT_EQ(city->search({}).Outcome, TSearchOutcome::NotRun);
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Рубрика: Кафе"));
    EXPECT_EQ(city->town.History->Top, top);

    // After a search that found nothing, the same texts show the empty list's text.
    ASSERT_EQ(city->search({"нигде-такого-нет"}).Outcome, TSearchOutcome::NothingFound);
    // The outcome depends on the list left from the last search: after NothingFound, a blank-only
    // keyword reports NothingFound too.
    EXPECT_EQ(city->search({"  "}).Outcome, TSearchOutcome::NothingFound);
}

TEST_F(QueryBuilderFixture, NothingTypedRepeatsTheLastSearchUnderItsCaption)
{
    // Directly after a search that found organisations, an empty search reruns it.
    ASSERT_EQ(city->search({"банк"}).Outcome, TSearchOutcome::Found);
    const std::vector<int> before = ResultIds(base());
    const QString caption = base().ResultCaption;
    // The hand-set caption stands in for another view. The rerun must replace it with the search's
    // own caption.
    base().ResultCaption = QStringLiteral("Рубрика: Кафе");
    EXPECT_EQ(city->search({}).Outcome, TSearchOutcome::Found);
    EXPECT_EQ(ResultIds(base()), before);
    EXPECT_EQ(base().ResultCaption, caption);
}

TEST_F(QueryBuilderFixture, NothingTypedBeforeAnySearchRunsNothing)
{
    // With no earlier search there is nothing to repeat. No query opens, and Top stays at -1, the
    // value of an empty history.
    EXPECT_EQ(city->search({}).Outcome, TSearchOutcome::NotRun);
    EXPECT_FALSE(city->dm.QMain.isOpen());
    EXPECT_EQ(city->town.History->Top, -1);
}

TEST_F(QueryBuilderFixture, OnlyTheOpenConnectedCityIsSearched)
{
    // A town marked not open is refused before any condition is built, so Where stays empty.
    city->town.Opened = false;
    EXPECT_EQ(city->search({"кафе"}).Outcome, TSearchOutcome::NotRun);
    EXPECT_TRUE(find().Where.isEmpty());

    city->town.Opened = true;
    // other is marked open and has a keyword typed, but it was never passed to OpenForSearch with
    // dm. The run is refused and other's caption is never written.
    TTown other;
    other.Opened = true;
    other.Base = std::make_unique<TBase>();
    other.Find = std::make_unique<TFind>();
    other.Find->Mega = QStringLiteral("кафе");
    EXPECT_EQ(RunSearch(city->dm, other).Outcome, TSearchOutcome::NotRun);
    EXPECT_TRUE(other.Base->ResultCaption.isEmpty());
}

TEST_F(QueryBuilderFixture, ZeroRowsAndOneRow)
{
    std::vector<int> opened;
    // Records every organisation the search opens by itself through the OpenArticle event.
    city->dm.Events.OpenArticle = [&opened](TTown&, TMain& m) { opened.push_back(m.Id); };
    EXPECT_EQ(city->search({"нигде-такого-нет"}).Outcome, TSearchOutcome::NothingFound);
    // Zero rows leaves an empty result list and opens no card.
    EXPECT_TRUE(base().Results.empty());
    EXPECT_EQ(city->search({"ужины"}).Outcome, TSearchOutcome::Found);
    ASSERT_THAT(ResultIds(base()), ElementsAreArray({3}));
    // A single row is opened at once, and its card is shown expanded.
    EXPECT_THAT(opened, ElementsAreArray({3}));
    EXPECT_TRUE(base().Results.front()->Expanded);
    // Top goes from -1 before any search to 1 after these two runs.
    EXPECT_EQ(city->town.History->Top, 1);
}

TEST(QueryBuilder, DatabaseErrorKeepsThePreviousSearch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A directory whose telephones table is missing: every search fails.
    writeDb(dir.filePath("info.db"), QString::fromUtf8(FixtureSchema).replace(QStringLiteral("Phones"), QStringLiteral("Tel")));
    SearchCity city(dir.path());
    ASSERT_TRUE(city.connected);
    TBase& base = *city.town.Base;
    base.ResultCaption = QStringLiteral("Рубрика: Кафе");
    // A made-up result with id 42 stands for the list left by an earlier search. It must survive
    // the failed run untouched.
    auto previous = std::make_shared<TMain>();
    previous->Id = 42;
    base.Results.push_back(MakeResult(previous));

    const TSearchRun run = city.search({"кафе"});
    EXPECT_EQ(run.Outcome, TSearchOutcome::Failed);
    EXPECT_FALSE(run.Error.isEmpty());
    EXPECT_EQ(base.ResultCaption, QStringLiteral("Рубрика: Кафе"));
    EXPECT_THAT(ResultIds(base), ElementsAreArray({42}));
    // After the failure the caption, results and history are all as before, and Where is left
    // empty.
    EXPECT_TRUE(city.town.Find->Where.isEmpty());
    EXPECT_EQ(city.town.History->Top, -1);
}

TEST_F(QueryBuilderFixture, SelectMainOpensOneOrganisation)
{
    // SelectMain loads one organisation by id with its own one-parameter statement, not the search
    // statement.
    ASSERT_TRUE(base().SelectMain(2));
    EXPECT_THAT(ResultIds(base()), ElementsAreArray({2}));
    EXPECT_EQ(city->dm.QMain.sql(), QStringLiteral("SELECT *\nFROM Main\nWHERE Main.Id=?"));
    // Org 4 has no address, yet SelectMain loads it, because it applies none of the search's
    // joins.
    ASSERT_TRUE(base().SelectMain(4)); // the map finds organisations the search cannot
    EXPECT_THAT(ResultIds(base()), ElementsAreArray({4}));
    // An id with no row still succeeds and leaves an empty result list.
    ASSERT_TRUE(base().SelectMain(-7));
    EXPECT_TRUE(base().Results.empty());
    // A TBase that belongs to no opened city returns false.
    TBase other;
    EXPECT_FALSE(other.SelectMain(2));
}

TEST_F(QueryBuilderFixture, BuildingSearchListsTheOrganisationsAtItsAddresses)
{
    const auto building = [&](const TBuildingAddress& b) {
        // Every building search runs on the fixture's town and reports its ids the same way as
        // found().
        const TSearchRun run = SearchBuilding(city->dm, city->town, b);
        EXPECT_NE(run.Outcome, TSearchOutcome::Failed) << run.Error.toStdString();
        return ResultIds(base());
    };
    // Streets and houses compare ignoring letter case and the blanks around them.
    EXPECT_THAT(building({QStringLiteral("УЛ. ЛЕНИНА"), QStringLiteral(" 5 ")}), ElementsAreArray({1}));
    // The caption keeps the text as typed, case and blanks included, while the match ignores them.
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выбрано здание: УЛ. ЛЕНИНА,  5 "));
    // A corner house: both addresses, in title order.
    EXPECT_THAT(building({QStringLiteral("ул. Ленина"), QStringLiteral("5"), QStringLiteral("пр-т Мира"),
                          QStringLiteral("12а")}),
                ElementsAreArray({1, 2}));
    // Each street and house pair is one address. The pairs are joined with "/" in the caption, and
    // the organisations of both addresses are listed together in title order.
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выбрано здание: ул. Ленина, 5/пр-т Мира, 12а"));
    // A second address without its house is none.
    EXPECT_THAT(building({QStringLiteral("ул. Ленина"), QStringLiteral("5"), QStringLiteral("пр-т Мира")}),
                ElementsAreArray({1}));
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выбрано здание: ул. Ленина, 5"));

    // Without a house, or for a city info.db is not connected to, nothing runs.
    EXPECT_EQ(SearchBuilding(city->dm, city->town, {QStringLiteral("ул. Ленина"), {}}).Outcome, TSearchOutcome::NotRun);
    TTown other;
    other.Base = std::make_unique<TBase>();
    // A town never opened with dm is refused too, and the caption from the last building search
    // stays.
    EXPECT_EQ(SearchBuilding(city->dm, other, {QStringLiteral("ул. Ленина"), QStringLiteral("5")}).Outcome,
              TSearchOutcome::NotRun);
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Выбрано здание: ул. Ленина, 5"));
}

TEST(QueryBuilder, BuildingSearchThatFailsKeepsTheCaption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Renaming Streets to Roads makes the building search's statement fail on this file.
    writeDb(dir.filePath("info.db"), QString::fromUtf8(FixtureSchema).replace(QStringLiteral("Streets"), QStringLiteral("Roads")));
    SearchCity city(dir.path());
    ASSERT_TRUE(city.connected);
    city.town.Base->ResultCaption = QStringLiteral("Рубрика: Кафе");
    const TSearchRun run = SearchBuilding(city.dm, city.town, {QStringLiteral("ул. Ленина"), QStringLiteral("5")});
    EXPECT_EQ(run.Outcome, TSearchOutcome::Failed);
    EXPECT_FALSE(run.Error.isEmpty());
    // A failed building search leaves the caption that was there before it.
    EXPECT_EQ(city.town.Base->ResultCaption, QStringLiteral("Рубрика: Кафе"));
}

TEST(QueryBuilder, WordConditionAndSplitting)
{
    EXPECT_TRUE(SplitWords(QString()).isEmpty());
    EXPECT_TRUE(SplitWords(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(SplitWords(QStringLiteral(" кафе  бар ")), (QStringList{QStringLiteral("кафе"), QStringLiteral("бар")}));
    EXPECT_TRUE(WordCondition({QStringLiteral("Main.Title")}, QStringLiteral("  ")).isEmpty());
    // One word over two columns gives one LIKE per column, joined by "or". Each gets its own copy
    // of the pattern, bound in column order; the trailing blank is not part of the word.
    const TCondition c = WordCondition({QStringLiteral("A.x"), QStringLiteral("B.y")}, QStringLiteral("кафе "));
    EXPECT_EQ(c.Sql, QStringLiteral("(A.x like ?) or (B.y like ?)"));
    EXPECT_EQ(c.Params, (std::vector<platform::DbValue>{QStringLiteral("%кафе%"), QStringLiteral("%кафе%")}));
    // RemoveAll drops every quote, including those between letters.
    EXPECT_EQ(RemoveAll(QStringLiteral("\"а\"б\""), QStringLiteral("\"")), QStringLiteral("аб"));

    // Repeated words ask once; many words nest instead of chaining.
    EXPECT_EQ(WordCondition({QStringLiteral("T")}, QStringLiteral("а б а в")).Sql,
              QStringLiteral("(T like ?) and ((T like ?) and (T like ?))"));
}

TEST_F(QueryBuilderFixture, ThousandsOfWordsStillRun)
{
    QStringList many;
    // 2000 distinct words of the form к0 to к1999, more than ten thousand characters joined, typed
    // into both the keyword and the name.
    for (int i = 0; i < 2000; ++i)
        many.push_back(QStringLiteral("к%1").arg(i));
    const QString distinct = many.join(u' ');
    ASSERT_GE(distinct.size(), 10000);
    TSearchRun run = city->search({distinct, distinct});
    // The run must end as NothingFound, not Failed. However many words are typed, the condition
    // stays within what one statement can take.
    EXPECT_EQ(run.Outcome, TSearchOutcome::NothingFound) << run.Error.toStdString();

    // The same word 2000 times collapses to one distinct word. That gives 6 bound values, one per
    // keyword column, and finds the two cafés.
    const QString repeated = QStringLiteral("кафе ").repeated(2000);
    run = city->search({repeated});
    EXPECT_EQ(run.Outcome, TSearchOutcome::Found) << run.Error.toStdString();
    EXPECT_THAT(ResultIds(base()), ElementsAreArray({8, 3}));
    EXPECT_EQ(find().WhereParams.size(), 6u);
}

// The words as the condition binds them: once each, cut between characters
// to what a pattern can hold, no more than the statement can take.
TEST(QueryBuilder, ConditionWordsFitTheStatement)
{
    // The byte limit counts the two '%'. "ужины" is 10 UTF-8 bytes plus 2, which fits 12. With 11
    // only 9 bytes remain, so "ужин" (8 bytes) fits and a fifth letter would need 10. In "аб😀в"
    // the emoji takes 4 bytes, so a limit of 10 leaves 8 for "аб😀" and a limit of 9 leaves 7 for
    // "аб". A limit of 2 leaves room for no letter at all.
    const struct {
        const char* text;
        int patternBytes;
        qsizetype maxWords;
        QStringList words;
    } cases[] = {
        {"ужины", 12, 10, {"ужины"}},            // 10 bytes and the two '%'
        {"ужиныX обеды", 12, 10, {"ужины", "обеды"}},
        {"ужинывкафе", 11, 10, {"ужин"}},         // no half letter
        {"аб😀в", 10, 10, {"аб😀"}},             // a character of four bytes whole
        {"аб😀в", 9, 10, {"аб"}},
        {"ужиныА ужиныБ ужины", 12, 10, {"ужины"}}, // the same once cut
        {"а б в г", 100, 2, {"а", "б"}},
        {"а б", 100, 0, {}},
        {"абв", 2, 10, {}},
    };
    // maxWords keeps the first distinct words in typed order. With 2, "а б в г" keeps "а б", and
    // with 0 nothing is kept.
    for (const auto& c : cases)
        EXPECT_EQ(ConditionWords(QString::fromUtf8(c.text), c.patternBytes, c.maxWords), c.words) << c.text;
}

TEST(QueryBuilder, TheConditionStaysWithinTheParametersOfOneStatement)
{
    TFind find;
    TBase base;
    find.Mega = QStringLiteral("а б в");
    find.Title = QStringLiteral("кафе");
    find.Street = QStringLiteral("ул. Ленина");
    // One parameter stays for the keyword index's list: two keyword words of
    // six columns fill the rest, and the boxes after them get none.
    ASSERT_EQ(BuildWhere(find, base, {50000, 13}), TBuildResult::Built);
    EXPECT_EQ(find.WhereParams.size(), 12u);
    EXPECT_EQ(find.WhereKeywords, (QStringList{"а", "б"}));
    // The caption says what was searched: the words that fitted.
    EXPECT_EQ(base.ResultCaption, QStringLiteral("Вы искали: ключевое слово а б"));
    // With 15, 14 values remain. A third keyword word would need 18, so the keyword keeps its two
    // words (12 values), and the name and street take the last two.
    ASSERT_EQ(BuildWhere(find, base, {50000, 15}), TBuildResult::Built);
    EXPECT_EQ(find.WhereParams.size(), 14u);
    EXPECT_EQ(find.WhereParams[12], platform::DbValue(QStringLiteral("%кафе%")));
    // The street is bound whole, with no '%', because it is compared by equality.
    EXPECT_EQ(find.WhereParams[13], platform::DbValue(QStringLiteral("ул. Ленина")));
    EXPECT_EQ(base.ResultCaption, QStringLiteral("Вы искали: ключевое слово а б, название кафе, ул. Ленина"));
}

// A pasted text of 26,000 Cyrillic letters is longer than a LIKE pattern
// may be: it searches by what the statement takes, and no box says damage.
TEST_F(QueryBuilderFixture, APastedKeywordLongerThanAPatternSearchesByItsStart)
{
    // 5200 repeats of a five-letter word give 26000 letters, which is 52000 UTF-8 bytes.
    const QString pasted = QStringLiteral("обеды").repeated(5200);
    // The long text is tried as the keyword, as the name, and as a second keyword word after
    // "кафе".
    for (const Typed& typed : {Typed{pasted}, Typed{{}, pasted}, Typed{QStringLiteral("кафе ") + pasted}}) {
        const TSearchRun run = city->search(typed);
        EXPECT_EQ(run.Outcome, TSearchOutcome::NothingFound) << run.Error.toStdString();
        for (const platform::DbValue& v : find().WhereParams)
            EXPECT_LE(std::get<QString>(v.data()).toUtf8().size(), 50000);
    }
    // Its start is what is searched: a note that begins the same way is found.
    {
        // The writer connection lives only inside these braces, apart from the city's own
        // connection.
        DbConnection db;
        db.open(dir.filePath("info.db"), DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Main SET Memo = ? WHERE Id = 3"), {pasted});
    }
    const TSearchRun run = city->search({pasted});
    EXPECT_EQ(run.Outcome, TSearchOutcome::Found) << run.Error.toStdString();
    EXPECT_THAT(ResultIds(base()), ElementsAreArray({3}));
    // 24999 letters take 49998 bytes, and the two '%' bring the pattern to exactly 50000.
    EXPECT_EQ(find().WhereKeywords, QStringList{pasted.left(24999)});
    // The caption names the start that was searched, short enough for the panel.
    EXPECT_EQ(base().ResultCaption,
              QStringLiteral("Вы искали: ключевое слово ") + pasted.left(CaptionTextLength) + QStringLiteral("…"));
    // Both the name and the street hold the pasted text. Each is cut to CaptionTextLength with an
    // ellipsis, while the short keyword is shown whole.
    city->search({QStringLiteral("кафе"), pasted, {}, {}, pasted});
    EXPECT_EQ(base().ResultCaption, QStringLiteral("Вы искали: ключевое слово кафе, название ") +
                                        pasted.left(CaptionTextLength) + QStringLiteral("…, ") +
                                        pasted.left(CaptionTextLength) + QStringLiteral("…"));
}

// The sample city against a filter written out here over the same tables:
// every joined row of an organisation, the conditions tested on that row.
class SampleSearch : public ::testing::Test {
protected:
    // number is optional because Adr.Number may be NULL, and NULL never matches.
    struct Adr {
        int id = 0, street = 0;
        std::optional<QString> number;
    };
    // One organisation with its addresses and its rubric ids, as read from Main, Adr and Jumps.
    struct Org {
        int id = 0;
        std::optional<QString> title, memo, mail, www;
        std::vector<Adr> adrs;
        std::vector<int> topics;
    };

    // The sample folder is built once for all tests of the suite and freed in TearDownTestSuite.
    // Each test then opens the second city of that region.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        sample::SampleRegion region;
        QString error;
        ASSERT_TRUE(sample::makeSampleFolder({folder->path(), {}, sample::SampleSize::Small, 3}, &region, &error))
            << error.toStdString();
        cityFolder = new QString(QDir(folder->path()).filePath(region.cities.at(1).folder));
    }
    static void TearDownTestSuite()
    {
        delete cityFolder;
        delete folder;
    }

    // Reads every table the search joins into memory, so expected() can check the conditions row
    // by row without SQL.
    void SetUp() override
    {
        city = std::make_unique<SearchCity>(*cityFolder);
        ASSERT_TRUE(city->connected);
        DbConnection& db = city->dm.ADOConnection1;
        // A NULL column becomes nullopt, and has() and same() treat it as matching nothing.
        const auto text = [](const platform::DbField& f) { return f.isNull() ? std::nullopt : f.toText(); };
        std::map<int, Org> byId;
        auto set = db.query(QStringLiteral("SELECT Id, Title, Memo, mail, www FROM Main"));
        for (int r = 0; r < set.recordCount(); ++r) {
            Org& o = byId[set.row(r).field(0).asInt()];
            o.id = set.row(r).field(0).asInt();
            o.title = text(set.row(r).field(1));
            o.memo = text(set.row(r).field(2));
            o.mail = text(set.row(r).field(3));
            o.www = text(set.row(r).field(4));
        }
        set = db.query(QStringLiteral("SELECT id, Name FROM Streets"));
        for (int r = 0; r < set.recordCount(); ++r)
            streets[set.row(r).field(0).asInt()] = text(set.row(r).field(1));
        set = db.query(QStringLiteral("SELECT id, Name FROM Topics"));
        for (int r = 0; r < set.recordCount(); ++r)
            topics[set.row(r).field(0).asInt()] = text(set.row(r).field(1));
        set = db.query(QStringLiteral("SELECT Id, Id_Main, Id_Street, Number FROM Adr"));
        for (int r = 0; r < set.recordCount(); ++r)
            byId[set.row(r).field(1).asInt()].adrs.push_back(
                {set.row(r).field(0).asInt(), set.row(r).field(2).asInt(), text(set.row(r).field(3))});
        set = db.query(QStringLiteral("SELECT Id_Main, Id_Topic FROM Jumps"));
        for (int r = 0; r < set.recordCount(); ++r)
            byId[set.row(r).field(0).asInt()].topics.push_back(set.row(r).field(1).asInt());
        set = db.query(QStringLiteral("SELECT Id_Adr, Phone FROM Phones"));
        for (int r = 0; r < set.recordCount(); ++r)
            phones[set.row(r).field(0).asInt()].push_back(text(set.row(r).field(1)));
        // Only entries filled by the Main query have their id equal to their key, so addresses and
        // rubric rows of missing organisations are discarded.
        for (auto& [id, o] : byId)
            if (o.id == id)
                orgs.push_back(std::move(o));
    }

    using Value = std::optional<QString>;

    // Case-insensitive substring test done by upper-casing both sides.
    static bool has(const Value& v, const QString& word) { return v && v->toUpper().contains(word.toUpper()); }
    // Case-insensitive whole-value equality, used for the street and house boxes. It does not trim
    // the texts.
    static bool same(const Value& v, const QString& text) { return v && v->toUpper() == text.toUpper(); }
    // Removes quotes and splits on single blanks, skipping empty pieces, so "  кафе " gives one
    // word.
    static QStringList words(QString text) { return text.remove(u'"').split(u' ', Qt::SkipEmptyParts); }
    static bool allIn(const Value& v, const QStringList& w)
    {
        return std::all_of(w.begin(), w.end(), [&](const QString& x) { return has(v, x); });
    }

    // The organisations the typed texts select, in no particular order.
    std::set<int> expected(const Typed& t) const
    {
        // Dashes are removed from the telephone before splitting, the same way the builder does,
        // so "65-43-21" becomes one word, 654321.
        const QStringList mega = words(t.mega), title = words(t.title), topic = words(t.topic),
                          phone = words(QString(t.phone).remove(u'-')), mail = words(t.email), www = words(t.www);
        const QString street = QString(t.street).remove(u'"'), number = QString(t.number).remove(u'"');
        std::set<int> out;
        // An organisation is selected when any single joined row (address on a listed street, one
        // of its telephones, one listed rubric) passes every box's condition at once.
        for (const Org& o : orgs)
            for (const Adr& a : o.adrs) {
                const auto s = streets.find(a.street);
                if (s == streets.end())
                    continue;
                // An address without telephones still forms one row with a null telephone. That
                // row can match only when no word has to be found in the telephone.
                std::vector<Value> ph{std::nullopt};
                if (const auto p = phones.find(a.id); p != phones.end())
                    ph = p->second;
                for (const Value& p : ph)
                    for (const int tid : o.topics) {
                        const auto tp = topics.find(tid);
                        if (tp == topics.end())
                            continue;
                        const Value& tn = tp->second;
                        const bool ok =
                            (mega.isEmpty() || allIn(o.memo, mega) || allIn(o.title, mega) || allIn(tn, mega) ||
                             allIn(s->second, mega) || allIn(a.number, mega) || allIn(p, mega)) &&
                            (title.isEmpty() || allIn(o.title, title)) && (topic.isEmpty() || allIn(tn, topic)) &&
                            (street.trimmed().isEmpty() || same(s->second, street)) &&
                            (number.trimmed().isEmpty() || same(a.number, number)) &&
                            (phone.isEmpty() || allIn(p, phone)) && (mail.isEmpty() || allIn(o.mail, mail)) &&
                            (www.isEmpty() || allIn(o.www, www));
                        if (ok)
                            out.insert(o.id);
                    }
            }
        return out;
    }

    // Raw static pointers keep the folder and the city's path alive across all tests of the suite,
    // from SetUpTestSuite to TearDownTestSuite.
    static QTemporaryDir* folder;
    static QString* cityFolder;
    std::unique_ptr<SearchCity> city;
    std::vector<Org> orgs;
    std::map<int, Value> streets, topics;
    std::map<int, std::vector<Value>> phones;
};

QTemporaryDir* SampleSearch::folder = nullptr;
QString* SampleSearch::cityFolder = nullptr;

TEST_F(SampleSearch, SearchesMatchAFilterOverTheSameTables)
{
    // Values the sample holds, taken from its rows: a street with organisations
    // on it, a house number there, a telephone and a rubric of two organisations.
    DbConnection& db = city->dm.ADOConnection1;
    // The street with the most addresses, so searches on it are likely to find organisations.
    const QString street = db.query(QStringLiteral("SELECT Streets.Name FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
                                                   "GROUP BY Streets.id ORDER BY count(*) DESC LIMIT 1"))
                               .row(0)
                               .field(0)
                               .asText();
    ASSERT_FALSE(street.isEmpty());
    // A house number on that same street, used both alone and together with the street.
    const QString number = db.query(QStringLiteral("SELECT Adr.Number FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
                                                   "WHERE Streets.Name = ? LIMIT 1"),
                                    {street})
                               .row(0)
                               .field(0)
                               .asText();
    // A six-digit telephone, written with dashes below; for 123456 it would be 12-34-56.
    const QString phone = db.query(QStringLiteral("SELECT Phone FROM Phones WHERE length(Phone) = 6 LIMIT 1")).row(0).field(0).asText();
    // A house number and a telephone of an address whose street the list lacks.
    const platform::DbDataset unlisted = db.query(QStringLiteral(
        "SELECT Adr.Number, Phones.Phone FROM Adr JOIN Phones ON Phones.Id_Adr = Adr.Id "
        "WHERE Adr.Id_Street NOT IN (SELECT id FROM Streets) LIMIT 1"));
    ASSERT_FALSE(unlisted.isEmpty());
    const QString unlistedNumber = unlisted.row(0).field(0).asText();
    const QString unlistedPhone = unlisted.row(0).field(1).asText();
    ASSERT_EQ(phone.size(), 6);
    const QString dashed = phone.left(2) + u'-' + phone.mid(2, 2) + u'-' + phone.mid(4);

    const Typed searches[] = {
        {"аптека"},
        {"АПТЕКА"},
        {"Ремонт двигателей"},
        {"ремонт автосервис"},
        {"кафе "},
        {"а"},
        {phone.mid(1, 4)},
        {number},
        {{}, "«радуга»"},
        {{}, "\"Радуга\""},
        {{}, "школа № 1"},
        {{}, {}, dashed},
        {{}, {}, phone.mid(2, 1) + u'-' + phone.mid(3, 2)},
        {{}, {}, {}, "кафе"},
        {{}, {}, {}, "АЗС"},
        {{}, {}, {}, {}, street},
        {{}, {}, {}, {}, street.toUpper()},
        {{}, {}, {}, {}, street, number},
        {{}, {}, {}, {}, {}, number},
        {{}, {}, {}, {}, {}, {}, "www"},
        {{}, {}, {}, {}, {}, {}, {}, "info@"},
        {"магазин", {}, {}, "продукты"},
        {"банк", "альфа", {}, {}, {}, {}, "alfa"},
        {{}, {}, {}, "а", street},
        {"ар"},
        {"ремонт"},
        {"Аптека Здоровье"},
        {unlistedNumber},
        {unlistedPhone.mid(1, 4)},
        {{}, {}, {}, {}, {}, unlistedNumber},
        {{}, {}, unlistedPhone},
        {"ремонт", {}, phone.mid(1, 3)},
        {"а", {}, {}, {}, street, number},
    };
    int nonEmpty = 0;
    for (const Typed& t : searches) {
        SCOPED_TRACE((t.mega + u'|' + t.title + u'|' + t.phone + u'|' + t.topic + u'|' + t.street + u'|' + t.number + u'|' +
                      t.www + u'|' + t.email)
                         .toStdString());
        const TSearchRun run = city->search(t);
        ASSERT_NE(run.Outcome, TSearchOutcome::Failed) << run.Error.toStdString();
        const std::vector<int> ids = ResultIds(*city->town.Base);
        const std::set<int> want = expected(t);
        EXPECT_THAT(ids, UnorderedElementsAreArray(want.begin(), want.end()));
        // The search must also give the same ids in the same order as the joined reference.
        EXPECT_EQ(ids, JoinedSearchIds(db, *city->town.Find));
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "an organisation listed twice";
        const TResults& r = city->town.Base->Results;
        // Titles must not decrease under compareText, which is the order the results are shown in.
        for (std::size_t i = 1; i < r.size(); ++i)
            EXPECT_LE(platform::compareText(r[i - 1]->Main->Title, r[i]->Main->Title), 0)
                << r[i]->Main->Title.toStdString();
        nonEmpty += want.empty() ? 0 : 1;
    }
    // The table means something only when most searches find organisations.
    EXPECT_GE(nonEmpty, 20);
    // Two words each found alone, never together in one column.
    EXPECT_FALSE(expected({"ремонт"}).empty());
    EXPECT_FALSE(expected({"автосервис"}).empty());
    EXPECT_TRUE(expected({"ремонт автосервис"}).empty());
}

} // namespace
