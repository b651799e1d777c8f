#include "editor/PlateStack.h"

#include "editor/Approach.h"

#include "processor/dsp/OrderIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tarnwick;

namespace
{
// Layer k (0 to 3) of the drag shadow: each wider, rounder and lower than the one before,
// hanging 2 to 6.5 design pixels below the plate.
juce::Rectangle<float> shadowLayer (juce::Rectangle<float> plate, int k, float sc)
{
    const float e = static_cast<float> (2 * k + 1) * sc;
    return { plate.getX() - e, plate.getY() + (1.5f * static_cast<float> (k) + 2.0f) * sc - e,
             std::max (0.0f, plate.getWidth() + 2.0f * e), std::max (0.0f, plate.getHeight() + 2.0f * e) };
}

constexpr int shadowLayers = 4;
} // namespace

PlateStack::PlateStack (DesignSpace& designSpace, FaceClock& clock, juce::Component& canvasToUse,
                        juce::Component& overlayToUse, juce::AudioProcessorValueTreeState& state)
    : design (designSpace),
      canvas (canvasToUse),
      overlay (overlayToUse),
      orderParam (*state.getParameter ("order"))
{
    for (size_t s = 0; s < 5; ++s)
    {
        plates[s] = std::make_unique<SectionPlate> (design, clock, *this, static_cast<int> (s), state);
        plateHeights[s] = plates[s]->homeRect().getHeight();
        canvas.addAndMakeVisible (*plates[s]);
    }

    bayTop = plates[0]->homeRect().getY();
    bayBottom = plates[4]->homeRect().getBottom();

    // The plates open in the saved order, already in place.
    orderIndex = readOrderIndex();
    stripOrder = shownOrder = tarnwick::orderToPermutation (orderIndex);
    stackTargets (stripOrder);
    plateY = plateTargetY;
}

int PlateStack::readOrderIndex() const
{
    const float value = orderParam.convertFrom0to1 (orderParam.getValue());
    return juce::jlimit (0, 119, juce::roundToInt (value));
}

// The host, an undo or automation moved "order": the plates glide to it. A drag in progress
// keeps its proposal and finds the new order when it ends.
void PlateStack::pollOrder()
{
    const int index = readOrderIndex();

    if (index == orderIndex)
        return;

    orderIndex = index;
    stripOrder = tarnwick::orderToPermutation (index);

    if (dragSection < 0)
    {
        shownOrder = stripOrder;
        stackTargets (shownOrder);
    }

    if (onOrderChanged)
        onOrderChanged();

    for (auto& plate : plates)
        if (auto* handler = plate->grip().getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

float PlateStack::designYOf (const juce::MouseEvent& e) const
{
    return design.toDesignY (e.getEventRelativeTo (&canvas).getPosition().y);
}

int PlateStack::positionOf (int section) const
{
    const auto& order = dragSection >= 0 ? shownOrder : stripOrder;
    const auto found = std::find (order.begin(), order.end(), section);
    return found != order.end() ? static_cast<int> (found - order.begin()) : 0;
}

float PlateStack::stackTargets (const std::array<int, 5>& order)
{
    float y = bayTop;

    for (const int k : order)
    {
        plateTargetY[static_cast<size_t> (k)] = y;
        y += plateHeights[static_cast<size_t> (k)];
    }

    return y;
}

//==============================================================================
// One drag at a time: a second pointer on another grip is refused until the first lets go.
void PlateStack::startDrag (int section, const juce::MouseEvent& e)
{
    if (dragSection >= 0 || ! juce::isPositiveAndBelow (section, 5))
        return;

    const auto k = static_cast<size_t> (section);
    dragSection = section;
    shownOrder = stripOrder;
    dragFromPosition = positionOf (section);
    dragMoved = false;

    // A plate still gliding is grabbed where it is shown.
    grabOffset = designYOf (e) - plateY[k];
    dragY = plateY[k];

    plates[k]->toBehind (&overlay);
    shadowArea = {};
    placePlates();
}

// The dragged plate's top follows the mouse, never above the bay and at most 12 design pixels
// past its bottom; the strip is proposed with the plate in the gap whose top edge is nearest.
void PlateStack::dragTo (int section, const juce::MouseEvent& e)
{
    if (dragSection < 0 || section != dragSection)
        return;

    const float y = designYOf (e) - grabOffset;
    dragY = y < bayTop ? bayTop : std::min (y, bayBottom - plateHeights[static_cast<size_t> (dragSection)] + 12.0f);

    std::array<int, 4> others {};
    std::copy_if (stripOrder.begin(), stripOrder.end(), others.begin(), [this] (int s) { return s != dragSection; });

    float edge = bayTop;
    float best = std::numeric_limits<float>::max();
    int gap = 0;

    for (int g = 0; g < 5; ++g)
    {
        if (const float d = std::abs (dragY - edge); d < best)
        {
            best = d;
            gap = g;
        }

        if (g < 4)
            edge += plateHeights[static_cast<size_t> (others[static_cast<size_t> (g)])];
    }

    const auto at = others.begin() + gap;
    std::copy (others.begin(), at, shownOrder.begin());
    shownOrder[static_cast<size_t> (gap)] = dragSection;
    std::copy (at, others.end(), shownOrder.begin() + gap + 1);

    if (gap != dragFromPosition)
        dragMoved = true;

    stackTargets (shownOrder);
    placePlates();
}

// The strip takes the proposed order only when the user moved the plate to another gap: a
// press and release in place writes nothing, so it never puts back an order that the host
// changed while the button was held.
void PlateStack::endDrag (int section)
{
    if (dragSection < 0 || section != dragSection)
        return;

    releaseDraggedPlate();

    if (dragMoved && shownOrder != stripOrder)
    {
        commitOrder (shownOrder);
        announceMove (section);
    }
    else
    {
        shownOrder = stripOrder;
        stackTargets (stripOrder);
    }

    placePlates();
}

void PlateStack::cancelDrag()
{
    if (dragSection < 0)
        return;

    releaseDraggedPlate();
    shownOrder = stripOrder;
    stackTargets (stripOrder);
    placePlates();
}

// Lets go of the dragged plate where it is shown, to glide on from there, and wipes its shadow.
void PlateStack::releaseDraggedPlate()
{
    plateY[static_cast<size_t> (dragSection)] = dragY;
    dragSection = -1;

    design.repaintScreen (shadowArea);
    shadowArea = {};
}

//==============================================================================
void PlateStack::moveSectionBy (int section, int delta)
{
    moveSectionTo (section, positionOf (section) + delta);
}

void PlateStack::moveSectionTo (int section, int position)
{
    if (dragSection >= 0 || ! juce::isPositiveAndBelow (section, 5))
        return;

    const int p = juce::jlimit (0, 4, position);
    const int c = positionOf (section);

    if (p == c)
        return;

    // The sections between the two places move one place towards the old one.
    auto order = stripOrder;
    if (c < p)
        std::rotate (order.begin() + c, order.begin() + c + 1, order.begin() + p + 1);
    else
        std::rotate (order.begin() + p, order.begin() + c, order.begin() + c + 1);

    commitOrder (order);
    announceMove (section);
    plates[static_cast<size_t> (section)]->grip().grabKeyboardFocus();
}

// One write in one gesture, so the host records a single undoable step. The index is kept
// first-hand, so the tick's poll does not take this write for a change from outside.
void PlateStack::commitOrder (const std::array<int, 5>& order)
{
    const int n = permutationToOrder (order);

    orderParam.beginChangeGesture();
    orderParam.setValueNotifyingHost (orderParam.convertTo0to1 (static_cast<float> (n)));
    orderParam.endChangeGesture();

    orderIndex = n;
    shownOrder = stripOrder = order;
    stackTargets (order);

    if (onOrderChanged)
        onOrderChanged();
}

void PlateStack::announceMove (int section)
{
    const auto text = juce::String (SectionPlate::sectionInfo (section).name) + " moved to position "
                      + juce::String (positionOf (section) + 1) + ": " + orderText (stripOrder);

    announcement = text;
    juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::high);

    if (auto* handler = plates[static_cast<size_t> (section)]->grip().getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String PlateStack::orderText (const std::array<int, 5>& order)
{
    juce::StringArray names;

    for (const int k : order)
        names.add (SectionPlate::sectionInfo (k).name);

    return names.joinIntoString (", ");
}

//==============================================================================
void PlateStack::placePlates()
{
    const float s = design.scale();
    const auto box = design.letterbox();
    const auto lx = static_cast<float> (box.getX());
    const auto ly = static_cast<float> (box.getY());

    for (size_t k = 0; k < 5; ++k)
    {
        auto& plate = *plates[k];
        const float y = static_cast<int> (k) == dragSection ? dragY : plateY[k];
        const auto r = plate.homeRect();
        const int left = juce::roundToInt (lx + r.getX() * s);
        const int right = juce::roundToInt (lx + r.getX() * s + r.getWidth() * s);
        const int top = juce::roundToInt (ly + y * s);
        const int bottom = juce::roundToInt (ly + y * s + r.getHeight() * s);
        plate.showAt (y, { left, top, right - left, bottom - top });
    }

    if (dragSection < 0)
        return;

    // The shadow's old and new areas: the plate with a margin, and all that the shadow covers
    // below and beside it, with a pixel more for its smoothed edges.
    const auto plate = plates[static_cast<size_t> (dragSection)]->getBounds();
    auto area = plate.expanded (juce::roundToInt (10.0f * s));

    for (int k = 0; k < shadowLayers; ++k)
        area = area.getUnion (shadowLayer (plate.toFloat(), k, s).getSmallestIntegerContainer().expanded (1));

    if (area != shadowArea)
    {
        design.repaintScreen (shadowArea.getUnion (area));
        shadowArea = area;
    }
}

// Each plate covers about 63% of the way left to its target in 30 ms, and snaps once it is
// within 0.3 design pixels.
bool PlateStack::glidePlates (float dt)
{
    bool moved = false;

    for (size_t k = 0; k < 5; ++k)
    {
        if (plateY[k] == plateTargetY[k])
            continue;

        plateY[k] = approach (plateY[k], plateTargetY[k], dt, 0.03f);

        if (std::abs (plateTargetY[k] - plateY[k]) < 0.3f)
            plateY[k] = plateTargetY[k];

        moved = true;
    }

    if (moved)
        placePlates();

    gliding = moved;
    return moved;
}

//==============================================================================
// Four stacked translucent layers under the dragged plate, darkest next to it.
void PlateStack::paintDragShadow (juce::Graphics& g) const
{
    if (dragSection < 0)
        return;

    const auto plate = plates[static_cast<size_t> (dragSection)]->getBounds().toFloat();
    const float s = design.scale();
    g.setColour (juce::Colours::black.withAlpha (0.11f));

    for (int k = 0; k < shadowLayers; ++k)
        g.fillRoundedRectangle (shadowLayer (plate, k, s), static_cast<float> (2 * k + 3) * s);
}
