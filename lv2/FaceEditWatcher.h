#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tarnwick::lv2
{
// Tells the edits the user makes in the face from every other change of a parameter. The face
// changes a parameter only inside that parameter's gesture (its drags, key steps, clicks and the
// plates' order); the host's patch:Set, a state restore and the values JUCE's LV2 face is told
// come without one. A gesture in which nothing changes (a click that leaves a knob where it was)
// is no edit.
class FaceEditWatcher : private juce::AudioProcessorListener
{
public:
    explicit FaceEditWatcher (juce::AudioProcessor& processor);
    ~FaceEditWatcher() override;

    // Whether the face edited anything since the last call; any thread, without locks.
    bool takeEdit() noexcept { return edited.exchange (false, std::memory_order_acq_rel); }

    // Counts an edit again that could not be told yet.
    void keepEdit() noexcept { edited.store (true, std::memory_order_release); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    const int numParameters;
    // Read on the audio thread when the host sets a value, so each is atomic.
    std::unique_ptr<std::atomic<bool>[]> inGesture;
    std::atomic<bool> edited { false };
};
} // namespace tarnwick::lv2
