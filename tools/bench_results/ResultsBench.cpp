// Building the result list of the whole large sample city through the data
// module, a search-sized list, and loading card details.
#include "tools/bench/LargeDirectory.h"
#include "tools/bench/OffscreenMain.h"

#include <benchmark/benchmark.h>

namespace {

using LargeCity = LargeDirectory;

// One LargeDirectory serves the whole run and is built on the first call; each benchmark calls
// this before its timed loop, so the build is never timed.
LargeCity& city()
{
    static LargeCity c;
    return c;
}

void WholeCityList(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state) {
        // Reopens the main query with no new statement; the counter reports town.Base->Results as
        // this leaves it.
        c.dm.QMain.open();
        benchmark::DoNotOptimize(c.town.Base->Results.size());
    }
    state.counters["organisations"] = static_cast<double>(c.town.Base->Results.size());
}
BENCHMARK(WholeCityList)->Unit(benchmark::kMillisecond);

void RubricList(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state) {
        // DISTINCT keeps one row for an organisation that Jumps links to rubric 1 more than once.
        c.dm.QMain.open(QStringLiteral("SELECT DISTINCT Main.* FROM Main INNER JOIN Jumps ON Main.Id = Jumps.Id_Main "
                                       "WHERE Jumps.Id_Topic = ? ORDER BY Main.Title COLLATE RU_NOCASE"),
                        {1});
        benchmark::DoNotOptimize(c.town.Base->Results.size());
    }
    state.counters["organisations"] = static_cast<double>(c.town.Base->Results.size());
}
BENCHMARK(RubricList)->Unit(benchmark::kMillisecond);

void CardDetails(benchmark::State& state)
{
    LargeCity& c = city();
    int id = 1;
    for (auto _ : state) {
        TMain m;
        m.Id = id;
        c.dm.LoadMainDetails(c.town, m);
        benchmark::DoNotOptimize(m.Addresses.size());
        // Steps the id through 1..organisations, which must be positive: with 50,000, id 1 goes to
        // 7921 and 49000 goes to 6920.
        id = (id + 7919) % c.organisations + 1;
    }
}
BENCHMARK(CardDetails)->Unit(benchmark::kMicrosecond);

// The statement alone, unsorted (0) and in the Russian order (1): what the
// list builder adds is the difference to WholeCityList.
void StatementOnly(benchmark::State& state)
{
    LargeCity& c = city();
    // Any nonzero argument picks the sorted statement.
    const QString sql = state.range(0) ? QStringLiteral("SELECT * FROM Main ORDER BY Title COLLATE RU_NOCASE")
                                       : QStringLiteral("SELECT * FROM Main");
    for (auto _ : state) {
        // Each iteration fetches into a fresh dataset, which is dropped at the end of the loop
        // body.
        const platform::DbDataset d = c.dm.ADOConnection1.query(sql);
        benchmark::DoNotOptimize(d.recordCount());
    }
}
BENCHMARK(StatementOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
