#pragma once
// The generated town of 300,000 objects that the map control benchmarks run
// on, and the program around them: an offscreen application that outlives the
// map the benchmarks read through `city`.
#include "map/control/Geovant.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tools/bench/OffscreenMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// An 800 x 600 control with the town loaded; the index is built on loading
// when `useIndex` is set.
inline void LoadLargeCity(TGeovant& m, bool useIndex)
{
    m.resize(800, 600);
    if (useIndex)
        m.SetUseIndex(true);
    m.LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 300000, .Seed = 7, .Version = 14}), 14));
}

// Runs the registered benchmarks with `city` pointing at a control that
// `setup` has prepared.
inline int RunWithLargeCity(int argc, char** argv, TGeovant*& city, const std::function<void(TGeovant&)>& setup)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto map = std::make_unique<TGeovant>();
    setup(*map);
    city = map.get();
    RunBenchmarks(argc, argv);
    city = nullptr;
    return 0;
}
