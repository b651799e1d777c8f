/*
 * Declares the compressor section on SectionBase with the same prepare, apply, process, clear and
 * settle calls as the other sections, plus its gain-change reading and a LoudnessMatch.
 */
#pragma once

#include "processor/ChannelStripSettings.h"
#include "processor/LoudnessMatch.h"
#include "processor/SectionPattern.h"

class CompSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    double reductionDb = 0.0; // the gain change, dB, 0 or below
    LoudnessMatch match;
};
