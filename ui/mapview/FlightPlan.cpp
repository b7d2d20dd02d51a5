// The flight of a map's view as a list of steps.
#include "ui/mapview/FlightPlan.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves to the even neighbour; saturated so no conversion is undefined.
int nint(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// z steps for a distance between two slider positions, never zero.
int zoomSteps(int from, int to)
{
    const int z = nint(std::abs(from - to) / 10.0 + 2);
    return nint(z + 3.0 / z);
}

} // namespace

std::vector<TFlightStep> FlightPlan(const TFlightStart& start, const TFlightSlider& slider, float X, float Y,
                                    float scale)
{
    std::vector<TFlightStep> steps;
    if (!slider.ScaleToPosition || !slider.PositionToScale || !std::isfinite(X) || !std::isfinite(Y))
        return steps;
    const double cur = start.Scale;
    const double cx = start.CentreX, cy = start.CentreY;
    const double dist = std::hypot(X - cx, Y - cy);

    // The scale at which the way just fits across the control; never a zoom in.
    double mid = cur;
    if (dist >= 10000)
        mid = start.SliderMinScale;
    else if (dist > 10)
        mid = start.ControlWidth * 100.0 / dist;
    mid = std::min(mid, cur);

    int n = nint(dist / 120 + 1);
    if (dist > 10)
        n = nint(n + 6.0 / n);
    n = std::clamp(n, 1, MaxTravelSteps);

    const int pc = slider.ScaleToPosition(float(cur));
    const int pm = slider.ScaleToPosition(float(mid));
    int z = zoomSteps(pc, pm);
    double scaleNow = cur;
    for (int i = 1; i <= z; ++i) {
        scaleNow = slider.PositionToScale(nint(pc + double(pm - pc) * i / z));
        steps.push_back({TFlightStep::ZoomOut, float(cx), float(cy), scaleNow, 0, 1});
    }

    for (int j = 1; j <= n; ++j)
        steps.push_back({TFlightStep::Travel, float(cx + j * (X - cx) / n), float(cy + j * (Y - cy) / n), scaleNow,
                         j == 1 ? 1 : 0, 1});

    const int pt = slider.ScaleToPosition(scale);
    z = zoomSteps(pt, pm);
    for (int k = z; k >= 0; --k)
        steps.push_back({TFlightStep::ZoomIn, X, Y, double(slider.PositionToScale(nint(pt + double(pm - pt) * k / z))),
                         k == z ? 20 : 0, 1});
    return steps;
}
