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

// a * b / c rounded half away from zero, as the window system's MulDiv does;
// -1 when c is 0 or the result does not fit.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * b;
    const int64_t q = p / c;
    const int64_t r = p % c;
    int64_t v = q;
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c)))
        v += ((p < 0) != (c < 0)) ? -1 : 1;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return -1;
    return int32_t(v);
}
