#include "kit/ButtonGroup.h"

#include <atomic>

namespace ostrel
{
int nextRadioGroupId()
{
    static std::atomic<int> next { 39680 };
    return next.fetch_add (1);
}

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& paramID,
                          const juce::String& title)
    : parameter (state.getParameter (paramID))
{
    setTitle (title);
    setDescription (title);
    setFocusContainerType (FocusContainerType::focusContainer);

    if (parameter == nullptr)
        return;

    const auto texts = parameter->getAllValueStrings();
    const int groupId = nextRadioGroupId();
    const int count = texts.size();

    for (int i = 0; i < count; ++i)
    {
        const auto& text = texts[i];
        auto* button = buttons.add (new ArtButton (text));
        button->setButtonText (text);
        button->setTitle (text);
        button->setDescription (title + ": " + text);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (groupId, juce::dontSendNotification);

        int edges = 0;

        if (i < count - 1)
            edges |= juce::Button::ConnectedOnRight;

        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;

        button->setConnectedEdges (edges);
        button->onClick = [this, i] { buttonClicked (i); };
        addAndMakeVisible (button);
    }

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { showValue (value); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // No parameter change may reach the buttons while they go.
    attachment.reset();
}

// The radio group calls the handler of the button it turned off as well: only the one it
// turned on writes.
void ButtonGroup::buttonClicked (int index)
{
    if (attachment != nullptr && buttons[index]->getToggleState())
        attachment->setValueAsCompleteGesture (static_cast<float> (index));
}

void ButtonGroup::showValue (float value)
{
    // A value that is not a button's index, not even a number, lights none.
    const bool inRange = value > -1.0f && value < static_cast<float> (buttons.size());
    const int lit = inRange ? juce::roundToInt (value) : -1;

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (lit == i, juce::dontSendNotification);
}

void ButtonGroup::setArt (const ArtBundle* bundle)
{
    for (auto* button : buttons)
    {
        button->bundle = bundle;
        button->repaint();
    }
}

void ButtonGroup::setHelp (const juce::String& text)
{
    setHelpText (text);

    for (auto* button : buttons)
        button->setHelpText (text);
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

// Each button takes an equal share of what is left, so the rounding remainder falls to the last.
void ButtonGroup::resized()
{
    const int count = buttons.size();

    if (count == 0)
        return;

    auto r = getLocalBounds();
    const bool column = vertical || r.getWidth() < r.getHeight();

    for (int i = 0; i < count; ++i)
    {
        const int size = (column ? r.getHeight() : r.getWidth()) / (count - i);
        buttons[i]->setBounds (column ? r.removeFromTop (size) : r.removeFromLeft (size));
    }
}
} // namespace ostrel
