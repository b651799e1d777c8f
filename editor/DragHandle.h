#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TarnwickEditor;

// A section plate's grip: the handle by which the plate is moved in the strip. It takes the
// keyboard focus and shows the focus ring once the keyboard is in use.
class DragHandle : public juce::Component
{
public:
    DragHandle (TarnwickEditor& editor, int section);
    ~DragHandle() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    int section;
    TarnwickEditor* editor;
    bool focusFromMouse = false;
    bool showFocusRing = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragHandle)
};
