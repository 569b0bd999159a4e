// SPDX-License-Identifier: MIT
// The rule, step by step, as libjpeg's C code takes it for JDCT_FLOAT (jcdctmgr.c, jfdctflt.c):
//  1. Each sample less 128, as a float.
//  2. The Arai-Agui-Nakajima scaled DCT on the rows, then on the columns, all in float, each
//     sum and product rounded to float in the order written below (float addition is commutative
//     but not associative, so the grouping is part of the rule).
//  3. Each value times a float factor, 1 / (q * s[row] * s[column] * 8) worked out in double and
//     then rounded to float, with q the table's value and s the AA&N scale factors.
//  4. Rounded to the nearest integer by adding 16384.5 in float, truncating to int and taking
//     16384 away again (so halves go up, and the sum's float rounding counts).
// libjpeg-turbo's SSE code rounds in step 4 straight from the product, without the sum's rounding
// (near 16384 a float step is 1/512), so a value within a step of a half can come out one apart:
// in an answer key the block with the path's grey 128 above white has -4.5002 at vertical
// frequency 5, which the C rule makes -4 and the SSE code -5.
//
// The arithmetic must be exactly that of IEEE single precision, one operation at a time: this file
// is compiled with -ffp-contract=off (a multiply and an add fused into one FMA round once where
// the rule rounds twice, as GCC does by default where the target has FMA: -march=native, aarch64),
// and never with -ffast-math (which lets the compiler regroup sums).
#include "formats/FloatDct.h"

#include <cfloat>

#if defined(__FAST_MATH__)
#error "FloatDct.cpp needs every float operation as written: no -ffast-math"
#endif
// x87 arithmetic keeps 80 bits between operations where the rule rounds to float each time.
static_assert(FLT_EVAL_METHOD == 0, "FloatDct.cpp needs float arithmetic evaluated in float (SSE, not x87)");

namespace tessarin::float_dct {

namespace {

// The constants as libjpeg writes them: double literals rounded to float (not float literals,
// which could round differently).
const float Cos4 = static_cast<float>(0.707106781);         // cos(4 pi / 16)
const float Cos6 = static_cast<float>(0.382683433);         // cos(6 pi / 16)
const float Cos2LessCos6 = static_cast<float>(0.541196100); // cos(2 pi / 16) - cos(6 pi / 16)
const float Cos2AndCos6 = static_cast<float>(1.306562965);  // cos(2 pi / 16) + cos(6 pi / 16)

// The AA&N output scale of frequency k: 1, and cos(k pi / 16) * sqrt(2) for k = 1 to 7.
constexpr double OutputScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                   1.0, 0.785694958, 0.541196100, 0.275899379};

// The one-dimensional scaled DCT of the 8 values v[0], v[step], ... v[7 step], in place.
void Pass(float* v, int step) {
    const float a0 = v[0], a1 = v[step], a2 = v[2 * step], a3 = v[3 * step];
    const float a4 = v[4 * step], a5 = v[5 * step], a6 = v[6 * step], a7 = v[7 * step];
    // The mirrored sums and differences.
    const float sum07 = a0 + a7, sum16 = a1 + a6, sum25 = a2 + a5, sum34 = a3 + a4;
    const float dif07 = a0 - a7, dif16 = a1 - a6, dif25 = a2 - a5, dif34 = a3 - a4;

    // The even frequencies.
    const float outer = sum07 + sum34, outerDif = sum07 - sum34;
    const float inner = sum16 + sum25, innerDif = sum16 - sum25;
    v[0] = outer + inner;
    v[4 * step] = outer - inner;
    const float rotated = (innerDif + outerDif) * Cos4;
    v[2 * step] = outerDif + rotated;
    v[6 * step] = outerDif - rotated;

    // The odd frequencies.
    const float pairLow = dif34 + dif25, pairMid = dif25 + dif16, pairHigh = dif16 + dif07;
    const float common = (pairLow - pairHigh) * Cos6;
    const float low = Cos2LessCos6 * pairLow + common;
    const float high = Cos2AndCos6 * pairHigh + common;
    const float mid = pairMid * Cos4;
    const float plus = dif07 + mid, minus = dif07 - mid;
    v[5 * step] = minus + low;
    v[3 * step] = minus - low;
    v[step] = plus + high;
    v[7 * step] = plus - high;
}

} // namespace

Quantiser::Quantiser(std::span<const std::uint16_t, 64> table) {
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const int i = 8 * row + column;
            const double divisor =
                static_cast<double>(table[i]) * OutputScale[row] * OutputScale[column] * 8.0;
            FScale[i] = static_cast<float>(1.0 / divisor);
        }
}

Coefficients Quantiser::Transform(const Samples& samples) const {
    std::array<float, 64> values;
    for (int i = 0; i < 64; ++i)
        values[i] = static_cast<float>(samples[i] - 128);
    for (int row = 0; row < 8; ++row)
        Pass(values.data() + 8 * row, 1);
    for (int column = 0; column < 8; ++column)
        Pass(values.data() + column, 8);
    Coefficients coefficients;
    for (int i = 0; i < 64; ++i) {
        const float scaled = values[i] * FScale[i];
        // The sum is positive for any block of 8-bit samples, so the truncation floors.
        coefficients[i] = static_cast<std::int16_t>(static_cast<int>(scaled + 16384.5f) - 16384);
    }
    return coefficients;
}

} // namespace tessarin::float_dct
