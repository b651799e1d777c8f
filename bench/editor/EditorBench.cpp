#include "tests/editor/FaceFixture.h"

#include <benchmark/benchmark.h>

using namespace tarnwick;

namespace
{
// Opening and closing the face as a host does: construction, the first paint at the design
// size, destruction.
void openPaintAndClose (benchmark::State& state)
{
    TarnwickProcessor processor;
    juce::Image window (juce::Image::ARGB, 634, 840, true);

    for (auto _ : state)
    {
        auto editor = std::make_unique<TarnwickEditor> (processor);
        {
            juce::Graphics g (window);
            editor->paintEntireComponent (g, true);
        }
        editor.reset();
        benchmark::DoNotOptimize (window.getPixelAt (300, 400));
    }
}
BENCHMARK (openPaintAndClose)->Unit (benchmark::kMillisecond);

// One second of an idle, showing face: 30 ticks with no audio and nothing to move.
void idleSecondOfTicks (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs a display (run it under xvfb-run)");
        return;
    }

    facetest::Face face;
    face.show();
    // Showing, so each tick does its work; the face's own timer never fires, since nothing here
    // runs the message loop.

    for (auto _ : state)
        for (int tick = 0; tick < 30; ++tick)
            face.tick (1000.0 / 30.0);
}
BENCHMARK (idleSecondOfTicks)->Unit (benchmark::kMicrosecond);
} // namespace
