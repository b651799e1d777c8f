#pragma once

#include "processor/ChannelStripSettings.h"
#include "processor/SectionPattern.h"

class GateSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    double gain = 1.0;         // the gate's current gain, linear
    double slowEnvelope = 0.0; // the detector's slow level, linear
};
