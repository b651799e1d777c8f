#pragma once

#include "kit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// A push or toggle button drawn from the face's "button" filmstrip (off, on and, with a third
// frame, hover), its caption in glyphs or one frame of a "words" strip. Without that art it is
// a plain text button in the look-and-feel's colours.
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);
    ~ArtButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws the caption as that frame of the "words" strip of so many frames instead of text.
    void setWords (int index, int count);

    int getWordsIndex() const noexcept { return wordsIndex; }
    int getWordsCount() const noexcept { return wordsCount; }

    // The art to draw with, set by the owner before painting; it must outlive the button.
    const ArtBundle* bundle = nullptr;

private:
    bool paintArt (juce::Graphics&, bool highlighted, bool down);

    int wordsIndex = -1;
    int wordsCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};
} // namespace ostrel
