/*
 * Two timings of the gate section. gateProcess prepares, applies and settles the gate once, then
 * for each block copies the next stretch of a looping test signal into both channels, applies the
 * unchanged settings again and processes. gateApply times that unchanged apply by itself.
 */
#include "processor/dsp/GateSection.h"

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

// The gate at 48 kHz, stereo, in 256-sample blocks, on a signal that keeps opening and closing it.
static void gateProcess (benchmark::State& state)
{
    constexpr int blockSize = 256;
    ChannelStripSettings settings;
    settings.gateIn = true;
    settings.gateThr = -30.0;

    GateSection gate;
    gate.prepare (48000.0);
    gate.apply (settings, true);
    gate.settle();

    std::vector<double> source (48000);
    // The signal alternates every 6000 samples (125 ms at 48 kHz) between a level of 0.5, about −6
    // dBFS, and 0.001, about −60 dBFS. That straddles the −30 dB threshold, so the gate keeps
    // opening and closing.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = ((i / 6000) % 2 == 0 ? 0.5 : 0.001) * std::sin (0.0713 * (double) i);

    std::vector<double> left (blockSize), right (blockSize);
    size_t pos = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i] = source[(pos + (size_t) i) % source.size()];
        // The sine table is 48000 samples long, which is 187.5 blocks, so block starts drift
        // through it. The modulo in the copy above handles blocks that cross the wrap.
        pos = (pos + blockSize) % source.size();

        gate.apply (settings, false);
        // Unlike the other section benchmarks, the phase passed here is always 0.
        gate.process (left.data(), right.data(), blockSize, 0);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportPerSampleAndChannel (state, blockSize);
}
BENCHMARK (gateProcess);

// What the gate computes in every apply when nothing changed.
static void gateApply (benchmark::State& state)
{
    ChannelStripSettings settings;
    settings.gateIn = true;
    GateSection gate;
    gate.prepare (48000.0);
    gate.apply (settings, true);
    // No settle here: only the repeated apply is timed.
    for (auto _ : state)
    {
        gate.apply (settings, false);
        // Reading releaseFactor keeps the result of apply observed, so the call cannot be
        // optimised away.
        benchmark::DoNotOptimize (gate.releaseFactor);
    }
}
BENCHMARK (gateApply);
