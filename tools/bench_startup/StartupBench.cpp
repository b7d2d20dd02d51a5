// Start-up reading an Options.xml of many tabs (each a name of its own, as a
// file grown over years of use may hold): the time per tab stays the same
// however many there are.
#include "directory/Startup.h"
#include "directory/World.h"
#include "tools/bench/OffscreenMain.h"

#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QByteArray optionsWithTabs(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Options><TownTabs>";
    for (int i = 0; i < count; ++i)
        xml += "<tab Active=\"False\">Город " + QByteArray::number(i) + "</tab>";
    return xml + "</TownTabs></Options>";
}

void BM_ReadStartupOptionsTabs(benchmark::State& state)
{
    const int tabs = int(state.range(0));
    const QByteArray xml = optionsWithTabs(tabs);
    TWorld world;
    world.AddTown(QStringLiteral("Город 0"), QStringLiteral("/nowhere"), 2024, 5);
    for (auto _ : state) {
        TLoadList list;
        if (!ReadStartupOptions(xml, world, list) || int(list.Entries.size()) != tabs)
            state.SkipWithError("the tabs were not read");
        benchmark::DoNotOptimize(list.Entries.data());
    }
    state.SetItemsProcessed(state.iterations() * tabs);
}

} // namespace

BENCHMARK(BM_ReadStartupOptionsTabs)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
