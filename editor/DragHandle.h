#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TarnwickEditor;

// A section plate's grip: the handle by which the plate is moved in the strip. Dragged, it
// drags the plate; focused, Up and Down move the section one place; to a screen reader it is a
// slider whose value is the section's place, 1 to 5, from the top.
class DragHandle : public juce::Component
{
public:
    DragHandle (TarnwickEditor& editor, int section);
    ~DragHandle() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    int section;
    TarnwickEditor* editor;
    bool focusFromMouse = false;
    bool showFocusRing = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragHandle)
};
