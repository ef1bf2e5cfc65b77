/*
 * Rounds at a power of ten in long double using nearbyint under round-to-nearest, and restores the
 * caller's rounding mode afterwards. NaN and infinities pass through unchanged, and RoundTo(2.5,
 * 0) gives 2.
 */
#include "base/rounding.h"

#include <cfenv>
#include <cmath>

double RoundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    long double rounded;
    if (decimals >= 0) {
        const long double scale = std::pow(10.0L, decimals);
        rounded = std::nearbyint(static_cast<long double>(value) * scale) / scale;
    } else {
        // 10^-d is inexact, so ties to tens and hundreds would not stay ties.
        const long double scale = std::pow(10.0L, -decimals);
        rounded = std::nearbyint(static_cast<long double>(value) / scale) * scale;
    }
    std::fesetround(previous);
    return static_cast<double>(rounded);
}
