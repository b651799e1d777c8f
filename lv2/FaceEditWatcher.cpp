/*
 * Counts a parameter change as the face's edit only while that parameter's gesture is open. Begin
 * and end set a per-parameter flag, and a change arriving under it raises the shared edited flag
 * that takeEdit clears. Indices outside the parameter count taken at construction are ignored.
 */
#include "lv2/FaceEditWatcher.h"

namespace tarnwick::lv2
{
FaceEditWatcher::FaceEditWatcher (juce::AudioProcessor& p)
    : processor (p),
      numParameters (p.getParameters().size()),
      inGesture (std::make_unique<std::atomic<bool>[]> ((size_t) numParameters))
{
    processor.addListener (this);
}

FaceEditWatcher::~FaceEditWatcher()
{
    // Unregistering here stops the processor from calling into a destroyed watcher.
    processor.removeListener (this);
}

void FaceEditWatcher::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (juce::isPositiveAndBelow (index, numParameters) && inGesture[(size_t) index].load (std::memory_order_acquire))
        edited.store (true, std::memory_order_release);
}

void FaceEditWatcher::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (juce::isPositiveAndBelow (index, numParameters))
        inGesture[(size_t) index].store (true, std::memory_order_release);
}

void FaceEditWatcher::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (juce::isPositiveAndBelow (index, numParameters))
        inGesture[(size_t) index].store (false, std::memory_order_release);
}
} // namespace tarnwick::lv2
