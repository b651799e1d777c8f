#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// Keeps the keyboard on the control the user picked, in every window the editor lives in.
//
// JUCE moves its keyboard focus only while its window holds the X input focus, and when the
// window gains that focus back it hands the keyboard to the control that had it when the window
// last lost it, or else to the window's first control. Inside a host's window the X focus comes
// and goes with every click (the host takes it back, or JUCE's click asks for it after the
// control's own grab), so the arrow keys end up on a control nobody picked. This remembers the
// control the user picked (a click on a control that takes the keyboard, or Tab), gives it the
// keyboard again after every click, makes it the one JUCE restores, and hands it the keys that
// reach the window while JUCE has no control focused; Tab moves the pick on even where JUCE can
// focus nothing (a host that keeps the X focus and hands its keys down). While no control is
// picked none has the keyboard: the arrow keys change nothing and Tab enters the face. A key no
// control uses is the host's (HostKeys). The editor for its part is a
// keyboard focus container whose traverser names no default control (EditorBase), so that
// neither a click on the panel nor the window gaining the X focus hands the keyboard to the
// face's first control.
class KeyboardFocusKeeper : private juce::MouseListener, private juce::KeyListener, private juce::ComponentListener
{
public:
    explicit KeyboardFocusKeeper (juce::Component& editor);
    ~KeyboardFocusKeeper() override;

    // Called by the editor when its place among components changed.
    void editorMoved();

private:
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;
    bool useKey (const juce::KeyPress&);
    void componentBeingDeleted (juce::Component&) override;

    void attachTo (juce::Component* newTop);
    juce::Component* pickedIfShowing() const;
    void give (juce::Component* control);
    bool moveByTab (bool forwards);

    juce::Component& editor;
    juce::Component* top = nullptr;
    juce::Component::SafePointer<juce::Component> picked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusKeeper)
};
} // namespace ostrel
