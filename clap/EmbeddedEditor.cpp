/*
 * Embeds the processor's editor in a host-owned X11 window and answers the host's size questions
 * in unsigned pixels. The constructor creates the editor and listens to its size changes; the
 * destructor stops listening, detaches it and hands it back to the processor. Host sizes pass
 * through the editor's constrainer before they are applied. setSize raises resizingForHost while
 * it resizes, so componentMovedOrResized reports only sizes the editor chose itself through the
 * resizedByEditor callback.
 */
#include "clap/EmbeddedEditor.h"

#include <cmath>
#include <limits>

namespace
{
// Upper bound on either side: toInt clamps host values to it, and constrain limits bounds to a
// square of this size.
constexpr int largestSide = 16384;

std::uint32_t toUnsigned (int value)
{
    // Negative JUCE sizes become 0, since the host's fields are unsigned.
    return (std::uint32_t) std::max (0, value);
}
int toInt (std::uint32_t value)
{
    // Clamping before the cast keeps huge host values from turning negative; 20000 becomes 16384.
    return (int) std::min<std::uint32_t> (value, (std::uint32_t) largestSide);
}
} // namespace

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processorToUse,
                                std::function<void (std::uint32_t, std::uint32_t)> resizedByEditorToUse)
    : processor (processorToUse),
      resizedByEditor (std::move (resizedByEditorToUse))
{
    // createEditorIfNeeded may return null; isValid reports that. The unique_ptr owns the editor
    // from here on.
    editor.reset (processor.createEditorIfNeeded());
    if (editor != nullptr)
        editor->addComponentListener (this);
}

EmbeddedEditor::~EmbeddedEditor()
{
    if (editor != nullptr)
    {
        // Listening stops first so that sizes changed during teardown never reach the callback;
        // the processor is told before the unique_ptr member deletes the editor.
        editor->removeComponentListener (this);
        editor->removeFromDesktop();
        processor.editorBeingDeleted (editor.get());
    }
}

void EmbeddedEditor::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    width = toUnsigned (editor->getWidth());
    height = toUnsigned (editor->getHeight());
}

bool EmbeddedEditor::canResize() const
{
    return editor->isResizable();
}

bool EmbeddedEditor::getAspectRatio (std::uint32_t& width, std::uint32_t& height) const
{
    const auto* constrainer = editor->getConstrainer();
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    // The negated comparison also rejects NaN, so only a positive finite ratio is reported.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return false;

    // The editor's own size usually states the ratio exactly in whole pixels.
    if (editor->getHeight() > 0 && std::abs ((double) editor->getWidth() / editor->getHeight() - ratio) < 1.0e-6)
    {
        width = toUnsigned (editor->getWidth());
        height = toUnsigned (editor->getHeight());
        return true;
    }
    // Otherwise the ratio is stated over 10000: 1.7778 gives 17778:10000. A ratio below 0.00005
    // rounds to 0 and is refused.
    width = (std::uint32_t) std::lround (ratio * 10000.0);
    height = 10000;
    return width > 0;
}

juce::Rectangle<int> EmbeddedEditor::constrain (juce::Rectangle<int> bounds) const
{
    if (auto* constrainer = editor->getConstrainer())
    {
        const auto previous = editor->getBounds();
        // Only bottom and right count as stretching, so the top-left corner stays put and the
        // constrainer adjusts width and height within 0 to largestSide.
        constrainer->checkBounds (bounds, previous, { 0, 0, largestSide, largestSide }, false, false, true, true);
    }
    return bounds;
}

void EmbeddedEditor::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    // The size setSize would apply, computed without applying it.
    const auto bounds = constrain ({ 0, 0, toInt (width), toInt (height) });
    width = toUnsigned (bounds.getWidth());
    height = toUnsigned (bounds.getHeight());
}

bool EmbeddedEditor::setSize (std::uint32_t width, std::uint32_t height)
{
    // A fixed-size editor accepts only its exact current size.
    if (! canResize())
        return width == toUnsigned (editor->getWidth()) && height == toUnsigned (editor->getHeight());

    const auto bounds = constrain ({ 0, 0, toInt (width), toInt (height) });
    // Restored on leaving the scope; the resize this setSize causes is then not echoed back to the
    // host as the editor's own.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (bounds.getWidth(), bounds.getHeight());
    return true;
}

void EmbeddedEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && ! resizingForHost && resizedByEditor != nullptr)
        resizedByEditor (toUnsigned (component.getWidth()), toUnsigned (component.getHeight()));
}

bool EmbeddedEditor::setParent (unsigned long x11Window)
{
    if (x11Window == 0)
        return false;

    // Placed at the parent's origin, then given the window handle as its native parent; success is
    // judged by whether a peer was created.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0, reinterpret_cast<void*> (static_cast<std::uintptr_t> (x11Window)));
    return editor->getPeer() != nullptr;
}

void EmbeddedEditor::setVisible (bool shouldBeVisible)
{
    editor->setVisible (shouldBeVisible);
}
