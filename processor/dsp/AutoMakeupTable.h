#pragma once

namespace tarnwick
{
// The compressor's static automatic make-up in dB for a threshold (dB) and ratio: what a
// steady programme loses to the static curve, larger for higher ratios and lower thresholds,
// 0 at ratio 1 and at a threshold of 0 dB. Both arguments are clamped to the table's range.
double autoMakeupTable (double thresholdDb, double ratio) noexcept;

} // namespace tarnwick
