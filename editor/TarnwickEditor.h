#pragma once

#include "editor/Approach.h"
#include "editor/AudioLiveness.h"
#include "editor/DesignSpace.h"
#include "editor/FaceClock.h"
#include "editor/FaceControls.h"
#include "editor/LcdReadout.h"
#include "editor/NeedleMeters.h"
#include "editor/SectionPlate.h"
#include "kit/EditorBase.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <array>
#include <map>
#include <memory>
#include <optional>

// Tarnwick's face: 634 x 840 design pixels of art, letterboxed into any window size. The
// input knob and the fader sit on the panel; everything else belongs to the five section
// plates, stacked in the strip's order. One timer moves whatever moves.
class TarnwickEditor : public ostrel::EditorBase
{
public:
    // The layer over every control where code draws: it never takes a click or the focus.
    struct Overlay : juce::Component
    {
        explicit Overlay (TarnwickEditor& owner);
        void paint (juce::Graphics&) override;

        TarnwickEditor* editor;
    };

    // The face's one timer.
    struct Animator : juce::Timer
    {
        ~Animator() override;
        void timerCallback() override;

        std::function<void()> callback;
    };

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

    void updateFocusOrder();

    // One step of everything that moves; the animator calls it.
    void animationTick();
    void updateTimerRate();
    void updateLitItems();
    bool isStageThree() const;

    // The strip's plates: where each section stands and where it glides to, and the ways the
    // user reorders them. Mouse positions are in editor pixels.
    int positionOf (int section) const;
    float stackTargets (const std::array<int, 5>& order);
    void startDrag (int section, juce::Point<int> mouse);
    void dragTo (juce::Point<int> mouse);
    void endDrag();
    void cancelDrag();
    void moveSectionBy (int section, int delta);
    void moveSectionTo (int section, int position);
    void commitOrder (const std::array<int, 5>& order);
    void announceMove (int section);
    void placePlates();
    bool glidePlates (float dt);
    static juce::String orderText (const std::array<int, 5>& order);

    // The shadow under the plate being dragged, drawn beneath every plate.
    void paintDragShadow (juce::Graphics& g);

    // What is drawn over the controls.
    void paintOverlay (juce::Graphics& g);

    // The LCD: which control's value it shows, and how.
    int lcdRowFor (juce::Component* component) const;
    void touchLcdRow (int row, bool held);
    void updateLcd();
    bool lcdBacklightOn() const;
    void scrambleLcd (bool explicitRow, const juce::String& text, double now);
    void paintLcd (juce::Graphics& g);
    void drawCrackedGlass (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour backlight);
    void drawLcdText (juce::Graphics& g, juce::Rectangle<float> area);
    void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour ink,
                            juce::Colour glow, int mirroredIndex);

    // The creature on the rack and its feelers, drawn over the backdrop.
    void paintCreature (juce::Graphics& g);
    void advanceCreature (float dt);
    void advanceFeelers();
    juce::Rectangle<float> feelerBounds (const juce::String& artName);

    // Drive stage 3: the drive unit overheats. The smoke and the sparks follow the Drive plate.
    void advanceStageThree (float dt, bool stageThree);
    juce::Rectangle<float> smokeRect();
    juce::Rectangle<float> sparksRect();
    void paintSmoke (juce::Graphics& g);
    void paintSparks (juce::Graphics& g);

    FaceClock& faceClock() const noexcept { return clockSource; }

    //==============================================================================
    DesignSpace design;

    std::vector<LcdRow> lcdRows;
    int lcdRow = -1;
    bool lcdHeld = false;
    double lcdTouchTime = -100.0;
    int focusRow = -1;
    float focusValue = 0.0f;
    juce::String shownLabel, shownText;
    bool lcdLit = false;
    bool glitching = false;
    double nextGlitchTime = 0.0;
    int glitchBurst = 0;
    juce::String glitchText;
    int glitchMode = 0;
    float glitchShift = 0.0f;
    bool glitchTopHalf = true;
    int glitchColumn = -1;
    juce::Random lcdRandom;

    bool toysRunning = false;
    tarnwick::TarnwickProcessor& processor;
    juce::RangedAudioParameter* orderParam = nullptr;

    csface::CapKnob inputKnob;
    csface::BlankSlider blank;
    csface::FaderSlider fader;
    juce::AudioProcessorValueTreeState::SliderAttachment faderAttachment;
    csface::CapKnob driveKnob;
    std::array<csface::HitButton, 3> stageButtons;
    std::unique_ptr<juce::ParameterAttachment> stageAttachment;
    csface::CapKnob hpfKnob, lpfKnob, gateThrKnob, gateRangeKnob, gateAttKnob, gateHoldKnob, gateRelKnob;
    std::array<std::unique_ptr<csface::CapKnob>, 4> eqGainKnobs, eqFreqKnobs;
    csface::HitButton loBellButton, hiBellButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment loBellAttachment, hiBellAttachment;
    csface::CapKnob compThrKnob, compRatioKnob, compAttKnob, compRelKnob, compMakeupKnob;
    csface::HitButton autoButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment autoAttachment;
    std::array<std::unique_ptr<SectionPlate>, 5> plates;
    Overlay overlay;

    int litDriveIn = -1, litScorch = -1, litS3Lamp = -1;
    std::array<int, 3> litStage { -1, -1, -1 };
    int litFiltersIn = -1, litGateIn = -1, litGateLed = -1, litEqIn = -1, litLoBellOn = -1, litHiBellOn = -1,
        litCompIn = -1, litAuto = -1;

    float bayTop = 0.0f, bayBottom = 0.0f;
    std::array<float, 5> plateHeights {};
    std::array<int, 5> stripOrder { 0, 1, 2, 3, 4 };
    std::array<int, 5> shownOrder { 0, 1, 2, 3, 4 };
    std::array<float, 5> plateY {};
    std::array<float, 5> plateTargetY {};
    int orderIndex = 0;
    int dragSection = -1;
    float dragY = 0.0f;
    float grabOffset = 0.0f;
    int dragFromPosition = 0; // where the dragged section stood when the drag began
    bool dragMoved = false;   // the drag has proposed another place for it
    juce::Rectangle<int> shadowArea;

    // The last reorder said to screen readers; Linux has no reader to say it to.
    juce::String lastAnnouncement;

    // The tick's own state.
    double lastTickMs = 0.0;
    double clock = 0.0;
    AudioLiveness audioLiveness;
    bool busy = true;

    // The creature: its frames (rest, blinks, then the two glances), the running blink or
    // glance, the countdowns to the next ones and the crossfade between frames.
    struct CreatureStep
    {
        int frame;
        float seconds;
    };

    juce::StringArray creatureFrames;
    int blinkFrameCount = 0;
    int glanceBase = 1;
    std::vector<CreatureStep> creatureSteps;
    size_t stepIndex = 0;
    float stepLeft = 0.0f;
    float blinkIn = 0.0f;
    float glanceIn = 0.0f;
    std::vector<int> glanceBag;
    int currentFrame = 0;
    int shownFrame = 0;
    int previousFrame = 0;
    float crossfade = 1.0f;
    float feelerLAngle = 0.0f, feelerRAngle = 0.0f;

    // Stage 3: the lamp's flicker, the spark bursts, and the screen areas last repainted for
    // the smoke and the sparks.
    bool lastStageThree = false;
    float lampLevel = 1.0f;
    float lampTarget = 1.0f;
    float flickerIn = 0.0f;
    float burstLeft = 0.0f;
    float nextBurstIn = 0.3f;
    float sparkAngle = 0.0f;
    float sparkScale = 1.0f;
    float sparkLevel = 0.0f;
    juce::Rectangle<int> smokeDirty, sparksDirty;

    juce::Random animRandom;
    Animator animator;

private:
    int readOrderIndex() const;
    int releaseDraggedPlate();

    FaceClock& clockSource;

    // The needles, the gate LED and the fader cap.
    NeedleMeters meters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickEditor)
};
