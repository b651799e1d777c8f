#pragma once

#include "editor/DesignSpace.h"
#include "editor/DragHandle.h"
#include "editor/SectionPlate.h"

#include <array>
#include <functional>

// The five section plates stacked in the bay, top to bottom in the strip's order. The user
// reorders them by dragging a grip (the others glide aside while the mouse moves, the order is
// taken on release), by Up and Down on a focused grip, or through the grip's accessibility
// value. Every change is written as "order" in one gesture; a change from the host, an undo or
// automation is found by polling "order" on every tick and glided to in the same way.
class PlateStack : public DragHandle::Strip
{
public:
    // Makes the five plates, children of the canvas that the design space draws on, in the saved
    // order. The dragged plate rises to just under the overlay that the face draws over
    // everything. "order" is read and written, never attached to.
    PlateStack (DesignSpace& design, FaceClock& clock, juce::Component& canvas, juce::Component& overlay,
                juce::AudioProcessorValueTreeState& state);

    // A plate by section number.
    SectionPlate& plate (int section) const { return *plates[static_cast<size_t> (juce::jlimit (0, 4, section))]; }

    // Called whenever the strip's order changes, from the user or from the host.
    std::function<void()> onOrderChanged;

    // The strip's order now, top to bottom, and where each section stands in it (while a drag
    // runs, in the order it proposes).
    const std::array<int, 5>& order() const noexcept { return stripOrder; }
    const std::array<int, 5>& proposedOrder() const noexcept { return shownOrder; }
    int positionOf (int section) const override;
    static juce::String orderText (const std::array<int, 5>& order);

    // Reads "order" and glides to it when the host changed it; one step of the glide.
    void pollOrder();
    bool glidePlates (float dt);

    // Puts every plate where it stands now; the canvas calls it on every resize.
    void placePlates();

    // The bay the plates stand in, the design y a plate glides to, and the dragged plate's.
    juce::Range<float> bay() const noexcept { return { bayTop, bayBottom }; }
    float targetY (int section) const { return plateTargetY[static_cast<size_t> (juce::jlimit (0, 4, section))]; }
    float draggedY() const noexcept { return dragY; }

    // Whether a plate is being dragged or still glides.
    bool isMoving() const noexcept { return dragSection >= 0 || gliding; }

    // The user's moves; mouse events from a grip, in any component's pixels.
    void startDrag (int section, const juce::MouseEvent& e) override;
    void dragTo (int section, const juce::MouseEvent& e) override;
    void endDrag (int section) override;
    void cancelDrag() override;
    int draggedSection() const override { return dragSection; }
    void moveSectionBy (int section, int delta) override;
    void moveSectionTo (int section, int position) override;

    // The last reorder said to screen readers; Linux has no reader to say it to.
    const juce::String& lastAnnouncement() const noexcept { return announcement; }

    // The shadow under the plate being dragged, drawn beneath every plate.
    void paintDragShadow (juce::Graphics& g) const;
    juce::Rectangle<int> dragShadowArea() const noexcept { return shadowArea; }

private:
    float stackTargets (const std::array<int, 5>& order);
    void commitOrder (const std::array<int, 5>& order);
    void announceMove (int section);
    void releaseDraggedPlate();
    int readOrderIndex() const;
    float designYOf (const juce::MouseEvent& e) const;
    void orderChanged();

    DesignSpace& design;
    juce::Component& canvas;
    juce::Component& overlay;
    std::array<std::unique_ptr<SectionPlate>, 5> plates;
    juce::RangedAudioParameter& orderParam;

    float bayTop = 0.0f, bayBottom = 0.0f;
    std::array<float, 5> plateHeights {};
    std::array<int, 5> stripOrder { 0, 1, 2, 3, 4 };
    std::array<int, 5> shownOrder { 0, 1, 2, 3, 4 };
    std::array<float, 5> plateY {};
    std::array<float, 5> plateTargetY {};
    int orderIndex = 0;
    bool gliding = false;

    int dragSection = -1;
    float dragY = 0.0f;
    float grabOffset = 0.0f;
    int dragFromPosition = 0; // where the dragged section stood when the drag began
    bool dragMoved = false;   // the drag has proposed another place for it
    juce::Rectangle<int> shadowArea;

    juce::String announcement;

    JUCE_DECLARE_NON_COPYABLE (PlateStack)
};
