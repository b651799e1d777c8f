#include "tests/editor/FaceFixture.h"
#include "tests/editor/WindowImage.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The face's cost over one second of its animation, as a window on screen would pay it: every
// tick at the rate the face asks for, then a paint of just the areas it asked to repaint into a
// picture kept between frames. The time per iteration is the time per second of animation.

namespace
{
struct Scene
{
    Scene (int width, int height, bool overheating)
    {
        face.show();
        face.editor->setSize (width, height);

        if (overheating)
        {
            face.setParameter ("drive_in", 1.0f);
            face.setParameter ("drive_stage", 2.0f);
        }

        face.tick (16.0);
        window = std::make_unique<facetest::WindowImage> (*face.editor);
    }

    // One second of ticks; with a toy, the vice plays over and over.
    int runOneSecond (bool toy)
    {
        int ticks = 0;

        for (double elapsed = 0.0; elapsed < 1000.0; ++ticks)
        {
            if (toy && ! vice.toy()->isPlaying())
                face.click (face.toyCentre (4));

            const double interval = face.editor->animationInterval();
            face.tick (interval);
            for (const auto& r : window->requested())
                repainted += static_cast<double> (r.getWidth()) * r.getHeight();
            window->paintRequested();
            elapsed += interval;
        }

        return ticks;
    }

    facetest::Face face;
    SectionPlate& vice = face.plate (4);
    std::unique_ptr<facetest::WindowImage> window;
    double repainted = 0.0;
};

void faceSecond (benchmark::State& state, bool overheating)
{
    Scene scene (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)), overheating);
    int ticks = 0;

    for (auto _ : state)
        ticks += scene.runOneSecond (overheating);

    state.counters["ticks_per_second"] = benchmark::Counter (static_cast<double> (ticks)
                                                             / static_cast<double> (state.iterations()));
    state.counters["repainted_px_per_tick"] = benchmark::Counter (scene.repainted / std::max (1, ticks));
}

// Idle: no audio, nothing touched; only the creature blinks, glances and sways.
void FaceIdle (benchmark::State& state)
{
    faceSecond (state, false);
}

// Drive stage 3 on, with a logo toy playing all the while.
void FaceStageThreeAndToy (benchmark::State& state)
{
    faceSecond (state, true);
}

BENCHMARK (FaceIdle)->Args ({ 634, 840 })->Args ({ 1268, 1680 })->Unit (benchmark::kMillisecond)->MinTime (5.0);
BENCHMARK (FaceStageThreeAndToy)
    ->Args ({ 634, 840 })
    ->Args ({ 1268, 1680 })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (5.0);
} // namespace
