#pragma once

#include "editor/FaceControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A section plate's grip: the handle by which the plate is moved in the strip. Dragged, it
// drags the plate; focused, Up and Down move the section one place; to a screen reader it is a
// slider whose value is the section's place, 1 to 5, from the top.
class DragHandle : public juce::Component
{
public:
    // What a grip moves: the strip of plates. Mouse events come as the grip receives them.
    class Strip
    {
    public:
        virtual ~Strip() = default;

        virtual int positionOf (int section) const = 0;
        virtual void startDrag (int section, const juce::MouseEvent& e) = 0;
        virtual void dragTo (int section, const juce::MouseEvent& e) = 0;
        virtual void endDrag (int section) = 0;
        virtual void cancelDrag() = 0;
        virtual int draggedSection() const = 0; // -1 while none is
        virtual void moveSectionBy (int section, int delta) = 0;
        virtual void moveSectionTo (int section, int position) = 0;
    };

    // The grip of that section, named as the strip calls it.
    DragHandle (Strip& strip, int section, const juce::String& sectionName);
    ~DragHandle() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Whether the keyboard's focus ring shows: only when the keyboard brought the focus here.
    bool showsFocusRing() const { return ring.isShown (*this); }

private:
    Strip& strip;
    int section;
    bool pressed = false; // this grip took the press that is down now
    bool focusFromMouse = false;
    csface::KeyboardRing ring;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragHandle)
};
