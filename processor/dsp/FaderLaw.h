#pragma once

#include <cmath>

namespace tarnwick
{
// The fader's position-to-dB law, shared by the fader's text and the engine's fader gain.
// Above 0.75 the fader adds 40 dB per unit of travel (+10 dB at the top); below, 60 dB per
// decade of position. -81 dB stands for silence.
inline double faderLaw (double position) noexcept
{
    if (position >= 0.75)
        return (position - 0.75) * 40.0;
    if (! (position > 0.0))
        return -81.0;
    const double dB = 60.0 * std::log10 (position / 0.75);
    return dB < -80.0 ? -81.0 : dB;
}

} // namespace tarnwick
