#include "editor/DragHandle.h"

#include "editor/FaceControls.h"
#include "editor/SectionPlate.h"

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

DragHandle::DragHandle (TarnwickEditor& owner, int sectionNumber)
    : section (sectionNumber),
      editor (&owner)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (gripCursor());
    setTitle (juce::String (SectionPlate::sectionInfo (section).name) + " section");
    setHelpText ("Drag up or down to move this section in the strip. With the handle focused, the Up and "
                 "Down arrow keys move it one place. Escape cancels a drag.");
}

DragHandle::~DragHandle() = default;

void DragHandle::paint (juce::Graphics& g)
{
    if (hasKeyboardFocus (false) && showFocusRing)
        drawFocusRing (g, getLocalBounds().toFloat(), 5.0f);
}

bool DragHandle::keyPressed (const juce::KeyPress&)
{
    // Any key shows where the focus is.
    if (! showFocusRing)
    {
        showFocusRing = true;
        repaint();
    }

    return false;
}

void DragHandle::focusGained (FocusChangeType cause)
{
    showFocusRing = cause == focusChangedByTabKey;
    repaint();
}

void DragHandle::focusLost (FocusChangeType)
{
    repaint();
}
