// SPDX-License-Identifier: MIT
#include "maze/cells/Turn.h"

namespace tessarin {

namespace {

constexpr double QuarterPi = 0.78539816339744830962;

// Taylor series to the 17th power: for |x| <= pi / 4 within an ulp or two. Evaluated in a fixed
// order with no fused operations (the build turns contraction off for this file).
double SeriesSin(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 355687428096000.0;
    for (const double k : {-1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
                           -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0, 1.0})
        sum = sum * x2 + k;
    return sum * x;
}
double SeriesCos(double x) {
    const double x2 = x * x;
    double sum = 1.0 / 20922789888000.0;
    for (const double k : {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0,
                           -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0, 1.0})
        sum = sum * x2 + k;
    return sum;
}

} // namespace

TurnSinCos SinCosOfTurn(std::int64_t part, std::int64_t whole) {
    part %= whole;
    const std::int64_t octant = 8 * part / whole;
    const std::int64_t rest = 8 * part - octant * whole; // 0 <= rest < whole
    // Within an odd octant the angle is measured back from its end, so both ends are exact.
    const bool odd = octant % 2 == 1;
    const double a =
        QuarterPi * (static_cast<double>(odd ? whole - rest : rest) / static_cast<double>(whole));
    const double s = SeriesSin(a), c = SeriesCos(a);
    switch (octant) {
    case 0:
        return {s, c};
    case 1:
        return {c, s};
    case 2:
        return {c, -s};
    case 3:
        return {s, -c};
    case 4:
        return {-s, -c};
    case 5:
        return {-c, -s};
    case 6:
        return {-c, s};
    default:
        return {-s, c};
    }
}

} // namespace tessarin
