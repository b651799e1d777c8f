#include "processor/dsp/ChannelStripEngine.h"
#include "tests/processor/dsp/reference/ScalarStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tarnwick;

// The strip, both channels computed together in SIMD registers (and mono on its plain path), against
// the frozen channel-by-channel reference: over 10 s of noise and sweeps that peak near 0 dBFS,
// with every section in, the two may differ only by the rounding of the transcendental functions,
// that is by less than -140 dBFS on any sample.

namespace
{
constexpr double fs = 48000.0;
constexpr int totalSamples = 10 * 48000;
constexpr double tolerance = 1.0e-7; // -140 dBFS
constexpr int blockSizes[] = { 256, 100, 512, 37, 1000, 64 };

struct Signal
{
    std::vector<float> left, right;
};

// Exponential sweeps (up on the left, down on the right) under noise, with a level that steps
// between loud, moderate and almost silent every 700 ms, so the gate and the compressor keep
// moving; clipped just below full scale.
Signal makeSignal()
{
    Signal s { std::vector<float> (totalSamples), std::vector<float> (totalSamples) };
    const double duration = totalSamples / fs;
    const double k = std::log (1000.0) / duration; // 20 Hz to 20 kHz
    const double levels[] = { 1.0, 0.3, 0.001, 0.7, 0.05 };
    unsigned noise = 12345u;
    auto white = [&noise]
    {
        noise = noise * 1664525u + 1013904223u;
        return (double) noise / 4294967296.0 * 2.0 - 1.0;
    };

    for (int i = 0; i < totalSamples; ++i)
    {
        const double t = i / fs;
        const double level = levels[(size_t) (t / 0.7) % std::size (levels)];
        const double up = std::sin (2.0 * M_PI * 20.0 * (std::exp (k * t) - 1.0) / k);
        const double down = std::sin (2.0 * M_PI * 20000.0 * (1.0 - std::exp (-k * t)) / k);
        s.left[(size_t) i] = (float) std::clamp (level * (0.65 * up + 0.34 * white()), -0.999, 0.999);
        s.right[(size_t) i] = (float) std::clamp (level * (0.6 * down + 0.39 * white()), -0.999, 0.999);
    }
    return s;
}

ChannelStripSettings everySectionIn (int stage, int order)
{
    ChannelStripSettings s;
    s.fader = 0.35; // about -20 dB: the output stays within full scale, where a float step is below -140 dBFS
    s.order = order;
    s.driveIn = s.filtIn = s.gateIn = s.eqIn = s.compIn = true;
    s.drive = 60.0;
    s.driveStage = stage;
    s.hpf = 80.0;
    s.lpf = 12000.0;
    s.gateThr = -40.0;
    s.gateHold = 5.0;
    s.gateRel = 50.0;
    s.eqGain[0] = 4.0;
    s.eqGain[1] = -3.0;
    s.eqGain[2] = 5.0;
    s.eqGain[3] = -6.0;
    s.compThr = -24.0;
    s.compRatio = 4.0;
    s.compAuto = true;
    return s;
}

// Changes the settings at given sample positions: (settings, sample index).
using Automation = std::function<void (ChannelStripSettings&, int)>;

struct Case
{
    std::string name;
    ChannelStripSettings settings;
    Automation automation;
};

// Runs both engines block by block and returns the largest difference on any sample.
double largestDifference (const Case& c, const Signal& signal, bool stereo)
{
    ChannelStripEngine engine;
    scalarref::Engine reference;
    auto settings = c.settings;
    engine.prepare (fs, stereo, settings);
    reference.prepare (fs, stereo, settings);

    std::vector<float> outL = signal.left, outR = signal.right;
    std::vector<float> refL = signal.left, refR = signal.right;

    double worst = 0.0;
    int pos = 0;
    for (int b = 0; pos < totalSamples; ++b)
    {
        const int n = std::min (blockSizes[(size_t) b % std::size (blockSizes)], totalSamples - pos);
        if (c.automation)
            c.automation (settings, pos);
        engine.update (settings);
        reference.update (settings);

        const auto p = (size_t) pos;
        engine.process (&outL[p], stereo ? &outR[p] : nullptr, n);
        reference.process (&refL[p], stereo ? &refR[p] : nullptr, n);
        for (size_t i = p; i < p + (size_t) n; ++i)
        {
            worst = std::max (worst, (double) std::abs (outL[i] - refL[i]));
            if (stereo)
                worst = std::max (worst, (double) std::abs (outR[i] - refR[i]));
        }
        pos += n;
    }
    return worst;
}

// Switches at the first block that starts at or after the given time.
bool reached (int pos, double seconds, int& done, int step)
{
    if (done >= step || pos < (int) (seconds * fs))
        return false;
    done = step;
    return true;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (int stage = 0; stage < 3; ++stage)
        all.push_back ({ "stage " + std::to_string (stage + 1) + ", order 0", everySectionIn (stage, 0), {} });

    all.push_back ({ "stage 3, order 37", everySectionIn (2, 37), {} });
    all.push_back ({ "stage 1, order 119", everySectionIn (0, 119), {} });

    // Order changes: one during a running crossfade (left pending), one back to the order being
    // faded in, then more.
    all.push_back ({ "reorder crossfades", everySectionIn (1, 0),
                     [done = 0] (ChannelStripSettings& s, int pos) mutable
                     {
                         const int orders[] = { 37, 90, 119, 0, 64 };
                         const double times[] = { 1.0, 1.005, 3.0, 3.01, 6.0 };
                         for (int k = 0; k < 5; ++k)
                             if (reached (pos, times[k], done, k + 1))
                                 s.order = orders[k];
                     } });

    // Everything that glides or crossfades inside the sections: stage changes, a shelf/bell
    // switch, cut-off and gain glides, a band to 0 dB and back, sections out and in again.
    all.push_back ({ "automation", everySectionIn (0, 23),
                     [done = 0] (ChannelStripSettings& s, int pos) mutable
                     {
                         int step = 0;
                         auto at = [&] (double t) { return reached (pos, t, done, ++step); };
                         if (at (0.5))
                             s.driveStage = 2;
                         if (at (0.51))
                             s.driveStage = 1; // during the stage crossfade: waits
                         if (at (1.2))
                             s.eqLfBell = true;
                         if (at (1.6))
                             s.hpf = 900.0, s.lpf = 3000.0;
                         if (at (2.0))
                             s.drive = 95.0, s.eqFreq[1] = 2000.0;
                         if (at (2.5))
                             s.eqGain[2] = 0.0;
                         if (at (3.0))
                             s.gateIn = false, s.eqHfBell = true;
                         if (at (3.5))
                             s.gateIn = true, s.eqGain[2] = -8.0;
                         if (at (4.0))
                             s.driveIn = false, s.compAuto = false;
                         if (at (4.6))
                             s.driveIn = true, s.driveStage = 0, s.compAuto = true;
                         if (at (5.2))
                             s.filtIn = false, s.compMakeup = 4.0;
                         if (at (5.8))
                             s.filtIn = true, s.hpf = 20.0;
                         if (at (6.5))
                             s.lpf = 25000.0, s.compRatio = 12.0, s.compAtt = 0.3;
                         if (at (7.0))
                             s.drive = 10.0, s.eqIn = false;
                         if (at (7.5))
                             s.eqIn = true, s.driveStage = 2;
                         if (at (8.0))
                             s.inputDb = 6.0, s.order = 101;
                     } });
    return all;
}

TEST (VectorEquivalence, stereoStaysWithin140DbOfTheChannelByChannelReference)
{
    const auto signal = makeSignal();
    for (const auto& c : cases())
        EXPECT_LE (largestDifference (c, signal, true), tolerance) << c.name;
}

TEST (VectorEquivalence, monoStaysWithin140DbOfTheReference)
{
    const auto signal = makeSignal();
    for (const auto& c : cases())
        EXPECT_LE (largestDifference (c, signal, false), tolerance) << c.name;
}
} // namespace
