#pragma once

namespace tarnwick
{
// The part of the drive's stage 3 that needs no result of an earlier sample, run over a whole span
// with the widest registers the processor has (chosen once at start-up, like VectorMaths.h).
//
// For every value i of the span (samples times channels, each sample's channels side by side):
// x = shaped[i + width] and its predecessor shaped[i], the dead zone's antiderivative at both
// (deadZone, laid out alike), and the sample's ceilings and knee (up, down, knee, repeated for
// each channel). The result is the shaper's output before the post gain: the antiderivative
// difference over the step, or the midpoint limit where the step is too small.
struct SagShaperSpan
{
    const double* shaped = nullptr;   // values + width
    const double* deadZone = nullptr; // values + width
    const double* up = nullptr;       // values
    const double* down = nullptr;     // values
    const double* knee = nullptr;     // values
    double softness = 0.0;
    double inverseSoftness = 0.0;
    int values = 0;
    int width = 1;         // channels side by side
    double* out = nullptr; // values
};

void sagShaper (const SagShaperSpan& span) noexcept;

} // namespace tarnwick
