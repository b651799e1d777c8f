#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// Leaves the host its keys while the editor lives in a window the host gave it (X11).
//
// An embedded face hears the keys of the X focus while it holds it, and those of a host's window
// holding it while the pointer is over the face. A key the face does not use goes on to the
// window the host gave, once, its press and its release, with its keycode, state and time, as
// that window would have had it: the host's shortcuts keep working after a click on a knob. A key
// the face used stays, and so does its release. A key another program sent (a host handing its
// keys down) never goes back up, so nothing bounces between host and face or acts twice.
//
// Hosts that embed through suil's GTK wrappers give an XEmbed client of theirs as the parent and
// hand the face the keys they do not use themselves, and GTK takes no key sent back up: there the
// face never takes the X focus, so the host's keys stay with the host. Under any other parent a
// click on a control still takes it.
//
// JUCE reads and focuses its windows itself, so once an embedded face has opened this stands
// between JUCE and Xlib in the two calls it needs: reading the next event (to know the X key
// event behind each key JUCE hands on) and setting the input focus. For any window but an
// embedded face's both do what Xlib does. Message thread only.
class HostKeys
{
public:
    explicit HostKeys (juce::Component& editor);
    ~HostKeys();

    // Called by the editor when its place among components changed.
    void editorMoved();

    // Called by the control of last resort, at the face's top, when a key JUCE handed on from the
    // window system was used by no control.
    static void keyUnused();

private:
    juce::Component& editor;
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostKeys)
};
} // namespace ostrel
