// Loading a generated city of 300,000 objects from a version 14 stream, beside
// plain passes over the same bytes. Reports objects per second and the heap the
// loaded map holds against the stream's size.
//
// The first load of a process touches fresh pages, whose faults can cost more
// than the reading itself on a virtual machine; the warm-heap variant keeps
// freed memory in the process so that the reader's own cost shows.
#include "map/MapStore.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tools/bench/OffscreenMain.h"


#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/mman.h>

#include <cstring>

namespace {

const QByteArray& cityStream()
{
    static const QByteArray bytes = [] {
        const TZybMapContent map = MakeSampleMap({.Objects = 300000, .Seed = 7, .Version = 14});
        return WriteMapStream(map, 14);
    }();
    return bytes;
}

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void loadCity(benchmark::State& state)
{
    const QByteArray& bytes = cityStream();
    qint64 objects = 0;
    double held = 0;
    size_t records = 0;
    for (auto _ : state) {
        auto map = std::make_unique<TZybMapData>();
        const size_t before = heapInUse();
        map->LoadFromStream(bytes);
        held = double(heapInUse() - before);
        records = map->Objects.size();
        objects += qint64(records);
        benchmark::DoNotOptimize(map->Objects.data());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    const double recordBytes = double(records) * sizeof(TZYBMapObjectMem);
    state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsRate);
    state.counters["stream_MB"] = double(bytes.size()) / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["records_MB"] = recordBytes / 1e6;
    state.counters["rest_per_stream"] = (held - recordBytes) / double(bytes.size());
}

void BM_LoadCity(benchmark::State& state) { loadCity(state); }
BENCHMARK(BM_LoadCity)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_LoadCityWarmHeap(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    loadCity(state);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
}
BENCHMARK(BM_LoadCityWarmHeap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Every 32-bit word of the stream read once: the floor for any reader.
void BM_PlainRead(benchmark::State& state)
{
    const QByteArray& bytes = cityStream();
    for (auto _ : state) {
        unsigned sum = 0;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
            unsigned w;
            std::memcpy(&w, bytes.constData() + i, 4);
            sum += w;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stream copied into fresh memory, as a blob is taken from the database.
void BM_PlainCopy(benchmark::State& state)
{
    const QByteArray& bytes = cityStream();
    for (auto _ : state) {
        QByteArray copy(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stream copied into pages the process never touched before: what a first
// load pays for memory before any reading.
void BM_PlainCopyFreshPages(benchmark::State& state)
{
    const QByteArray& bytes = cityStream();
    const size_t n = size_t(bytes.size());
    for (auto _ : state) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("no memory");
            break;
        }
        std::memcpy(p, bytes.constData(), n);
        benchmark::DoNotOptimize(p);
        munmap(p, n);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainCopyFreshPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
