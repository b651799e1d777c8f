#include "bench/processor/SectionBench.h"
#include "processor/dsp/FilterSection.h"

using namespace tarnwick;

namespace
{
using namespace sectionbench;

ChannelStripSettings filterSettings (double hpf, double lpf)
{
    ChannelStripSettings s;
    s.filtIn = true;
    s.hpf = hpf;
    s.lpf = lpf;
    return s;
}

FilterSection liveFilters (const ChannelStripSettings& settings)
{
    FilterSection section;
    section.prepare (sampleRate);
    section.apply (settings, true);
    section.settle();
    return section;
}

// Both filters in at fixed cut-offs, with the per-block apply (and its designs).
void filtersSteady (benchmark::State& state)
{
    const auto settings = filterSettings (80.0, 12000.0);
    auto section = liveFilters (settings);
    runBlocks (state, section, [&] { section.apply (settings, false); });
}

// Both cut-offs gliding all the time: a redesign of each filter at every control tick.
void filtersGliding (benchmark::State& state)
{
    const ChannelStripSettings ends[] = { filterSettings (80.0, 12000.0), filterSettings (400.0, 3000.0) };
    auto section = liveFilters (ends[0]);
    int which = 0;
    runBlocks (state, section,
               [&]
               {
                   if (section.hpFilter.logFreq.ticksLeft == 0)
                       which ^= 1;
                   section.apply (ends[which], false);
               });
}
} // namespace

BENCHMARK (filtersSteady);
BENCHMARK (filtersGliding);
