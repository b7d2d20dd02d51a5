// Rectangle queries of the grid index on a town of 300,000 objects at street
// scale, against a linear scan of the frames in the same run.
//
//   bench_index [--benchmark_filter=...]
//
// The town: 1 map unit = 1 m, about 24 x 18 km around the origin; a street grid
// of 120 x 100 m blocks, street segments between crossings, buildings dense in
// the centre and sparse at the edges, labels, notes, parks and districts, and
// one boundary over everything. Objects come in the order a map stream lists
// them: by kind, each kind block by block.
#include "map/SpatialIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 300000;
constexpr double kBlockW = 120, kBlockH = 100;
constexpr int kBlocksX = 200, kBlocksY = 180;
constexpr double kLeft = -kBlocksX * kBlockW / 2, kTop = -kBlocksY * kBlockH / 2;

// The frame as the object record keeps it: four corners in single precision.
struct FloatFrame {
    float x[4], y[4];
};

struct Town {
    std::vector<TZybFrame> frames;
    std::vector<FloatFrame> floats;
};

void add(Town& t, double x1, double y1, double x2, double y2)
{
    t.frames.push_back(TZybFrame::FromBox(x1, y1, x2, y2));
    const TZybFrame& f = t.frames.back();
    FloatFrame ff;
    for (int k = 0; k < 4; ++k) {
        ff.x[k] = float(f.P[std::size_t(k)].X);
        ff.y[k] = float(f.P[std::size_t(k)].Y);
    }
    t.floats.push_back(ff);
}

const Town& town()
{
    static const Town t = [] {
        Town t;
        t.frames.reserve(kObjects);
        t.floats.reserve(kObjects);
        std::mt19937 rng(1703u);
        std::uniform_real_distribution<double> u(0, 1);
        add(t, kLeft - 500, kTop - 500, -kLeft + 500, -kTop + 500); // the town boundary
        for (int k = 0; k < 200; ++k) { // districts and parks
            const double x = kLeft + u(rng) * kBlocksX * kBlockW, y = kTop + u(rng) * kBlocksY * kBlockH;
            const double s = 200 + u(rng) * 2500;
            add(t, x, y, x + s, y + s * (0.5 + u(rng)));
        }
        for (int by = 0; by <= kBlocksY; ++by) // street segments between crossings
            for (int bx = 0; bx <= kBlocksX; ++bx) {
                const double x = kLeft + bx * kBlockW, y = kTop + by * kBlockH;
                if (bx < kBlocksX)
                    add(t, x, y - 8, x + kBlockW, y + 8);
                if (by < kBlocksY)
                    add(t, x - 8, y, x + 8, y + kBlockH);
            }
        const int labels = 20000, notes = 8000;
        for (int k = 0; k < labels + notes; ++k) {
            const double x = kLeft + u(rng) * kBlocksX * kBlockW, y = kTop + u(rng) * kBlocksY * kBlockH;
            if (k < labels)
                add(t, x, y, x + 40 + u(rng) * 80, y + 12);
            else
                add(t, x, y, x, y);
        }
        // Buildings fill the rest, more of them towards the centre.
        const int buildings = kObjects - int(t.frames.size());
        std::vector<double> weight(std::size_t(kBlocksX) * kBlocksY);
        double total = 0;
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < kBlocksX; ++bx) {
                const double dx = (bx - kBlocksX / 2.0) / (kBlocksX / 2.0);
                const double dy = (by - kBlocksY / 2.0) / (kBlocksY / 2.0);
                const double w = 0.2 + 2.5 * std::exp(-3 * (dx * dx + dy * dy));
                weight[std::size_t(by) * kBlocksX + bx] = w;
                total += w;
            }
        int made = 0;
        for (std::size_t b = 0; b < weight.size() && made < buildings; ++b) {
            int n = int(std::lround(weight[b] / total * buildings));
            if (b + 1 == weight.size())
                n = buildings - made;
            n = std::min(n, buildings - made);
            const double bx = kLeft + double(b % kBlocksX) * kBlockW, by = kTop + double(b / kBlocksX) * kBlockH;
            for (int k = 0; k < n; ++k, ++made) {
                const double w = 8 + u(rng) * 30, h = 8 + u(rng) * 25;
                const double x = bx + 10 + u(rng) * (kBlockW - 20 - w), y = by + 10 + u(rng) * (kBlockH - 20 - h);
                add(t, x, y, x + w, y + h);
            }
        }
        return t;
    }();
    return t;
}

// A window of 1000 x 700 pixels at scale 200 (two pixels per metre), placed at
// random over the built-up area.
struct Window {
    double x1, y1, x2, y2;
};

const std::vector<Window>& windows()
{
    static const std::vector<Window> w = [] {
        std::mt19937 rng(42u);
        std::uniform_real_distribution<double> ux(kLeft, -kLeft - 500), uy(kTop, -kTop - 350);
        std::vector<Window> out;
        for (int k = 0; k < 512; ++k) {
            const double x = ux(rng), y = uy(rng);
            out.push_back({x, y, x + 500, y + 350});
        }
        return out;
    }();
    return w;
}

TZybIndexSource sourceOf(const Town& t)
{
    return {[&t] { return int(t.frames.size()); }, [&t](int i) { return t.frames[std::size_t(i)]; }, {}};
}

// The frame test of the drawing: an object is out only when both diagonals lie
// wholly beyond one side of the rectangle.
int outcode(float x, float y, const Window& w)
{
    return (x < w.x1 ? 1 : 0) | (y < w.y1 ? 2 : 0) | (x > w.x2 ? 4 : 0) | (y > w.y2 ? 8 : 0);
}

bool inClip(const FloatFrame& f, const Window& w)
{
    return !((outcode(f.x[0], f.y[0], w) & outcode(f.x[2], f.y[2], w))
             && (outcode(f.x[1], f.y[1], w) & outcode(f.x[3], f.y[3], w)));
}

void linearScan(const Town& t, const Window& w, std::vector<int>& out)
{
    out.clear();
    const int n = int(t.floats.size());
    for (int i = 0; i < n; ++i)
        if (inClip(t.floats[std::size_t(i)], w))
            out.push_back(i);
}

void BM_LinearScan(benchmark::State& state)
{
    const Town& t = town();
    std::vector<int> out;
    out.reserve(t.floats.size());
    std::size_t k = 0, found = 0;
    for (auto _ : state) {
        linearScan(t, windows()[k++ % windows().size()], out);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["objects"] = benchmark::Counter(double(found) / double(state.iterations()));
}

// Every object the scan finds must be among the index's candidates.
void checkAgainstScan(TZybMapIndex& index, const Town& t)
{
    std::vector<int> scan;
    for (std::size_t k = 0; k < 64; ++k) {
        const Window& w = windows()[k];
        linearScan(t, w, scan);
        const std::vector<int>& got = index.Query(w.x1, w.y1, w.x2, w.y2);
        if (!std::includes(got.begin(), got.end(), scan.begin(), scan.end())) {
            std::fprintf(stderr, "index misses objects of window %zu\n", k);
            std::abort();
        }
    }
}

void BM_IndexQuery(benchmark::State& state)
{
    const Town& t = town();
    TZybMapIndex index(sourceOf(t));
    index.SetIndexSize(int(state.range(0)));
    index.SetActive(true);
    checkAgainstScan(index, t);
    std::size_t k = 0, found = 0;
    for (auto _ : state) {
        const Window& w = windows()[k++ % windows().size()];
        const std::vector<int>& r = index.Query(w.x1, w.y1, w.x2, w.y2);
        found += r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["candidates"] = benchmark::Counter(double(found) / double(state.iterations()));
}

// What the redraw does with the candidates: the same frame test as the scan.
void BM_IndexQueryAndFrameTest(benchmark::State& state)
{
    const Town& t = town();
    TZybMapIndex index(sourceOf(t));
    index.SetIndexSize(int(state.range(0)));
    index.SetActive(true);
    std::vector<int> out;
    std::size_t k = 0, found = 0;
    for (auto _ : state) {
        const Window& w = windows()[k++ % windows().size()];
        out.clear();
        for (int i : index.Query(w.x1, w.y1, w.x2, w.y2))
            if (inClip(t.floats[std::size_t(i)], w))
                out.push_back(i);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["objects"] = benchmark::Counter(double(found) / double(state.iterations()));
}

void BM_Rebuild(benchmark::State& state)
{
    const Town& t = town();
    TZybMapIndex index(sourceOf(t));
    index.SetIndexSize(int(state.range(0)));
    for (auto _ : state) {
        index.SetActive(true);
        benchmark::ClobberMemory();
        index.SetActive(false);
    }
}

} // namespace

BENCHMARK(BM_LinearScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexQuery)->Arg(1000)->Arg(500)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexQueryAndFrameTest)->Arg(1000)->Arg(500)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rebuild)->Arg(1000)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
