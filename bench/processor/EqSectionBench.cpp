#include "processor/dsp/EqSection.h"

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
// All four bands in use, HF as a bell; the refinement runs for the upper bands at 48 kHz.
ChannelStripSettings busySettings()
{
    ChannelStripSettings s;
    s.eqIn = true;
    const double freqs[] = { 90.0, 450.0, 3200.0, 9000.0 };
    const double gains[] = { 4.0, -3.0, 2.5, -6.0 };
    for (int j = 0; j < 4; ++j)
    {
        s.eqFreq[j] = freqs[j];
        s.eqGain[j] = gains[j];
    }
    s.eqHfBell = true;
    return s;
}

void forgetDesigns (EqSection& eq)
{
    for (auto& band : eq.bands)
        for (int k = 0; k < 2; ++k)
            band.designedGainDb[k] = EqBand::notDesigned;
}

// The EQ at 48 kHz, stereo, settings unchanged, block size from the argument. With redesign set,
// every apply designs its bands again as if something had changed.
void runEq (benchmark::State& state, bool redesign)
{
    const int blockSize = (int) state.range (0);
    const auto settings = busySettings();
    EqSection eq;
    eq.prepare (48000.0);
    eq.apply (settings, true);
    eq.settle();

    std::vector<double> sourceL (48000), sourceR (48000);
    for (size_t i = 0; i < sourceL.size(); ++i)
    {
        sourceL[i] = 0.5 * std::sin (0.0713 * (double) i);
        sourceR[i] = 0.5 * std::sin (0.0291 * (double) i);
    }

    std::vector<double> left ((size_t) blockSize), right ((size_t) blockSize);
    int phase = 0;
    size_t pos = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < (size_t) blockSize; ++i)
        {
            left[i] = sourceL[(pos + i) % sourceL.size()];
            right[i] = sourceR[(pos + i) % sourceR.size()];
        }
        pos = (pos + (size_t) blockSize) % sourceL.size();
        if (redesign)
            forgetDesigns (eq);
        eq.apply (settings, false);
        eq.process (left.data(), right.data(), blockSize, phase);
        phase = (phase + blockSize) % 32;
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportPerSampleAndChannel (state, blockSize);
}
} // namespace

static void eqProcess (benchmark::State& state)
{
    runEq (state, false);
}
BENCHMARK (eqProcess)->Arg (32)->Arg (256);

static void eqProcessDesigningEveryApply (benchmark::State& state)
{
    runEq (state, true);
}
BENCHMARK (eqProcessDesigningEveryApply)->Arg (32)->Arg (256);

// The designs of one apply when nothing changed: skipped, against four bands designed afresh.
static void eqApplyUnchanged (benchmark::State& state)
{
    const bool redesign = state.range (0) != 0;
    const auto settings = busySettings();
    EqSection eq;
    eq.prepare (48000.0);
    eq.apply (settings, true);
    eq.settle();
    for (auto _ : state)
    {
        if (redesign)
            forgetDesigns (eq);
        eq.apply (settings, false);
        benchmark::DoNotOptimize (eq.bands[0].coeffs[0].a1);
    }
}
BENCHMARK (eqApplyUnchanged)->ArgName ("redesign")->Arg (0)->Arg (1);
