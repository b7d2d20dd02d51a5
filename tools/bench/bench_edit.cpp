// Editing the generated city of 300,000 objects: one building taken into the
// edit buffer, moved and posted, which keeps the spatial index current by
// moving the building's cells alone, beside a full rebuild of the index from
// the object list in the same run.
#include "tools/bench/LargeCity.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Made in main, where the application outlives it.
TGeovant* gCity = nullptr;
int gBuilding = -1;

// The building posted: a house of one part with four corners and an address,
// the first from the middle of the list on. Picked by what it is, so that
// objects the generator adds elsewhere change what is posted only for a house
// like it, in the streets of the town as before.
constexpr int BuildingPoints = 4;

void loadCity(TGeovant& m)
{
    LoadLargeCity(m, true);
    const TZybMapList& l = m.Objects();
    std::unordered_map<qint32, int> parts;
    for (const TZYBMapObjectMem& o : l)
        ++parts[o.ID];
    for (size_t i = l.size() / 2; i < l.size(); ++i)
        if (l[i].Kind == cPolygon && l[i].HasAddress && l[i].Size == BuildingPoints && parts[l[i].ID] == 1) {
            gBuilding = int(i);
            break;
        }
}

void BM_PostEditedBuilding(benchmark::State& state)
{
    TGeovant& m = *gCity;
    if (gBuilding < 0) {
        state.SkipWithError("no building");
        return;
    }
    float step = 7;
    for (auto _ : state) {
        m.EditObject(gBuilding);
        m.MoveObject(m.Buffer, step, 0);
        m.PostObject();
        step = -step; // back and forth over the same cells
    }
    const TZYBMapObjectMem& b = m.Objects()[size_t(gBuilding)];
    const std::vector<int>& found = m.Index().Query(b.Frame[0].X, b.Frame[0].Y, b.Frame[2].X, b.Frame[2].Y);
    state.counters["indexed"] = std::find(found.begin(), found.end(), gBuilding) != found.end() ? 1 : 0;
    state.counters["points"] = double(b.Size);
    state.counters["objects"] = double(m.Objects().size());
}
BENCHMARK(BM_PostEditedBuilding)->Unit(benchmark::kMicrosecond);

void BM_IndexRebuild(benchmark::State& state)
{
    TGeovant& m = *gCity;
    for (auto _ : state)
        m.Index().Rebuild();
    state.counters["objects"] = double(m.Objects().size());
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithLargeCity(argc, argv, gCity, loadCity);
}
