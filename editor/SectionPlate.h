#pragma once

#include "editor/DragHandle.h"
#include "editor/FaceControls.h"
#include "editor/LogoToy.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

class TarnwickEditor;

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

    SectionPlate (TarnwickEditor& editor, int section, juce::AudioProcessorValueTreeState& state);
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

    // A switch drawn pressed in while it is held, or briefly after a click from the keyboard.
    void addPressable (juce::Button& button, juce::Rectangle<float> fallback, const juce::String& downArt);

    // The plate's logo toy: a press on its logo plays it; the editor's tick advances it.
    void setToy (LogoToy::ToyType type, const juce::String& hitName, const juce::StringArray& pieces);
    bool advanceToy (double now);
    const LogoToy* toy() const noexcept { return logoToy.get(); }

    // Design rectangles of the home layout in this plate's pixels, wherever it is shown.
    juce::Rectangle<float> toLocal (juce::Rectangle<float> design) const;
    juce::AffineTransform plateTransform() const;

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

    DragHandle handle;
    csface::HitButton inButton;
    int section;
    juce::Rectangle<float> plateRect;
    float currentY;
    TarnwickEditor& editor;
    std::vector<PlateControl> controls;
    std::vector<Pressable> pressables;
    std::vector<LitItem> lits;
    juce::AudioProcessorValueTreeState::ButtonAttachment inAttachment;

private:
    void repaintToy();

    std::unique_ptr<LogoToy> logoToy;

    void repaintPressable (size_t index);
    void repaintDesign (juce::Rectangle<float> design, float margin);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPlate)
};
