// Opening a large city (300,000 map objects) beside the map stream read alone,
// in the same run: the whole TTown::Open from its first step to the map drawn
// and the lists loaded, the data steps as city opening runs them now (the Town
// row without its blob, the blob read into one buffer and unscrambled there)
// and as they ran before (the row with its blob read twice, a second buffer for
// the unscrambled map), and the unscrambling alone both ways.
#include "directory/CityWindow.h"
#include "directory/DataModule.h"
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "map/MapStore.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/QuietCityWindow.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/PictLibUnit.h"
#include "tests/support/sample/TownTableUnit.h"
#include "tools/bench/OffscreenMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct LargeCity {
    QTemporaryDir dir, settings, appData;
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
        if (!sample::TownTableUnit().writeCity(region, region.cities.at(1), dir.path(), &error) ||
            !sample::PictLibUnit().writeCity(region, region.cities.at(1), dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        // The Town row carries the large map.
        platform::DbConnection db;
        db.open(QDir(dir.path()).filePath(QStringLiteral("info.db")), platform::DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Town SET file = ?"), {blob});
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

// What LoadTown does before it (the info.db connection and the Town row) and
// the whole of TTown::Open on a map control of a 1000 x 700 page.
void OpenCity(benchmark::State& state)
{
    LargeCity& c = city();
    TDataModule1 dm;
    TQuietWindow window;
    dm.World.Window = &window;
    dm.World.AppDataFolder = c.appData.path();
    TTown& town = dm.World.AddTown(QStringLiteral("Большой"), c.dir.path(), 2009, 3);
    QWidget page;
    page.setLayout(new QVBoxLayout);
    page.resize(1000, 700);
    town.Map = CreateTownMap(&page);
    page.show();
    for (auto _ : state) {
        dm.ConnectInfo(town);
        dm.TblOptions.open(TownRowStatement(dm.ADOConnection1));
        town.Open(dm, dm.World);
        benchmark::DoNotOptimize(town.Map->GetObjectCount());
    }
    state.counters["objects"] = town.Map->GetObjectCount();
    // The map was drawn into its back buffer at the size of its page.
    state.counters["drawn_width"] = town.Map->Picture().width();
    dm.World.Window = nullptr;
}

void DataStepsNow(benchmark::State& state)
{
    LargeCity& c = city();
    TDataModule1 dm;
    TTown town;
    town.Folder = c.dir.path();
    dm.ConnectInfo(town);
    for (auto _ : state) {
        dm.TblOptions.open(TownRowStatement(dm.ADOConnection1));
        TOptions o;
        ReadTownRow(dm.TblOptions, c.settings.path(), town, o);
        TZybMapData map;
        const auto rowid = dm.TblOptions.field(QStringLiteral("~rowid")).toInteger();
        if (auto blob = ReadTownMapBlob(dm.ADOConnection1, rowid.value_or(0)))
            LoadMapFromBlob(std::move(*blob), [&](QByteArrayView s) { return map.LoadFromStream(s); });
        benchmark::DoNotOptimize(map.GetObjectCount());
    }
}

void DataStepsBefore(benchmark::State& state)
{
    LargeCity& c = city();
    TDataModule1 dm;
    TTown town;
    town.Folder = c.dir.path();
    dm.ConnectInfo(town);
    for (auto _ : state) {
        dm.TblOptions.open(); // LoadTown
        dm.TblOptions.open(); // TTown::Open again
        TOptions o;
        ReadTownRow(dm.TblOptions, c.settings.path(), town, o);
        TZybMapData map;
        if (const auto blob = BlobToStream(dm.TblOptions.field(QStringLiteral("file"))))
            LoadMapFromBlob(*blob, [&](QByteArrayView s) { return map.LoadFromStream(s); });
        benchmark::DoNotOptimize(map.GetObjectCount());
    }
}

void UnscrambleIntoNewBuffer(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state)
        benchmark::DoNotOptimize(UnscrambleMapBlob(c.blob).Stream.size());
    state.SetBytesProcessed(state.iterations() * c.blob.size());
}

void UnscrambleInPlace(benchmark::State& state)
{
    LargeCity& c = city();
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray blob = c.blob;
        blob.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(UnscrambleMapBlobInPlace(blob).Size);
    }
    state.SetBytesProcessed(state.iterations() * c.blob.size());
}

BENCHMARK(LoadFromStreamAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCity)->Unit(benchmark::kMillisecond);
BENCHMARK(DataStepsNow)->Unit(benchmark::kMillisecond);
BENCHMARK(DataStepsBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscrambleIntoNewBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscrambleInPlace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The map control is a widget; nothing is shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message box would wait for a click; the run reports what it got.
    platform::setMessageSink([](const QString& text, platform::MessageIcon) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    RunBenchmarks(argc, argv);
    return 0;
}
