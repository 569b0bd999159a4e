// SPDX-License-Identifier: MIT
// The quantised DCT coefficients of one 8 x 8 block, as IJG libjpeg's floating-point method
// (JDCT_FLOAT) computes them in its plain C code, so a file coded from them has the same bytes
// whatever libjpeg build or machine makes it (doc/design.md, "The JPEG coder").
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tessarin::float_dct {

// One block's samples, row by row.
using Samples = std::array<std::uint8_t, 64>;
// One block's coefficients in natural order, as libjpeg's JCOEF.
using Coefficients = std::array<std::int16_t, 64>;

// What the coefficients are multiplied by, made from a quantisation table (natural order, the
// values of libjpeg's quantval, each 1 to 255 for a baseline stream).
class Quantiser {
public:
    explicit Quantiser(std::span<const std::uint16_t, 64> table);

    Coefficients Transform(const Samples& samples) const;

private:
    std::array<float, 64> FScale;
};

} // namespace tessarin::float_dct
