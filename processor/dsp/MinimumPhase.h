#pragma once

#include "processor/dsp/FilterDesign.h"

namespace tarnwick
{
// Reflects every zero and pole of a biquad that lies outside the unit circle to its reciprocal,
// keeping the magnitude response and the sign at 0 Hz: the result is stable and minimum-phase.
// A biquad whose roots all lie on or inside the unit circle is returned unchanged, bit for bit.
BiquadCoefficients makeMinimumPhase (const BiquadCoefficients& biquad) noexcept;

} // namespace tarnwick
