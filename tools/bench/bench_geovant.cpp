// Rectangle queries of the map control's spatial index against a linear scan
// of the object frames, on a generated city of 300,000 objects, for windows of
// 800 x 600 pixels at scale 100 placed at random over the city. Both are timed
// in the same run over the same rectangles; "speedup" is scan time / query time.
#include "tools/bench/LargeCity.h"

#include <chrono>
#include <random>
#include <vector>

namespace {

struct Rect {
    double X1, Y1, X2, Y2;
};

// Made in main, where the application outlives it.
TGeovant* gCity = nullptr;

void loadCity(TGeovant& m)
{
    LoadLargeCity(m, true);
}

std::vector<Rect> windows(const TGeovant& m, int n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ux(m.MapMinX(), m.MapMaxX() - 800);
    std::uniform_real_distribution<double> uy(m.MapMinY(), m.MapMaxY() - 600);
    std::vector<Rect> r;
    for (int i = 0; i < n; ++i) {
        const double x = ux(rng), y = uy(rng);
        r.push_back({x, y, x + 800, y + 600});
    }
    return r;
}

// The objects whose frame meets the rectangle.
size_t scan(const TZybMapList& objects, const Rect& r)
{
    size_t hits = 0;
    for (const auto& o : objects)
        if (o.Frame[0].X <= r.X2 && o.Frame[2].X >= r.X1 && o.Frame[0].Y <= r.Y2 && o.Frame[2].Y >= r.Y1)
            ++hits;
    return hits;
}

void BM_QueryVsScan(benchmark::State& state)
{
    TGeovant& m = *gCity;
    const std::vector<Rect> rects = windows(m, 50);
    using clock = std::chrono::steady_clock;
    clock::duration queryTime{}, scanTime{};
    size_t found = 0, scanned = 0, queries = 0;
    for (auto _ : state) {
        for (const Rect& r : rects) {
            const auto t0 = clock::now();
            found += m.Index().Query(r.X1, r.Y1, r.X2, r.Y2).size();
            const auto t1 = clock::now();
            scanned += scan(m.Objects(), r);
            const auto t2 = clock::now();
            queryTime += t1 - t0;
            scanTime += t2 - t1;
            ++queries;
        }
    }
    benchmark::DoNotOptimize(found + scanned);
    const double q = std::chrono::duration<double, std::micro>(queryTime).count() / double(queries);
    const double s = std::chrono::duration<double, std::micro>(scanTime).count() / double(queries);
    state.counters["objects"] = double(m.Objects().size());
    state.counters["query_us"] = q;
    state.counters["scan_us"] = s;
    state.counters["speedup"] = s / q;
    state.counters["found_per_query"] = double(found) / double(queries);
    state.counters["in_rect_per_query"] = double(scanned) / double(queries);
}
BENCHMARK(BM_QueryVsScan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunWithLargeCity(argc, argv, gCity, loadCity);
}
