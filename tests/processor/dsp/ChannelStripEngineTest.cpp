/*
 * Drives ChannelStripEngine directly at 48 kHz on left and right float arrays. prepare applies
 * settings at once. update sets targets, which the next process calls ramp toward: input and fader
 * gains over 20 ms, section mixes over 10 ms. An order change crossfades over 20 ms between two
 * strips, and one further order can wait until the fade ends. The tests trace ramp values sample
 * by sample, check that cutting a block into chunks gives identical output, and check mono
 * processing with a null right channel.
 */
#include "processor/dsp/ChannelStripEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

// A two-channel test signal; the sine case puts a sine on the left and a cosine on the right so
// the channels differ.
struct Signal
{
    std::vector<float> left, right;

    explicit Signal (int n, float value = 0.0f) : left ((size_t) n, value), right ((size_t) n, value) {}

    static Signal sine (int n, double frequency = 220.0, double amplitude = 0.5)
    {
        Signal s (n);
        for (int i = 0; i < n; ++i)
        {
            s.left[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / rate));
            s.right[(size_t) i] = (float) (amplitude * std::cos (2.0 * M_PI * frequency * i / rate));
        }
        return s;
    }

    int size() const { return (int) left.size(); }
};

struct EngineFixture : ::testing::Test
{
    ChannelStripSettings settings;
    ChannelStripEngine engine;

    // Each test starts from a stereo engine prepared with default settings, changes fields of
    // settings, and passes them on with update.
    void SetUp() override { engine.prepare (rate, true, settings); }

    void run (Signal& s) { engine.process (s.left.data(), s.right.data(), s.size()); }

    void runFor (int n)
    {
        Signal s (n, 0.25f);
        run (s);
    }
};
} // namespace

// 960 samples is 20 ms at 48 kHz. The gain steps before each sample is scaled, so sample i holds 1
// + step·(i+1). The last sample is set to the target itself, about 1.995 for +6 dB, rather than
// the summed steps.
TEST_F (EngineFixture, InputGainRampsLinearlyAndLandsExactlyOnItsTarget)
{
    ASSERT_EQ (engine.getRampSamples(), 960);
    settings.inputDb = 6.0;
    engine.update (settings);

    Signal s (960, 1.0f);
    run (s);

    const double target = std::pow (10.0, 6.0 / 20.0);
    const double step = (target - 1.0) / 960.0;
    for (int i = 0; i < 959; ++i)
        EXPECT_NEAR (s.left[(size_t) i], 1.0 + step * (i + 1), 1.0e-6) << i;
    EXPECT_EQ (s.left.back(), (float) target);
    EXPECT_EQ (engine.getInputGain().current, target);
    EXPECT_EQ (engine.getInputGain().samplesLeft, 0);
}

// After 480 of 960 samples the gain is part way to +6 dB. The new target starts a full 960-sample
// ramp from there, with its step worked out from the reached value.
TEST_F (EngineFixture, ANewTargetHalfWayRestartsTheRampFromWhereItStands)
{
    settings.inputDb = 6.0;
    engine.update (settings);
    runFor (480);
    const double reached = engine.getInputGain().current;
    EXPECT_GT (reached, 1.0);

    settings.inputDb = 0.0;
    engine.update (settings);
    EXPECT_EQ (engine.getInputGain().samplesLeft, 960);
    EXPECT_DOUBLE_EQ (engine.getInputGain().step, (1.0 - reached) / 960.0);
    runFor (960);
    EXPECT_EQ (engine.getInputGain().current, 1.0);
}

// 0.75 is unity and 1.0 is +10 dB; positions above 1 hold +10 dB and negative ones are silent.
// 0.75·10^(-4/3) ≈ 0.0348 is where the gain reaches 1e-4 (-80 dB): a hair above gives 1e-4, while
// 0.0348 itself gives exactly 0.
TEST_F (EngineFixture, FaderGainFollowsTheFaderLaw)
{
    const struct
    {
        double position;
        double gain;
    } cases[] = {
        { 0.0, 0.0 },
        { 0.0348, 0.0 },
        { -1.0, 0.0 },
        { 0.75, 1.0 },
        { 1.0, std::pow (10.0, 0.5) },
        { 2.0, std::pow (10.0, 0.5) },
        { 0.75 * std::pow (10.0, -4.0 / 3.0) * 1.000001, 1.0e-4 },
    };
    for (const auto& c : cases)
    {
        settings.fader = c.position;
        // Re-preparing sets the fader gain at once, so no ramp sits between cases.
        engine.prepare (rate, true, settings);
        EXPECT_NEAR (engine.getFaderGain().current, c.gain, 1.0e-9) << c.position;

        Signal s (64, 0.5f);
        run (s);
        if (c.gain == 0.0)
        {
            EXPECT_EQ (s.left[10], 0.0f);
        }
    }
}

// With every section out, the output must match the input bit for bit.
TEST_F (EngineFixture, AnIdleStripIsTransparentAndBitIdentical)
{
    EXPECT_TRUE (engine.isTransparent());

    auto s = Signal::sine (1000);
    const auto original = s;
    run (s);
    EXPECT_EQ (s.left, original.left);
    EXPECT_EQ (s.right, original.right);

    // With nothing active an order change is taken at once, with no crossfade.
    settings.order = 57;
    engine.update (settings);
    EXPECT_FALSE (engine.isCrossfading());
    EXPECT_EQ (engine.heardStrip().orderIndex, 57);
    EXPECT_EQ (engine.heardStrip().permutation, orderTable[57]);
    EXPECT_TRUE (engine.isTransparent());
    run (s);
    EXPECT_EQ (s.left, original.left);
}

// Five samples first put the engine off a 32-sample control tick. A copy then processes the same
// 1000 samples as four chunks, and its output must match the single call's exactly. The phase ends
// at (5 + 1000) mod 32 = 13.
TEST_F (EngineFixture, LongBlocksAreCutIntoChunksThatKeepTheControlPhase)
{
    settings.gateIn = true;
    settings.inputDb = 3.0;
    engine.update (settings);
    runFor (5); // start off a tick boundary

    ChannelStripEngine chunked = engine;
    auto whole = Signal::sine (1000);
    auto pieces = whole;

    run (whole);
    int offset = 0;
    for (const int n : { 256, 256, 256, 232 })
    {
        chunked.process (pieces.left.data() + offset, pieces.right.data() + offset, n);
        offset += n;
    }
    EXPECT_EQ (whole.left, pieces.left);
    EXPECT_EQ (whole.right, pieces.right);
    EXPECT_EQ (engine.getControlPhase(), (5 + 1000) % 32);
    EXPECT_EQ (chunked.getControlPhase(), engine.getControlPhase());

    ChannelStripEngine idle;
    idle.prepare (rate, true, {});
    // skip advances the control phase without audio, reaching the same 13.
    idle.skip (5);
    idle.skip (1000);
    EXPECT_EQ (idle.getControlPhase(), 13);
}

// The gate makes the strip non-transparent, so the order change now crossfades: the newly active
// strip has order 5 while the other keeps 0.
TEST_F (EngineFixture, AnOrderChangeWithASectionInCrossfadesOverTwentyMilliseconds)
{
    settings.gateIn = true;
    engine.update (settings);
    runFor (480);

    settings.order = 5;
    engine.update (settings);
    ASSERT_TRUE (engine.isCrossfading());
    const int fadedIn = engine.getActiveStrip();
    EXPECT_EQ (engine.heardStrip().orderIndex, 5);
    EXPECT_EQ (engine.strip (1 - fadedIn).orderIndex, 0);

    runFor (100);
    // Position advances by 1/960 per sample, so 100 samples give 100/960.
    EXPECT_NEAR (engine.getCrossfadePosition(), 100.0 / 960.0, 1.0e-12);

    runFor (860);
    EXPECT_FALSE (engine.isCrossfading());
    EXPECT_EQ (engine.getCrossfadePosition(), 1.0);
}

TEST_F (EngineFixture, ChangesDuringACrossfadeWaitAndOnlyTheLastOneStays)
{
    settings.compIn = true;
    engine.update (settings);

    settings.order = 10;
    engine.update (settings);
    ASSERT_TRUE (engine.isCrossfading());

    settings.order = 20;
    engine.update (settings);
    settings.order = 30;
    engine.update (settings);
    // While a fade runs, the later order changes replace one another. Only 30 waits, and -1 means
    // none is waiting.
    EXPECT_EQ (engine.getPendingOrder(), 30);
    EXPECT_EQ (engine.heardStrip().orderIndex, 10);

    // 960 samples finish the first fade inside the fourth chunk; the waiting order starts
    // at the end of that chunk.
    runFor (900);
    EXPECT_EQ (engine.heardStrip().orderIndex, 10);
    runFor (100);
    EXPECT_TRUE (engine.isCrossfading());
    EXPECT_EQ (engine.heardStrip().orderIndex, 30);
    EXPECT_EQ (engine.getPendingOrder(), -1);
    EXPECT_EQ (engine.getCrossfadePosition(), 0.0);
}

// Asking again for the order being faded in clears the waiting 20, so only the 10 fade completes.
TEST_F (EngineFixture, ReturningToTheOrderBeingFadedInCancelsTheWaitingOne)
{
    settings.eqIn = true;
    settings.eqGain[1] = 3.0;
    engine.update (settings);

    settings.order = 10;
    engine.update (settings);
    settings.order = 20;
    engine.update (settings);
    ASSERT_EQ (engine.getPendingOrder(), 20);

    settings.order = 10;
    engine.update (settings);
    EXPECT_EQ (engine.getPendingOrder(), -1);

    runFor (2000);
    EXPECT_FALSE (engine.isCrossfading());
    EXPECT_EQ (engine.heardStrip().orderIndex, 10);
}

TEST_F (EngineFixture, SwitchingASectionFadesItsMixOverTenMilliseconds)
{
    settings.gateIn = true;
    engine.update (settings);
    runFor (240);
    // The gate mix moves 1/480 per sample, so 240 samples give 0.5.
    EXPECT_NEAR (engine.heardStrip().gate.mix, 0.5, 1.0e-9);
    runFor (240);
    EXPECT_NEAR (engine.heardStrip().gate.mix, 1.0, 1.0e-12);
    runFor (1); // summed steps may fall short of 1 by rounding; the next step lands
    EXPECT_EQ (engine.heardStrip().gate.mix, 1.0);

    settings.gateIn = false;
    engine.update (settings);
    // 481 samples, one more than the fade, so the switch-off lands exactly on 0 and the strip
    // counts as transparent again.
    runFor (481);
    EXPECT_TRUE (engine.heardStrip().gate.isFullyOff());
    EXPECT_TRUE (engine.isTransparent());
}

TEST_F (EngineFixture, PrepareAppliesEverythingAtOnce)
{
    settings.inputDb = -12.0;
    settings.fader = 0.5;
    settings.gateIn = true;
    engine.update (settings);
    settings.order = 7;
    engine.update (settings);
    settings.order = 8;
    engine.update (settings);
    runFor (300);
    ASSERT_TRUE (engine.isCrossfading());

    // Re-preparing in the middle of a fade at 96 kHz in mono must end the fade and take order 8,
    // the waiting one. It also resets the control phase, sets both gains with no ramp, and doubles
    // the ramp to 1920 samples (still 20 ms).
    engine.prepare (96000.0, false, settings);
    EXPECT_FALSE (engine.isCrossfading());
    EXPECT_EQ (engine.getPendingOrder(), -1);
    EXPECT_EQ (engine.getControlPhase(), 0);
    EXPECT_EQ (engine.getInputGain().samplesLeft, 0);
    EXPECT_EQ (engine.getFaderGain().samplesLeft, 0);
    EXPECT_EQ (engine.getInputGain().current, std::pow (10.0, -12.0 / 20.0));
    EXPECT_EQ (engine.heardStrip().orderIndex, 8);
    EXPECT_EQ (engine.heardStrip().gate.mix, 1.0);
    EXPECT_EQ (engine.getRampSamples(), 1920);
    EXPECT_FALSE (engine.isStereo());
}

TEST_F (EngineFixture, MonoProcessingLeavesNoRightChannelWork)
{
    settings.inputDb = 6.0;
    engine.prepare (rate, false, settings);
    Signal s (256, 0.5f);
    // A null right pointer is how mono is processed. The left channel has +6 dB (10^0.3) at once
    // from prepare, and the right array is never touched.
    engine.process (s.left.data(), nullptr, s.size());
    EXPECT_NEAR (s.left[100], 0.5 * std::pow (10.0, 0.3), 1.0e-6);
    EXPECT_EQ (s.right[100], 0.5f);
}
