/*
 * Designs the two K-weighting stages for a sample rate by the bilinear transform, from prewarped K
 * = tan(constant / fs); kWeight in the header runs the shelf and then the high-pass.
 */
#include "processor/dsp/KWeighting.h"

#include <cmath>

namespace tarnwick
{
KWeightingFilters designKWeighting (double fs) noexcept
{
    KWeightingFilters k;

    {
        // Shelf: corner 1681.97 Hz (prewarped), +3.9998 dB, Q 0.70718.
        const double K = std::tan (5284.078578647628 / fs);
        const double Vh = std::pow (10.0, 0.19999219269866736);
        const double Vb = std::pow (Vh, 0.4996667741545416);
        const double Q = 0.7071752369554196;
        // Every shelf coefficient is divided by this a0, giving the a0 = 1 form that
        // KWeightingBiquad holds.
        const double a0 = 1.0 + K / Q + K * K;
        k.shelf.b0 = (Vh + Vb * K / Q + K * K) / a0;
        k.shelf.b1 = 2.0 * (K * K - Vh) / a0;
        k.shelf.b2 = (Vh - Vb * K / Q + K * K) / a0;
        k.shelf.a1 = 2.0 * (K * K - 1.0) / a0;
        k.shelf.a2 = (1.0 - K / Q + K * K) / a0;
    }

    {
        // High-pass: corner 38.135 Hz (prewarped), Q 0.50033; unnormalised numerator 1, -2, 1.
        const double K = std::tan (119.8061151453059 / fs);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        // Not divided by a0, matching the -2 that kWeight hard-codes, so this stage's gain is a0
        // times the normalised design's.
        k.highPass.b0 = 1.0;
        k.highPass.b1 = -2.0;
        k.highPass.b2 = 1.0;
        k.highPass.a1 = 2.0 * (K * K - 1.0) / a0;
        k.highPass.a2 = (1.0 - K / Q + K * K) / a0;
    }

    return k;
}

} // namespace tarnwick
