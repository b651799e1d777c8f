#include "kit/PngDecode.h"
#include "resources/ResourceTable.h"

#include <benchmark/benchmark.h>

namespace
{
// Decoding the panel at 1x, the largest piece a face at 100 % draws, through the fast path
// (decodePng) and through libpng alone, which every piece took before.
template <juce::Image (*decoder) (const void*, size_t)>
void decodePanel (benchmark::State& state)
{
    int size = 0;
    const char* data = lookupResource ("panel1x_png", size);

    for (auto _ : state)
        benchmark::DoNotOptimize (decoder (data, static_cast<size_t> (size)));
}
BENCHMARK_TEMPLATE (decodePanel, ostrel::decodePng)->Name ("decodePng/panel1x")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (decodePanel, ostrel::decodePngWithLibpng)
    ->Name ("decodePngWithLibpng/panel1x")
    ->Unit (benchmark::kMillisecond);
} // namespace
