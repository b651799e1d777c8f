#pragma once

#include "processor/KWeighting.h"

#include <array>

// The compressor's loudness match: the further make-up that makes its output as loud as its
// input, judged by K-weighted power averaged over about two seconds of programme. The value
// is blended in as gated audio accumulates, starting from a baseline (its value when the
// measurement last restarted), stays within +-18 dB and moves smoothly.
struct LoudnessMatch
{
    KWeightingBiquad kShelf;
    KWeightingBiquad kHighPass;
    std::array<KWeightingState, 2> dryState {}; // left, right: the compressor's input
    std::array<KWeightingState, 2> wetState {}; // left, right: its gain-reduced output

    double drySum = 0.0; // squared K-weighted samples since the last control tick, channels added
    double wetSum = 0.0;
    int count = 0;

    // Two-stage averages: [1] averages [0].
    std::array<double, 2> dryMean {};
    std::array<double, 2> wetMean {};
    std::array<double, 2> autoMean {};
    std::array<double, 2> weightMean {};

    double seconds = 0.0;    // gated audio measured since the last restart
    double matchDb = 0.0;    // -18..18
    double baselineDb = 0.0; // what the value is blended from

    void setKWeighting (const KWeightingFilters& filters) noexcept;

    // One sample of the compressor's input and its gain-reduced output; the right values are
    // used only when hasRight is set.
    void measure (double dryLeft, double dryRight, double wetLeft, double wetRight, bool hasRight) noexcept
    {
        const double dl = kWeight (kShelf, kHighPass, dryState[0], dryLeft);
        const double wl = kWeight (kShelf, kHighPass, wetState[0], wetLeft);
        drySum += dl * dl;
        wetSum += wl * wl;

        if (hasRight)
        {
            const double dr = kWeight (kShelf, kHighPass, dryState[1], dryRight);
            const double wr = kWeight (kShelf, kHighPass, wetState[1], wetRight);
            drySum += dr * dr;
            wetSum += wr * wr;
        }
        ++count;
    }

    // Once per control tick: folds the samples measured since the last tick into the averages
    // and, while automatic make-up is on, moves matchDb.
    void update (bool autoOn, double autoMakeupDb, double averageCoef, double smoothCoef, double sampleRate) noexcept;

    // Measurement back to rest, blended again from the current value.
    void restart() noexcept;
};

// Puts a restored value in place with fresh statistics; a value that is not finite changes
// nothing, others are clamped to +-18 dB.
void reseedAutoMatch (LoudnessMatch& match, double valueDb) noexcept;
