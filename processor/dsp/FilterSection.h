#pragma once

#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/FilterDesign.h"
#include "processor/dsp/SectionBase.h"

#include <limits>

namespace tarnwick
{
// One of the section's two filters, with its own enable mix inside the section's.
struct PassFilter
{
    double mix = 0.0;      // this filter's own enable mix
    double mixStep = 0.01; // per sample
    bool on = false;       // where mix is heading

    TickRamp logFreq; // natural logarithm of the cut-off in Hz
    SvfCoefficients coeffs;
    SvfState state[2]; // left, right
    bool isHighPass = true;

    // The cut-off the coefficients were last designed for: a design whose input did not change
    // is skipped. Not a number until the first design, and again after the rate changed.
    double designedLogFreq = std::numeric_limits<double>::quiet_NaN();

    // Sets the on flag and the cut-off target; a filter that comes on from fully off, or a
    // jump, starts at the new cut-off from a cleared state.
    void apply (bool turnOn, double frequency, bool jump, int rampTicks, double sampleRate) noexcept;

    bool isFullyOff() const noexcept { return ! on && mix == 0.0; }
};

// The 12 dB/octave Butterworth high-pass or low-pass at fc, matched to the analog response.
BiquadCoefficients designPassBiquad (bool highPass, double fc, double fs) noexcept;

// Writes the filter's coefficients for the current value of its cut-off ramp, unless they are
// already designed for it.
void designPassFilter (double sampleRate, PassFilter& filter) noexcept;

// The high-pass and low-pass pair, each gliding its cut-off on a log scale.
class FilterSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    int rampTicks = 1;
    PassFilter hpFilter;
    PassFilter lpFilter = lowPassFilter();

private:
    void processChunk (double* left, double* right, int start, int count) noexcept;
    template <typename V>
    void processLanes (double* left, double* right, int start, int count) noexcept;

    static PassFilter lowPassFilter() noexcept
    {
        PassFilter f;
        f.isHighPass = false;
        return f;
    }
};

} // namespace tarnwick
