#pragma once

#include "editor/LayoutDefaults.h"
#include "editor/TarnwickEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace facetest
{
// Delivers every message waiting on the message thread.
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {}
}

// Keeps X errors from ending the process, as hosts do: a bare X server without a window
// manager answers some of JUCE's window requests with one.
void forgiveXErrors();

// Has the X server draw the component's window off screen and compose it itself, as a compositing
// desktop does. Tests share one X server and lay their windows over each other's; X never reports
// a window drawn so as covered, so a face there goes on counting as shown.
void drawOffScreen (juce::Component& windowed);

// Whether xdotool, which works the X server's pointer and windows from outside, is installed.
inline bool xdotoolInstalled()
{
    return std::system ("command -v xdotool >/dev/null") == 0;
}

// Runs the message loop until the condition holds or the time is up; says which. For tests that
// wait on a real window server.
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Whether two pictures hold the same pixels.
inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// A child's bounds in the pixels of one of its parents.
inline juce::Rectangle<int> boundsIn (const juce::Component& parent, const juce::Component& child)
{
    return parent.getLocalArea (&child, child.getLocalBounds());
}

// A layout entry of the face in design pixels, as compiled in.
inline juce::Rectangle<float> designRect (const char* name)
{
    for (const auto& entry : layoutDefaults)
        if (std::strcmp (entry.name, name) == 0)
            return { entry.x, entry.y, entry.w, entry.h };

    throw std::logic_error (std::string ("no layout entry ") + name);
}

// The first component under the root, depth first, of that type and with that title.
template <typename Wanted = juce::Component>
Wanted* findTitled (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && child->getTitle() == title)
            return wanted;

        if (auto* found = findTitled<Wanted> (*child, title))
            return found;
    }

    return nullptr;
}

// Gives the component the keyboard focus. Tests run side by side on one X server: JUCE takes the
// focus only if its window still has the system's focus right after asking for it, which another
// test's window may just have taken, so it asks again until the focus is there.
inline bool focus (juce::Component& component)
{
    for (int attempt = 0; attempt < 50 && ! component.hasKeyboardFocus (true); ++attempt)
        component.grabKeyboardFocus();

    return component.hasKeyboardFocus (true);
}

// A section's plate among the face's children, as the window holds them.
inline SectionPlate& plateOf (juce::Component& face, int section)
{
    for (auto* child : face.getChildren())
        if (auto* plate = dynamic_cast<SectionPlate*> (child); plate != nullptr && plate->section() == section)
            return *plate;

    throw std::logic_error ("the face has no plate for that section");
}

// A control of the face by its title: a knob (the whole knob, whose slider has the title), a
// switch or the fader.
inline juce::Component& controlOf (juce::Component& face, const juce::String& title)
{
    auto* titled = findTitled (face, title);

    if (titled == nullptr)
        throw std::logic_error (("the face has no control titled " + title).toStdString());

    if (auto* knob = dynamic_cast<ostrel::Knob*> (titled->getParentComponent()))
        return *knob;

    return *titled;
}

// A clock moved by hand: callbacks scheduled on it run when the time passes them.
class TestClock : public FaceClock
{
public:
    double nowMs() const override { return now; }

    void callAfterDelay (int milliseconds, std::function<void()> function) override
    {
        pending.emplace_back (now + milliseconds, std::move (function));
    }

    void advance (double milliseconds)
    {
        now += milliseconds;

        for (size_t i = 0; i < pending.size();)
        {
            if (pending[i].first <= now)
            {
                auto function = std::move (pending[i].second);
                pending.erase (pending.begin() + static_cast<std::ptrdiff_t> (i));
                function();
            }
            else
            {
                ++i;
            }
        }
    }

    double now = 1000.0;
    std::vector<std::pair<double, std::function<void()>>> pending;
};

// A processor and its face on a fixed seed and the hand-driven clock.
struct Face
{
    explicit Face (int orderIndex = 0)
    {
        setParameter ("order", static_cast<float> (orderIndex));
        editor = std::make_unique<TarnwickEditor> (processor, clock, juce::int64 { 1234 });
    }

    ~Face() { editor.reset(); }

    // Sets a parameter in its own units, as a host would.
    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Puts the face in a window so that it counts as showing, and ticks it as its timer would.
    void show()
    {
        forgiveXErrors();
        editor->addToDesktop (0);
        drawOffScreen (*editor);
        editor->setVisible (true);
    }

    void tick (double milliseconds)
    {
        clock.advance (milliseconds);
        editor->animationTick();
    }

    // A real pointer event through the window, as the system delivers it: a position in the
    // editor's pixels and the buttons and keys held.
    void pointer (juce::Point<float> position, juce::ModifierKeys mods)
    {
        eventTime += 20;
        juce::ModifierKeys::currentModifiers = mods;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, eventTime);
    }

    void press (juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        pointer (position, keys);
        pointer (position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> position, juce::ModifierKeys keys = {}) { pointer (position, keys); }

    void click (juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        press (position, keys);
        release (position, keys);
    }

    SectionPlate& plate (int section) const { return plateOf (*editor, section); }
    DragHandle& grip (int section) const { return plate (section).grip(); }
    juce::Component& control (const juce::String& title) const { return controlOf (*editor, title); }

    // A key pressed while that component has the keyboard focus, through the window. Tests run
    // side by side on one X server, where another test's new window may take the focus from ours
    // between the grab and the key (JUCE then drops its focused component): the grab and the key
    // are tried again until the key found the focus where it was put. Returns whether the key
    // was used, and where the focus went.
    std::pair<bool, juce::Component*> keyTo (juce::Component& focused, const juce::KeyPress& key)
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            if (focus (focused))
            {
                const bool used = editor->getPeer()->handleKeyPress (key);

                if (auto* now = juce::Component::getCurrentlyFocusedComponent())
                    return { used, now };
            }
        }

        return { false, nullptr };
    }

    // The middle of a plate's logo, where a click plays its toy, in the editor's pixels.
    juce::Point<float> toyCentre (int section) const
    {
        auto& p = plate (section);
        return editor->getLocalArea (&p, p.toLocal (p.toy()->toyHit())).getCentre();
    }

    // The centre of a child in the editor's pixels.
    juce::Point<float> centreOf (juce::Component& child) const
    {
        return editor->getLocalArea (&child, child.getLocalBounds()).toFloat().getCentre();
    }

    // The face as it paints, off screen.
    juce::Image snapshot (float scale = 1.0f) const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    tarnwick::TarnwickProcessor processor;
    TestClock clock;
    std::unique_ptr<TarnwickEditor> editor;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
// A mouse press at a design point on a plate, as the mouse would deliver it.
inline void pressAt (SectionPlate& plate, juce::Point<float> designPoint,
                     juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
{
    const auto local = plate.toLocal ({ designPoint.x, designPoint.y, 0.0f, 0.0f }).getPosition();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, local, buttons, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                              &plate, &plate, now, local, now, 1, false);
    plate.mouseDown (e);
}
} // namespace facetest
