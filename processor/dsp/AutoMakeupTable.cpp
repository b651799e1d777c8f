/*
 * Looks up the compressor's automatic make-up in a fixed grid of nine ratios by thirteen
 * thresholds and blends the four surrounding entries. The ratio is located on a logarithmic axis
 * and the threshold on 5 dB steps. Each search stops one short of the last row or column, so row i
 * + 1 and column j + 1 always exist and the edges give fractions of 1.
 */
#include "processor/dsp/AutoMakeupTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick
{
namespace
{
constexpr int numRatios = 9;
constexpr int numThresholds = 13;

constexpr std::array<double, numRatios> ratios { 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 20.0 };

// Thresholds run from -60 dB to 0 dB in steps of 5 dB.
constexpr double firstThreshold = -60.0;
constexpr double thresholdStep = 5.0;

constexpr double table[numRatios][numThresholds] = {
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    { 14.696, 13.033, 11.373, 9.719, 8.074, 6.447, 4.853, 3.321, 1.917, 0.775, 0.141, 0.005, 0 },
    { 22.011, 19.517, 17.027, 14.546, 12.08, 9.64, 7.252, 4.959, 2.859, 1.156, 0.212, 0.007, 0 },
    { 29.304, 25.978, 22.659, 19.351, 16.064, 12.813, 9.631, 6.58, 3.79, 1.532, 0.281, 0.009, 0 },
    { 32.941, 29.201, 25.467, 21.746, 18.048, 14.392, 10.814, 7.384, 4.251, 1.718, 0.316, 0.01, 0 },
    { 36.573, 32.417, 28.269, 24.134, 20.026, 15.965, 11.992, 8.184, 4.709, 1.903, 0.351, 0.011, 0 },
    { 38.387, 34.023, 29.667, 25.327, 21.013, 16.75, 12.579, 8.583, 4.937, 1.996, 0.368, 0.012, 0 },
    { 40.199, 35.627, 31.065, 26.517, 21.999, 17.533, 13.165, 8.98, 5.164, 2.088, 0.385, 0.012, 0 },
    { 41.648, 36.91, 32.181, 27.469, 22.787, 18.159, 13.632, 9.298, 5.346, 2.161, 0.399, 0.013, 0 },
};

double thresholdOf (int column) noexcept
{
    return firstThreshold + thresholdStep * column;
}

// Infinities read as the nearest edge and NaN as the lower one, never as NaN.
double clampFinite (double v, double lo, double hi) noexcept
{
    return v >= lo ? (v <= hi ? v : hi) : lo;
}
} // namespace

// Bilinear interpolation: linear in the logarithm of the ratio between rows, linear in dB
// between threshold columns.
double autoMakeupTable (double thresholdDb, double ratio) noexcept
{
    const double L = std::log (clampFinite (ratio, ratios.front(), ratios.back()));

    int i = 0;
    // For ratio 5, i climbs past 1.5, 2, 3 and 4 and stops at 4 because log 5 is not above log 6.
    // That gives rows 4 and 6, and tr = (1.609 - 1.386) / (1.792 - 1.386), about 0.55.
    while (i < numRatios - 2 && L > std::log (ratios[(size_t) i + 1]))
        ++i;
    const double lo = std::log (ratios[(size_t) i]);
    const double hi = std::log (ratios[(size_t) i + 1]);
    const double tr = std::clamp ((L - lo) / (hi - lo), 0.0, 1.0);

    const double t = clampFinite (thresholdDb, firstThreshold, 0.0);
    int j = 0;
    // For -22 dB, j stops at 7 because -22 is not above -20, so tt = (-22 + 25) / 5 = 0.6.
    while (j < numThresholds - 2 && t > thresholdOf (j + 1))
        ++j;
    const double tt = std::clamp ((t - thresholdOf (j)) / thresholdStep, 0.0, 1.0);

    const double y0 = table[i][j] + (table[i][j + 1] - table[i][j]) * tt;
    const double y1 = table[i + 1][j] + (table[i + 1][j + 1] - table[i + 1][j]) * tt;
    return y0 + (y1 - y0) * tr;
}

} // namespace tarnwick
