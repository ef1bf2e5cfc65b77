/*
 * Rounds to a count of decimals with ties to even (0.125 at 2 gives 0.12) and passes NaN and
 * infinities through unchanged.
 */
#include "model/rounding.h"

#include <cfenv>
#include <cmath>

double RoundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const long double scale = std::pow(10.0L, decimals);
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyint(static_cast<long double>(value) * scale) / scale;
    std::fesetround(previous);
    return static_cast<double>(rounded);
}
