// Address and id searches of the map control on a generated city of 300,000
// objects: each search walks the whole object list, so its time is the cost of
// one click on a card's address.
#include "tools/bench/LargeCity.h"

namespace {

// Made in main, where the application outlives it.
TGeovant* gCity = nullptr;
TAdres gAddress;
qint32 gId = 0;

void loadCity(TGeovant& m)
{
    LoadLargeCity(m, false);
    // A building in the middle of the list.
    const TZybMapList& l = m.Objects();
    for (size_t i = l.size() / 2; i < l.size(); ++i)
        if (l[i].HasAddress && l[i].Address->StreetId >= 0) {
            m.GetAddress(l[i], gAddress);
            gId = l[i].ID;
            break;
        }
}

void BM_FindAddress(benchmark::State& state)
{
    TGeovant& m = *gCity;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.FindAddress(-1, gAddress.Town, gAddress.Street.toLower(), gAddress.House));
    state.counters["found"] = double(m.FoundObjects.size());
}
BENCHMARK(BM_FindAddress)->Unit(benchmark::kMillisecond);

void BM_FindById(benchmark::State& state)
{
    TGeovant& m = *gCity;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.FindById(gId, false));
    state.counters["found"] = double(m.FoundObjects.size());
}
BENCHMARK(BM_FindById)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithLargeCity(argc, argv, gCity, loadCity);
}
