#pragma once

#include "processor/ChannelStripSettings.h"
#include "processor/SectionPattern.h"

class DriveSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    int rampTicks = 1;
};
