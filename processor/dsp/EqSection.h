#pragma once

#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/FilterDesign.h"
#include "processor/dsp/SectionBase.h"

#include <limits>

namespace tarnwick
{
// One band of the equaliser: a second-order section with two coefficient slots, so that a band
// can crossfade between shelf and bell while both run.
struct EqBand
{
    static constexpr double notDesigned = std::numeric_limits<double>::quiet_NaN();

    TickRamp logFreq; // natural logarithm of the frequency in Hz
    TickRamp gainDb;
    PrototypeKind slotKind[2] = { PrototypeKind::bell, PrototypeKind::bell };
    bool switchable = false; // follows a shelf/bell switch
    int slot = 1;            // the slot heard
    int prevSlot = 1;        // the slot faded out during a slot crossfade
    double slotMix = 1.0;    // weight of slot against prevSlot; 1 = no crossfade
    SvfCoefficients coeffs[2] = { makeIdentitySvf(), makeIdentitySvf() };
    SvfState state[4] {}; // slot 0 left, slot 0 right, slot 1 left, slot 1 right

    // The frequency and gain each slot was last designed for: a design whose inputs did not
    // change is skipped. Not a number until the first design.
    double designedLogFreq[2] = { notDesigned, notDesigned };
    double designedGainDb[2] = { notDesigned, notDesigned };
};

// The four-band equaliser: LF (low shelf or bell), LMF and HMF (bells), HF (high shelf or bell),
// in series. A band at exactly 0 dB is not run at all. Frequencies glide on a log scale and gains
// in dB at the control rate; a shelf/bell switch crossfades over 20 ms between the band's slots.
class EqSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    static constexpr int numBands = 4; // LF, LMF, HMF, HF

    int rampTicks = 1;
    double slotMixStep = 0.001; // per sample: a slot crossfade lasts 20 ms
    EqBand bands[numBands];

private:
    void designSlot (EqBand& band, int s) noexcept;
    void processChunk (double* left, double* right, int start, int count) noexcept;
    template <typename V>
    void processLanes (double* left, double* right, int count) noexcept;
    template <typename V>
    void processBand (EqBand& band, double* left, double* right, int count) noexcept;
};

} // namespace tarnwick
