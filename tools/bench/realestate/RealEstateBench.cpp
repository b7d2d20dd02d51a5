// "Найти" of the real-estate page on a generated base of 50,000 offers: the
// program's time from the filled form to the offers built and sorted, and the
// sqlite3 shell's time for the same statement on the same file. The most
// selective search asks for one district, one number of rooms and a narrow
// price; the least selective one for every district and every number of rooms
// without a price.
#include "directory/DataModule.h"
#include "directory/realestate/NedvBase.h"
#include "tests/support/sample/NdvDbUnit.h"
#include "tests/support/sample/SampleRegion.h"
#include "tools/bench/OffscreenMain.h"
#include "tools/bench/SqliteShell.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <variant>

namespace {

constexpr int kOffers = 50000;

struct LargeBase {
    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;

    LargeBase()
    {
        const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 1);
        QString error;
        if (!sample::writeNdvDb(file(), region, region.cities.at(1), kOffers, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
        dm.ConnectNedv(town);
    }
    QString file() const { return QDir(dir.path()).filePath(QStringLiteral("ndv.db")); }
};

LargeBase& base()
{
    static LargeBase b;
    return b;
}

TNedvSearch mostSelective()
{
    TNedvSearch s;
    s.TypePosition = 0;
    s.Areas = {4};
    s.Rooms[NedvRooms::One] = true;
    s.PriceFrom = 2000;
    s.PriceTo = 2300;
    return s;
}

TNedvSearch leastSelective()
{
    TNedvSearch s;
    s.TypePosition = 0;
    for (int area = 1; area <= 10; ++area)
        s.Areas.push_back(area);
    s.Rooms.fill(true);
    return s;
}

// The statement with its values written in, for the shell.
QString literalStatement(const TNedvStatement& st)
{
    QString out;
    std::size_t next = 0;
    const auto& values = st.Params.positional();
    for (const QChar c : st.Sql) {
        if (c == u'?' && next < values.size()) {
            const auto& v = values[next++].data();
            if (const auto* i = std::get_if<qint64>(&v))
                out += QString::number(*i);
            else if (const auto* d = std::get_if<double>(&v))
                out += QString::number(*d, 'g', 17);
        } else {
            out += c;
        }
    }
    return out;
}

void Program(benchmark::State& state, TNedvSearch (*search)())
{
    LargeBase& b = base();
    int found = 0;
    for (auto _ : state) {
        found = OpenNedvOffers(b.dm, NedvSearchStatement(search()));
        SortNedv(b.town.Base->NedvOffers, 0);
    }
    state.counters["offers"] = found;
}

// The same statement through the dataset layer alone: rows fetched, no offers
// built; the difference to Program is the offers' handler and the sort.
void Statement(benchmark::State& state, TNedvSearch (*search)())
{
    LargeBase& b = base();
    const TNedvStatement st = NedvSearchStatement(search());
    int rows = 0;
    for (auto _ : state)
        rows = b.dm.ADONedvConnect.query(st.Sql, st.Params).recordCount();
    state.counters["offers"] = rows;
}

void Shell(benchmark::State& state, TNedvSearch (*search)())
{
    LargeBase& b = base();
    TimeInSqliteShell(state, b.file(), literalStatement(NedvSearchStatement(search())), "offers");
}

} // namespace

BENCHMARK_CAPTURE(Program, MostSelective, mostSelective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, MostSelective, mostSelective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, MostSelective, mostSelective)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, LeastSelective, leastSelective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statement, LeastSelective, leastSelective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shell, LeastSelective, leastSelective)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
