#pragma once

#include "processor/dsp/ChannelLanes.h"

namespace tarnwick
{
// The drive stages' shapers and their antiderivatives, for one channel (doubles) or for several
// values at once (the lanes of a register of any width). Ceilings and knees may be shared by the
// lanes (doubles) or differ between them (registers).

// A clipper at +up and -down with a parabolic knee of width 2k centred on each ceiling.
template <typename V, typename C, typename K>
V softClip (V x, C up, C down, K k) noexcept
{
    const auto positive = x >= V (0.0);
    const V c = lanes::select (positive, V (up), V (down));
    const V a = lanes::abs (x);
    const V t = c - k;
    const V knee = a - (a - t) * (a - t) / (4.0 * k);
    const V y = lanes::select (a <= t, a, lanes::select (a < t + 2.0 * k, knee, c));
    return lanes::select (positive, y, -y);
}

// First and second antiderivatives of one side of softClip with ceiling c, for a >= 0. The knee's
// divisor is inverted once, where it is shared by every lane and every call of the sample.
template <typename V, typename C, typename K>
V softClipIntegral (V a, C ceiling, K k) noexcept
{
    const K kneeScale = 1.0 / (12.0 * k);
    const V c = ceiling;
    const V t = c - k, h = c + k;
    const V below = a * a * 0.5;
    const V knee = a * a * 0.5 - (a - t) * (a - t) * (a - t) * kneeScale;
    const V above = h * h * 0.5 - (2.0 / 3.0) * k * k + c * (a - h);
    return lanes::select (a <= t, below, lanes::select (a < h, knee, above));
}

template <typename V>
V softClipIntegral2 (V a, double c, double k) noexcept
{
    const double t = c - k, h = c + k;
    const V d = a - t;
    const V below = a * a * a / 6.0;
    const V knee = a * a * a / 6.0 - d * d * d * d * (1.0 / (48.0 * k));
    const V above = h * h * h / 6.0 - k * k * k / 3.0 + (h * h * 0.5 - (2.0 / 3.0) * k * k) * (a - h)
                    + c * 0.5 * (a - h) * (a - h);
    return lanes::select (a <= V (t), below, lanes::select (a < V (h), knee, above));
}

} // namespace tarnwick
