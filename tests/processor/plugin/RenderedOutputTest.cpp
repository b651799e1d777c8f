#include "processor/dsp/KernelDispatch.h"
#include "processor/dsp/ScalarMaths.h"
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace tarnwick;

// The strip's output for one fixed signal and one fixed set of settings, held bit for bit
// against the output recorded before: a change of shape must not change a single sample.
// The span kernels round differently for each instruction set the dispatch may choose, so the
// recording is kept per kernel set; a machine whose set has none recorded skips.

namespace
{
// The instruction set the span kernels run on here, as KernelDispatch chooses it.
std::string kernelSet()
{
    const auto available = xsimd::available_architectures();
    switch (enabledRegisters())
    {
        case EnabledRegisters::avx512:
            if (available.avx512bw)
                return "avx512bw";
            [[fallthrough]];
        case EnabledRegisters::avx:
            if (available.fma3_avx2)
                return "fma3+avx2";
            [[fallthrough]];
        case EnabledRegisters::sse: break;
    }
    return "sse2";
}

// FNV-1a over the bits of every sample, channel after channel.
struct BitHash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, samples + i, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                value ^= (bits >> (8 * b)) & 0xffu;
                value *= 1099511628211ull;
            }
        }
    }
};

// Four seconds at 48 kHz: two tones, a sweep and a burst that opens and closes the gate, in
// blocks of uneven length, with the order and a few settings moved halfway.
std::uint64_t renderedStripHash()
{
    auto p = makeProcessor (48000.0, 512, 2);
    const struct
    {
        const char* id;
        float value;
    } settings[] = {
        { "input", 4.0f },         { "drive_in", 1.0f },     { "drive", 63.0f },         { "drive_stage", 1.0f },
        { "filt_in", 1.0f },       { "hpf", 80.0f },         { "lpf", 12000.0f },        { "gate_in", 1.0f },
        { "gate_thr", -30.0f },    { "gate_range", 40.0f },  { "gate_att", 1.0f },       { "gate_hold", 20.0f },
        { "gate_rel", 100.0f },    { "eq_in", 1.0f },        { "eq_lf_freq", 120.0f },   { "eq_lf_gain", 5.0f },
        { "eq_lmf_freq", 700.0f }, { "eq_lmf_gain", -4.0f }, { "eq_hmf_freq", 3000.0f }, { "eq_hmf_gain", 6.0f },
        { "eq_hf_freq", 9000.0f }, { "eq_hf_gain", -3.0f },  { "eq_lf_bell", 1.0f },     { "comp_in", 1.0f },
        { "comp_thr", -24.0f },    { "comp_ratio", 6.0f },   { "comp_att", 3.0f },       { "comp_rel", 120.0f },
        { "comp_makeup", 2.0f },   { "comp_auto", 1.0f },    { "fader", 0.7f },          { "order", 37.0f },
    };
    for (const auto& s : settings)
        setParameter (*p, s.id, s.value);

    constexpr double rate = 48000.0;
    constexpr int total = 4 * 48000;
    const int blockSizes[] = { 512, 37, 256, 1, 480, 129 };

    BitHash hash;
    float peak = 0.0f;
    int done = 0;
    bool moved = false;
    for (int block = 0; done < total; ++block)
    {
        if (! moved && done >= total / 2)
        {
            moved = true;
            setParameter (*p, "order", 101.0f);
            setParameter (*p, "eq_hf_bell", 1.0f);
            setParameter (*p, "drive_stage", 2.0f);
            setParameter (*p, "comp_thr", -18.0f);
        }
        const int n = std::min (blockSizes[(size_t) block % std::size (blockSizes)], total - done);
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            const double t = (done + i) / rate;
            const double burst = std::fmod (t, 0.5) < 0.25 ? 1.0 : 0.02;
            const double sweep = std::sin (2.0 * pi * (50.0 + 2000.0 * t) * t);
            buffer.setSample (0, i, (float) (burst * (0.4 * std::sin (2.0 * pi * 220.0 * t) + 0.2 * sweep)));
            buffer.setSample (1, i, (float) (burst * (0.3 * std::sin (2.0 * pi * 330.0 * t) - 0.25 * sweep)));
        }
        process (*p, buffer);
        for (int c = 0; c < 2; ++c)
        {
            hash.add (buffer.getReadPointer (c), n);
            peak = std::max (peak, buffer.getMagnitude (c, 0, n));
        }
        done += n;
    }
    EXPECT_GT (peak, 0.05f) << "the strip should pass the signal";
    EXPECT_LT (peak, 4.0f);
    return hash.value;
}
} // namespace

TEST (RenderedOutput, MatchesTheRecordingBitForBit)
{
    const struct
    {
        const char* kernels;
        std::uint64_t hash;
    } recorded[] = {
        { "avx512bw", 0x2700dbcaf541207eull },
        { "fma3+avx2", 0x2700dbcaf541207eull },
        { "sse2", 0x2700dbcaf541207eull },
    };

    const auto set = kernelSet();
    const auto hash = renderedStripHash();
    for (const auto& r : recorded)
        if (set == r.kernels)
        {
            EXPECT_EQ (hash, r.hash) << "kernels " << set << ": output hash 0x" << std::hex << hash;
            return;
        }
    GTEST_SKIP() << "No recorded output for the kernel set " << set << " (its hash: 0x" << std::hex << hash << ")";
}
