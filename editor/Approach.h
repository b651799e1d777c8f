#pragma once

#include <algorithm>
#include <cmath>

// One step of a first-order lag towards the target: after dt seconds, the part 1 - e^(-dt/tau)
// of the way is covered. The plates' glide and the needles share it.
inline float approach (float current, float target, float dt, float tau)
{
    return current + (target - current) * (1.0f - std::exp (-dt / std::max (tau, 0.0001f)));
}
