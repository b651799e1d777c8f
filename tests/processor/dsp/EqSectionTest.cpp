/*
 * Tests a four-band equaliser whose bands run as state-variable filter sections: LF and HF as
 * shelves or bells, LMF and HMF as bells. Settings come from eqSettings. run applies them before
 * every block and carries a phase modulo 32 as the section's control position. gainDbAt measures
 * the response through the DFT of an impulse response, and maxPoleRadius recovers the poles from
 * the stored coefficients. Each band keeps two coefficient slots, with slot, prevSlot and slotMix
 * driving a crossfade between shelf and bell. Expected coefficients are rebuilt with
 * designSecondOrder and toSvfCoefficients and compared bit for bit, so the test helpers must
 * follow the section's own rules (bellQ, clamping).
 */
#include "processor/dsp/EqSection.h"

#include "processor/dsp/ScalarMaths.h"
#include "tests/support/PreparedSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace tarnwick;

namespace
{
using Complex = std::complex<double>;
// These indices select entries of eqFreq, eqGain and EqSection::bands.
enum Band
{
    lf,
    lmf,
    hmf,
    hf
};

struct BandSetting
{
    int band;
    double freq;
    double gainDb;
    // eqSettings reads this flag for LF and HF only; LMF and HMF are always bells.
    bool bell = false; // LF and HF only
};

// Bands that are not listed keep the ChannelStripSettings defaults, which these tests treat as 0
// dB.
ChannelStripSettings eqSettings (std::initializer_list<BandSetting> bands)
{
    ChannelStripSettings s;
    s.eqIn = true;
    for (const auto& b : bands)
    {
        s.eqFreq[b.band] = b.freq;
        s.eqGain[b.band] = b.gainDb;
        if (b.band == lf)
            s.eqLfBell = b.bell;
        if (b.band == hf)
            s.eqHfBell = b.bell;
    }
    return s;
}

EqSection makeEq (const ChannelStripSettings& s, double fs = 48000.0)
{
    return preparedSection<EqSection> (fs, s);
}

// Runs a whole buffer through the section in blocks, applying the settings before each block.
void run (EqSection& eq, const ChannelStripSettings& s, std::vector<double>& left, std::vector<double>* right,
          int& phase, int block = 256)
{
    // Calling apply before every block follows how the section is driven in use; a change in `s`
    // is picked up at the next block boundary.
    for (size_t start = 0; start < left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - start);
        eq.apply (s, false);
        eq.process (left.data() + start, right != nullptr ? right->data() + start : nullptr, n, phase);
        phase = (phase + n) % 32;
    }
}

// The same seed gives the same sequence, so a noise input can be rebuilt for a reference model.
std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// The section's gain in dB at f, from the discrete Fourier transform of its impulse response.
double gainDbAt (EqSection eq, double f)
{
    std::vector<double> h (1 << 15, 0.0);
    h[0] = 1.0;
    eq.process (h.data(), nullptr, (int) h.size(), 0);
    Complex sum = 0.0;
    const double w = 2.0 * pi * f / eq.sampleRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);
    return 20.0 * std::log10 (std::abs (sum));
}

// Largest pole radius of a state-variable section, from its denominator
// (1 + g(g + k)) + 2(g² − 1)·z⁻¹ + (1 − gk + g²)·z⁻².
double maxPoleRadius (const SvfCoefficients& c)
{
    // From a1 = 1/(1 + g(g + k)) and a2 = g·a1, g is a2/a1 and k follows from 1/a1. Dividing by d0
    // makes the denominator z² + p·z + s, whose roots are (−p ± √(p² − 4s))/2; the complex square
    // root covers complex pole pairs.
    const double g = c.a2 / c.a1;
    const double k = (1.0 / c.a1 - 1.0 - g * g) / g;
    const double d0 = 1.0 + g * (g + k);
    const Complex p = 2.0 * (g * g - 1.0) / d0, s = (1.0 - g * k + g * g) / d0;
    const Complex d = std::sqrt (p * p - 4.0 * s);
    return std::max (std::abs ((-p + d) / 2.0), std::abs ((-p - d) / 2.0));
}

bool sameCoefficients (const SvfCoefficients& a, const SvfCoefficients& b)
{
    // Equality is exact with no tolerance, because the tests expect the section to store exactly
    // what the plain design gives.
    return a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3 && a.m0 == b.m0 && a.m1 == b.m1 && a.m2 == b.m2
           && a.identity == b.identity;
}

double bellQ (double gainDb)
{
    // |gain| is capped at 15 dB: 15 dB gives 2.0, 7.5 dB gives 1.2 and 0.75 dB gives 0.48. A cut
    // and a boost of the same size therefore get the same Q.
    return 0.4 + 1.6 * std::min (std::abs (gainDb), 15.0) / 15.0;
}
} // namespace

// Bells reach their gain at the centre; shelves half of it, in dB, at their corner.
TEST (EqSection, GainAtTheCentreFrequencyOfEachBandKind)
{
    struct Case
    {
        BandSetting band;
        double fs;
        double expectedDb;
    };
    // Shelf cases expect half the gain in dB (12 → 6) and bell cases expect the full gain. The
    // cases cover 44.1, 48 and 96 kHz.
    const Case cases[] = {
        { { lf, 100.0, 12.0 }, 48000.0, 6.0 },        { { lf, 100.0, -12.0 }, 48000.0, -6.0 },
        { { lf, 250.0, 9.0, true }, 48000.0, 9.0 },   { { lmf, 1000.0, -9.0 }, 48000.0, -9.0 },
        { { lmf, 700.0, 15.0 }, 44100.0, 15.0 },      { { hmf, 2500.0, 15.0 }, 48000.0, 15.0 },
        { { hmf, 5000.0, -4.0 }, 44100.0, -4.0 },     { { hf, 8000.0, 10.0 }, 48000.0, 5.0 },
        { { hf, 6000.0, -15.0 }, 44100.0, -7.5 },     { { hf, 8000.0, -12.0, true }, 48000.0, -12.0 },
        { { hf, 12000.0, 6.0, true }, 96000.0, 6.0 },
    };
    for (const auto& c : cases)
    {
        const auto eq = makeEq (eqSettings ({ c.band }), c.fs);
        EXPECT_NEAR (gainDbAt (eq, c.band.freq), c.expectedDb, 0.01)
            << "band " << c.band.band << " at " << c.band.freq << " Hz, " << c.band.gainDb << " dB, fs " << c.fs;
    }
}

// The bell narrows as its gain grows, the same for a cut as for a boost; shelves keep q = 1/√2.
TEST (EqSection, BellQFollowsTheGainAndShelvesKeepTheirs)
{
    EXPECT_DOUBLE_EQ (bellQ (15.0), 2.0);
    EXPECT_DOUBLE_EQ (bellQ (-7.5), 1.2);
    EXPECT_DOUBLE_EQ (bellQ (0.75), 0.48);

    struct Case
    {
        BandSetting band;
        PrototypeKind kind;
        double q;
    };
    const Case cases[] = {
        { { lmf, 1000.0, 15.0 }, PrototypeKind::bell, 2.0 },
        { { lmf, 1000.0, 7.5 }, PrototypeKind::bell, 1.2 },
        { { lmf, 1000.0, -7.5 }, PrototypeKind::bell, 1.2 },
        { { hmf, 3000.0, 0.75 }, PrototypeKind::bell, bellQ (0.75) },
        { { lf, 200.0, 4.0, true }, PrototypeKind::bell, bellQ (4.0) },
        { { lf, 200.0, 4.0 }, PrototypeKind::lowShelf, 0.7071067811865476 },
        { { hf, 5000.0, -9.0 }, PrototypeKind::highShelf, 0.7071067811865476 },
    };
    for (const auto& c : cases)
    {
        const auto eq = makeEq (eqSettings ({ c.band }));
        // band.slot selects the active coefficient slot. The centre is taken from logFreq.current
        // rather than the requested frequency, so any clamping is included.
        const auto& band = eq.bands[c.band.band];
        const double f0 = std::exp (band.logFreq.current);
        const auto expected = toSvfCoefficients (designSecondOrder (c.kind, f0, c.q, c.band.gainDb, 48000.0));
        EXPECT_TRUE (sameCoefficients (band.coeffs[band.slot], expected)) << c.band.band << " " << c.band.gainDb;
    }
}

TEST (EqSection, EnabledOnlyWhenInAndSomeGainIsNotZero)
{
    struct Case
    {
        bool eqIn;
        double gains[4];
        bool enabled;
    };
    // A single band at −0.1 dB is enough to enable the section, while a gain with eqIn off is not.
    const Case cases[] = {
        { true, { 0.0, 0.0, 0.0, 0.0 }, false },
        { false, { 3.0, 0.0, 0.0, 0.0 }, false },
        { true, { 0.0, 0.0, 0.0, -0.1 }, true },
        { true, { 0.0, 2.0, 0.0, 0.0 }, true },
    };
    for (const auto& c : cases)
    {
        ChannelStripSettings s;
        s.eqIn = c.eqIn;
        std::copy (std::begin (c.gains), std::end (c.gains), s.eqGain);
        auto eq = makeEq (s);
        EXPECT_EQ (eq.enabled, c.enabled);
    }

    // Switched on, then every gain back to 0 dB: the section fades out over 10 ms.
    auto s = eqSettings ({ { lmf, 1000.0, 6.0 } });
    auto eq = makeEq (s);
    s.eqGain[lmf] = 0.0;
    eq.apply (s, false);
    EXPECT_FALSE (eq.enabled);
    // 481 samples are one more than the 480 of 10 ms at 48 kHz, so the fade has finished.
    std::vector<double> x (481, 0.25);
    eq.process (x.data(), nullptr, 481, 0);
    EXPECT_TRUE (eq.isFullyOff());
}

// Only the band with a gain runs; the others pass their input on untouched and keep no state.
TEST (EqSection, ABandAtZeroDecibelsIsSkipped)
{
    // Only HMF has a gain, so the other three bands must hold identity coefficients.
    const auto s = eqSettings ({ { hmf, 2500.0, 6.0 } });
    auto eq = makeEq (s);
    for (const int j : { lf, lmf, hf })
        EXPECT_TRUE (eq.bands[j].coeffs[eq.bands[j].slot].identity);

    const auto input = noise (2048, 1);
    auto left = input, right = noise (2048, 2);
    const auto rightIn = right;
    int phase = 0;
    run (eq, s, left, &right, phase);

    // The output must equal one state-variable filter with HMF's coefficients exactly, so the
    // identity bands may not touch the signal, not even by rounding.
    const auto c = eq.bands[hmf].coeffs[1];
    SvfState stL, stR;
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (left[i], svfProcessSample (c, stL, input[i])) << i;
        ASSERT_EQ (right[i], svfProcessSample (c, stR, rightIn[i])) << i;
    }
    for (const int j : { lf, lmf, hf })
        for (const auto& st : eq.bands[j].state)
            EXPECT_TRUE (st.ic1eq == 0.0 && st.ic2eq == 0.0);
}

// For 20 ms both slots run and the output moves linearly from the shelf to the bell, the bell
// starting from rest; then the shelf's state is cleared.
TEST (EqSection, ShelfBellSwitchCrossfadesOverTwentyMilliseconds)
{
    auto s = eqSettings ({ { lf, 150.0, 6.0 } });
    auto eq = makeEq (s);
    auto warm = noise (1000, 3);
    int phase = 0;
    // The warm-up leaves the shelf state non-zero, so a crossfade that drops it too early would
    // show. The phase ends at 1000 % 32 = 8.
    run (eq, s, warm, nullptr, phase);

    s.eqLfBell = true;
    eq.apply (s, false);
    const auto& band = eq.bands[lf];
    ASSERT_EQ (band.slot, 1);
    ASSERT_EQ (band.prevSlot, 0);
    ASSERT_EQ (band.slotMix, 0.0);

    const auto shelf = band.coeffs[0];
    const auto bell = band.coeffs[1];
    EXPECT_TRUE (sameCoefficients (bell, toSvfCoefficients (designSecondOrder (PrototypeKind::bell,
                                                                               std::exp (band.logFreq.current),
                                                                               bellQ (6.0), 6.0, 48000.0))));
    // The reference model copies the shelf's live state and starts the bell from zero.
    SvfState shelfState = band.state[0], bellState {};
    EXPECT_TRUE (band.state[2].ic1eq == 0.0 && band.state[2].ic2eq == 0.0);

    const auto input = noise (1216, 4);
    std::vector<double> out (input);
    // There is no apply between these blocks, so nothing restarts the crossfade while it runs.
    for (size_t i = 0; i < out.size(); i += 32)
        eq.process (out.data() + i, nullptr, 32, (phase + (int) i) % 32);

    double m = 0.0;
    const double step = 1.0 / 960.0;
    int blended = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        double expected;
        if (m < 1.0)
        {
            const double yc = svfProcessSample (bell, bellState, input[i]);
            const double yp = svfProcessSample (shelf, shelfState, input[i]);
            // The mix is advanced after the output, with the same expression as the section, so
            // ASSERT_EQ can hold. Summing 1/960 over and over may need one step more or fewer to
            // reach 1, hence the ±1 on `blended`.
            expected = (yc - yp) * m + yp;
            m = std::min (m + step, 1.0);
            ++blended;
        }
        else
        {
            expected = svfProcessSample (bell, bellState, input[i]);
        }
        ASSERT_EQ (out[i], expected) << i;
    }
    EXPECT_NEAR (blended, 960, 1);
    EXPECT_EQ (eq.bands[lf].slotMix, 1.0);
    EXPECT_TRUE (eq.bands[lf].state[0].ic1eq == 0.0 && eq.bands[lf].state[0].ic2eq == 0.0);
}

// A switch back during the crossfade waits for it to finish, then fades back: the band ends on the shelf.
TEST (EqSection, ToggleBackDuringACrossfadeFinishesItAndFadesBack)
{
    auto s = eqSettings ({ { lf, 150.0, 6.0 } });
    auto eq = makeEq (s);
    int phase = 0;

    s.eqLfBell = true;
    std::vector<double> block = noise (480, 5);
    // run applies the settings before the block, so the bell switch starts at its beginning; 480
    // of the 960 samples give a mix of 0.5.
    run (eq, s, block, nullptr, phase, 480);
    EXPECT_NEAR (eq.bands[lf].slotMix, 0.5, 1.0e-9);

    s.eqLfBell = false;
    block = noise (470, 6);
    // 480 + 470 = 950 samples; the switch back applied at the start of this block is not taken
    // while the fade runs.
    run (eq, s, block, nullptr, phase, 470);
    EXPECT_EQ (eq.bands[lf].slot, 1); // still fading to the bell
    EXPECT_LT (eq.bands[lf].slotMix, 1.0);
    block = noise (20, 7);
    // This apply also comes before the fade ends, at 950 samples; the 20 samples take it to 970,
    // which completes it.
    run (eq, s, block, nullptr, phase, 20);
    EXPECT_EQ (eq.bands[lf].slot, 1);
    EXPECT_EQ (eq.bands[lf].slotMix, 1.0);

    block = noise (8, 8);
    run (eq, s, block, nullptr, phase, 8); // this block's apply starts the way back
    EXPECT_EQ (eq.bands[lf].slot, 0);
    EXPECT_EQ (eq.bands[lf].prevSlot, 1);
    EXPECT_LT (eq.bands[lf].slotMix, 1.0);

    block = noise (1000, 9);
    run (eq, s, block, nullptr, phase);
    EXPECT_EQ (eq.bands[lf].slot, 0);
    EXPECT_EQ (eq.bands[lf].slotMix, 1.0);
}

// A cut undoes the boost of the same size: all four bands, shelves and bells, at several rates.
TEST (EqSection, CutAndBoostOfTheSameSizeAreExactInverses)
{
    for (const double fs : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const bool bells : { false, true })
        {
            for (const double g : { 4.0, 12.0, 15.0 })
            {
                // The sign flips every band's gain, so the cut section mirrors the boost: LMF runs
                // opposite to the other bands and HMF at half the size.
                auto settings = [&] (double sign)
                {
                    return eqSettings ({ { lf, 80.0, sign * g, bells },
                                         { lmf, 700.0, -sign * g },
                                         { hmf, 3500.0, sign * g * 0.5 },
                                         { hf, 13000.0, sign * g, bells } });
                };
                auto boost = makeEq (settings (1.0), fs);
                auto cut = makeEq (settings (-1.0), fs);
                const auto input = noise (4096, 10);
                auto x = input;
                int p1 = 0, p2 = 0;
                run (boost, settings (1.0), x, nullptr, p1);
                // The cut runs on the boost's output, so any mismatch between the two designs
                // shows up in `err`.
                run (cut, settings (-1.0), x, nullptr, p2);
                double err = 0.0;
                for (size_t i = 0; i < x.size(); ++i)
                    err = std::max (err, std::abs (x[i] - input[i]));
                EXPECT_LT (err, 1.0e-9) << "fs " << fs << " bells " << bells << " gain " << g;
            }
        }
    }
}

TEST (EqSection, FrequenciesAndGainsClampToTheirRanges)
{
    struct Case
    {
        int band;
        double freq;
        double expectedFreq;
    };
    // The ranges shown are LF 40–600 Hz, LMF 200–3000 Hz, HMF 400–6000 Hz and HF 900–13000 Hz. A
    // NaN frequency lands on the band's lower limit.
    const Case cases[] = {
        { lf, 20.0, 40.0 },      { lf, 1000.0, 600.0 },    { lmf, 100.0, 200.0 },
        { lmf, 5000.0, 3000.0 }, { hmf, 100.0, 400.0 },    { hmf, 9000.0, 6000.0 },
        { hf, 500.0, 900.0 },    { hf, 20000.0, 13000.0 }, { hf, std::nan (""), 900.0 },
    };
    for (const auto& c : cases)
    {
        const auto eq = makeEq (eqSettings ({ { c.band, c.freq, 3.0 } }));
        EXPECT_NEAR (std::exp (eq.bands[c.band].logFreq.current), c.expectedFreq, 1.0e-9 * c.expectedFreq)
            << c.band << " " << c.freq;
    }

    auto s = eqSettings ({ { lmf, 1000.0, 40.0 }, { hmf, 2000.0, -99.0 } });
    // A NaN gain must come out as 0 dB, while 40 and −99 dB clamp to ±15 dB.
    s.eqGain[lf] = std::nan ("");
    const auto eq = makeEq (s);
    EXPECT_EQ (eq.bands[lmf].gainDb.current, 15.0);
    EXPECT_EQ (eq.bands[hmf].gainDb.current, -15.0);
    EXPECT_EQ (eq.bands[lf].gainDb.current, 0.0);
}

// Frequencies glide on a log scale over 40 ms of control ticks, redesigned at every tick.
TEST (EqSection, FrequencyGlidesAreLogarithmic)
{
    auto s = eqSettings ({ { lmf, 200.0, 6.0 } });
    auto eq = makeEq (s);
    s.eqFreq[lmf] = 3000.0;
    eq.apply (s, false);
    // 40 ms at 48 kHz is 1920 samples, or 60 ticks of 32.
    ASSERT_EQ (eq.rampTicks, 60);

    // Thirty ticks in, half way on the log scale: the geometric mean.
    std::vector<double> x (30 * 32, 0.1);
    eq.process (x.data(), nullptr, (int) x.size(), 0);
    const auto& band = eq.bands[lmf];
    // Halfway on a log scale is the geometric mean, √(200·3000) ≈ 774.6 Hz, and the stored
    // coefficients must already be designed for it.
    EXPECT_NEAR (std::exp (band.logFreq.current), std::sqrt (200.0 * 3000.0), 1.0e-6);
    const auto expected = toSvfCoefficients (
        designSecondOrder (PrototypeKind::bell, std::exp (band.logFreq.current), bellQ (6.0), 6.0, 48000.0));
    EXPECT_TRUE (sameCoefficients (band.coeffs[1], expected));

    // The first call ran 960 samples, a multiple of 32, so phase 0 is still right. The extra
    // sample makes sure the 60th tick has been reached.
    std::vector<double> rest (30 * 32 + 1, 0.1);
    eq.process (rest.data(), nullptr, (int) rest.size(), 0);
    EXPECT_EQ (band.logFreq.ticksLeft, 0);
    EXPECT_EQ (band.logFreq.current, std::log (3000.0));
}

// A band ramped down to 0 dB becomes the identity at its last tick and its state is cleared, so it
// starts from rest when it comes back.
TEST (EqSection, ABandRampedToZeroDecibelsBecomesIdentityAndComesToRest)
{
    auto s = eqSettings ({ { lmf, 1000.0, 6.0 }, { hmf, 3000.0, 3.0 } });
    auto eq = makeEq (s);
    s.eqGain[lmf] = 0.0;
    // 60 ticks finish the ramp to 0 dB, and the extra 64 samples leave time for the band to turn
    // into the identity and clear its state.
    auto x = noise (60 * 32 + 64, 11);
    int phase = 0;
    run (eq, s, x, nullptr, phase);
    const auto& band = eq.bands[lmf];
    EXPECT_EQ (band.gainDb.current, 0.0);
    EXPECT_TRUE (band.coeffs[1].identity);
    EXPECT_TRUE (band.state[2].ic1eq == 0.0 && band.state[2].ic2eq == 0.0);
}

// Every band kind, frequency and gain at every rate: poles inside the unit circle and a bounded output.
// Wherever the plain design was already stable the section uses it unchanged.
TEST (EqSection, EveryBandIsStableAtEveryRate)
{
    struct Kind
    {
        int band;
        bool bell;
        double low, high;
    };
    // Each kind has the frequency range of its band; LF and HF are tested both as shelf and as
    // bell.
    const Kind kinds[] = { { lf, false, 40.0, 600.0 },    { lf, true, 40.0, 600.0 },     { lmf, false, 200.0, 3000.0 },
                           { hmf, false, 400.0, 6000.0 }, { hf, false, 900.0, 13000.0 }, { hf, true, 900.0, 13000.0 } };
    const auto input = noise (1024, 12);
    int kept = 0;

    for (const double fs : { 8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto& k : kinds)
        {
            for (int i = 0; i <= 15; ++i)
            {
                // Sixteen frequencies are spaced evenly on a log scale, and the gains run from −15
                // to 15 dB in 1 dB steps, skipping 0.
                const double f = k.low * std::pow (k.high / k.low, i / 15.0);
                for (int gi = -30; gi <= 30; gi += 2)
                {
                    const double g = gi * 0.5;
                    if (g == 0.0)
                        continue;
                    auto eq = makeEq (eqSettings ({ { k.band, f, g, k.bell } }), fs);
                    const auto& band = eq.bands[k.band];
                    const auto& c = band.coeffs[band.slot];
                    ASSERT_LT (maxPoleRadius (c), 1.0)
                        << "fs " << fs << " band " << k.band << " bell " << k.bell << " f " << f << " g " << g;

                    auto x = input;
                    // The impulse at the start of the noise checks the transient as well as the
                    // steady response.
                    x[0] = 1.0;
                    eq.process (x.data(), nullptr, (int) x.size(), 0);
                    double peak = 0.0;
                    for (const double y : x)
                        peak = std::isfinite (y) ? std::max (peak, std::abs (y)) : HUGE_VAL;
                    ASSERT_LT (peak, 30.0)
                        << "fs " << fs << " band " << k.band << " bell " << k.bell << " f " << f << " g " << g;

                    const bool bell = k.bell || k.band == lmf || k.band == hmf;
                    const auto kind = bell ? PrototypeKind::bell
                                           : (k.band == lf ? PrototypeKind::lowShelf : PrototypeKind::highShelf);
                    // Shelves, and bells up to 0.49·fs, must keep the plain design unchanged.
                    // Bells above that are checked only for stability.
                    if (! bell || f <= 0.49 * fs)
                    {
                        const double q = bell ? bellQ (g) : 0.7071067811865476;
                        const double f0 = std::exp (band.logFreq.current);
                        ASSERT_TRUE (sameCoefficients (c, toSvfCoefficients (designSecondOrder (kind, f0, q, g, fs))));
                        ++kept;
                    }
                }
            }
        }
    }
    // Out of 8·6·16·30 = 23040 designs, more than 20000 must take the plain-design path.
    EXPECT_GT (kept, 20000);
}

// Cuts with their centre at or above the Nyquist frequency used to grow without bound.
TEST (EqSection, CutsNearAndAboveNyquistStayBounded)
{
    struct Case
    {
        double fs;
        BandSetting band;
    };
    // Most centres lie above the Nyquist frequency: 13000 Hz at 22050 Hz, 9650 at 16000, 6000 at
    // 8000. LMF at 3000 Hz and 8000 Hz lies just below it.
    const Case cases[] = {
        { 22050.0, { hf, 13000.0, -15.0, true } }, { 16000.0, { hf, 9650.0, -6.0, true } },
        { 8000.0, { hmf, 6000.0, -15.0 } },        { 8000.0, { lmf, 3000.0, -15.0 } },
        { 22050.0, { hf, 13000.0, -15.0 } },
    };
    for (const auto& c : cases)
    {
        const auto s = eqSettings ({ c.band });
        auto eq = makeEq (s, c.fs);
        auto x = noise (48000, 13);
        int phase = 0;
        run (eq, s, x, nullptr, phase);
        double peak = 0.0;
        for (const double y : x)
            peak = std::isfinite (y) ? std::max (peak, std::abs (y)) : HUGE_VAL;
        EXPECT_LT (peak, 4.0) << "fs " << c.fs << " f " << c.band.freq;
    }
}

// Skipping a design whose frequency and gain did not change gives the very same output as
// designing every time: glides, slot crossfades and steady blocks alike.
TEST (EqSection, SkippingUnchangedDesignsLeavesTheOutputBitIdentical)
{
    // `cached` runs as in normal use. `fresh` has every band's designedGainDb reset to notDesigned
    // before each apply and each control span, so it redesigns at every chance. The two outputs
    // must match bit for bit.
    auto s = eqSettings ({ { lf, 90.0, 5.0 }, { lmf, 400.0, -3.0 }, { hmf, 4000.0, 2.0 }, { hf, 9000.0, -6.0 } });
    auto cached = makeEq (s);
    auto fresh = makeEq (s);

    auto left = noise (256, 14), right = noise (256, 15);
    auto left2 = left, right2 = right;
    int phase = 0;
    for (int block = 0; block < 60; ++block)
    {
        // The changes cover a frequency glide, HF and LF shelf-to-bell crossfades, a large gain
        // step, and a band ramping to 0 dB.
        if (block == 5)
            s.eqFreq[lmf] = 2500.0;
        if (block == 9)
            s.eqHfBell = true;
        if (block == 12)
            s.eqGain[lf] = -12.0;
        if (block == 20)
            s.eqGain[hmf] = 0.0;
        if (block == 30)
            s.eqLfBell = true;

        // Block lengths vary between 37 and 256 (block 0 is 37, block 1 is 90), so blocks start
        // and end at different points within the 32-sample interval.
        const int n = 37 + (block * 53) % 220;
        for (auto& band : fresh.bands)
            for (int k = 0; k < 2; ++k)
                band.designedGainDb[k] = EqBand::notDesigned;
        cached.apply (s, false);
        fresh.apply (s, false);

        for (auto* buffers : { &left, &right, &left2, &right2 })
            *buffers = noise ((size_t) n, (unsigned) (100 + block));
        cached.process (left.data(), right.data(), n, phase);

        // Forced to redesign at every tick as well: split the block at the ticks and invalidate before each.
        forEachControlSpan (
            phase, n, [] {},
            [&] (int start, int count)
            {
                for (auto& band : fresh.bands)
                    for (int k = 0; k < 2; ++k)
                        band.designedGainDb[k] = EqBand::notDesigned;
                // Each span gets the phase at its own start within the block.
                fresh.process (left2.data() + start, right2.data() + start, count, (phase + start) % 32);
            });
        phase = (phase + n) % 32;

        ASSERT_EQ (left, left2) << block;
        ASSERT_EQ (right, right2) << block;
    }
}
