/*
 * Times the whole channel-strip engine the way the processor drives it, block by block. runBlocks
 * prepares one engine, builds a fixed stereo test block, and in each iteration hands the engine
 * the settings and then either skips or processes the block. The cases differ only in their
 * settings, in whether the section order keeps changing, and in mono or stereo.
 */
#include "processor/dsp/ChannelStripEngine.h"

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Every section switched in, with drive at stage index 2 and the compressor's automatic make-up
// on.
ChannelStripSettings everySectionIn()
{
    ChannelStripSettings s;
    s.driveIn = true;
    s.drive = 60.0;
    s.driveStage = 2;
    s.filtIn = true;
    s.hpf = 80.0;
    s.lpf = 12000.0;
    s.gateIn = true;
    s.gateThr = -60.0;
    s.eqIn = true;
    s.eqGain[0] = 3.0;
    s.eqGain[1] = -2.0;
    s.eqGain[2] = 4.0;
    s.eqGain[3] = -3.0;
    s.compIn = true;
    s.compAuto = true;
    return s;
}

// One block as the processor runs it: a fresh snapshot, then either the idle skip or the strip.
void runBlocks (benchmark::State& state, ChannelStripSettings settings, bool reorderEveryFade, bool stereo = true)
{
    ChannelStripEngine engine;
    engine.prepare (rate, stereo, settings);

    // Eleven cycles of 2 kHz fill a block exactly, so every block can start from the same one.
    std::vector<float> sourceLeft (blockSize), sourceRight (blockSize), left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        // Left is a sine and right the matching cosine, so the two channels carry the same tone a
        // quarter cycle apart.
        const double phase = 2.0 * M_PI * 11.0 * i / blockSize;
        sourceLeft[(size_t) i] = (float) (0.3 * std::sin (phase));
        sourceRight[(size_t) i] = (float) (0.3 * std::cos (phase));
    }

    for (auto _ : state)
    {
        // Processing overwrites the buffers, so each block is refilled from the sources.
        left = sourceLeft;
        right = sourceRight;

        // A new order is chosen only once the previous crossfade has ended, so one fade always
        // follows another. Stepping by 37 modulo numOrders gives a different order each time, as
        // long as numOrders is larger than 37.
        if (reorderEveryFade && ! engine.isCrossfading())
            settings.order = (settings.order + 37) % numOrders;

        engine.update (settings);
        // When the engine reports itself transparent, the block is skipped and never processed,
        // which is the case engineIdle's default settings are there to time.
        if (engine.isTransparent())
            engine.skip (blockSize);
        else
            engine.process (left.data(), stereo ? right.data() : nullptr, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Mono reports a single channel, so its per-sample-and-channel figure can be compared directly
    // with stereo.
    reportPerSampleAndChannel (state, blockSize, stereo ? 2 : 1);
}

void engineIdle (benchmark::State& state)
{
    // Value-initialised settings: no section is switched in.
    runBlocks (state, {}, false);
}
void engineEverySectionIn (benchmark::State& state)
{
    runBlocks (state, everySectionIn(), false);
}
void engineOrderCrossfade (benchmark::State& state)
{
    runBlocks (state, everySectionIn(), true);
}
void engineEverySectionInMono (benchmark::State& state)
{
    runBlocks (state, everySectionIn(), false, false);
}
} // namespace

BENCHMARK (engineIdle);
BENCHMARK (engineEverySectionIn);
BENCHMARK (engineOrderCrossfade);
BENCHMARK (engineEverySectionInMono);
