#pragma once

#include <benchmark/benchmark.h>

// Reports a benchmark's cost as time per sample and channel, the unit every benchmark here uses.
inline void reportPerSampleAndChannel (benchmark::State& state, int samplesPerIteration, int channels = 2)
{
    state.counters["per_sample_channel"] = benchmark::Counter ((double) samplesPerIteration * channels,
                                                               benchmark::Counter::kIsIterationInvariantRate
                                                                   | benchmark::Counter::kInvert);
}
