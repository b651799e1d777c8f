#pragma once

#include "editor/AudioLiveness.h"
#include "editor/Creature.h"
#include "editor/DesignSpace.h"
#include "editor/FaceClock.h"
#include "editor/FaceControls.h"
#include "editor/LayerCache.h"
#include "editor/SmokeUnderlay.h"
#include "editor/LcdReadout.h"
#include "editor/NeedleMeters.h"
#include "editor/PlateStack.h"
#include "editor/SectionPlate.h"
#include "editor/StageThree.h"
#include "editor/TickPace.h"
#include "editor/WindowVisibility.h"
#include "kit/EditorBase.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <array>
#include <memory>
#include <optional>

// Tarnwick's face: 634 x 840 design pixels of art, letterboxed into any window size. The
// input knob and the fader sit on the panel; everything else belongs to the five section
// plates, stacked in the strip's order. One timer moves whatever moves.
class TarnwickEditor : public ostrel::EditorBase
{
public:
    // The processor must outlive the editor. The clock and the random seed are the product's
    // own unless a test hands in others.
    explicit TarnwickEditor (tarnwick::TarnwickProcessor& processor, FaceClock& clock = FaceClock::system(),
                             std::optional<juce::int64> randomSeed = {});
    ~TarnwickEditor() override;

    // Every press, drag, release and wheel step on a control brings its value to the LCD.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void layoutContent (juce::Rectangle<int> content) override;

    // One step of everything that moves; the face's timer calls it.
    void animationTick();

    // How often the animation ticks now, in milliseconds.
    int animationInterval() const { return animator.getTimerInterval(); }

    // Whether drive stage 3 runs, which the face shows by overheating.
    bool isStageThree() const;

    // The last reorder said to screen readers; Linux has no reader to say it to.
    const juce::String& lastAnnouncement() const noexcept { return plateStack.lastAnnouncement(); }

private:
    // The layer over every control where code draws: it never takes a click or the focus.
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (TarnwickEditor& owner);
        void paint (juce::Graphics&) override;

    private:
        TarnwickEditor& editor;
    };

    // The face's one timer.
    class Animator : public juce::Timer
    {
    public:
        explicit Animator (TarnwickEditor& owner) : editor (owner) {}
        ~Animator() override { stopTimer(); }
        void timerCallback() override { editor.animationTick(); }

    private:
        TarnwickEditor& editor;
    };

    void updateFocusOrder();
    void updateTimerRate();
    bool isOnScreen();
    void updateLitItems();
    void paintOverlay (juce::Graphics& g);

    //==============================================================================
    DesignSpace design;
    tarnwick::TarnwickProcessor& processor;
    FaceClock& clockSource;
    bool toysRunning = false;

    // The plates stand under the overlay. Everything placed on them comes after them, so that
    // it goes before them: nothing on a plate outlives it. The smoke's underlay, which hears
    // their repaints, outlives them all.
    Overlay overlay;
    SmokeUnderlay underlay;
    PlateStack plateStack;

    csface::CapKnob inputKnob;
    csface::BlankSlider blank;
    csface::FaderSlider fader;
    juce::AudioProcessorValueTreeState::SliderAttachment faderAttachment;
    csface::CapKnob driveKnob;
    std::array<csface::HitButton, 3> stageButtons;
    std::unique_ptr<juce::ParameterAttachment> stageAttachment;
    csface::CapKnob hpfKnob, lpfKnob, gateThrKnob, gateRangeKnob, gateAttKnob, gateHoldKnob, gateRelKnob;
    std::array<std::unique_ptr<csface::CapKnob>, 4> eqGainKnobs, eqFreqKnobs;
    csface::HitButton* loBellButton = nullptr; // the EQ plate's own
    csface::HitButton* hiBellButton = nullptr;
    csface::CapKnob compThrKnob, compRatioKnob, compAttKnob, compRelKnob, compMakeupKnob;
    csface::HitButton autoButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment autoAttachment;

    int litDriveIn = -1, litScorch = -1, litS3Lamp = -1;
    std::array<int, 3> litStage { -1, -1, -1 };
    int litFiltersIn = -1, litGateIn = -1, litGateLed = -1, litEqIn = -1, litLoBellOn = -1, litHiBellOn = -1,
        litCompIn = -1, litAuto = -1;

    // The tick's own state: its pace, whether audio runs, and whether anything moved.
    TickPace pace;
    WindowVisibility windowVisibility;
    AudioLiveness audioLiveness;
    bool busy = true;

    // The creature and stage 3 draw their chance from one source, the creature first.
    juce::Random animRandom;
    Creature creature;
    StageThree stageThreeEffects;

    // The panel, its lettering and the backdrop behind them: the same from one paint to the next
    // until the face is resized.
    LayerCache backdrop;

    // Made once the controls it shows exist.
    std::unique_ptr<LcdReadout> lcd;

    // The needles, the gate LED and the fader cap.
    NeedleMeters meters;

    Animator animator { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickEditor)
};
