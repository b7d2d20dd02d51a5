// The map's operations that its instruments share: the measured length, the
// region selection and the event that ends a creation.
#include "map/control/Geovant.h"

#include <algorithm>
#include <cmath>

double TGeovant::PolylineLength(std::span<const TSinglePoint> points) const
{
    if (points.size() < 2)
        return 0;
    double units = 0;
    for (size_t i = 1; i < points.size(); ++i)
        units += std::hypot(double(points[i].X) - points[i - 1].X, double(points[i].Y) - points[i - 1].Y);
    // Map units at the print scale 1:Mashtab give metres.
    return units * Mashtab() / 1000.0;
}

void TGeovant::SelectInRegion(std::span<const TSinglePoint> points)
{
    SelectedObjects.clear();
    if (points.empty())
        return;
    float x1 = points[0].X, y1 = points[0].Y, x2 = x1, y2 = y1;
    for (const TSinglePoint& p : points) {
        x1 = std::min(x1, p.X);
        y1 = std::min(y1, p.Y);
        x2 = std::max(x2, p.X);
        y2 = std::max(y2, p.Y);
    }
    const TZybMapList& objects = Objects();
    const auto consider = [&](int i) {
        if (i < 0 || size_t(i) >= objects.size())
            return;
        const TZybFrameCorners& f = objects[size_t(i)].Frame;
        TSinglePoint low = f[0], high = f[0];
        for (const TSinglePoint& c : f) {
            low = {std::min(low.X, c.X), std::min(low.Y, c.Y)};
            high = {std::max(high.X, c.X), std::max(high.Y, c.Y)};
        }
        if (::PointInPolygon(points, low.X, low.Y) && ::PointInPolygon(points, high.X, high.Y))
            AddToSelection(i);
    };
    const bool useIndex = FMainGeovant ? FMainGeovant->UseIndex() : FUseIndex;
    if (useIndex) {
        // A copy: adding to the selection leaves the index alone, but the
        // query's result is only valid until the next query.
        const std::vector<int> candidates = Index().Query(x1, y1, x2, y2);
        for (int i : candidates)
            consider(i);
    } else {
        for (size_t i = 0; i < objects.size(); ++i)
            consider(int(i));
    }
}

void TGeovant::AddToSelection(int Index)
{
    if (std::find(SelectedObjects.begin(), SelectedObjects.end(), Index) == SelectedObjects.end())
        SelectedObjects.push_back(Index);
}

void TGeovant::ToggleSelection(int Index)
{
    const auto it = std::find(SelectedObjects.begin(), SelectedObjects.end(), Index);
    if (it != SelectedObjects.end())
        SelectedObjects.erase(it);
    else
        SelectedObjects.push_back(Index);
}

void TGeovant::DoAfterCreateObject()
{
    TZybMapList& objects = Objects();
    if (BufferIndex < 0 || size_t(BufferIndex) >= objects.size())
        return;
    FireEvent(OnAfterCreateObject, objects[size_t(BufferIndex)]);
}
