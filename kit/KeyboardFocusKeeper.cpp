#include "kit/KeyboardFocusKeeper.h"

#include "kit/HostKeys.h"

#include <algorithm>

namespace ostrel
{
KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& editorToKeep) : editor (editorToKeep)
{
    editor.addMouseListener (this, true);
    editorMoved();
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    editor.removeMouseListener (this);
    attachTo (nullptr);
}

void KeyboardFocusKeeper::editorMoved()
{
    // Only a window on the screen holds a keyboard; the face may still change its own wishes
    // until it is put in one.
    auto* newTop = editor.getTopLevelComponent();
    attachTo (newTop != nullptr && newTop->isOnDesktop() ? newTop : nullptr);
}

void KeyboardFocusKeeper::attachTo (juce::Component* newTop)
{
    if (newTop == top)
        return;

    if (top != nullptr)
    {
        top->removeKeyListener (this);
        top->removeComponentListener (this);
    }

    top = newTop;

    if (top == nullptr)
        return;

    top->addKeyListener (this);
    top->addComponentListener (this);
}

void KeyboardFocusKeeper::componentBeingDeleted (juce::Component& component)
{
    if (&component == top)
        attachTo (nullptr);
}

juce::Component* KeyboardFocusKeeper::pickedIfShowing() const
{
    auto* control = picked.getComponent();
    return control != nullptr && top != nullptr && top->isParentOf (control) && control->isShowing()
                   && control->getWantsKeyboardFocus()
               ? control
               : nullptr;
}

// Called after the clicked component's own mouseDown: a control that takes the keyboard on a
// click is picked; any other click (a switch, the panel) leaves the keyboard where it was picked.
void KeyboardFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    if (top == nullptr)
        return;

    juce::Component* control = nullptr;
    for (auto* c = e.originalComponent; c != nullptr && c != &editor; c = c->getParentComponent())
    {
        if (c->getWantsKeyboardFocus())
        {
            control = c;
            break;
        }
    }

    if (control != nullptr && control->getMouseClickGrabsKeyboardFocus())
        picked = control;
    else if (control != nullptr && control->hasKeyboardFocus (false))
    {
        // It took the keyboard for itself (a grip for its drag) and gives it back itself.
        give (control);
        return;
    }

    give (pickedIfShowing());
}

// The control gets JUCE's keyboard focus and becomes the one JUCE hands the keyboard back to
// when the window next gains the X focus: JUCE remembers the control that had the keyboard when
// the window lost it, so the window is told it lost and regained the focus while this control
// has it. With no control, no control of the face keeps the keyboard.
void KeyboardFocusKeeper::give (juce::Component* control)
{
    if (control == nullptr)
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); editor.isParentOf (focused))
            focused->giveAwayKeyboardFocus();
        return;
    }

    auto* target = control;

    if (top == nullptr || ! target->isShowing())
        return;

    // JUCE asks the X server for the focus first; a host taking it back at that moment makes the
    // grab fail, and asking again wins it.
    for (int attempt = 0; attempt < 3 && ! target->hasKeyboardFocus (false); ++attempt)
        target->grabKeyboardFocus();

    if (! target->hasKeyboardFocus (false))
        return;

    if (auto* peer = top->getPeer())
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

// Keys come here when the focused control did not use them, or when JUCE has no control
// focused because the host holds the X focus and passes its keys on. What no control uses here
// goes on to the host.
bool KeyboardFocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const bool used = useKey (key);
    if (! used)
        HostKeys::keyUnused();
    return used;
}

bool KeyboardFocusKeeper::useKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.isKeyCode (juce::KeyPress::tabKey) && ! (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()))
        return moveByTab (! mods.isShiftDown());

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != top && top->isParentOf (focused))
        return false;

    auto* control = pickedIfShowing();

    if (control == nullptr)
        return false;

    give (control);
    return control->keyPressed (key);
}

bool KeyboardFocusKeeper::moveByTab (bool forwards)
{
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (&editor);

    if (controls.empty())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* from = focused != nullptr && focused != top && top->isParentOf (focused) ? focused : pickedIfShowing();

    // With no control focused or picked, Tab enters at the face's first control and Shift+Tab at
    // its last, as from the other end of the face.
    if (from == nullptr)
        from = forwards ? controls.back() : controls.front();

    from->moveKeyboardFocusToSibling (forwards);

    focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != top && top->isParentOf (focused))
    {
        picked = focused;
        give (focused);
        return true;
    }

    // JUCE focuses nothing in a window without the X focus, which a host handing its keys down
    // keeps: the keys go to the control Tab would have focused.
    const auto at = std::find (controls.begin(), controls.end(), from);
    if (at == controls.end())
        picked = forwards ? controls.front() : controls.back();
    else if (forwards)
        picked = std::next (at) == controls.end() ? controls.front() : *std::next (at);
    else
        picked = at == controls.begin() ? controls.back() : *std::prev (at);

    return true;
}
} // namespace ostrel
