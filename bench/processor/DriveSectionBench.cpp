#include "bench/processor/SectionBench.h"
#include "processor/dsp/DriveSection.h"

using namespace tarnwick;

namespace
{
using namespace sectionbench;

DriveSection liveDrive (int stage)
{
    ChannelStripSettings settings;
    settings.driveIn = true;
    settings.drive = 70.0;
    settings.driveStage = stage;
    DriveSection section;
    section.prepare (sampleRate);
    section.apply (settings, true);
    section.settle();
    return section;
}

// One stage steadily heard; the range argument is the stage index.
void driveStage (benchmark::State& state)
{
    const int stage = (int) state.range (0);
    auto section = liveDrive (stage);
    ChannelStripSettings settings;
    settings.driveIn = true;
    settings.drive = 70.0;
    settings.driveStage = stage;
    runBlocks (state, section, [&] { section.apply (settings, false); });
    state.SetLabel ("stage " + std::to_string (stage + 1));
}

// Two stages computed at once, as for the 20 ms of a stage change.
void driveStageCrossfade (benchmark::State& state)
{
    auto section = liveDrive (2);
    section.prevStage = 0;
    runBlocks (state, section, [&] { section.stageMix = 0.0; });
    state.SetLabel ("stage 1 to 3");
}
} // namespace

BENCHMARK (driveStage)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (driveStageCrossfade);
