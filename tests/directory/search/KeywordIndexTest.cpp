// The keyword index of a city: it only narrows, so a keyword search through it
// finds exactly what the statement alone finds, in the same order; it is built
// in the background once per state of info.db, and whatever happens to it the
// search goes on working.
#include "directory/DataModule.h"
#include "directory/search/KeywordIndex.h"
#include "directory/search/QueryBuilder.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/JoinedSearch.h"
#include "tests/support/KeywordCases.h"
#include "tests/support/SearchedTown.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleRegion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

using platform::DbConnection;
using platform::DbMode;

namespace {

// A generated city with a few organisations whose texts the folding must
// cover: Ё and Е, Latin, a letter whose capital is two letters, numbers
// stored as numbers, an empty note and an id far beyond the others.
const char* const Extras = R"(
INSERT INTO Main (Id, Title, Memo) VALUES (90001, 'Кафе «Ёлочка»', 'Ёлки, ели и Straße-Café');
INSERT INTO Main (Id, Title, Memo) VALUES (90002, 'Coffee Time', NULL);
INSERT INTO Main (Id, Title, Memo) VALUES (2000000003, 'Ателье «ЁЖИК»', 'Пошив и ремонт одежды');
INSERT INTO Adr (Id, Id_Main, Id_Street, Number) VALUES (90001, 90001, 1, 17), (90002, 90002, 2, 3.5),
                                                        (90003, 2000000003, 1, '12к1');
INSERT INTO Phones (Id, Id_Adr, Kind, Phone) VALUES (90001, 90001, 'т', 2233445), (90002, 90003, 'м', '8-912-000-11-22');
INSERT INTO Jumps (Id, Id_Main, Id_Topic) VALUES (90001, 90001, 1), (90002, 90002, 2), (90003, 2000000003, 3);
)";

struct Outcome {
    TSearchOutcome outcome;
    std::vector<int> ids;
    QString caption;
    bool operator==(const Outcome&) const = default;
};

class KeywordCity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 3);
        QString error;
        ASSERT_TRUE(sample::InfoDbUnit().writeCity(region, region.cities.at(1), dir.path(), &error))
            << error.toStdString();
        {
            DbConnection db;
            db.open(infoDb(), DbMode::ReadWrite);
            db.execScript(QString::fromUtf8(Extras));
        }
        ASSERT_TRUE(OpenForSearch(dm, town, dir.path()));
    }

    QString infoDb() const { return dir.filePath(QStringLiteral("info.db")); }
    QString indexFile() const { return dir.filePath(QStringLiteral("cache/keywords.db")); }
    TKeywordIndexVersion version() const { return *KeywordIndexVersionOf(infoDb(), QStringLiteral("май 2024")); }

    std::unique_ptr<TKeywordIndex> makeIndex(const QString& file)
    {
        return std::make_unique<TKeywordIndex>(infoDb(), file, version());
    }
    // The index started and its build, when it needed one, ended.
    std::unique_ptr<TKeywordIndex> readyIndex(const QString& file)
    {
        auto index = makeIndex(file);
        index->Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !index->Building(); }, 60000));
        return index;
    }

    Outcome search(const QString& keyword)
    {
        *town.Find = TFind();
        town.Find->Mega = keyword;
        const TSearchRun run = RunSearch(dm, town);
        EXPECT_NE(run.Outcome, TSearchOutcome::Failed) << run.Error.toStdString();
        return {run.Outcome, ResultIds(*town.Base), town.Base->ResultCaption};
    }
    // The same keyword searched without an index and with `index`.
    std::pair<Outcome, Outcome> bothWays(const QString& keyword, std::unique_ptr<TKeywordIndex>& index)
    {
        town.Keywords.reset();
        const Outcome alone = search(keyword);
        town.Keywords = std::move(index);
        const Outcome narrowed = search(keyword);
        index = std::move(town.Keywords);
        return {alone, narrowed};
    }

    void indexedAgreesWithJoined(int searches, bool lookups);

    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
};

TEST(KeywordTrigrams, EveryRunBetweenWildcardsFoldedAsLikeComparesIt)
{
    const struct {
        QStringList words;
        std::vector<QStringList> trigrams;
    } cases[] = {
        {{"аб", "12"}, {}},
        {{"абв"}, {{"АБВ"}}},
        {{"ёлка"}, {{"ЁЛК", "ЛКА"}}},
        {{"ab%cde_fgh", "x_yz"}, {{"CDE", "FGH"}}},
        {{"straße"}, {{"STR", "TRA", "RAS", "ASS", "SSE"}}},
        {{"12", "34-56"}, {{"34-", "4-5", "-56"}}},
        {{"ааааа"}, {{"ААА"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeywordTrigrams(c.words), c.trigrams) << c.words.join(u' ').toStdString();
    // A pasted text: every trigram once, in the order it first comes.
    const QString alphabet = QStringLiteral("абвгдежзиклмнопрстуфхцчшщыэюя");
    std::minstd_rand random(26000);
    QString pasted;
    for (int i = 0; i < 3000; ++i)
        pasted += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
    QStringList expected;
    for (qsizetype i = 0; i + 3 <= pasted.size(); ++i)
        if (const QString t = pasted.mid(i, 3).toUpper(); !expected.contains(t))
            expected += t;
    EXPECT_EQ(KeywordTrigrams({pasted}), std::vector<QStringList>{expected});
    EXPECT_EQ(KeywordMatchExpression({QStringLiteral("А\"Б"), QStringLiteral("ВГД")}),
              QStringLiteral("\"А\"\"Б\" AND \"ВГД\""));
}

// Random keywords of one to three words cut from the texts of every one of the
// six columns, in mixed letter case, with Е and Ё swapped, wildcards, digits
// and telephone fragments, and words found nowhere.
// Random keywords from the city's texts, mangled and mixed with noise, each
// searched without the index and with it: the same outcome, and the ids the
// joined statement finds in its order. `lookups`: whether the narrowed
// statement looks each organisation's rows up.
void KeywordCity::indexedAgreesWithJoined(int searches, bool lookups)
{
    auto index = readyIndex(indexFile());
    ASSERT_TRUE(index->Ready());
    ASSERT_EQ(OrganisationRowsIndexed(dm.ADOConnection1), lookups);

    // column -> (organisation, text)
    std::array<std::vector<std::pair<qint64, QString>>, 6> texts;
    const char* const columnTexts[] = {
        "SELECT Main.Id, Main.MEMO FROM Main",
        "SELECT Main.Id, Main.Title FROM Main",
        "SELECT Jumps.Id_Main, Topics.Name FROM Jumps JOIN Topics ON Topics.id = Jumps.Id_Topic",
        "SELECT Adr.Id_Main, Streets.Name FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street",
        "SELECT Adr.Id_Main, CAST(Adr.Number AS TEXT) FROM Adr",
        "SELECT Adr.Id_Main, CAST(Phones.Phone AS TEXT) FROM Adr JOIN Phones ON Adr.Id = Phones.Id_Adr",
    };
    for (std::size_t c = 0; c < texts.size(); ++c) {
        const platform::DbDataset set = dm.ADOConnection1.query(QString::fromUtf8(columnTexts[c]));
        for (int r = 0; r < set.recordCount(); ++r)
            if (const QString t = set.row(r).field(1).asText(); !t.isEmpty())
                texts[c].push_back({set.row(r).field(0).asInteger(), t});
        ASSERT_FALSE(texts[c].empty()) << c;
    }

    std::mt19937 random(20240501);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto mangle = [&](QString w) {
        for (QChar& ch : w) {
            const std::size_t r = below(20);
            if (r < 5)
                ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
            else if (r == 5 && (ch == u'е' || ch == u'Е'))
                ch = ch == u'е' ? u'ё' : u'Ё';
            else if (r == 6 && (ch == u'ё' || ch == u'Ё'))
                ch = ch == u'ё' ? u'е' : u'Е';
            else if (r == 7)
                ch = below(2) ? u'_' : u'%';
        }
        return w;
    };
    const auto fragment = [&](const QString& text) {
        const qsizetype length = 1 + static_cast<qsizetype>(below(below(4) == 0 ? 20 : 7));
        const qsizetype start = static_cast<qsizetype>(below(static_cast<std::size_t>(text.size())));
        return mangle(text.mid(start, length));
    };
    const QString alphabet = QStringLiteral("абвгдеёжзклмнопрстуфхАЕЁКОabcdeoxyzABC0123456789-%_\"");
    const auto noise = [&] {
        QString w;
        for (std::size_t n = 1 + below(6); n > 0; --n)
            w += alphabet[static_cast<qsizetype>(below(static_cast<std::size_t>(alphabet.size())))];
        return w;
    };

    std::array<int, 6> hits{};
    int narrowed = 0, found = 0;
    const int Searches = searches;
    bool looked = false;
    for (int i = 0; i < Searches; ++i) {
        const std::size_t column = static_cast<std::size_t>(i) % texts.size();
        const QString& text = texts[column][below(texts[column].size())].second;
        QStringList words;
        const std::size_t count = 1 + below(3);
        for (std::size_t w = 0; w < count; ++w) {
            const std::size_t kind = below(10);
            if (kind < 6) // from the same text: all words in one column
                words << fragment(text);
            else if (kind < 8) // from a text of another column
                words << fragment(texts[below(6)][0].second);
            else
                words << noise();
        }
        const QString keyword = words.join(below(4) == 0 ? QStringLiteral("  ") : QStringLiteral(" "));
        SCOPED_TRACE(keyword.toStdString());
        const auto [alone, indexed] = bothWays(keyword, index);
        ASSERT_EQ(alone, indexed);
        // Blanks alone search nothing: there is no statement to compare with.
        if (keyword.trimmed().isEmpty())
            continue;
        ASSERT_EQ(alone.ids, JoinedSearchIds(dm.ADOConnection1, *town.Find));
        if (index->Candidates(town.Find->WhereKeywords)) {
            ++narrowed;
            looked = looked || dm.QMain.sql().contains(QStringLiteral("Jumps.Id_Main = Main.Id"));
        }
        if (!alone.ids.empty()) {
            ++found;
            ++hits[column];
        }
    }
    // The comparison means something: most searches were narrowed, many found
    // organisations, and every column gave some of them.
    EXPECT_GT(narrowed, Searches / 2);
    EXPECT_GT(found, Searches / 4);
    for (std::size_t c = 0; c < hits.size(); ++c)
        EXPECT_GT(hits[c], searches / 90) << "column " << c;
    EXPECT_EQ(looked, lookups);
}

TEST_F(KeywordCity, IndexedSearchFindsWhatTheStatementFindsInTheSameOrder) { indexedAgreesWithJoined(900, true); }

TEST_F(KeywordCity, WithoutIndexesByOrganisationTheNarrowedSearchReadsWholeListsAndFindsTheSame)
{
    {
        DbConnection db;
        db.open(infoDb(), DbMode::ReadWrite);
        db.execScript(QStringLiteral("DROP INDEX JumpsMain; DROP INDEX AdrMain; DROP INDEX PhonesAdr;"));
    }
    indexedAgreesWithJoined(300, false);
}

// The keywords the tests type and the benchmark times, alone and beside other
// boxes, house numbers of addresses whose street the list lacks among them:
// what the joined statement finds, in its order, with the index and without.
TEST_F(KeywordCity, EveryKeywordCaseFindsWhatTheJoinedStatementFinds)
{
    auto index = readyIndex(indexFile());
    ASSERT_TRUE(index->Ready());
    const std::vector<TKeywordCase> cases = KeywordCases(dm.ADOConnection1);
    int found = 0, narrowed = 0, lookedUp = 0;
    for (const TKeywordCase& c : cases) {
        SCOPED_TRACE(c.Text().toStdString());
        for (const bool indexed : {false, true}) {
            town.Keywords = indexed ? std::move(index) : nullptr;
            c.FillIn(*town.Find);
            const TSearchRun run = RunSearch(dm, town);
            ASSERT_NE(run.Outcome, TSearchOutcome::Failed) << run.Error.toStdString();
            EXPECT_EQ(ResultIds(*town.Base), JoinedSearchIds(dm.ADOConnection1, *town.Find)) << indexed;
            if (indexed) {
                narrowed += town.Keywords->Candidates(town.Find->WhereKeywords) ? 1 : 0;
                index = std::move(town.Keywords);
            } else {
                found += town.Base->Results.empty() ? 0 : 1;
                // A word nearly every organisation holds in its own note or
                // title: the others' rubrics and addresses are looked up.
                const bool looked = dm.QMain.sql().contains(QStringLiteral("Jumps.Id_Main = Main.Id"));
                EXPECT_EQ(looked, MostHoldTheKeyword(dm.ADOConnection1, *town.Find));
                lookedUp += looked ? 1 : 0;
            }
        }
    }
    // The cases mean something only when many find organisations and the
    // index narrows most of them.
    EXPECT_GT(found, static_cast<int>(cases.size()) / 2);
    EXPECT_GT(narrowed, static_cast<int>(cases.size()) / 2);
    EXPECT_GT(lookedUp, 3);
    EXPECT_LT(lookedUp, static_cast<int>(cases.size()) / 4);
    const auto most = [&](const char* keyword) {
        *town.Find = TFind();
        town.Find->Mega = QString::fromUtf8(keyword);
        BuildWhere(*town.Find, *town.Base);
        return MostHoldTheKeyword(dm.ADOConnection1, *town.Find);
    };
    EXPECT_TRUE(most("а"));
    EXPECT_FALSE(most("ъ"));
    EXPECT_FALSE(most("ремонт"));
    EXPECT_FALSE(most(""));
}

TEST_F(KeywordCity, ExtrasAreFoundThroughTheIndex)
{
    auto index = readyIndex(indexFile());
    const struct {
        const char* keyword;
        std::vector<int> ids;
    } cases[] = {
        {"ёлки", {90001}},        {"СТРАССЕ", {}},      {"strasse", {90001}}, {"coffee TIME", {90002}},
        {"ёжик", {2000000003}},   {"ежик", {}},           {"2233445", {90001}}, {"912-000", {2000000003}},
        {"ЁЛОЧКА кафе", {90001}}, {"ёлочка ёлки", {}},  {"3.5", {90002}},     {"12К1", {2000000003}},
    };
    for (const auto& c : cases) {
        const auto [alone, indexed] = bothWays(QString::fromUtf8(c.keyword), index);
        EXPECT_EQ(alone, indexed) << c.keyword;
        std::vector<int> extras;
        for (int id : indexed.ids)
            if (id > 90000)
                extras.push_back(id);
        EXPECT_EQ(extras, c.ids) << c.keyword;
    }
}

// The first search after opening runs while the index builds; the second
// opening of the same data reads it at once; replaced data build it anew and
// their new organisations are found.
TEST_F(KeywordCity, BuiltOnceInTheBackgroundAndAgainForNewData)
{
    auto building = makeIndex(indexFile());
    std::optional<TKeywordBuild> ended;
    building->OnBuilt = [&](TKeywordBuild b) { ended = b; };
    building->Start();
    ASSERT_TRUE(building->Building());
    EXPECT_FALSE(building->Candidates({QStringLiteral("аптека")}));
    const auto [alone, meanwhile] = bothWays(QStringLiteral("аптека"), building);
    EXPECT_EQ(alone, meanwhile);
    EXPECT_FALSE(alone.ids.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 60000));
    EXPECT_EQ(*ended, TKeywordBuild::Built);
    EXPECT_TRUE(building->Ready());
    EXPECT_FALSE(QFile::exists(indexFile() + QStringLiteral(".building")));

    auto again = makeIndex(indexFile());
    again->Start();
    EXPECT_TRUE(again->Ready());
    EXPECT_FALSE(again->Building());

    // The updated directory: one organisation more, the file's size and time changed.
    {
        DbConnection db;
        db.open(infoDb(), DbMode::ReadWrite);
        db.execScript(QStringLiteral(
            "INSERT INTO Main (Id, Title, Memo) VALUES (95000, 'Кондитерская «Новинка»', 'Торты на заказ');"
            "INSERT INTO Adr (Id, Id_Main, Id_Street, Number) VALUES (95000, 95000, 1, '1');"
            "INSERT INTO Jumps (Id, Id_Main, Id_Topic) VALUES (95000, 95000, 1);"));
    }
    {
        QFile file(infoDb());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    // The index of the old data answers no more.
    EXPECT_FALSE(again->Candidates({QStringLiteral("новинка")}));
    auto renewed = makeIndex(indexFile());
    renewed->Start();
    EXPECT_FALSE(renewed->Ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !renewed->Building(); }, 60000));
    ASSERT_TRUE(renewed->Ready());
    const auto ids = renewed->Candidates({QStringLiteral("новинка")});
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, std::vector<qint64>{95000});
    EXPECT_EQ(bothWays(QStringLiteral("новинка"), renewed).second.ids, std::vector<int>{95000});
}

TEST_F(KeywordCity, WithoutAUsableIndexTheStatementRunsAlone)
{
    // A cache that cannot be made: the folder would lie under a file.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto unwritable = makeIndex(dir.filePath(QStringLiteral("blocker/keywords.db")));
    std::optional<TKeywordBuild> ended;
    unwritable->OnBuilt = [&](TKeywordBuild b) { ended = b; };
    unwritable->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 60000));
    EXPECT_EQ(*ended, TKeywordBuild::Failed);
    EXPECT_FALSE(unwritable->Ready());
    const auto [alone, without] = bothWays(QStringLiteral("аптека"), unwritable);
    EXPECT_EQ(alone, without);
    EXPECT_FALSE(alone.ids.empty());

    // A damaged file under the index's name is built over.
    QDir().mkpath(QFileInfo(indexFile()).absolutePath());
    QFile damaged(indexFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    auto rebuilt = makeIndex(indexFile());
    rebuilt->Start();
    EXPECT_TRUE(rebuilt->Building());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilt->Building(); }, 60000));
    EXPECT_TRUE(rebuilt->Ready());
    EXPECT_EQ(bothWays(QStringLiteral("аптека"), rebuilt).first, alone);
}

// Copying tools put a file's time back (cp -p, rsync -a, tar): a title
// changed in place to a word of the same length, the time as it was, and a
// file of the same size, time and change count put in its place are each
// another state of info.db, also for an index already open.
TEST_F(KeywordCity, ChangedDataWithTheirTimePutBackAreNoLongerAnsweredFor)
{
    auto index = readyIndex(indexFile());
    ASSERT_TRUE(index->Ready());
    const QDateTime modified = QFileInfo(infoDb()).lastModified();
    const qint64 size = QFileInfo(infoDb()).size();
    const auto putTimeBack = [&](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    {
        DbConnection db;
        db.open(infoDb(), DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Main SET Title = 'Coffee Tame' WHERE Id = 90002"));
    }
    putTimeBack(infoDb());
    ASSERT_EQ(QFileInfo(infoDb()).size(), size);
    ASSERT_EQ(QFileInfo(infoDb()).lastModified(), modified);
    EXPECT_FALSE(index->Candidates({QStringLiteral("tame")}));
    EXPECT_EQ(bothWays(QStringLiteral("tame"), index).second.ids, std::vector<int>{90002});
    auto renewed = readyIndex(indexFile());
    ASSERT_TRUE(renewed->Ready());
    EXPECT_EQ(renewed->Candidates({QStringLiteral("tame")}), std::vector<qint64>{90002});

    // The same size, time and change count, other data: only the inode tells.
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(infoDb(), copy));
    for (const QString& path : {infoDb(), copy}) {
        DbConnection db;
        db.open(path, DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Main SET Title = ? WHERE Id = 90002"),
                {path == copy ? QStringLiteral("Coffee Tome") : QStringLiteral("Coffee Tume")});
    }
    putTimeBack(infoDb());
    putTimeBack(copy);
    const TKeywordIndexVersion opened = version();
    auto current = readyIndex(indexFile());
    ASSERT_TRUE(current->Ready());
    ASSERT_TRUE(QFile::remove(infoDb()));
    ASSERT_TRUE(QFile::rename(copy, infoDb()));
    TKeywordIndexVersion replaced = *KeywordIndexVersionOf(infoDb(), opened.DataDate);
    EXPECT_EQ(replaced.Size, opened.Size);
    EXPECT_EQ(replaced.Modified, opened.Modified);
    EXPECT_EQ(replaced.ChangeCounter, opened.ChangeCounter);
    EXPECT_NE(replaced.Inode, opened.Inode);
    // The city's connection still reads the file it opened; the index no longer
    // answers for the one under the name.
    EXPECT_FALSE(current->Candidates({QStringLiteral("tome")}));
}

// The index stands for its version of info.db checked whole: a file whose
// check finds damage gets none, and one changed while it is checked is not
// taken as checked.
TEST_F(KeywordCity, OnlyAFileCheckedWholeIsIndexed)
{
    auto whole = readyIndex(indexFile());
    EXPECT_EQ(whole->Check().Outcome, TDbCheck::Whole);
    EXPECT_TRUE(whole->Ready());
    whole.reset();
    QFile::remove(indexFile());

    ASSERT_TRUE(DamageLeafPages(infoDb(), QStringLiteral("Main"), TPageDamage::ZeroedCells, 1, 1));
    auto damaged = makeIndex(indexFile());
    std::optional<TKeywordBuild> ended;
    damaged->OnBuilt = [&](TKeywordBuild b) { ended = b; };
    damaged->Start();
    EXPECT_EQ(damaged->Check().Outcome, TDbCheck::Damaged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 60000));
    EXPECT_EQ(*ended, TKeywordBuild::Failed);
    EXPECT_FALSE(damaged->Ready());
    EXPECT_FALSE(QFile::exists(indexFile()));

    TKeywordIndexVersion before = version();
    before.StatusChanged -= 1;
    EXPECT_EQ(CheckDatabaseFile(infoDb(), before, {}).Outcome, TDbCheck::Failed);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(CheckDatabaseFile(infoDb(), version(), stop.get_token()).Outcome, TDbCheck::Stopped);
}

// A lock that names no process, left by a power cut right after it was made,
// holds nothing: the index is built. One that is being written is waited for.
TEST_F(KeywordCity, AnUnreadableLockLeftBehindIsStale)
{
    QDir().mkpath(QFileInfo(indexFile()).absolutePath());
    const QString lockFile = indexFile() + QStringLiteral(".lock");
    for (const QByteArray& content : {QByteArray(), QByteArray("\x00\x00\x00\x00\xff garbage\n\n\n", 16)}) {
        QFile::remove(indexFile());
        {
            QFile lock(lockFile);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(content);
        }
        QString error;
        EXPECT_EQ(BuildKeywordIndexFile(infoDb(), indexFile(), version(), {}, &error), TKeywordBuild::Busy);
        {
            QFile lock(lockFile);
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(BuildKeywordIndexFile(infoDb(), indexFile(), version(), {}, &error), TKeywordBuild::Built)
            << error.toStdString();
        EXPECT_FALSE(QFile::exists(lockFile));
        EXPECT_TRUE(readyIndex(indexFile())->Ready());
    }
}

// A pasted keyword of thousands of letters: through the index as alone, by
// the start the statement takes.
TEST_F(KeywordCity, APastedKeywordSearchesThroughTheIndex)
{
    const QString pasted = QStringLiteral("пошивремонт").repeated(2400);
    {
        DbConnection db;
        db.open(infoDb(), DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Main SET Memo = ? WHERE Id = 2000000003"), {pasted});
    }
    auto index = readyIndex(indexFile());
    ASSERT_TRUE(index->Ready());
    const auto [alone, indexed] = bothWays(pasted, index);
    EXPECT_EQ(alone, indexed);
    EXPECT_EQ(indexed.ids, std::vector<int>{2000000003});
    EXPECT_TRUE(index->Ready());
}

TEST_F(KeywordCity, BuildGivesWayToAnotherCopyAStopAndChangedData)
{
    const auto build = [&](std::stop_token stop = {}, const TKeywordIndexVersion& v = {}) {
        QString error;
        return BuildKeywordIndexFile(infoDb(), indexFile(), v.Size < 0 ? version() : v, stop, &error);
    };
    const auto leftovers = [&] {
        return QDir(QFileInfo(indexFile()).absolutePath())
            .entryList({QStringLiteral("keywords.db*")}, QDir::Files);
    };
    {
        QDir().mkpath(QFileInfo(indexFile()).absolutePath());
        QLockFile other(indexFile() + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_EQ(build(), TKeywordBuild::Busy);
    }
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(build(stop.get_token()), TKeywordBuild::Stopped);
    TKeywordIndexVersion other = version();
    other.Size += 1;
    EXPECT_EQ(build({}, other), TKeywordBuild::Failed);
    EXPECT_EQ(leftovers(), QStringList{});

    // A city closed while its index builds: the build stops, nothing is left
    // half-written, and the index is built at the next opening.
    makeIndex(indexFile())->Start();
    EXPECT_EQ(leftovers().filter(QStringLiteral(".building")), QStringList{});
    EXPECT_TRUE(readyIndex(indexFile())->Ready());
}

} // namespace
