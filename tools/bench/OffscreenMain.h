#pragma once
// The main of a benchmark that needs a GUI application (pictures drawn with
// QPainter, the sample's fixtures): on the offscreen platform unless another
// one is asked for.
#include <QGuiApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line selects, once the program's
// application object and fixtures are made.
inline void RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
