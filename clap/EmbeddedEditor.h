#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>

// The processor's editor, embedded into a window the host owns (X11, physical pixels; JUCE's
// plug-in scale is 1, so a pixel of the editor is a pixel of the screen).
class EmbeddedEditor : private juce::ComponentListener
{
public:
    // resizedByEditor is called when the editor changes its own size (its corner resizer, say),
    // not when the host sets it.
    EmbeddedEditor (juce::AudioProcessor& processor,
                    std::function<void (std::uint32_t, std::uint32_t)> resizedByEditor);
    ~EmbeddedEditor() override;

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
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    std::function<void (std::uint32_t, std::uint32_t)> resizedByEditor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
};
