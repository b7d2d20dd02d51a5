// Unpacking a module archive of many small files into a city folder that
// already holds some of them in other letter case, from 100 to 10,000 files.
#include "directory/modules/RarExtract.h"
#include "tests/support/RarWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray archiveOf(int files)
{
    std::vector<RarEntry> entries;
    for (int i = 0; i < files; ++i)
        entries.push_back({QStringLiteral("afisha/IMG%1.JPG").arg(i), QByteArray(200, char('a' + i % 26))});
    entries.push_back({QStringLiteral("AFISHA.DB"), QByteArray(4096, 'x')});
    return writeStoredRar(entries);
}

void Unpack(benchmark::State& state)
{
    const int files = int(state.range(0));
    const QByteArray archive = archiveOf(files);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir city;
        QDir(city.path()).mkpath(QStringLiteral("afisha"));
        // Half the pictures are there already, in lower case.
        for (int i = 0; i < files; i += 2) {
            QFile old(city.filePath(QStringLiteral("afisha/img%1.jpg").arg(i)));
            if (old.open(QIODevice::WriteOnly))
                old.write("old");
        }
        QFile upd(city.filePath(QStringLiteral("upd.rar")));
        if (upd.open(QIODevice::WriteOnly))
            upd.write(archive);
        upd.close();
        state.ResumeTiming();
        const TRarExtractResult r = RarExtract(upd.fileName(), city.path(), {});
        if (!r.Ok)
            state.SkipWithError(qPrintable(r.Error));
        state.PauseTiming();
        city.remove();
        state.ResumeTiming();
    }
    state.counters["files"] = files + 1;
    state.counters["time_per_file"] =
        benchmark::Counter(files + 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Unpack)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
