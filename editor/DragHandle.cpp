#include "editor/DragHandle.h"

#include "editor/FaceControls.h"

#include <cmath>

namespace
{
// The grabbing hand where it can be had safely. JUCE 7.0.5 builds that cursor on Linux from a
// GIF whose decoder reads before the start of its buffer; the up-down arrows say the same
// there: this grip moves its plate up and down.
juce::MouseCursor gripCursor()
{
#if JUCE_LINUX || JUCE_BSD
    return juce::MouseCursor::UpDownResizeCursor;
#else
    return juce::MouseCursor::DraggingHandCursor;
#endif
}
} // namespace

DragHandle::DragHandle (Strip& stripToMove, int sectionNumber, const juce::String& sectionName)
    : strip (stripToMove),
      section (sectionNumber)
{
    setWantsKeyboardFocus (true);

    // The press itself takes the focus (mouseDown), so that it knows whether the handle had it.
    setMouseClickGrabsKeyboardFocus (false);

    setMouseCursor (gripCursor());
    setTitle (sectionName + " section");
    setHelpText ("Drag up or down to move this section in the strip. With the handle focused, the Up and "
                 "Down arrow keys move it one place. Escape cancels a drag.");
}

DragHandle::~DragHandle() = default;

// The handle takes the focus for the drag, so that Escape reaches it, and gives it back on
// release unless it had it before the press.
void DragHandle::mouseDown (const juce::MouseEvent& e)
{
    // One drag at a time: while another pointer drags a plate, this grip does nothing.
    if (strip.draggedSection() >= 0)
        return;

    pressed = true;
    focusFromMouse = ! hasKeyboardFocus (false);
    ring.pressed();
    grabKeyboardFocus();
    repaint();
    strip.startDrag (section, e);
}

void DragHandle::mouseDrag (const juce::MouseEvent& e)
{
    strip.dragTo (section, e);
}

void DragHandle::mouseUp (const juce::MouseEvent&)
{
    if (! pressed)
        return;

    pressed = false;
    strip.endDrag (section);

    if (focusFromMouse)
        giveAwayKeyboardFocus();

    focusFromMouse = false;
}

void DragHandle::paint (juce::Graphics& g)
{
    if (ring.isShown (*this))
        drawFocusRing (g, getLocalBounds().toFloat(), 5.0f);
}

// Up and Down are taken even while a drag holds the strip, when they move nothing; a key with
// Shift, Ctrl or Alt held is left to others.
bool DragHandle::keyPressed (const juce::KeyPress& key)
{
    // Any key shows where the focus is.
    if (! ring.isShown (*this))
    {
        ring.keyPressed();
        repaint();
    }

    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey && strip.draggedSection() == section)
    {
        strip.cancelDrag();
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        strip.moveSectionBy (section, code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }

    return false;
}

void DragHandle::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    repaint();
}

void DragHandle::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> DragHandle::createAccessibilityHandler()
{
    // The section's place in the strip, 1 at the top to 5 at the bottom.
    struct Position : juce::AccessibilityValueInterface
    {
        explicit Position (DragHandle& h) : handle (h) {}

        bool isReadOnly() const override { return false; }

        double getCurrentValue() const override { return handle.strip.positionOf (handle.section) + 1; }

        juce::String getCurrentValueAsString() const override
        {
            return "position " + juce::String (handle.strip.positionOf (handle.section) + 1) + " of "
                   + juce::String (5);
        }

        // Values outside 1 to 5 go to the nearer end; one that is not a number moves nothing.
        void setValue (double value) override
        {
            if (std::isfinite (value))
                handle.strip.moveSectionTo (handle.section, juce::roundToInt (juce::jlimit (1.0, 5.0, value)) - 1);
        }

        // The first whole number in the text, so that the handle's own text "position 3 of 5"
        // reads as 3; a text without one moves nothing.
        void setValueAsString (const juce::String& text) override
        {
            const int start = text.indexOfAnyOf ("0123456789");

            if (start >= 0)
                setValue (text.substring (start).initialSectionContainingOnly ("0123456789").getDoubleValue());
        }

        AccessibleValueRange getRange() const override { return { { 1.0, 5.0 }, 1.0 }; }

        DragHandle& handle;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces {
                                                             std::make_unique<Position> (*this) });
}
