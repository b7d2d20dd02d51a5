// One click on a generated city of 300,000 objects: the hit test behind a pick
// or a click on a building, with and without the spatial index, and the pixel
// scroll of a hand drag or pan step against a full rebuild of the picture.
#include "tools/bench/LargeCity.h"

namespace {

// Made in main, where the application outlives it.
TGeovant* gCity = nullptr;
float gX = 0, gY = 0;

void loadCity(TGeovant& m)
{
    LoadLargeCity(m, false);
    m.SetScale(100);
    // The middle of a building in the middle of the list.
    const TZybMapList& l = m.Objects();
    for (size_t i = l.size() / 2; i < l.size(); ++i)
        if (l[i].Kind == cPolygon && l[i].HasAddress) {
            gX = (l[i].Frame[0].X + l[i].Frame[2].X) / 2;
            gY = (l[i].Frame[0].Y + l[i].Frame[2].Y) / 2;
            break;
        }
    m.SetXWind(gX - 400);
    m.SetYWind(gY - 300);
}

void BM_LocateAt(benchmark::State& state)
{
    TGeovant& m = *gCity;
    m.SetUseIndex(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.LocateAt(gX, gY));
    state.counters["found"] = double(m.FoundObjects.size());
}
BENCHMARK(BM_LocateAt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollBy(benchmark::State& state)
{
    TGeovant& m = *gCity;
    m.SetUseIndex(true);
    int direction = 2;
    for (auto _ : state) {
        m.ScrollBy(direction, 20, 20);
        direction = direction == 2 ? 0 : 2; // back and forth over the same ground
    }
}
BENCHMARK(BM_ScrollBy)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state)
{
    TGeovant& m = *gCity;
    m.SetUseIndex(true);
    for (auto _ : state) {
        m.NeedRedraw = true;
        m.Redraw();
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithLargeCity(argc, argv, gCity, loadCity);
}
