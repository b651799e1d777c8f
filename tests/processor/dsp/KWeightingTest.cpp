#include "processor/dsp/KWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace tarnwick;

namespace
{
// The magnitude in dB of both stages at f.
double responseDb (const KWeightingFilters& k, double f, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * M_PI * f / fs);
    const auto z2 = z1 * z1;
    auto stage = [&] (const KWeightingBiquad& b)
    { return (b.b0 + b.b1 * z1 + b.b2 * z2) / (1.0 + b.a1 * z1 + b.a2 * z2); };
    return 20.0 * std::log10 (std::abs (stage (k.shelf) * stage (k.highPass)));
}
} // namespace

TEST (KWeighting, matchesThePublishedCoefficientsAt48kHz)
{
    const auto k = designKWeighting (48000.0);

    EXPECT_NEAR (k.shelf.b0, 1.53512485958697, 1.0e-8);
    EXPECT_NEAR (k.shelf.b1, -2.69169618940638, 1.0e-8);
    EXPECT_NEAR (k.shelf.b2, 1.19839281085285, 1.0e-8);
    EXPECT_NEAR (k.shelf.a1, -1.69065929318241, 1.0e-8);
    EXPECT_NEAR (k.shelf.a2, 0.73248077421585, 1.0e-8);

    EXPECT_EQ (k.highPass.b0, 1.0);
    EXPECT_EQ (k.highPass.b1, -2.0);
    EXPECT_EQ (k.highPass.b2, 1.0);
    EXPECT_NEAR (k.highPass.a1, -1.99004745483398, 1.0e-8);
    EXPECT_NEAR (k.highPass.a2, 0.99007225036621, 1.0e-8);
}

// Designed from one analog prototype, the curve is the same at every rate below the top of
// the band: a dead 0 Hz, about +0.7 dB at 1 kHz and the +4 dB shelf above.
TEST (KWeighting, otherRatesGiveTheSameCurve)
{
    const auto reference = designKWeighting (48000.0);

    for (const double fs : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        const auto k = designKWeighting (fs);
        for (const double f : { 20.0, 38.0, 100.0, 500.0, 1000.0, 1500.0, 3000.0, 6000.0 })
            EXPECT_NEAR (responseDb (k, f, fs), responseDb (reference, f, 48000.0), 0.05) << fs << " Hz at " << f;

        EXPECT_NEAR (responseDb (k, 1000.0, fs), 0.69, 0.02) << fs;
        EXPECT_NEAR (responseDb (k, 10000.0, fs), 4.0, 0.1) << fs;
        EXPECT_LT (responseDb (k, 1.0, fs), -60.0) << fs;
    }
}

TEST (KWeighting, theSampleFilterRunsBothStagesInOrder)
{
    const auto k = designKWeighting (48000.0);
    KWeightingState s;

    // The impulse response's first samples, from the difference equations of the cascade.
    const double y0 = k.shelf.b0;
    const double z0 = y0;
    EXPECT_DOUBLE_EQ (kWeight (k.shelf, k.highPass, s, 1.0), z0);

    const double y1 = k.shelf.b1 - k.shelf.a1 * y0;
    const double z1 = y1 - 2.0 * y0 - k.highPass.a1 * z0;
    EXPECT_DOUBLE_EQ (kWeight (k.shelf, k.highPass, s, 0.0), z1);
}
