#pragma once
// A view of the map: the part shown and at what size. A map unit becomes
// pixels as (map − window origin) × Scale ÷ 100 × SizeFactor.
#include "map/Geometry.h"

#include <algorithm>

struct TZybMapView {
    double Scale = 100; // percent; 100 = one map unit per pixel
    // The map point at the top left pixel.
    float XWind = 0;
    float YWind = 0;
    // The picture's size in pixels.
    int Width = 0;
    int Height = 0;
    // Pixels per map unit (at size factor 1): Scale × 0.01 as the map control
    // keeps it; the size rules of the collection use it.
    double Zoom = 1;
    // Multiplies every width, text size and icon size; 1 on the screen.
    float SizeFactor = 1;

    // The whole picture in map units, at least one pixel each way.
    TSingleRect Window() const
    {
        return {XWind, YWind, float(XWind + std::max(Width, 1) * 100.0 / Scale),
                float(YWind + std::max(Height, 1) * 100.0 / Scale)};
    }
    // A rectangle of pixels in map units.
    TSingleRect MapRect(const TRect& r) const
    {
        const float f = float(100.0 / Scale);
        return {r.Left * f + XWind, r.Top * f + YWind, r.Right * f + XWind, r.Bottom * f + YWind};
    }
};
