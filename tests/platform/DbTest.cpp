/*
 * Tests the SQLite wrapper in platform. DbConnection opens a file in Read, ReadWrite or Create
 * mode and runs statements with positional, numbered or named parameters. query and DbDataset
 * return a snapshot of rows with a cursor (first, next, eof, seek) and indexed row access. Fields
 * are found by name ignoring case; to* getters return an optional and as* getters throw DbError on
 * a wrong type. A dataset may carry an after-open hook and an order function, and may adopt rows
 * read on another connection. DbTransaction nests and rolls back unless committed. Each test
 * builds its databases in the fixture's temporary folder.
 */
#include "platform/Db.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace platform;

namespace {

class Db : public ::testing::Test {
protected:
    // ASSERT stops the test at once if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Creates the file and runs every statement of script on a local connection, then returns only
    // the path, so each test opens it again in the mode it needs.
    QString makeDatabase(const QString& name, const QString& script)
    {
        const QString path = dir.filePath(name);
        DbConnection c;
        c.open(path, DbMode::Create);
        c.execScript(script);
        return path;
    }

    QTemporaryDir dir;
};

// The rows of a dataset last to first.
std::vector<int> reversed(const DbDataset& s)
{
    std::vector<int> rows(static_cast<std::size_t>(s.recordCount()));
    std::iota(rows.rbegin(), rows.rend(), 0);
    return rows;
}

// Returns the DbError code, or -1 when nothing was thrown; other exception types pass through.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.code();
    }
    return -1;
}

} // namespace

TEST_F(Db, MissingFileFailsWithoutBeingCreated)
{
    const QString path = dir.filePath("info.db");
    // Neither Read nor ReadWrite may create the file; only Create does.
    for (const DbMode mode : {DbMode::Read, DbMode::ReadWrite}) {
        DbConnection c;
        EXPECT_THROW(c.open(path, mode), DbError);
        EXPECT_FALSE(c.isOpen());
        EXPECT_FALSE(QFile::exists(path));
    }
    DbConnection c;
    c.open(path, DbMode::Create);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(Db, FileThatIsNoDatabaseFailsAtOpen)
{
    const QString path = dir.filePath("old.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are not a SQLite header, so open fails. Masking with 0xff reduces an extended
    // SQLite result code to its primary code.
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4000, '\x5a'));
    f.close();
    DbConnection c;
    EXPECT_EQ(codeOf([&] { c.open(path, DbMode::Read); }) & 0xff, SQLITE_NOTADB);
    EXPECT_FALSE(c.isOpen());
}

TEST_F(Db, ReadModeRefusesWrites)
{
    const QString path = makeDatabase("info.db", "CREATE TABLE t(a); INSERT INTO t VALUES (1);");
    DbConnection c;
    c.open(path, DbMode::Read, DbOptions{QStringLiteral("12345"), 100});
    EXPECT_EQ(c.scalar("SELECT a FROM t"), DbValue(1));
    EXPECT_EQ(codeOf([&] { c.exec("INSERT INTO t VALUES (2)"); }) & 0xff, SQLITE_READONLY);
}

TEST_F(Db, WritableModesRefuseAFileThatCanOnlyBeRead)
{
    const QString path = makeDatabase("user.db", "CREATE TABLE t(a)");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // When the process can still open the read-only file for writing, the refusal cannot be
    // observed.
    if (QFile(path).open(QIODevice::ReadWrite))
        GTEST_SKIP() << "these rights ignore file modes";
    DbConnection c;
    EXPECT_EQ(codeOf([&] { c.open(path, DbMode::ReadWrite); }), SQLITE_READONLY);
    EXPECT_FALSE(c.isOpen());
    // Read mode still opens the same file and reports it as read-only.
    c.open(path, DbMode::Read);
    EXPECT_TRUE(c.isReadOnly());
}

TEST_F(Db, BoundParametersCarryTheirTextUnchanged)
{
    DbConnection c;
    c.open(makeDatabase("u.db", "CREATE TABLE t(id INTEGER PRIMARY KEY, s TEXT, b BLOB)"), DbMode::ReadWrite);
    // Quotes, SQL fragments, LIKE and GLOB wildcards, Cyrillic and the empty text must all be
    // stored exactly as given when bound.
    const QString texts[] = {
        "O'Brien",
        "x'); DROP TABLE t; --",
        "\" OR 1=1 --",
        "%_[*?]",
        "Ёлка «ёлочка» №5",
        "",
    };
    for (const QString& s : texts)
        c.exec("INSERT INTO t(s, b) VALUES (:s, @b)", DbParams().set(":s", s).set("b", s.toUtf8()));
    // Numbered placeholders take values by number: ?1 is the first list element, so the blob goes
    // to b.
    c.exec("INSERT INTO t(s, b) VALUES (?2, ?1)", {QByteArray("\0\xff", 2), QString("two")});

    DbDataset set = c.query("SELECT s, b FROM t ORDER BY id");
    ASSERT_EQ(set.recordCount(), 7);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(set.row(i).field("s").toText(), texts[i]);
        EXPECT_EQ(set.row(i).field("b").toBlob(), texts[i].toUtf8());
    }
    EXPECT_FALSE(set.row(5).field("s").isNull()) << "an empty text stays text";
    EXPECT_EQ(set.row(6).field("s").asText(), "two");
    EXPECT_EQ(set.row(6).field("b").asBlob(), QByteArray("\0\xff", 2));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM t WHERE s = ?", {texts[1]}), DbValue(1));
}

TEST_F(Db, StatementsAndParametersMustAgree)
{
    DbConnection c;
    c.open(makeDatabase("u.db", "CREATE TABLE t(a)"), DbMode::ReadWrite);
    // Each of these throws: an unbound parameter, a value left over, a name that matches no
    // parameter, two statements, a comment with no statement, and a syntax error.
    EXPECT_THROW(c.exec("INSERT INTO t VALUES (?)"), DbError);            // no value
    EXPECT_THROW(c.exec("INSERT INTO t VALUES (?)", {1, 2}), DbError);    // value left over
    EXPECT_THROW(c.exec("INSERT INTO t VALUES (:a)", DbParams().set("b", 1)), DbError);
    EXPECT_THROW(c.exec("INSERT INTO t VALUES (1); DROP TABLE t"), DbError);
    EXPECT_THROW(c.exec("   -- nothing"), DbError);
    EXPECT_THROW(c.exec("SELEC 1"), DbError);
    // The failed calls changed nothing: t still exists and is empty, so the DROP after the first
    // statement never ran.
    EXPECT_TRUE(c.tableExists("t"));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM t"), DbValue(0));
    // A trailing comment is allowed; exec returns the number of rows changed, here 1.
    EXPECT_EQ(c.exec("INSERT INTO t VALUES (?) -- trailing comment", {5}), 1);
    EXPECT_EQ(c.lastInsertId(), 1);
}

TEST_F(Db, FieldsByNameIgnoringCaseWithFallbacksForMissingColumns)
{
    DbConnection c;
    c.open(makeDatabase("info.db", "CREATE TABLE Main(Id INTEGER, Title TEXT, Mail TEXT, \"Улица\" TEXT);"
                                   "INSERT INTO Main VALUES (7, 'Аптека', 'a@b.ru', 'Мира');"),
           DbMode::Read);
    DbDataset set = c.query("SELECT * FROM Main");
    // Lookup ignores case, Cyrillic names included.
    EXPECT_EQ(set.field("ID").asInt(), 7);
    EXPECT_EQ(set.field("mail").asText(), "a@b.ru");
    EXPECT_EQ(set.field("улица").asText(), "Мира");
    EXPECT_EQ(set.columnIndex("TITLE"), 1);

    // A column that is absent is both missing and null: to* getters give nullopt, but asInt
    // throws, unlike a real NULL.
    const DbField missing = set.field("id_map2");
    EXPECT_TRUE(missing.isMissing());
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.toInt().value_or(-1), -1);
    EXPECT_EQ(missing.toText().value_or("none"), "none");
    EXPECT_THROW(missing.asInt(), DbError);

    EXPECT_TRUE(c.hasColumn("main", "TITLE"));
    EXPECT_FALSE(c.hasColumn("Main", "id_map2"));
    // Names come back in declared order; an unknown table gives an empty list rather than an
    // error.
    EXPECT_EQ(c.columnNames("MAIN"), (QStringList{"Id", "Title", "Mail", "Улица"}));
    EXPECT_TRUE(c.columnNames("nothing").isEmpty());
    EXPECT_FALSE(c.tableExists("worktime"));
}

TEST_F(Db, TypedGettersReportNullAndWrongTypes)
{
    DbConnection c;
    c.open(":memory:", DbMode::Create);
    // One value of each kind the stored data hold, read every way.
    DbDataset set = c.query("SELECT NULL AS n, 42 AS i, -1 AS yes, 3.0 AS r3, 3.5 AS r35, ' 12' AS ti, "
                            "'abc' AS t, '2,5' AS tr, x'' AS e, x'00' AS b, 45413.375 AS d, "
                            "'2024-05-01 09:30:00' AS iso, '09:30' AS hm, 'True' AS tb, 1e300 * 1e300 AS inf, "
                            "3000000000 AS big");
    EXPECT_TRUE(set.field("n").isNull());
    EXPECT_FALSE(set.field("n").isMissing());
    EXPECT_EQ(set.field("n").toInt(), std::nullopt);
    // For a NULL the as* getters return 0, an empty text or false instead of throwing.
    EXPECT_EQ(set.field("n").asInt(), 0);
    EXPECT_EQ(set.field("n").asText(), QString());
    EXPECT_EQ(set.field("n").asBool(), false);
    EXPECT_EQ(set.field("n").toBlob(), std::nullopt);

    EXPECT_EQ(set.field("i").toInt(), 42);
    EXPECT_EQ(set.field("i").toText(), "42");
    EXPECT_EQ(set.field("yes").toBool(), true);
    // A real converts to an int only when it is whole: 3.0 gives 3, 3.5 gives nullopt.
    EXPECT_EQ(set.field("r3").toInt(), 3);
    EXPECT_EQ(set.field("r35").toInt(), std::nullopt);
    EXPECT_EQ(set.field("r35").toText(), "3.5");
    // Text converts when it holds a number: leading spaces are accepted, and "2,5" reads as 2.5
    // with a comma.
    EXPECT_EQ(set.field("ti").toInt(), 12);
    EXPECT_EQ(set.field("t").toInt(), std::nullopt);
    EXPECT_THROW(set.field("t").asInt(), DbError);
    EXPECT_THROW(set.field("t").asBool(), DbError);
    EXPECT_EQ(set.field("tr").toReal(), 2.5);
    // 3000000000 fits toInteger but not toInt, and infinity is refused by both toReal and toInt.
    EXPECT_EQ(set.field("big").toInteger(), 3000000000LL);
    EXPECT_EQ(set.field("big").toInt(), std::nullopt);
    EXPECT_EQ(set.field("inf").toReal(), std::nullopt);
    EXPECT_EQ(set.field("inf").toInt(), std::nullopt);
    EXPECT_EQ(set.field("tb").toBool(), true);

    // An empty blob is not NULL, and a blob is no text.
    EXPECT_EQ(set.field("e").toBlob(), QByteArray());
    EXPECT_TRUE(set.field("e").toBlob().has_value());
    EXPECT_EQ(set.field("b").toBlob(), QByteArray(1, '\0'));
    EXPECT_EQ(set.field("b").toText(), std::nullopt);
    EXPECT_THROW(set.field("b").asText(), DbError);

    // A real is returned as the day number itself. The ISO text gives day 45413 plus 9.5/24 for
    // 09:30, and a time alone gives just the fraction 9.5/24.
    EXPECT_EQ(set.field("d").toDayNumber(), 45413.375);
    EXPECT_EQ(set.field("iso").toDayNumber(), 45413.0 + 9.5 / 24);
    EXPECT_EQ(set.field("hm").toDayNumber(), 9.5 / 24);
    EXPECT_EQ(set.field("t").toDayNumber(), std::nullopt);
    EXPECT_THROW(set.field("t").asDayNumber(), DbError);
}

TEST_F(Db, ForwardAndIndexedAccessOverASnapshot)
{
    DbConnection c;
    c.open(makeDatabase("t.db", "CREATE TABLE t(a); INSERT INTO t VALUES (10), (20), (30);"), DbMode::ReadWrite);
    // A dataset bound to c; open(sql) runs the statement on it and reads every row at once.
    DbDataset set(&c);
    set.open("SELECT a FROM t ORDER BY a");
    EXPECT_EQ(set.recordCount(), 3);
    c.exec("DELETE FROM t"); // the rows read stay as they were read

    QList<int> seen;
    for (set.first(); !set.eof(); set.next())
        seen << set.field("a").asInt();
    EXPECT_EQ(seen, (QList<int>{10, 20, 30}));
    // At eof a field reads as NULL but still counts as existing.
    EXPECT_TRUE(set.field("a").isNull()) << "at eof";
    EXPECT_FALSE(set.field("a").isMissing());
    set.next();
    // next past the end keeps recNo at recordCount, here 3.
    EXPECT_EQ(set.recNo(), 3);

    EXPECT_TRUE(set.seek(1));
    EXPECT_EQ(set.field(0).asInt(), 20);
    // A seek out of range fails and leaves the cursor at eof.
    EXPECT_FALSE(set.seek(7));
    EXPECT_TRUE(set.eof());
    EXPECT_EQ(set.row(2).field("A").asInt(), 30);
    EXPECT_THROW(set.row(3), DbError);
    EXPECT_THROW(set.row(-1), DbError);

    c.close();
    EXPECT_EQ(set.row(0).field("a").asInt(), 10) << "rows outlive the connection";
    // Reopening through the closed connection throws and leaves the dataset closed and empty,
    // though rows taken before are still readable.
    EXPECT_THROW(set.open(), DbError);
    EXPECT_FALSE(set.isOpen());
    EXPECT_EQ(set.recordCount(), 0);
}

TEST_F(Db, RepeatedTextsReadBackAsStored)
{
    // Texts of one length in bytes that differ, texts that repeat now and then,
    // the empty text beside NULL, and more distinct texts than a column keeps.
    QStringList stored;
    const QStringList words = {"ёж", "ак", "па", "ab", "ba", "", "Ёж", "жё"};
    // Every third row takes one of the eight words (i % 8), the others "дом N" with N from 0 to
    // 36. Row 0 gets "ёж", row 15 "жё" and row 1 "дом 1".
    for (int i = 0; i < 400; ++i)
        stored << (i % 3 == 0 ? words[i % words.size()] : QStringLiteral("дом %1").arg(i % 37));
    DbConnection c;
    c.open(makeDatabase("t.db", "CREATE TABLE t(n INTEGER, a TEXT, b TEXT);"), DbMode::ReadWrite);
    for (int i = 0; i < stored.size(); ++i)
        c.exec("INSERT INTO t VALUES (?, ?, ?)", {i, stored[i], i % 5 ? DbValue(stored[stored.size() - 1 - i]) : DbValue()});
    DbDataset set(&c);
    // The second pass reopens the same dataset, so its reads must not depend on state left by the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
        set.open("SELECT * FROM t ORDER BY n");
        ASSERT_EQ(set.recordCount(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            ASSERT_EQ(set.row(i).field("a").asText(), stored[i]) << i;
            ASSERT_FALSE(set.row(i).field("a").isNull()) << i;
            if (i % 5)
                ASSERT_EQ(set.row(i).field("b").asText(), stored[stored.size() - 1 - i]) << i;
            else
                ASSERT_TRUE(set.row(i).field("b").isNull()) << i;
        }
    }
}

TEST_F(Db, AfterOpenHookRunsOnEveryOpen)
{
    DbConnection c;
    c.open(makeDatabase("t.db", "CREATE TABLE Topics(Id, Name); INSERT INTO Topics VALUES (1, 'Банки'), (2, 'Аптеки');"),
           DbMode::Read);
    QStringList built;
    int calls = 0;
    DbDataset topics(&c);
    // Sorting relies on the RU_NOCASE collation being available on this connection.
    topics.setSql("SELECT * FROM Topics ORDER BY Name COLLATE RU_NOCASE");
    topics.setAfterOpen([&](DbDataset& set) {
        ++calls;
        EXPECT_TRUE(set.isOpen());
        built.clear();
        for (set.first(); !set.eof(); set.next())
            built << set.field("name").asText();
    });
    // open() without arguments runs the statement given to setSql.
    topics.open();
    EXPECT_EQ(built, (QStringList{"Аптеки", "Банки"}));
    // The hook's loop left the cursor at eof, and the dataset keeps that position.
    EXPECT_EQ(topics.recNo(), 2) << "the hook's walk is the dataset's";
    topics.open("SELECT * FROM Topics WHERE Id = ?", {1});
    EXPECT_EQ(built, QStringList{"Банки"});
    EXPECT_EQ(calls, 2);

    // A failed open runs no hook and leaves the dataset closed.
    EXPECT_THROW(topics.open("SELECT * FROM NoSuchTable"), DbError);
    EXPECT_EQ(calls, 2) << "no hook for a failed open";
    EXPECT_FALSE(topics.isOpen());

    // A throwing hook passes its exception on, but the rows stay open.
    topics.setAfterOpen([](DbDataset&) { throw DbError(0, "handler failed"); });
    EXPECT_THROW(topics.open("SELECT * FROM Topics"), DbError);
    EXPECT_TRUE(topics.isOpen());
}

TEST_F(Db, AnOrderGivenAtOpenPutsTheRowsInItsOrderOnEveryOpen)
{
    DbConnection c;
    c.open(makeDatabase("t.db", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'в'), (2, 'а'), (3, 'б'), (4, 'а');"),
           DbMode::ReadWrite);
    // Descending by b, equal b by a: what the hook sees, and every access.
    const auto byB = [](const DbDataset& set) {
        std::vector<int> rows(static_cast<std::size_t>(set.recordCount()));
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
            return set.row(x).field("b").asText() > set.row(y).field("b").asText();
        });
        return rows;
    };
    const auto column = [](DbDataset& set) {
        QList<int> a;
        for (set.first(); !set.eof(); set.next())
            a << set.field("a").asInt();
        return a;
    };
    DbDataset set(&c);
    QList<int> hooked;
    set.setAfterOpen([&](DbDataset& s) { hooked = column(s); });
    set.open("SELECT a, b FROM t ORDER BY a", {}, byB);
    EXPECT_EQ(hooked, (QList<int>{1, 3, 2, 4}));
    EXPECT_EQ(set.row(3).field("a").asInt(), 4);
    // Rows 0..3 lie as fetched: 1, 2, 3, 4.
    EXPECT_EQ(set.rowsAsStored(), (std::vector<int>{0, 2, 1, 3}));
    c.exec("INSERT INTO t VALUES (0, 'я')");
    // open() keeps the order function, so the new row (0, я) sorts first, я being the greatest b.
    set.open();
    EXPECT_EQ(hooked, (QList<int>{0, 1, 3, 2, 4}));
    set.open("SELECT a, b FROM t ORDER BY a");
    EXPECT_EQ(hooked, (QList<int>{0, 1, 2, 3, 4})) << "a new statement comes without the order";
    EXPECT_EQ(set.rowsAsStored(), (std::vector<int>{0, 1, 2, 3, 4}));

    // A list long enough to be kept in several blocks of rows, read as
    // fetched and reversed, every value where its row is.
    c.exec("WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < 10004) "
           "INSERT INTO t SELECT i, 'r' || i FROM n");
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        set.open("SELECT a, b FROM t ORDER BY a", {}, reverse ? DbDataset::Order(reversed) : DbDataset::Order());
        ASSERT_EQ(set.recordCount(), 10005);
        int wrongRows = 0;
        for (int r = 0; r < set.recordCount(); ++r) {
            const int a = reverse ? 10004 - r : r;
            const DbRow row = set.row(r);
            // Rows below 5 carry Cyrillic b values, so only a is checked for them.
            wrongRows += row.field("a").asInt() == a && (a < 5 || row.field("b").asText() == u'r' + QString::number(a)) ? 0 : 1;
        }
        EXPECT_EQ(wrongRows, 0);
    }

    // Orders that are too short, repeat a row, point past the end or are negative are rejected:
    // open throws and leaves the dataset closed and empty.
    for (const std::vector<int>& wrong : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{0, 1, 2, 3, 3},
                                          std::vector<int>{0, 1, 2, 3, 5}, std::vector<int>{0, 1, 2, 3, -1}}) {
        EXPECT_THROW(set.open("SELECT a, b FROM t", {}, [&](const DbDataset&) { return wrong; }), DbError);
        EXPECT_FALSE(set.isOpen());
        EXPECT_EQ(set.recordCount(), 0);
    }
}

// Rows read on another connection (off the window's thread) stand in the
// dataset as its own: in their order, under their statement, the hook run.
TEST_F(Db, RowsReadElsewhereAreTakenWithTheirStatementAndOrder)
{
    const QString file = makeDatabase("t.db", "CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'в'), (2, 'а'), (3, 'б');");
    // Two connections to one file: rows are read on reader and shown through window.
    DbConnection window, reader;
    window.open(file, DbMode::Read);
    reader.open(file, DbMode::Read);
    DbDataset shown(&window);
    QList<int> hooked;
    shown.setAfterOpen([&](DbDataset& s) {
        hooked.clear();
        for (s.first(); !s.eof(); s.next())
            hooked << s.field("a").asInt();
    });
    shown.open("SELECT a FROM t WHERE a = 1");

    DbDataset read(&reader);
    // Rows with a > 1, reversed: a = 3 then a = 2.
    read.open("SELECT a, b FROM t WHERE a > ? ORDER BY a", {1}, reversed);
    // adopt moves the rows, statement and order into shown, runs shown's hook, and leaves read
    // closed and empty.
    shown.adopt(std::move(read));
    EXPECT_EQ(hooked, (QList<int>{3, 2}));
    EXPECT_EQ(shown.row(0).field("b").asText(), QStringLiteral("б"));
    EXPECT_EQ(shown.sql(), QStringLiteral("SELECT a, b FROM t WHERE a > ? ORDER BY a"));
    EXPECT_FALSE(read.isOpen());
    EXPECT_EQ(read.recordCount(), 0);
    // Opened again, on its own connection, the statement keeps its order.
    shown.open();
    EXPECT_EQ(hooked, (QList<int>{3, 2}));

    // Nothing read is nothing to take: the rows shown stay.
    EXPECT_THROW(shown.adopt(DbDataset(&reader)), DbError);
    EXPECT_EQ(shown.recordCount(), 2);
}

TEST_F(Db, TransactionsRollBackUnlessCommitted)
{
    DbConnection c;
    c.open(makeDatabase("user.db", "CREATE TABLE r(id INTEGER PRIMARY KEY, name TEXT NOT NULL)"), DbMode::ReadWrite);
    auto count = [&] { return c.scalar("SELECT count(*) FROM r"); };

    // A failure half-way through leaves none of the rows.
    EXPECT_THROW(
        {
            DbTransaction t(c);
            c.exec("INSERT INTO r(name) VALUES (?)", {"Партнеры"});
            c.exec("INSERT INTO r(name) VALUES (?)", {"Коллеги"});
            c.exec("INSERT INTO r(name) VALUES (NULL)");
            t.commit();
        },
        DbError);
    EXPECT_EQ(count(), DbValue(0));

    {
        DbTransaction t(c);
        c.exec("INSERT INTO r(name) VALUES (?)", {"Партнеры"});
        {
            // An inner transaction not committed undoes only its own insert; the committed inner
            // one and the outer insert stay.
            DbTransaction inner(c);
            c.exec("INSERT INTO r(name) VALUES (?)", {"Коллеги"});
        } // inner part rolled back alone
        {
            DbTransaction inner(c);
            c.exec("INSERT INTO r(name) VALUES (?)", {"Избранное"});
            inner.commit();
        }
        t.commit();
        // A transaction can be committed only once.
        EXPECT_THROW(t.commit(), DbError);
    }
    DbDataset set = c.query("SELECT name FROM r ORDER BY id");
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(set.row(1).field("name").asText(), "Избранное");

    // Changes are in the file, seen by another connection.
    DbConnection other;
    // The committed rows are in the file, so a second connection in Read mode counts both.
    other.open(c.path(), DbMode::Read);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM r"), DbValue(2));
}
