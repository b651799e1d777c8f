#include "processor/dsp/ChannelStrip.h"
#include "processor/dsp/GateSection.h"
#include "processor/dsp/MeterReadings.h"
#include "processor/dsp/ScalarMaths.h"

#include "tests/support/PreparedSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
ChannelStripSettings gateSettings (double thresholdDb = -40.0, double rangeDb = 40.0, double attackMs = 1.0,
                                   double holdMs = 10.0, double releaseMs = 50.0)
{
    ChannelStripSettings s;
    s.gateIn = true;
    s.gateThr = thresholdDb;
    s.gateRange = rangeDb;
    s.gateAtt = attackMs;
    s.gateHold = holdMs;
    s.gateRel = releaseMs;
    return s;
}

GateSection makeGate (const ChannelStripSettings& s, double fs = 48000.0)
{
    return preparedSection<GateSection> (fs, s);
}

// Runs n samples of a constant level on both channels (or the left alone) and returns the last left output.
double feed (GateSection& gate, double level, int n, bool stereo = true)
{
    double last = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double l = level, r = level;
        gate.process (&l, stereo ? &r : nullptr, 1, 0);
        last = l;
    }
    return last;
}
} // namespace

// Opens at the threshold, holds open down to 4 dB below it, and a closed gate ignores the band between.
TEST (GateSection, OpensAtTheThresholdAndClosesFourDecibelsLower)
{
    struct Case
    {
        bool startOpen;
        double levelDb;
        bool openAfter;
    };
    const Case cases[] = {
        { false, -40.0, true },  // exactly the threshold opens
        { false, -40.1, false }, // just below stays closed
        { false, -42.0, false }, // inside the hysteresis band a closed gate stays closed
        { true, -42.0, true },   // ... and an open one stays open
        { true, -43.9, true },
        { true, -44.2, false }, // below the close threshold it closes once the hold has run out
    };

    for (const auto& c : cases)
    {
        auto gate = makeGate (gateSettings (-40.0, 40.0, 1.0, 10.0, 50.0));
        if (c.startOpen)
        {
            feed (gate, dbToGain (-20.0), 100);
            feed (gate, 0.0, 1); // let the detector fall back to the steady level from the next sample
        }
        feed (gate, dbToGain (c.levelDb), 48000); // one second: far beyond the 10 ms hold
        EXPECT_EQ (gate.isOpen, c.openAfter) << "start open " << c.startOpen << ", level " << c.levelDb << " dB";
        EXPECT_NEAR (gate.gain, c.openAfter ? 1.0 : gate.floor, 1.0e-12);
    }
}

TEST (GateSection, AttackRisesInAStraightLineFromTheFloor)
{
    // Range 40 dB, attack 1 ms: 48 equal steps from 0.01 to 1.
    auto gate = makeGate (gateSettings (-40.0, 40.0, 1.0));
    ASSERT_DOUBLE_EQ (gate.gain, 0.01);
    const double step = 0.99 / 48.0;
    for (int k = 1; k <= 48; ++k)
    {
        double l = 0.5, r = 0.5;
        gate.process (&l, &r, 1, 0);
        EXPECT_NEAR (gate.gain, std::min (0.01 + k * step, 1.0), 1.0e-12) << k;
        EXPECT_DOUBLE_EQ (l, 0.5 * gate.gain);
    }
    EXPECT_EQ (gate.gain, 1.0);
}

// The hold counts samples from the first one on which the detector is below the close threshold;
// the release starts on the sample after the last held one.
TEST (GateSection, HoldKeepsTheGateOpenForItsLengthInSamples)
{
    for (const double holdMs : { 0.0, 2.5, 10.0 })
    {
        auto gate = makeGate (gateSettings (-40.0, 40.0, 1.0, holdMs, 50.0));
        const int holdSamples = (int) std::lround (holdMs * 48.0);
        ASSERT_EQ (gate.holdSamples, holdSamples);

        feed (gate, 0.5, 200);
        ASSERT_EQ (gate.gain, 1.0);

        int heldBelow = 0;
        for (int i = 0; i < 48000 && gate.isOpen; ++i)
        {
            feed (gate, 0.0, 1);
            if (gate.isOpen && gate.detector < gate.closeThreshold)
                ++heldBelow;
        }
        EXPECT_FALSE (gate.isOpen);
        EXPECT_EQ (heldBelow, holdSamples) << holdMs << " ms";
        EXPECT_LT (gate.gain, 1.0); // the release has begun on the closing sample
    }
}

TEST (GateSection, ReleaseFallsByTheRangeInTheReleaseTime)
{
    // Range 80 dB, release 5 ms at 48 kHz: from 1 to 10^-4 in 240 samples.
    auto gate = makeGate (gateSettings (-20.0, 80.0, 1.0, 0.0, 5.0));
    feed (gate, 1.0, 100);
    ASSERT_EQ (gate.gain, 1.0);

    // Silence: the detector takes a while to fall below the close threshold; count from the close.
    while (gate.isOpen)
        feed (gate, 0.0, 1);
    int samples = 1; // the closing sample already took the first step
    while (gate.gain > gate.floor * (1.0 + 1.0e-9))
    {
        feed (gate, 0.0, 1);
        ++samples;
    }
    EXPECT_EQ (samples, 240);
    EXPECT_NEAR (gate.gain, 1.0e-4, 1.0e-15);

    feed (gate, 0.0, 100);
    EXPECT_EQ (gate.gain, gate.floor); // never below the floor
}

TEST (GateSection, RangeZeroLeavesTheSignalUntouched)
{
    auto gate = makeGate (gateSettings (-30.0, 0.0, 0.1, 0.0, 5.0));
    std::vector<double> left (16384), right (16384);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Bursts above and gaps below the threshold, so the gate opens and closes.
        const double envelope = (i / 4096) % 2 == 0 ? 0.5 : 0.001;
        left[i] = envelope * std::sin (0.05 * (double) i);
        right[i] = envelope * std::cos (0.03 * (double) i);
    }
    auto l = left, r = right;
    bool opened = false, closed = false;
    for (size_t i = 0; i < l.size(); i += 64)
    {
        gate.process (l.data() + i, r.data() + i, 64, 0);
        opened = opened || gate.isOpen;
        closed = closed || ! gate.isOpen;
    }
    EXPECT_TRUE (opened && closed);
    EXPECT_EQ (l, left);
    EXPECT_EQ (r, right);
}

TEST (GateSection, MonoDetectsOnTheLeftChannel)
{
    // In mono a quiet left keeps the gate closed; in stereo a loud right opens it for both.
    auto mono = makeGate (gateSettings());
    feed (mono, 0.001, 1000, false);
    EXPECT_FALSE (mono.isOpen);
    feed (mono, 0.5, 10, false);
    EXPECT_TRUE (mono.isOpen);

    auto stereo = makeGate (gateSettings());
    for (int i = 0; i < 1000; ++i)
    {
        double l = 0.001, r = 0.5;
        stereo.process (&l, &r, 1, 0);
    }
    EXPECT_TRUE (stereo.isOpen);
    EXPECT_EQ (stereo.gain, 1.0);
}

// Out, faded and cleared by the strip, then in again: closed at the floor of the new settings.
TEST (GateSection, SwitchedInFromFullyOffStartsClosedAtTheFloor)
{
    ChannelStrip strip;
    strip.prepare (48000.0);
    auto s = gateSettings (-40.0, 40.0);
    strip.apply (s, true);
    strip.settle();

    std::vector<double> l (256, 0.5), r (256, 0.5);
    strip.process (l.data(), r.data(), 256, 0);
    ASSERT_TRUE (strip.gate.isOpen);

    s.gateIn = false;
    strip.apply (s, false);
    for (int i = 0; i < 2; ++i) // 10 ms = 480 samples of fade
    {
        std::fill (l.begin(), l.end(), 0.5);
        strip.process (l.data(), r.data(), 256, 0);
    }
    ASSERT_TRUE (strip.gate.isFullyOff());
    EXPECT_EQ (strip.gate.gain, strip.gate.floor);
    EXPECT_FALSE (strip.gate.isOpen);

    s.gateIn = true;
    s.gateRange = 60.0;
    strip.apply (s, false);
    EXPECT_FALSE (strip.gate.isOpen);
    EXPECT_EQ (strip.gate.detector, 0.0);
    EXPECT_DOUBLE_EQ (strip.gate.gain, 0.001);

    // It fades in over 10 ms from the dry signal, not with a glide from old settings.
    double x = 0.001, y = 0.001;
    strip.gate.process (&x, &y, 1, 0);
    EXPECT_NEAR (x, 0.001 + (0.001 * 0.001 - 0.001) / 480.0, 1.0e-15);
}

TEST (GateSection, SettingsAreClampedToTheirRanges)
{
    auto gate = makeGate (gateSettings (std::nan (""), 200.0, 0.0, -3.0, 1.0e9));
    EXPECT_DOUBLE_EQ (gate.openThreshold, 1.0e-4); // -80 dB
    EXPECT_DOUBLE_EQ (gate.closeThreshold, dbToGain (-84.0));
    EXPECT_DOUBLE_EQ (gate.floor, 1.0e-4);                    // 80 dB
    EXPECT_DOUBLE_EQ (gate.attackStep, (1.0 - 1.0e-4) / 4.8); // 0.1 ms
    EXPECT_EQ (gate.holdSamples, 0);
    EXPECT_DOUBLE_EQ (gate.releaseFactor, std::pow (10.0, -80.0 / 96000.0 / 20.0)); // 2000 ms

    // An attack shorter than a sample still takes one whole sample.
    auto fast = makeGate (gateSettings (-40.0, 40.0, 0.1), 8000.0);
    EXPECT_DOUBLE_EQ (fast.attackStep, 0.99);
}

// The meter reads the applied gain and a 100 ms peak envelope of the input.
TEST (GateSection, ExposesGainAndSlowEnvelopeForTheMeter)
{
    auto gate = makeGate (gateSettings (-40.0, 30.0));
    double l = 0.5, r = -0.8;
    gate.process (&l, &r, 1, 0);
    EXPECT_EQ (gate.slowEnvelope, 0.8);
    EXPECT_DOUBLE_EQ (l, 0.5 * gate.gain);

    feed (gate, 0.0, 4800);
    EXPECT_NEAR (gate.slowEnvelope, 0.8 * std::exp (-1.0), 1.0e-9);

    // A closed gate at -50 dB input shows its whole range on the gate meter.
    ChannelStrip strip;
    strip.prepare (48000.0);
    strip.apply (gateSettings (-40.0, 30.0), true);
    strip.settle();
    std::vector<double> a (256, dbToGain (-50.0)), b = a;
    strip.process (a.data(), b.data(), 256, 0);
    EXPECT_DOUBLE_EQ (strip.gate.gain, dbToGain (-30.0));
    EXPECT_NEAR (readMeters (strip).gateGainReductionDb, -30.0f, 1.0e-4f);
}
