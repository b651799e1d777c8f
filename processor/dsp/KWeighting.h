#pragma once

namespace tarnwick
{
// The K-weighting of loudness measurement: a high shelf of about +4 dB above 1.5 kHz (the
// head's effect) followed by a second-order high-pass near 38 Hz, designed for any rate by
// the bilinear transform of the analog prototype that the published 48 kHz filters come from.

// One biquad stage, normalised so that a0 = 1.
struct KWeightingBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// A stage's coefficients spread over the lanes once, before a sample loop.
template <typename V>
struct KWeightingBiquadLanes
{
    V b0, b1, b2, a1, a2;

    explicit KWeightingBiquadLanes (const KWeightingBiquad& c) noexcept
        : b0 (c.b0),
          b1 (c.b1),
          b2 (c.b2),
          a1 (c.a1),
          a2 (c.a2)
    {}
};

struct KWeightingFilters
{
    KWeightingBiquad shelf;
    KWeightingBiquad highPass;
};

// The memories of both stages for one channel, transposed direct form II.
struct KWeightingState
{
    double shelf1 = 0.0, shelf2 = 0.0;
    double highPass1 = 0.0, highPass2 = 0.0;
};

KWeightingFilters designKWeighting (double sampleRate) noexcept;

// One sample through the shelf and then the high-pass; of one channel (doubles) or of all of them
// (the lanes of a register, with the memories and the coefficients in lanes too). The high-pass
// numerator is 1, -2, 1 at every rate: its products are exact, and left to additions.
template <typename Biquad, typename State, typename V>
inline V kWeight (const Biquad& shelf, const Biquad& highPass, State& s, V x) noexcept
{
    const V y = shelf.b0 * x + s.shelf1;
    s.shelf1 = shelf.b1 * x - shelf.a1 * y + s.shelf2;
    s.shelf2 = shelf.b2 * x - shelf.a2 * y;

    const V z = y + s.highPass1;
    s.highPass1 = -2.0 * y - highPass.a1 * z + s.highPass2;
    s.highPass2 = y - highPass.a2 * z;
    return z;
}

} // namespace tarnwick
