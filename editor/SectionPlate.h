#pragma once

#include "editor/DesignSpace.h"
#include "editor/DragHandle.h"
#include "editor/FaceClock.h"
#include "editor/FaceControls.h"
#include "editor/LogoToy.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <vector>

// One section of the strip as a plate on the face: its art, its grip, its "in" switch, the
// controls the editor places on it, its lamps and its pressed-in switches. Everything on it is
// laid out in design pixels as if the plate stood at its home position; shown elsewhere (moved
// in the strip or gliding), its content moves with it.
class SectionPlate : public juce::Component
{
public:
    // What each section is called and where its parts are, by section number.
    struct SectionInfo
    {
        const char* name;
        const char* plateArt;
        const char* inParameter;
        const char* gripLayout;
        const char* inSwitchLayout;
    };

    static const SectionInfo& sectionInfo (int section);

    SectionPlate (DesignSpace& design, FaceClock& clock, DragHandle::Strip& strip, int section,
                  juce::AudioProcessorValueTreeState& state);
    ~SectionPlate() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Places a control on the plate; grown controls get 6 extra screen pixels on every side.
    void attach (juce::Component& component, const juce::String& layoutName, bool grown);

    // A lit overlay; returns its index for setLit.
    int addLit (const juce::String& artName);
    void setLit (int index, float level);
    float litLevel (int index) const;
    float litLevel (const juce::String& artName) const;

    // A switch of the plate's own, bound to a parameter and placed at the layout's rectangle,
    // drawn pressed in while it is held, or briefly after a click from the keyboard. The area
    // it is drawn pressed in over is the down art's, else the fallback.
    csface::HitButton& addPressable (const juce::String& parameterID, const juce::String& layoutName,
                                     juce::Rectangle<float> fallback, const juce::String& downArt);

    // The design area a switch of the plate's own is drawn pressed in over; empty for others.
    juce::Rectangle<float> pressedArea (const juce::Button& button) const;

    int section() const noexcept { return sectionNumber; }
    DragHandle& grip() noexcept { return handle; }
    csface::HitButton& inSwitch() noexcept { return inButton; }

    // Where the plate stands in the art, and where it is shown now: at that design y, in those
    // bounds on the canvas.
    juce::Rectangle<float> homeRect() const noexcept { return plateRect; }
    float shownY() const noexcept { return currentY; }
    void showAt (float designY, juce::Rectangle<int> bounds);

    // Called when a click starts the plate's logo toy.
    std::function<void()> onToyStarted;

    // The plate's logo toy: a press on its logo plays it; the editor's tick advances it.
    void setToy (LogoToy::ToyType type, const juce::String& hitName, const juce::StringArray& pieces);
    bool advanceToy (double now);
    const LogoToy* toy() const noexcept { return logoToy.get(); }

    // Design rectangles of the home layout in this plate's pixels, wherever it is shown.
    juce::Rectangle<float> toLocal (juce::Rectangle<float> designRect) const;
    juce::AffineTransform plateTransform() const;

private:
    void repaintToy();
    void layoutControls();
    void repaintPressable (size_t index);
    void repaintDesign (juce::Rectangle<float> designRect, float margin);

    struct PlateControl
    {
        juce::Component* component;
        juce::String layoutName;
        bool grown;
    };

    struct LitItem
    {
        juce::String artName;
        juce::Rectangle<float> rect;
        float level;
    };

    struct Pressable
    {
        juce::Button* button;
        juce::Rectangle<float> hit;
        double pressedUntil;
        juce::String downArt;
    };

    struct OwnedSwitch
    {
        csface::HitButton button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    };

    DesignSpace& design;
    FaceClock& clock;
    juce::AudioProcessorValueTreeState& state;
    int sectionNumber;
    juce::Rectangle<float> plateRect;
    float currentY;
    DragHandle handle;
    csface::HitButton inButton;
    std::vector<PlateControl> controls;
    std::vector<Pressable> pressables;
    std::vector<LitItem> lits;
    juce::AudioProcessorValueTreeState::ButtonAttachment inAttachment;

    std::unique_ptr<LogoToy> logoToy;

    // The plate's own switches come last, so they go first: whatever their callbacks reach on
    // the plate is still whole while they are taken down.
    std::vector<std::unique_ptr<OwnedSwitch>> switches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPlate)
};
