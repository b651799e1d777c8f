#include "processor/dsp/ChannelStripEngine.h"

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

// The whole strip with every section in (drive at its third stage, automatic make-up on) at
// 48 kHz, stereo, in 256-sample blocks. "per_sample_channel" is the time per sample and channel.

namespace
{
constexpr int blockSize = 256;

void fullStrip (benchmark::State& state)
{
    ChannelStripSettings s;
    s.driveIn = s.filtIn = s.gateIn = s.eqIn = s.compIn = true;
    s.drive = 60.0;
    s.driveStage = 2;
    s.hpf = 60.0;
    s.lpf = 15000.0;
    s.eqGain[0] = 3.0;
    s.eqGain[1] = -2.0;
    s.eqGain[2] = 4.0;
    s.eqGain[3] = -3.0;
    s.compThr = -24.0;
    s.compAuto = true;
    s.order = 37;

    ChannelStripEngine engine;
    engine.prepare (48000.0, true, s);

    std::vector<float> source (blockSize), left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
        source[(size_t) i] = (float) (0.4 * std::sin (0.05 * i) + 0.1 * std::sin (0.73 * i));

    for (auto _ : state)
    {
        left = source;
        right = source;
        engine.update (s);
        engine.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    reportPerSampleAndChannel (state, blockSize);
}
} // namespace

BENCHMARK (fullStrip);
