/*
 * Times the compressor section by itself, once with automatic make-up off and once with it on. The
 * section is prepared, given its settings and settled once; each iteration then copies the fixed
 * test block into both channels and processes it in place. A running phase is carried from block
 * to block.
 */
#include "processor/dsp/CompSection.h"

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

using namespace tarnwick;

// The compressor alone at 48 kHz, stereo, in 256-sample blocks on programme that it compresses.
// "per_sample_channel" is the time per sample and channel.

namespace
{
constexpr int blockSize = 256;

void compressor (benchmark::State& state)
{
    ChannelStripSettings settings;
    settings.compIn = true;
    settings.compThr = -30.0;
    settings.compRatio = 4.0;
    // The benchmark argument picks the case: Arg (0) runs with automatic make-up off, Arg (1) with
    // it on.
    settings.compAuto = state.range (0) != 0;

    CompSection comp;
    comp.prepare (48000.0);
    comp.apply (settings, true);
    // Settling happens once here, before the timed loop, so its cost is never counted.
    comp.settle();

    std::array<double, blockSize> source {}, left {}, right {};
    // A 0.07 rad/sample sine whose level swings slowly between 0.5 × 0.2 = 0.1 and 0.5 × 1.0 =
    // 0.5, so the level the compressor sees keeps moving.
    for (int i = 0; i < blockSize; ++i)
        source[(size_t) i] = 0.5 * std::sin (0.07 * i) * (0.6 + 0.4 * std::sin (0.003 * i));

    int phase = 0;
    for (auto _ : state)
    {
        // Processing works in place, so each block starts again from a fresh copy of the source.
        left = source;
        right = source;
        comp.process (left.data(), right.data(), blockSize, phase);
        // The phase wraps at controlInterval. With 256-sample blocks it lands on the same offset
        // each block only if controlInterval divides 256.
        phase = (phase + blockSize) % controlInterval;
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    reportPerSampleAndChannel (state, blockSize);
}
} // namespace

BENCHMARK (compressor)->ArgName ("autoMakeup")->Arg (0)->Arg (1);
