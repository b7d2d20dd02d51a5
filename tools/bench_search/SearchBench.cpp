// "Найти" on the large sample city: the program's time from the typed texts to
// the result records built, and the sqlite3 shell's time for the same
// statement on the same file. The shell has neither the Cyrillic LIKE nor the
// RU_NOCASE collation, so it gets the built-in ones and words in the case the
// data are written in, which select the same organisations.
//
// The keyword search runs also narrowed by the city's keyword index, on the
// city of 50,000 organisations and on one of 200,000 (the argument); building
// that index is timed once, with its size on disk, and so is the check of the
// file that the city's first list waits for.
#include "directory/DataModule.h"
#include "directory/search/KeywordIndex.h"
#include "directory/search/QueryBuilder.h"
#include "tests/support/SearchedTown.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleStreets.h"
#include "tools/bench/OffscreenMain.h"
#include "tools/bench/SqliteShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int Organisations = 50000;

struct LargeCity {
    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    QString street; // the street with the most addresses
    QString house;  // a house on it with organisations
    std::unique_ptr<TKeywordIndex> keywords; // built on first use

    explicit LargeCity(int organisations)
    {
        sample::SampleRegion region = sample::planRegion(sample::SampleSize::Large, 1);
        region.largeCityOrganisations = organisations;
        const sample::SampleCity& city = region.cities.at(1);
        QString error;
        if (!sample::InfoDbUnit().writeCity(region, city, dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        OpenForSearch(dm, town, dir.path());
        const auto first = [this](const QString& sql) {
            const platform::DbDataset set = dm.ADOConnection1.query(sql);
            return set.isEmpty() ? QString() : set.row(0).field(0).asText();
        };
        street = first(QStringLiteral("SELECT Streets.Name FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street "
                                      "GROUP BY Streets.id ORDER BY count(*) DESC LIMIT 1"));
        house = first(QStringLiteral("SELECT Adr.Number FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street WHERE "
                                     "Streets.Name = '%1' GROUP BY Adr.Number ORDER BY count(*) DESC LIMIT 1")
                          .arg(QString(street).replace(u'\'', QStringLiteral("''"))));
    }

    QString file() const { return QDir(dir.path()).filePath(QStringLiteral("info.db")); }
    QString indexFile() const { return QDir(dir.path()).filePath(QStringLiteral("cache/keywords.db")); }
    TKeywordIndexVersion version() const { return *KeywordIndexVersionOf(file(), {}); }

    // The index as the program has it once its build has ended.
    void useIndex(bool on)
    {
        if (on && !keywords) {
            QString error;
            if (BuildKeywordIndexFile(file(), indexFile(), version(), {}, &error) != TKeywordBuild::Built)
                std::fprintf(stderr, "keyword index: %s\n", qPrintable(error));
            keywords = std::make_unique<TKeywordIndex>(file(), indexFile(), version());
            keywords->Start();
        }
        town.Keywords = on ? std::move(keywords) : nullptr;
        if (!on && town.Keywords)
            keywords = std::move(town.Keywords);
    }
};

LargeCity& city(int organisations = Organisations)
{
    static std::map<int, std::unique_ptr<LargeCity>> cities;
    auto& c = cities[organisations];
    if (!c)
        c = std::make_unique<LargeCity>(organisations);
    return *c;
}

using Fill = std::function<void(TFind&, const LargeCity&)>;

QString literalStatement(const TFind& find)
{
    QString sql = SearchStatement(find.Where).replace(QStringLiteral(" COLLATE RU_NOCASE"), QString());
    QString out;
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c == u'?' && next < find.WhereParams.size()) {
            const QString v = std::get<QString>(find.WhereParams[next++].data());
            out += u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
        } else {
            out += c;
        }
    }
    return out;
}

void Search(benchmark::State& state, LargeCity& c, const Fill& fill)
{
    for (auto _ : state) {
        *c.town.Find = TFind();
        fill(*c.town.Find, c);
        const TSearchRun run = RunSearch(c.dm, c.town);
        if (run.Outcome != TSearchOutcome::Found) {
            state.SkipWithError(qPrintable(QStringLiteral("nothing found: ") + run.Error));
            break;
        }
    }
    state.counters["organisations"] = static_cast<double>(c.town.Base->Results.size());
}

// The search as the program runs it while the city has no keyword index.
void Program(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    c.useIndex(false);
    Search(state, c, fill);
}

// The search narrowed by the city's keyword index.
void Indexed(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    c.useIndex(true);
    Search(state, c, fill);
    c.useIndex(false);
}

// The index's part of Indexed alone: the organisations it lets through.
void Candidates(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    c.useIndex(true);
    TFind find;
    fill(find, c);
    TBase base;
    BuildWhere(find, base);
    std::size_t count = 0;
    for (auto _ : state)
        count = c.town.Keywords->Candidates(find.WhereKeywords).value_or(std::vector<qint64>()).size();
    state.counters["candidates"] = static_cast<double>(count);
    c.useIndex(false);
}

// Building the keyword index of the city, as its background thread does.
void IndexBuild(benchmark::State& state)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    const QString file = QDir(c.dir.path()).filePath(QStringLiteral("cache/timed.db"));
    for (auto _ : state) {
        QFile::remove(file);
        QString error;
        if (BuildKeywordIndexFile(c.file(), file, c.version(), {}, &error) != TKeywordBuild::Built) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["index_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["info_MB"] = static_cast<double>(QFileInfo(c.file()).size()) / (1024.0 * 1024.0);
}

// The check of the city's info.db that its first list waits for, as the
// keyword index's thread runs it once for each version of the file.
void InfoCheck(benchmark::State& state)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const TDbCheckResult check = CheckDatabaseFile(c.file(), c.version(), {});
        if (check.Outcome != TDbCheck::Whole) {
            state.SkipWithError(qPrintable(QStringLiteral("not whole: ") + check.Detail));
            break;
        }
    }
    state.counters["info_MB"] = static_cast<double>(QFileInfo(c.file()).size()) / (1024.0 * 1024.0);
}

// The same statement through the dataset layer alone: rows fetched, no records
// built; the difference to Program is the data module's result handler.
void Statement(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    TFind find;
    fill(find, c);
    TBase base;
    BuildWhere(find, base);
    platform::DbParams params;
    for (const platform::DbValue& v : find.WhereParams)
        params.add(v);
    int rows = 0;
    for (auto _ : state)
        rows = c.dm.ADOConnection1.query(SearchStatement(find.Where), params).recordCount();
    state.counters["organisations"] = rows;
}

void Shell(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city(static_cast<int>(state.range(0)));
    TFind find;
    fill(find, c);
    TBase base;
    BuildWhere(find, base);
    TimeInSqliteShell(state, c.file(), literalStatement(find), "organisations");
}

// The trigrams of a keyword pasted as one word of that many Cyrillic letters,
// read on the GUI thread before the index is asked.
void PastedTrigrams(benchmark::State& state)
{
    const QString alphabet = QStringLiteral("абвгдежзиклмнопрстуфхцчшщыэюя");
    std::minstd_rand random(26000);
    QString pasted;
    for (qint64 i = 0; i < state.range(0); ++i)
        pasted += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
    std::size_t trigrams = 0;
    for (auto _ : state)
        trigrams = KeywordTrigrams({pasted}).front().size();
    state.counters["trigrams"] = static_cast<double>(trigrams);
}

const Fill Keyword = [](TFind& f, const LargeCity&) { f.Mega = QStringLiteral("Аптека Здоровье"); };
// A word of many notes: the result records outweigh the search.
const Fill KeywordBroad = [](TFind& f, const LargeCity&) { f.Mega = QStringLiteral("ремонт"); };
const Fill Rubric = [](TFind& f, const LargeCity&) { f.Topic = QStringLiteral("Аптеки"); };
const Fill StreetHouse = [](TFind& f, const LargeCity& c) {
    f.Street = c.street;
    f.Number = c.house;
};

} // namespace

BENCHMARK_CAPTURE(Program, KeywordTwoWords, Keyword)->Arg(Organisations)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Indexed, KeywordTwoWords, Keyword)->Arg(Organisations)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Candidates, KeywordTwoWords, Keyword)->Arg(Organisations)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, KeywordTwoWords, Keyword)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, KeywordTwoWords, Keyword)->Arg(Organisations)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, KeywordBroad, KeywordBroad)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Indexed, KeywordBroad, KeywordBroad)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK(PastedTrigrams)->Arg(16000)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexBuild)->Arg(Organisations)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(InfoCheck)->Arg(Organisations)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, Rubric, Rubric)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, Rubric, Rubric)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, Rubric, Rubric)->Arg(Organisations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, StreetAndHouse, StreetHouse)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, StreetAndHouse, StreetHouse)->Arg(Organisations)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, StreetAndHouse, StreetHouse)->Arg(Organisations)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
