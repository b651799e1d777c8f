/*
 * Runs the strip's five sections. Prepare, apply and settle reach every section in a fixed order,
 * while process follows permutation. Process skips a fully-off section and clears one that has
 * just faded out. isActive reports whether any section is not fully off, and takeOrder stores the
 * clamped index together with its row of orderTable.
 */
#include "processor/dsp/ChannelStrip.h"

namespace tarnwick
{
namespace
{
// A fully-off section is skipped without touching its state; one that has just faded out
// is cleared so that it starts from rest when it comes back.
template <typename Section>
void run (Section& section, double* left, double* right, int n, int phase) noexcept
{
    if (section.isFullyOff())
        return;
    section.process (left, right, n, phase);
    // Checked again after processing, so a section that reached fully off in this block is cleared
    // once and then skipped from the next block on.
    if (section.isFullyOff())
        section.clear();
}
} // namespace

void ChannelStrip::prepare (double fs) noexcept
{
    drive.prepare (fs);
    filters.prepare (fs);
    gate.prepare (fs);
    eq.prepare (fs);
    comp.prepare (fs);
}

void ChannelStrip::apply (const ChannelStripSettings& settings, bool force) noexcept
{
    drive.apply (settings, force);
    filters.apply (settings, force);
    gate.apply (settings, force);
    eq.apply (settings, force);
    comp.apply (settings, force);
}

void ChannelStrip::settle() noexcept
{
    drive.settle();
    filters.settle();
    gate.settle();
    eq.settle();
    comp.settle();
}

void ChannelStrip::process (double* left, double* right, int n, int phase) noexcept
{
    // Each entry is cast to SectionId; an entry that matches no case runs nothing.
    for (const int section : permutation)
    {
        switch (static_cast<SectionId> (section))
        {
            case SectionId::drive: run (drive, left, right, n, phase); break;
            case SectionId::filters: run (filters, left, right, n, phase); break;
            case SectionId::gate: run (gate, left, right, n, phase); break;
            case SectionId::eq: run (eq, left, right, n, phase); break;
            case SectionId::compressor: run (comp, left, right, n, phase); break;
        }
    }
}

bool ChannelStrip::isActive() const noexcept
{
    return ! (drive.isFullyOff() && filters.isFullyOff() && gate.isFullyOff() && eq.isFullyOff() && comp.isFullyOff());
}

void ChannelStrip::takeOrder (int index) noexcept
{
    orderIndex = clampOrderIndex (index);
    permutation = orderTable[(size_t) orderIndex];
}

} // namespace tarnwick
