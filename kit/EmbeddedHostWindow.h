#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// Keeps a host's window in step with an editor that JUCE's LV2 client embeds in it (X11).
//
// JUCE puts the editor into a wrapper component whose X window it marks as fixed-size, and on
// every change it leaves the window's size hints with no minimum. Hosts that embed through suil
// in GTK then take the last size the face asked for as its minimum and its first size as its
// natural size: once grown, the host's window can never shrink again, and GTK warns that the
// natural size is below the minimum. This keeps the hints true to the face: its least size as
// the minimum, its largest as the maximum and its current size as the base (suil's natural size).
//
// GTK also keeps a window at the size it last had unless its content needs more, so a face
// resized by its own corner would be sized back to the host's window: when the face resizes
// itself, the host's top-level window is resized by the same amount.
class EmbeddedHostWindow : private juce::ComponentListener
{
public:
    EmbeddedHostWindow (juce::Component& editor, int minimumWidth, int minimumHeight, int maximumSide);
    ~EmbeddedHostWindow() override;

    // Called by the editor when its place among components changed and when it was resized.
    void editorMoved();
    void editorResized();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    void attachTo (juce::Component* newWrapper);
    void publishHints() const;
    void resizeHostWindowBy (int dx, int dy) const;

    juce::Component& editor;
    const int minimumWidth, minimumHeight, maximumSide;
    juce::Component* wrapper = nullptr;
    juce::Rectangle<int> wrapperSize;
    bool resizedByEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedHostWindow)
};
} // namespace ostrel
