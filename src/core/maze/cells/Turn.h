// SPDX-License-Identifier: MIT
// Points on circles at whole fractions of a turn, from the IEEE operations alone (no libm), so the
// polar grid's corners come out the same on every system and compiler.
#pragma once

#include "maze/cells/CellGrid.h"

#include <cstdint>

namespace tessarin {

// The sine and cosine of part / whole of a turn. Precondition: 0 < whole, 0 <= part, part and
// whole below 2^59.
struct TurnSinCos {
    double Sin = 0;
    double Cos = 1;
};
TurnSinCos SinCosOfTurn(std::int64_t part, std::int64_t whole);

// The point `radius` from `centre` at part / whole of a turn clockwise from the top (y down).
inline PicturePoint OnCircle(PicturePoint centre, double radius, std::int64_t part, std::int64_t whole) {
    const TurnSinCos angle = SinCosOfTurn(part, whole);
    return {centre.X + radius * angle.Sin, centre.Y - radius * angle.Cos};
}

} // namespace tessarin
