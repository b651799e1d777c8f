#pragma once

#include "bench/PerSampleAndChannel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

// Shared frame for section benchmarks: 48 kHz, stereo, 256-sample blocks, a fresh block of
// programme-like signal each time, and the cost reported per sample and channel.
namespace sectionbench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct StereoBlock
{
    std::array<double, blockSize> left {}, right {};
};

inline StereoBlock makeSource()
{
    StereoBlock b;
    unsigned noise = 22222;
    for (int i = 0; i < blockSize; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double n = ((double) noise / 4294967296.0 - 0.5) * 0.2;
        b.left[(size_t) i] = 0.6 * std::sin (0.057 * i) + n;
        b.right[(size_t) i] = 0.5 * std::sin (0.031 * i) - n;
    }
    return b;
}

// Runs one block per iteration: betweenBlocks (the engine's per-block apply, or whatever keeps
// the case going), then the section over a fresh copy of the source.
template <typename Section, typename BetweenBlocks>
void runBlocks (benchmark::State& state, Section& section, BetweenBlocks&& betweenBlocks)
{
    const StereoBlock source = makeSource();
    StereoBlock work;
    int phase = 0;
    for (auto _ : state)
    {
        work = source;
        betweenBlocks();
        section.process (work.left.data(), work.right.data(), blockSize, phase);
        phase = (phase + blockSize) % 32;
        benchmark::DoNotOptimize (work);
    }
    reportPerSampleAndChannel (state, blockSize);
}
} // namespace sectionbench
