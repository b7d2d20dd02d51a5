// "Найти" on the large sample city: the program's time from the typed texts to
// the result records built, and the sqlite3 shell's time for the same
// statement on the same file. The shell has neither the Cyrillic LIKE nor the
// RU_NOCASE collation, so it gets the built-in ones and words in the case the
// data are written in, which select the same organisations.
#include "directory/DataModule.h"
#include "directory/search/QueryBuilder.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleStreets.h"
#include "tools/bench/OffscreenMain.h"
#include "tools/bench/SqliteShell.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

struct LargeCity {
    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    QString street; // the street with the most addresses
    QString house;  // a house on it with organisations

    LargeCity()
    {
        const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Large, 1);
        const sample::SampleCity& city = region.cities.at(1);
        QString error;
        if (!sample::InfoDbUnit().writeCity(region, city, dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        town.Folder = dir.path();
        town.Opened = true;
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        town.Options = std::make_unique<TOptions>();
        town.Find = std::make_unique<TFind>();
        dm.ConnectInfo(town);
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
};

LargeCity& city()
{
    static LargeCity c;
    return c;
}

using Fill = std::function<void(TFind&, const LargeCity&)>;

// The statement with its values written in, for the shell.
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

void Program(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city();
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

// The same statement through the dataset layer alone: rows fetched, no records
// built; the difference to Program is the data module's result handler.
void Statement(benchmark::State& state, const Fill& fill)
{
    LargeCity& c = city();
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
    LargeCity& c = city();
    TFind find;
    fill(find, c);
    TBase base;
    BuildWhere(find, base);
    TimeInSqliteShell(state, c.file(), literalStatement(find), "organisations");
}

const Fill Keyword = [](TFind& f, const LargeCity&) { f.Mega = QStringLiteral("Аптека Здоровье"); };
const Fill Rubric = [](TFind& f, const LargeCity&) { f.Topic = QStringLiteral("Аптеки"); };
const Fill StreetHouse = [](TFind& f, const LargeCity& c) {
    f.Street = c.street;
    f.Number = c.house;
};

} // namespace

BENCHMARK_CAPTURE(Program, KeywordTwoWords, Keyword)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, KeywordTwoWords, Keyword)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, KeywordTwoWords, Keyword)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, Rubric, Rubric)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, Rubric, Rubric)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, Rubric, Rubric)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, StreetAndHouse, StreetHouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, StreetAndHouse, StreetHouse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, StreetAndHouse, StreetHouse)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
