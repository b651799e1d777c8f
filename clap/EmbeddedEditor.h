#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

// The processor's editor, embedded into a window the host owns (X11, physical pixels; JUCE's
// plug-in scale is 1, so a pixel of the editor is a pixel of the screen).
class EmbeddedEditor
{
public:
    explicit EmbeddedEditor (juce::AudioProcessor& processor);
    ~EmbeddedEditor();

    bool isValid() const noexcept { return editor != nullptr; }

    void getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getAspectRatio (std::uint32_t& width, std::uint32_t& height) const;
    void adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (unsigned long x11Window);
    void setVisible (bool shouldBeVisible);

private:
    juce::Rectangle<int> constrain (juce::Rectangle<int> bounds) const;

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
