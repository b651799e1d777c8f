#pragma once

#include "editor/TarnwickEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <utility>
#include <vector>

namespace facetest
{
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

// JUCE quiets X's errors only in an application of its own; in a test on a bare X server (no
// window manager) X's default handler would end the process on the first harmless one, such
// as a window property that only a window manager defines.
inline void ignoreXErrors()
{
    static const bool installed = []
    {
        static juce::DynamicLibrary x11 ("libX11.so.6");
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* setHandler = reinterpret_cast<SetHandler> (x11.getFunction ("XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });

        return true;
    }();
    juce::ignoreUnused (installed);
}

// A processor and its face on a fixed seed and the hand-driven clock.
struct Face
{
    explicit Face (int orderIndex = 0)
    {
        setParameter ("order", static_cast<float> (orderIndex));
        editor = std::make_unique<TarnwickEditor> (processor, clock, juce::int64 { 1234 });
    }

    ~Face()
    {
        editor.reset();
    }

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
        ignoreXErrors();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void tick (double milliseconds)
    {
        clock.advance (milliseconds);
        editor->animationTick();
    }

    // The face as it paints, off screen.
    juce::Image snapshot (float scale = 1.0f) const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    TarnwickProcessor processor;
    TestClock clock;
    std::unique_ptr<TarnwickEditor> editor;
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
