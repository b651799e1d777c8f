#include "editor/DragHandle.h"

#include "editor/FaceControls.h"
#include "editor/SectionPlate.h"

DragHandle::DragHandle (TarnwickEditor& owner, int sectionNumber)
    : section (sectionNumber),
      editor (&owner)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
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
