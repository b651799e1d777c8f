#pragma once

#include "processor/dsp/ChannelLanes.h"
#include "processor/dsp/KWeighting.h"

#include <array>

namespace tarnwick
{
// The K-weighting memories of every channel of one signal while a sample loop runs, in lanes:
// loaded from the per-channel states before the loop and stored back after it.
template <typename V>
struct KWeightingLanes
{
    V shelf1, shelf2, highPass1, highPass2;

    explicit KWeightingLanes (const std::array<KWeightingState, 2>& c) noexcept
        : shelf1 (lanes::join<V> (c[0].shelf1, c[1].shelf1)),
          shelf2 (lanes::join<V> (c[0].shelf2, c[1].shelf2)),
          highPass1 (lanes::join<V> (c[0].highPass1, c[1].highPass1)),
          highPass2 (lanes::join<V> (c[0].highPass2, c[1].highPass2))
    {}

    void storeTo (std::array<KWeightingState, 2>& c) const noexcept
    {
        lanes::split (shelf1, c[0].shelf1, c[1].shelf1);
        lanes::split (shelf2, c[0].shelf2, c[1].shelf2);
        lanes::split (highPass1, c[0].highPass1, c[1].highPass1);
        lanes::split (highPass2, c[0].highPass2, c[1].highPass2);
    }
};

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

    // One sample, on its own; the right values are used only when hasRight is set.
    void measure (double dryLeft, double dryRight, double wetLeft, double wetRight, bool hasRight) noexcept;

    // Once per control tick: folds the samples measured since the last tick into the averages
    // and, while automatic make-up is on, moves matchDb.
    void update (bool autoOn, double autoMakeupDb, double averageCoef, double smoothCoef, double sampleRate) noexcept;

    // Measurement back to rest, blended again from the current value.
    void restart() noexcept;
};

// The measurement over one span of a sample loop: the filters' coefficients, their memories (in
// lanes) and the sums stay in registers, and go back to the match when the span ends. The
// channels' squares are added to the sums left first.
template <typename V>
class LoudnessSpan
{
public:
    explicit LoudnessSpan (LoudnessMatch& m) noexcept
        : match (m),
          shelf (m.kShelf),
          highPass (m.kHighPass),
          dry (m.dryState),
          wet (m.wetState),
          drySum (m.drySum),
          wetSum (m.wetSum),
          count (m.count)
    {}

    ~LoudnessSpan()
    {
        dry.storeTo (match.dryState);
        wet.storeTo (match.wetState);
        match.drySum = drySum;
        match.wetSum = wetSum;
        match.count = count;
    }

    LoudnessSpan (const LoudnessSpan&) = delete;
    LoudnessSpan& operator= (const LoudnessSpan&) = delete;

    // One sample of every channel of the compressor's input and of its gain-reduced output.
    void measure (V input, V reduced) noexcept
    {
        const V d = kWeight (shelf, highPass, dry, input);
        const V w = kWeight (shelf, highPass, wet, reduced);
        lanes::addEach (drySum, d * d);
        lanes::addEach (wetSum, w * w);
        ++count;
    }

private:
    LoudnessMatch& match;
    const KWeightingBiquadLanes<V> shelf, highPass;
    KWeightingLanes<V> dry, wet;
    double drySum, wetSum;
    int count;
};

// Puts a restored value in place with fresh statistics; a value that is not finite changes
// nothing, others are clamped to +-18 dB.
void reseedAutoMatch (LoudnessMatch& match, double valueDb) noexcept;

} // namespace tarnwick
