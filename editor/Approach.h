#pragma once

#include <algorithm>
#include <cmath>

// The one-pole step that the glides and the needles share: a dt's move towards the target with
// the time constant tau, the same path at every tick rate.
inline float approach (float current, float target, float dt, float tau)
{
    return current + (target - current) * (1.0f - std::exp (-dt / std::max (tau, 0.0001f)));
}
