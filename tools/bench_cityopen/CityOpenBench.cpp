// The data steps of opening a large city (300,000 map objects) beside the map
// stream read alone: the Town row read through the data module, the map blob
// unscrambled, and both together with the stream read.
#include "directory/DataModule.h"
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "map/MapStore.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/TownTableUnit.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct LargeCity {
    QTemporaryDir dir, settings;
    QByteArray stream;
    QByteArray blob;
    int objects = 0;

    LargeCity()
    {
        const TZybMapContent map = MakeSampleMap({.Objects = 300000, .Seed = 3});
        objects = int(map.Objects.size());
        stream = WriteMapStream(map, 14);
        blob = sample::ScrambleMapBlob(stream, 32 * 1024, 1, MapBlobTable());
        sample::SampleRegion region = sample::planRegion(sample::SampleSize::Small, 1);
        QString error;
        if (!sample::TownTableUnit().writeCity(region, region.cities.at(1), dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
};

LargeCity& city()
{
    static LargeCity c;
    return c;
}

void LoadFromStreamAlone(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state) {
        TZybMapData map;
        map.LoadFromStream(c.stream);
        benchmark::DoNotOptimize(map.GetObjectCount());
    }
    state.counters["objects"] = c.objects;
}

void UnscrambleBlob(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state)
        benchmark::DoNotOptimize(UnscrambleMapBlob(c.blob).Stream.size());
    state.SetBytesProcessed(state.iterations() * c.blob.size());
}

void TownRowAndMapFromBlob(benchmark::State& state)
{
    LargeCity& c = city();
    TDataModule1 dm;
    TTown town;
    town.Folder = c.dir.path();
    dm.ConnectInfo(town);
    for (auto _ : state) {
        dm.TblOptions.open();
        TOptions o;
        ReadTownRow(dm.TblOptions, c.settings.path(), town, o);
        TZybMapData map;
        LoadMapFromBlob(c.blob, [&](QByteArrayView s) { return map.LoadFromStream(s); });
        benchmark::DoNotOptimize(map.GetObjectCount());
    }
}

BENCHMARK(LoadFromStreamAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscrambleBlob)->Unit(benchmark::kMillisecond);
BENCHMARK(TownRowAndMapFromBlob)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
