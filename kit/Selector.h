#pragma once

#include "kit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// A combo box drawn as one frame of a filmstrip per item, or a plain combo box without the art.
// In step mode a left click selects the next item (wrapping round) instead of opening the list.
class Selector : public juce::ComboBox
{
public:
    static constexpr int popUpMode = 0;
    static constexpr int stepMode = 1;

    Selector (const juce::String& title, int mode);
    ~Selector() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Draws with the named piece of the bundle's art; the bundle must outlive the selector.
    void setArt (const ArtBundle* bundle, const juce::String& artName);
    bool hasArt() const;

    int getMode() const noexcept { return mode; }
    const juce::String& getArtName() const noexcept { return artName; }

private:
    const ArtBundle* bundle = nullptr;
    juce::String artName { "selector" };
    int mode = popUpMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace ostrel
