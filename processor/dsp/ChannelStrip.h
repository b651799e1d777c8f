#pragma once

#include "processor/dsp/CompSection.h"
#include "processor/dsp/DriveSection.h"
#include "processor/dsp/EqSection.h"
#include "processor/dsp/FilterSection.h"
#include "processor/dsp/GateSection.h"
#include "processor/dsp/OrderIndex.h"

namespace tarnwick
{
// One complete strip: the five sections and the order they run in. A plain value with no
// pointers, so copying a strip copies every setting and every bit of signal state.
struct ChannelStrip
{
    Permutation permutation = orderTable[0];
    int orderIndex = 0;

    DriveSection drive;
    FilterSection filters;
    GateSection gate;
    EqSection eq;
    CompSection comp;

    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void settle() noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    bool isActive() const noexcept;

    void takeOrder (int index) noexcept;
};

} // namespace tarnwick
