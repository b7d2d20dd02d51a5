// The direct-route search on a generated network of 300 routes over 3,000
// stops: 1,000 stop pairs searched with the transport model (which reads the
// routes of a stop once and keeps them), beside one SQL join per pair that
// finds the same routes, in the same run over the same transp.db.
#include "directory/transport/Transport.h"
#include "tests/support/sample/TranspDbUnit.h"
#include "tools/bench/OffscreenMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>

namespace {

constexpr int kPairs = 1000;

QTemporaryDir* gDir = nullptr;
const sample::SampleTransport* gNetwork = nullptr;

QString dbPath() { return gDir->filePath(QStringLiteral("transp.db")); }

QString stopOf(int platform)
{
    return gNetwork->platforms[std::size_t(platform - 1)].stop;
}

// The same stop pairs for every benchmark: every other pair two stops of one
// route, the rest two stops taken anywhere.
std::vector<std::pair<QString, QString>> pairsOf(const TTransport& t)
{
    std::vector<std::pair<QString, QString>> pairs;
    const std::size_t n = t.Stations.size();
    for (std::size_t i = 0; i < kPairs; ++i) {
        if (i % 2 == 0) {
            const auto& stops = gNetwork->routes[(i / 2) % gNetwork->routes.size()].forward;
            pairs.emplace_back(stopOf(stops[i % stops.size()]), stopOf(stops[(i * 3 + 5) % stops.size()]));
        } else {
            pairs.emplace_back(t.Stations[(i * 7919) % n]->Name, t.Stations[(i * 104729 + 17) % n]->Name);
        }
    }
    return pairs;
}

void loaded(platform::DbConnection& db, TTransport& t)
{
    db.open(dbPath(), platform::DbMode::Read);
    t.LoadTypes();
    t.LoadRoutes();
    t.LoadStations();
}

const QString JoinSql = QStringLiteral(
    "SELECT DISTINCT a.id_marshrut FROM stations sa "
    "JOIN marhr_ost a ON a.id_stations = sa.id "
    "JOIN marhr_ost b ON b.id_marshrut = a.id_marshrut "
    "JOIN stations sb ON sb.id = b.id_stations "
    "JOIN marshrut m ON m.id = a.id_marshrut "
    "JOIN sprav t ON t.id = m.typetransp AND t.type = 0 "
    "WHERE sa.name = ? AND sb.name = ? AND sa.name <> sb.name");

void searchAll(TTransport& t, const std::vector<std::pair<QString, QString>>& pairs)
{
    for (const auto& [a, b] : pairs)
        t.FindPassage(*t.StationByName(a), *t.StationByName(b));
}

std::set<int> shown(const TTransport& t)
{
    std::set<int> ids;
    for (const auto& r : t.Routes)
        if (r->Shown)
            ids.insert(r->Id);
    return ids;
}

// Every pair searched once on a model loaded anew: the first search of a stop
// reads its routes, later ones find them kept.
void BM_FindPassage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        platform::DbConnection db;
        TTransport t(db);
        loaded(db, t);
        const auto pairs = pairsOf(t);
        state.ResumeTiming();
        searchAll(t, pairs);
        benchmark::DoNotOptimize(t.Routes.data());
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_FindPassage)->Unit(benchmark::kMillisecond);

// The same pairs again on a model that has read every stop already.
void BM_FindPassageKept(benchmark::State& state)
{
    platform::DbConnection db;
    TTransport t(db);
    loaded(db, t);
    const auto pairs = pairsOf(t);
    searchAll(t, pairs);
    for (auto _ : state)
        searchAll(t, pairs);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_FindPassageKept)->Unit(benchmark::kMillisecond);

void BM_SqlJoin(benchmark::State& state)
{
    platform::DbConnection db;
    TTransport t(db);
    loaded(db, t);
    const auto pairs = pairsOf(t);
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(db.query(JoinSql, {a, b}).recordCount());
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SqlJoin)->Unit(benchmark::kMillisecond);

// Both ways find the same routes for every pair; a network where they differ
// measures nothing.
bool sameAnswers()
{
    platform::DbConnection db;
    TTransport t(db);
    loaded(db, t);
    int withRoutes = 0;
    for (const auto& [a, b] : pairsOf(t)) {
        t.FindPassage(*t.StationByName(a), *t.StationByName(b));
        std::set<int> joined;
        const platform::DbDataset rows = db.query(JoinSql, {a, b});
        for (int r = 0; r < rows.recordCount(); ++r)
            joined.insert(rows.row(r).field(0).asInt());
        if (joined != shown(t)) {
            std::fprintf(stderr, "the search and the join differ for %s - %s\n", qPrintable(a), qPrintable(b));
            return false;
        }
        withRoutes += joined.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "%d of %d pairs have a direct route\n", withRoutes, kPairs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    const sample::SampleTransport network = sample::largeTransport(300, 3000, 11);
    gNetwork = &network;
    sample::writeTranspDb(dbPath(), network);
    if (!sameAnswers())
        return 1;
    RunBenchmarks(argc, argv);
    return 0;
}
