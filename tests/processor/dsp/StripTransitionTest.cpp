#include "processor/dsp/ChannelStripEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace tarnwick;

// The whole strip through every section switch and order change, in every order: nothing may
// click, nothing may turn non-finite, and once everything is out again the strip is exact.

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 256;
constexpr double amplitude = 0.25; // -12 dBFS
constexpr double frequency = 50.0; // a low sine: its own sample-to-sample steps are small

ChannelStripSettings allOut (int order)
{
    ChannelStripSettings s;
    s.order = order;

    s.drive = 30.0;
    s.driveStage = 2;
    s.hpf = 80.0;
    s.lpf = 12000.0;
    s.gateThr = -50.0;
    s.eqGain[0] = 4.0;
    s.eqGain[1] = -3.0;
    s.eqGain[2] = 3.0;
    s.eqGain[3] = -4.0;
    s.eqHfBell = true;
    s.compThr = -20.0;
    s.compRatio = 4.0;
    s.compAuto = true;
    return s;
}

void setSection (ChannelStripSettings& s, int section, bool in)
{
    switch (section)
    {
        case 0: s.driveIn = in; break;
        case 1: s.filtIn = in; break;
        case 2: s.gateIn = in; break;
        case 3: s.eqIn = in; break;
        case 4: s.compIn = in; break;
        default: break;
    }
}

// A stereo sine fed block by block; remembers the last output so that steps across block
// borders count too.
struct StripRun
{
    explicit StripRun (const ChannelStripSettings& s) { engine.prepare (fs, true, s); }

    // Processes one block; returns false when the output was not bit-identical to the input.
    bool block (const ChannelStripSettings& s)
    {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const double t = (double) position / fs;
            inL[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * t));
            inR[(size_t) i] = (float) (-0.8 * amplitude * std::sin (2.0 * M_PI * frequency * t));
        }
        outL = inL;
        outR = inR;

        engine.update (s);
        engine.process (outL.data(), outR.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            for (auto [y, last] : { std::pair { outL[(size_t) i], &lastL }, std::pair { outR[(size_t) i], &lastR } })
            {
                if (! std::isfinite (y))
                    ++nonFinite;
                maxStep = std::max (maxStep, (double) std::abs (y - *last));
                *last = y;
            }
        }
        return std::memcmp (outL.data(), inL.data(), sizeof (float) * blockSize) == 0
               && std::memcmp (outR.data(), inR.data(), sizeof (float) * blockSize) == 0;
    }

    ChannelStripEngine engine;
    std::vector<float> inL = std::vector<float> (blockSize), inR = inL, outL = inL, outR = inL;
    long long position = 0;
    float lastL = 0.0f, lastR = 0.0f;
    double maxStep = 0.0;
    int nonFinite = 0;
};

// The largest step of the strip's output with sections held steadily in: all five, and each
// alone. Whatever the sections do to the sine, switching them must not add steps beyond it.
double steadyStep()
{
    double step = amplitude * 2.0 * M_PI * frequency / fs; // the sine's own
    for (int section = -1; section < 5; ++section)
    {
        auto s = allOut (0);
        for (int k = 0; k < 5; ++k)
            setSection (s, k, section < 0 || k == section);
        StripRun run (s);
        for (int b = 0; b < 100; ++b)
            run.block (s);
        step = std::max (step, run.maxStep);
    }
    return step;
}
} // namespace

TEST (StripTransitions, everySwitchAndOrderChangeIsClickFreeInEveryOrder)
{
    // Headroom over the steady steps for the 10 ms fades and 20 ms crossfades between states
    // that differ in gain; a switch without a fade steps by the whole difference, far above.
    const double limit = 2.0 * steadyStep() + 0.005;

    for (int order = 0; order < 120; ++order)
    {
        auto s = allOut (order);
        StripRun run (s);

        int b = 0;
        for (; b < 2; ++b)
            run.block (s);

        for (int section = 0; section < 5; ++section)
        {
            setSection (s, section, true);
            run.block (s);
            run.block (s);
            b += 2;
        }

        // Order changes with everything in: one crossfade, a change arriving during it, and a
        // return to the first order after.
        s.order = 119 - order;
        for (int i = 0; i < 2; ++i)
            run.block (s);
        s.order = (order + 60) % 120;
        for (int i = 0; i < 6; ++i)
            run.block (s);
        s.order = order;
        for (int i = 0; i < 8; ++i)
            run.block (s);
        EXPECT_FALSE (run.engine.isCrossfading()) << order;

        for (int section = 0; section < 5; ++section)
        {
            setSection (s, section, false);
            run.block (s);
            run.block (s);
        }
        for (int i = 0; i < 8; ++i)
            run.block (s);

        EXPECT_TRUE (run.engine.isTransparent()) << order;
        EXPECT_TRUE (run.block (s)) << "not bit-identical once everything is out, order " << order;

        EXPECT_EQ (run.nonFinite, 0) << order;
        EXPECT_LE (run.maxStep, limit) << order;
    }
}

// Each section switched on its own, in and out, while every other one runs.
TEST (StripTransitions, switchingOneSectionAmongTheOthersIsClickFree)
{
    const double limit = 2.0 * steadyStep() + 0.005;

    for (int section = 0; section < 5; ++section)
    {
        auto s = allOut (7);
        for (int k = 0; k < 5; ++k)
            setSection (s, k, true);
        StripRun run (s);
        for (int cycle = 0; cycle < 6; ++cycle)
        {
            setSection (s, section, cycle % 2 == 0 ? false : true);
            for (int i = 0; i < 3 + cycle; ++i) // switch at varying distances, some mid-fade
                run.block (s);
        }
        EXPECT_EQ (run.nonFinite, 0) << section;
        EXPECT_LE (run.maxStep, limit) << section;
    }
}
