/*
 * Checks that text matching in SQL statements agrees with the program's own text functions. It
 * tests likeMatch against a table of LIKE cases and random texts, the RU_NOCASE collation against
 * compareText, and like_fold with likeLiteralRuns for indexes of folded text. Table checks call
 * likeMatch directly. The SqlText fixture opens a new database file in a temporary folder for each
 * test, with a table t of names that insert fills and names reads back in query order. Random
 * cases use fixed seeds, so a failure repeats with the same texts.
 */
#include "platform/Db.h"
#include "platform/DbText.h"
#include "platform/TextUtil.h"
#include "tests/support/RandomText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace platform;

namespace {

// One row of the LIKE table. The pattern and the text are UTF-8, and match is the result that both
// likeMatch and the SQL LIKE must give.
struct LikeCase {
    const char* pattern;
    const char* text;
    bool escaped; // with ESCAPE '\'
    bool match;
};

// Folding, Е/Ё, both wildcards, escaping and the return to an earlier '%'.
const LikeCase likeCases[] = {
    {"АПТЕКА", "аптека", false, true},
    {"%ёлк%", "Новогодняя ЁЛКА", false, true},
    {"Ё%", "ёлка", false, true},
    {"%ЕЛКА%", "ёлка", false, false},
    {"%елка%", "Ёлка", false, false},
    {"bank", "bANK", false, true},
    {"%пр-т мира%", "ПР-Т МИРА, 5", false, true},
    {"_ар", "Бар", false, true},
    {"_ар", "Базар", false, false},
    {"__", "Ёж", false, true},
    {"_", "\xF0\x9F\x98\x80", false, true}, // one character outside the BMP
    {"%", "", false, true},
    {"_", "", false, false},
    {"", "", false, true},
    {"", "а", false, false},
    {"а%б%в", "аХХбУУв", false, true},
    {"а%б%в", "аХХвУУб", false, false},
    {"%%%ж", "ж", false, true},
    {"%aab", "aaab", false, true},
    {"%ул", "улица", false, false},
    {"100%", "1000", false, true},
    {"100\\%", "1000", true, false},
    {"100\\%", "100%", true, true},
    {"а\\_б", "а_б", true, true},
    {"а\\_б", "ахб", true, false},
    {"c:\\\\x", "C:\\X", true, true},
};

// The connection and its file live only for one test, so rows inserted in one test never reach
// another.
class SqlText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Create mode makes a new file in a fresh folder, so every test starts from an empty table
        // t.
        db.open(dir.filePath("t.db"), DbMode::Create);
        db.execScript("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    }
    void insert(const QStringList& names)
    {
        // Each name gets its own statement and bound parameter, so rowids follow list order and
        // ORDER BY id gives the names back as inserted.
        for (const QString& n : names)
            db.exec("INSERT INTO t(name) VALUES (?)", {n});
    }
    // Runs a query whose result has a column called name and collects that column as text, row by
    // row, in the order the statement gives.
    QStringList names(const QString& sql, const DbParams& params = {})
    {
        QStringList out;
        DbDataset set = db.query(sql, params);
        for (set.first(); !set.eof(); set.next())
            out << set.field("name").asText();
        return out;
    }

    // Declared before db, so it is destroyed after the connection, once the file is closed.
    QTemporaryDir dir;
    DbConnection db;
};

} // namespace

TEST(DbText, LikeTable)
{
    for (const auto& c : likeCases) {
        const QString pattern = QString::fromUtf8(c.pattern), text = QString::fromUtf8(c.text);
        // Only escaped rows pass a backslash as the escape; in the other rows a backslash is an
        // ordinary character.
        const auto escape = c.escaped ? std::optional<char32_t>(U'\\') : std::nullopt;
        // The pattern and the text are printed on failure, and EXPECT lets the loop go on checking
        // the remaining rows.
        EXPECT_EQ(likeMatch(pattern, text, escape), c.match) << c.pattern << " / " << c.text;
    }
}

// SQLite's own LIKE folds only ASCII letters, so rows such as АПТЕКА/аптека pass only if the
// connection supplies its own LIKE.
TEST_F(SqlText, LikeInStatementsFollowsTheTable)
{
    for (const auto& c : likeCases) {
        const QString pattern = QString::fromUtf8(c.pattern), text = QString::fromUtf8(c.text);
        // The text is bound as the left operand and the pattern as the right one; the ESCAPE
        // clause is added exactly where the row sets escaped.
        const QString sql = c.escaped ? QStringLiteral("SELECT ? LIKE ? ESCAPE '\\'") : QStringLiteral("SELECT ? LIKE ?");
        EXPECT_EQ(db.scalar(sql, {text, pattern}), DbValue(c.match ? 1 : 0)) << c.pattern << " / " << c.text;
    }
    // NULL on either side gives NULL, not 0.
    EXPECT_TRUE(db.scalar("SELECT NULL LIKE '%'").isNull());
    EXPECT_TRUE(db.scalar("SELECT 'a' LIKE NULL").isNull());
    // Ё and ё fold to the same letter, so the pattern matches and NOT LIKE gives 0.
    EXPECT_EQ(db.scalar("SELECT 'Ёлка' NOT LIKE 'ёЛ%'"), DbValue(0));
    // An integer operand is matched through its text, '1234'.
    EXPECT_EQ(db.scalar("SELECT 1234 LIKE '%23%'"), DbValue(1));
    // An ESCAPE of two characters makes the statement fail with DbError.
    EXPECT_THROW(db.scalar("SELECT 'a' LIKE 'a' ESCAPE 'xy'"), DbError);
}

TEST_F(SqlText, APatternLongerThanTheConnectionAllowsFailsTheStatement)
{
    insert({"ёлка", "ель", "сосна"});
    // The limit counts UTF-8 bytes, not characters: each Cyrillic letter here takes two bytes and
    // each '%' takes one.
    sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 8);
    EXPECT_EQ(names("SELECT name FROM t WHERE name LIKE ? ORDER BY id", {"%ел%"}), QStringList{"ель"}); // 6 bytes
    EXPECT_EQ(names("SELECT name FROM t WHERE name LIKE ? ORDER BY id", {"ЕЛЬ%"}), QStringList{"ель"}); // 7 bytes
    EXPECT_THROW(names("SELECT name FROM t WHERE name LIKE ?", {"%ёлка"}), DbError); // 9 bytes
    // Also when a shorter pattern came first in the statement.
    EXPECT_THROW(names("SELECT name FROM t WHERE name LIKE ? OR name LIKE ?", {"%ел%", "%ёлка"}), DbError);
}

TEST_F(SqlText, UserTextWithWildcardsMatchesOnlyAsTyped)
{
    insert({"Скидка 50% на всё", "Скидка 500 рублей", "ООО \"Ромашка_1\"", "ООО Ромашка-1", "C:\\Temp"});
    const QString sql = QStringLiteral("SELECT name FROM t WHERE name LIKE ? ESCAPE '\\' ORDER BY id");
    // Worked example: the text is wrapped in '%' on both sides, and each '%', '_' and backslash in
    // it gets a backslash in front, which the ESCAPE clause of sql turns back into literal
    // characters.
    EXPECT_EQ(likeContains("50%_\\"), QStringLiteral("%50\\%\\_\\\\%"));
    EXPECT_EQ(names(sql, {likeContains("50%")}), QStringList{"Скидка 50% на всё"});
    // A '_' typed by the user matches only an underscore, so the name with a hyphen is left out.
    EXPECT_EQ(names(sql, {likeContains("ромашка_")}), QStringList{"ООО \"Ромашка_1\""});
    // The backslash is doubled, and folding still lets c:\t find C:\Temp.
    EXPECT_EQ(names(sql, {likeContains("c:\\t")}), QStringList{"C:\\Temp"});
    // Unescaped, the same words are patterns.
    EXPECT_EQ(names("SELECT name FROM t WHERE name LIKE ? ORDER BY id", {"%ромашка_%"}).size(), 2);
}

TEST_F(SqlText, RuNoCaseOrdersAndComparesCyrillic)
{
    // Ids follow this order, 1 to 8, and break ties in the first ORDER BY below: аптека (id 3)
    // sorts before АПТЕКА (id 5).
    insert({"Жук", "Ёлка", "аптека", "Банк", "АПТЕКА", "ель", "bank", "Елка"});
    // SQLite's own order would put every Latin and upper-case letter first and
    // Ё before А.
    EXPECT_EQ(names("SELECT name FROM t ORDER BY name COLLATE RU_NOCASE, id"),
              (QStringList{"bank", "аптека", "АПТЕКА", "Банк", "Елка", "ель", "Ёлка", "Жук"}));
    // Equality under RU_NOCASE ignores case on both sides.
    EXPECT_EQ(names("SELECT name FROM t WHERE name = ? COLLATE RU_NOCASE ORDER BY id", {"аПтЕкА"}),
              (QStringList{"аптека", "АПТЕКА"}));
    // Е and Ё are different letters here: ЕЛКА finds Елка but not Ёлка, and ёлка finds only Ёлка.
    EXPECT_EQ(names("SELECT name FROM t WHERE name = ? COLLATE RU_NOCASE", {"ЕЛКА"}), QStringList{"Елка"});
    EXPECT_EQ(names("SELECT name FROM t WHERE name = ? COLLATE RU_NOCASE", {"ёлка"}), QStringList{"Ёлка"});
}

TEST_F(SqlText, ColumnDeclaredWithTheCollationUsesItInIndexes)
{
    // The collation declared on the column also governs its unique index, so texts that differ
    // only in case count as duplicates.
    db.execScript("CREATE TABLE s(name TEXT COLLATE RU_NOCASE); CREATE UNIQUE INDEX s_name ON s(name);");
    db.exec("INSERT INTO s VALUES (?)", {"Улица Мира"});
    EXPECT_THROW(db.exec("INSERT INTO s VALUES (?)", {"УЛИЦА мира"}), DbError);
    // The WHERE clause names no collation, so the column's own RU_NOCASE applies.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM s WHERE name = ?", {"улица МИРА"}), DbValue(1));
}

TEST_F(SqlText, RuNoCaseAgreesWithCompareText)
{
    // Letters of both cases, Е/Ё, characters whose upper case is longer (ß) or
    // outside the Russian alphabet (µ, ⅰ), digits and signs, in short random texts.
    const QString alphabet = QStringLiteral("aAzZеЕёЁжЖяЯßѐé1 №-«»“”–—µª¿€ⅰⅠ");
    // A fixed seed means every run draws the same 3000 pairs.
    RandomText random(12345);
    auto word = [&] { return random.word(alphabet, 5); };
    for (int i = 0; i < 3000; ++i) {
        const QString a = word(), b = word();
        // The sign from compareText is the reference; the < and = comparisons under the collation
        // must each mirror it as 1 or 0.
        const int expected = compareText(a, b);
        const DbValue less = db.scalar("SELECT ? < ? COLLATE RU_NOCASE", {a, b});
        const DbValue same = db.scalar("SELECT ? = ? COLLATE RU_NOCASE", {a, b});
        EXPECT_EQ(less, DbValue(expected < 0 ? 1 : 0)) << a.toStdString() << " < " << b.toStdString();
        EXPECT_EQ(same, DbValue(expected == 0 ? 1 : 0)) << a.toStdString() << " = " << b.toStdString();
    }
}

TEST_F(SqlText, StoredTextFoldsInStatementsAsInLikeMatch)
{
    // Every character of the ranges the statement folds on its own, and some
    // beyond them, against the folding of likeMatch.
    std::vector<char32_t> points;
    for (char32_t c = 0x20; c < 0x700; ++c)
        points.push_back(c);
    for (char32_t c = 0x1FF0; c < 0x2200; ++c)
        points.push_back(c);
    for (const char32_t c : {U'\uFB00', U'\U0001F600', U'\U00010428'})
        points.push_back(c);
    for (const char32_t c : points) {
        const QString one = QString::fromUcs4(&c, 1);
        // Each character stands between a Cyrillic letter and an ASCII one. The three patterns
        // test it folded to upper case, in lower case inside '%', and as exactly one '_'.
        const QString text = QStringLiteral("ж") + one + QStringLiteral("q");
        for (const QString& pattern : {QStringLiteral("Ж") + one.toUpper() + QStringLiteral("Q"),
                                       QStringLiteral("%") + one.toLower() + QStringLiteral("%"),
                                       QStringLiteral("ж_q")}) {
            // likeMatch is the reference. ASSERT stops at the first disagreement and prints the
            // code point in hex.
            const bool want = likeMatch(pattern, text);
            ASSERT_EQ(db.scalar("SELECT ? LIKE ?", {text, pattern}), DbValue(want ? 1 : 0))
                << std::hex << static_cast<unsigned>(c) << " " << pattern.toStdString();
        }
    }
}

TEST_F(SqlText, LikeInStatementsAgreesWithLikeMatchWhereverTheRareCharactersStand)
{
    // Stored texts are matched as they are read: a character that folds to two
    // letters (ß, ﬀ), lies outside the BMP or is no UTF-8 at all may stand
    // before, inside or after the place a pattern matches.
    const QString alphabet = QStringLiteral("aAbеЕёЁжЖßﬀ😀1 №-");
    // Both wildcards appear twice, so random patterns draw each of them twice as often as any
    // single letter.
    const QString wildcards = QStringLiteral("%%__");
    RandomText random(4242);
    int matched = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString text = random.word(alphabet, 10);
        // random.next() % 3 is nonzero in two of three cases, so about two thirds of patterns are
        // open at each end.
        const QString pattern = (random.next() % 3 ? QStringLiteral("%") : QString()) +
                                random.word(alphabet + wildcards, 4) +
                                (random.next() % 3 ? QStringLiteral("%") : QString());
        const bool want = likeMatch(pattern, text);
        matched += want ? 1 : 0;
        ASSERT_EQ(db.scalar("SELECT ? LIKE ?", {text, pattern}), DbValue(want ? 1 : 0))
            << text.toStdString() << " / " << pattern.toStdString();
    }
    // Guards against a draw where almost nothing matches, which would let the loop pass without
    // testing any match.
    EXPECT_GT(matched, 400);
    // Bytes that are no UTF-8 read as the replacement character, wherever they stand.
    for (const char* stored : {"\xFF\xD0\xB0", "\xD0\xB0\xFF", "\xD0\xB0\xD0"}) {
        const QByteArray bytes(stored);
        const bool want = likeMatch(QStringLiteral("%А%"), QString::fromUtf8(bytes));
        // CAST makes the bound bytes a TEXT value for LIKE, while likeMatch gets the same bytes
        // decoded by QString::fromUtf8; the two results must agree.
        EXPECT_EQ(db.scalar("SELECT CAST(? AS TEXT) LIKE '%А%'", {bytes}), DbValue(want ? 1 : 0));
    }
}

TEST_F(SqlText, LikeFoldHoldsTheRunsOfEveryPatternThatMatches)
{
    // Runs are the literal stretches between wildcards, folded to upper case. Both '_' and '%'
    // split a run and empty runs are dropped, so %аб_в%%г% gives АБ, В and Г.
    EXPECT_EQ(likeLiteralRuns(QStringLiteral("%аб_в%%г%")), (QStringList{"АБ", "В", "Г"}));
    // Folding can lengthen a run: ß becomes SS.
    EXPECT_EQ(likeLiteralRuns(QStringLiteral("%Straße%")), QStringList{"STRASSE"});
    EXPECT_EQ(likeLiteralRuns(QStringLiteral("%_%")), QStringList{});
    // like_fold passes NULL through and folds numbers by their text form.
    EXPECT_TRUE(db.scalar("SELECT like_fold(NULL)").isNull());
    EXPECT_EQ(db.scalar("SELECT like_fold(12)"), DbValue("12"));
    EXPECT_EQ(db.scalar("SELECT like_fold(2.5)"), DbValue("2.5"));
    EXPECT_EQ(db.scalar("SELECT like_fold(?)", {"ёлка Straße №5"}), DbValue("ЁЛКА STRASSE №5"));

    // What an index of folded texts relies on: a text a pattern matches, once
    // folded, holds every literal run of the pattern.
    const QString alphabet = QStringLiteral("aAzZеЕёЁжЖßﬀé1 №-%_");
    RandomText random(777);
    auto word = [&](quint32 longest) { return random.word(alphabet, longest); };
    int matched = 0;
    for (int i = 0; i < 3000; ++i) {
        // The alphabet holds '%' and '_', so the middle of a pattern may hold wildcards too.
        const QString text = word(12), pattern = u'%' + word(4) + u'%';
        // Only matching pairs test the property; the rest are skipped.
        if (db.scalar("SELECT ? LIKE ?", {text, pattern}) != DbValue(1))
            continue;
        ++matched;
        // instr must find each run somewhere in the folded text.
        for (const QString& run : likeLiteralRuns(pattern))
            ASSERT_EQ(db.scalar("SELECT instr(like_fold(?), ?) > 0", {text, run}), DbValue(1))
                << text.toStdString() << " / " << pattern.toStdString();
    }
    // At least 300 of the 3000 pairs must match for the check to mean anything.
    EXPECT_GT(matched, 300);
}
