#pragma once
// Rounding for the whole map component. Rounding is half to even (banker's
// rounding, the default floating-point rounding mode); truncation cuts towards
// zero. Both saturate: a value beyond the int32 range gives the nearest bound
// and NaN gives 0, so no coordinate from a map file can make a conversion
// undefined.
#include <cmath>
#include <cstdint>
#include <limits>

inline double MapRoundValue(double v)
{
    return std::nearbyint(v);
}

inline int32_t MapSaturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int32_t MapRound(double v)
{
    return MapSaturate(std::nearbyint(v));
}

inline int32_t MapTrunc(double v)
{
    return MapSaturate(std::trunc(v));
}
