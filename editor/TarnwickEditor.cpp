/*
 * Builds the plugin face: it binds every knob, switch and the fader to its parameter, hangs them
 * on the five section plates or the panel, and gives the LCD its list of rows. One timer drives
 * animationTick, which reads the parameters and the processor's meters, glides the plates, steps
 * the toys, creature and stage-3 effects, then works out from the result how fast the next tick
 * should come. The editor receives mouse events from all its children and forwards each touched
 * control to the LCD. Painting is split: the cached backdrop, creature and LCD in paint, and the
 * fader cap, smoke, needles and sparks on a top overlay.
 */
#include "editor/TarnwickEditor.h"

#include "processor/dsp/OrderIndex.h"
#include "resources/ResourceTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tarnwick;

namespace
{
constexpr int faceWidth = 634;
constexpr int faceHeight = 840;

// These five arrays run in parallel, indexed by band from low to high; the loops below take id,
// art name and label from the same index, so an entry added or moved in one must move in all.
const char* const eqBands[] = { "Low", "Low-mid", "High-mid", "High" };
const char* const eqGainIds[] = { "eq_lf_gain", "eq_lmf_gain", "eq_hmf_gain", "eq_hf_gain" };
const char* const eqFreqIds[] = { "eq_lf_freq", "eq_lmf_freq", "eq_hmf_freq", "eq_hf_freq" };
const char* const eqGainArt[] = { "knobEqLowGain", "knobEqLoMidGain", "knobEqHiMidGain", "knobEqHighGain" };
const char* const eqFreqArt[] = { "knobEqLowFreq", "knobEqLoMidFreq", "knobEqHiMidFreq", "knobEqHighFreq" };

bool isOn (const juce::AudioProcessorValueTreeState& state, const char* id)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr && value->load (std::memory_order_relaxed) > 0.5f;
}
} // namespace

//==============================================================================
TarnwickEditor::Overlay::Overlay (TarnwickEditor& owner) : editor (owner)
{
    // The overlay covers the whole editor, so it must let every click, key and screen reader pass
    // through to the controls beneath.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setWantsKeyboardFocus (false);
}

void TarnwickEditor::Overlay::paint (juce::Graphics& g)
{
    editor.paintOverlay (g);
}

//==============================================================================
TarnwickEditor::TarnwickEditor (TarnwickProcessor& owner, FaceClock& clockToUse, std::optional<juce::int64> randomSeed)
    : ostrel::EditorBase (owner, ostrel::ArtSource { resourceNames, numResources, lookupResource }, faceWidth,
                          faceHeight),
      design (*this, artBundle),
      processor (owner),
      clockSource (clockToUse),
      overlay (*this),
      plateStack (design, clockToUse, *this, overlay, owner.parameters),
      inputKnob (owner.parameters, "input", "Input"),
      faderAttachment (owner.parameters, "fader", fader),
      driveKnob (owner.parameters, "drive", "Drive"),
      hpfKnob (owner.parameters, "hpf", "High-pass"),
      lpfKnob (owner.parameters, "lpf", "Low-pass"),
      gateThrKnob (owner.parameters, "gate_thr", "Gate threshold"),
      gateRangeKnob (owner.parameters, "gate_range", "Gate range"),
      gateAttKnob (owner.parameters, "gate_att", "Gate attack"),
      gateHoldKnob (owner.parameters, "gate_hold", "Gate hold"),
      gateRelKnob (owner.parameters, "gate_rel", "Gate release"),
      compThrKnob (owner.parameters, "comp_thr", "Comp threshold"),
      compRatioKnob (owner.parameters, "comp_ratio", "Comp ratio"),
      compAttKnob (owner.parameters, "comp_att", "Comp attack"),
      compRelKnob (owner.parameters, "comp_rel", "Comp release"),
      compMakeupKnob (owner.parameters, "comp_makeup", "Makeup"),
      autoAttachment (owner.parameters, "comp_auto", autoButton),
      audioLiveness (owner.blockCounter.load (std::memory_order_relaxed)),
      animRandom (randomSeed.has_value() ? juce::Random (*randomSeed) : juce::Random()),
      creature (design, animRandom),
      stageThreeEffects (design, animRandom,
                         [this]
                         {
                             // How far the Drive plate stands from its place in the art.
                             const auto& drive = plateStack.plate (0);
                             // Positive when the plate sits lower than in the art: shown at y 300
                             // with its art home at 250, the smoke and sparks move down by 50
                             // design pixels.
                             return drive.shownY() - drive.homeRect().getY();
                         }),
      meters (design, owner.compGainReductionDb, owner.gateGainReductionDb, owner.outputMeanSquare,
              *owner.parameters.getRawParameterValue ("comp_in"), *owner.parameters.getParameter ("fader"), fader)
{
    // From here on the processor reference is used rather than owner, which the initialiser list
    // has already bound.
    auto& state = processor.parameters;

    // Knobs: art, no pop-up value (the LCD shows it), keyboard focus, and double-click or
    // Alt-click back to the parameter's default.
    const auto setupKnob =
        [this, &state] (ostrel::Knob& knob, const juce::String& id, const juce::String& art, const juce::String& help)
    {
        knob.bindArt (artBundle, art);
        knob.setShowsValueWindow (false);
        knob.slider.setHelpText (help);
        knob.slider.setWantsKeyboardFocus (true);
        knob.slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);

        // The default is held normalised, so it is mapped back into the parameter's own range
        // before it becomes the slider's double-click value; a missing id leaves double-click
        // reset off.
        if (auto* parameter = state.getParameter (id))
            knob.slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    };

    for (size_t b = 0; b < 4; ++b)
    {
        // The EQ knobs are made here, before the setupKnob loop and the plate attaches below, both
        // of which dereference them.
        eqGainKnobs[b] = std::make_unique<csface::CapKnob> (state, eqGainIds[b], juce::String (eqBands[b]) + " gain");
        eqFreqKnobs[b] = std::make_unique<csface::CapKnob> (state, eqFreqIds[b],
                                                            juce::String (eqBands[b]) + " frequency");
    }

    setupKnob (inputKnob, "input", "knobInput",
               "Level into the strip, before everything: how hard the drive, gate and compressor are hit. "
               "Double-click to reset.");
    setupKnob (driveKnob, "drive", "knobDrive",
               "How hard the chosen stage is driven. At 0 the drive is out of the path. It gets louder as it "
               "is turned up, by no more than about 6 dB.");
    setupKnob (hpfKnob, "hpf", "knobHpf", "High-pass filter, 12 dB per octave, 25 Hz to 3.15 kHz. Fully left is Off.");
    setupKnob (lpfKnob, "lpf", "knobLpf", "Low-pass filter, 12 dB per octave, 160 Hz to 20 kHz. Fully right is Off.");
    setupKnob (gateThrKnob, "gate_thr", "knobGateThresh", "Where the gate opens. It closes 4 dB below.");
    setupKnob (gateRangeKnob, "gate_range", "knobGateRange",
               "How far the signal drops when the gate is closed. 80 dB is effectively shut.");
    setupKnob (gateAttKnob, "gate_att", "knobGateAttack", "How fast the gate opens.");
    setupKnob (gateHoldKnob, "gate_hold", "knobGateHold",
               "How long the gate stays open after the signal falls below the threshold.");
    setupKnob (gateRelKnob, "gate_rel", "knobGateRelease", "How fast the gate closes after the hold.");

    for (size_t b = 0; b < 4; ++b)
    {
        const juce::String band (eqBands[b]);
        setupKnob (*eqGainKnobs[b], eqGainIds[b], eqGainArt[b],
                   band + " band gain, plus or minus 15 dB. The bandwidth narrows as the gain goes up.");
        setupKnob (*eqFreqKnobs[b], eqFreqIds[b], eqFreqArt[b], band + " band frequency.");
    }

    setupKnob (compThrKnob, "comp_thr", "knobCompThresh", "Where compression starts. Soft knee, 6 dB wide.");
    setupKnob (compRatioKnob, "comp_ratio", "knobCompRatio", "How hard it compresses above the threshold.");
    setupKnob (compAttKnob, "comp_att", "knobCompAttack", "How fast the compressor reacts to a peak.");
    setupKnob (compRelKnob, "comp_rel", "knobCompRelease", "How fast it lets go.");
    setupKnob (compMakeupKnob, "comp_makeup", "knobCompMakeup",
               "With Auto off, the make-up gain. With Auto on, a trim on top of the automatic level: 0 dB means "
               "as loud as it went in.");

    // Switches take no keyboard focus from a click, so the ring appears only when the keyboard
    // brings the focus there.
    const auto setupSwitch = [] (juce::Button& button, const juce::String& title, const juce::String& help)
    {
        button.setClickingTogglesState (true);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setTitle (title);
        button.setDescription (title);
        button.setHelpText (help);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    };

    setupSwitch (autoButton, "Auto makeup",
                 "Automatic make-up: holds the loudness as Threshold and Ratio move. Makeup then trims from there.");

    // Without a drive_stage parameter the stage buttons stay unwired and stageAttachment stays
    // null, which the click handler checks.
    if (auto* stage = state.getParameter ("drive_stage"))
    {
        const auto names = stage->getAllValueStrings();

        for (int j = 0; j < 3; ++j)
        {
            auto& button = stageButtons[static_cast<size_t> (j)];
            setupSwitch (button, "Stage " + names[j],
                         "Which circuit is driven. 1: the input transformer, soft and warm, lows first. 2: the line "
                         "amp run hot, harder and brighter. 3: the console breaks.");
            button.setDescription ("Drive stage: " + names[j]);
            // One shared radio group id, so turning a stage on turns the other two off.
            button.setRadioGroupId (17235);
            button.onClick = [this, j]
            {
                // Only the button that ends up on sends its index, 0 to 2, as one complete
                // gesture, so a host records a single change per click.
                if (stageAttachment != nullptr && stageButtons[static_cast<size_t> (j)].getToggleState())
                    stageAttachment->setValueAsCompleteGesture (static_cast<float> (j));
            };
        }

        // A host or undo change lights its button without sending anything back.
        stageAttachment = std::make_unique<juce::ParameterAttachment> (
            *stage,
            [this] (float value)
            {
                // The choice arrives as a float; rounding turns 2.0 into index 2, lighting the
                // third button and clearing the others.
                const int k = juce::roundToInt (value);

                for (int i = 0; i < 3; ++i)
                    stageButtons[static_cast<size_t> (i)].setToggleState (i == k, juce::dontSendNotification);
            },
            state.undoManager);
        // Brings the buttons into line with the parameter's current value before the first paint.
        stageAttachment->sendInitialUpdate();
    }

    // What each plate carries.
    auto& drive = plateStack.plate (0);
    // addLit returns the index each later setLit call on this plate must pass; the ids start at -1
    // in the header until set here.
    litScorch = drive.addLit ("s3Scorch");
    litDriveIn = drive.addLit ("driveInLit");
    for (size_t j = 0; j < 3; ++j)
        litStage[j] = drive.addLit ("stage" + juce::String (j + 1) + "Lit");
    litS3Lamp = drive.addLit ("s3Lamp");
    drive.attach (driveKnob, "knobDrive", true);
    for (size_t j = 0; j < 3; ++j)
        drive.attach (stageButtons[j], "stage" + juce::String (j + 1) + "Lit", false);
    drive.setToy (LogoToy::hotpotLid, "logoHotpotHit", { "logoHotpotLid" });

    auto& filters = plateStack.plate (1);
    litFiltersIn = filters.addLit ("filtersInLit");
    filters.attach (hpfKnob, "knobHpf", true);
    filters.attach (lpfKnob, "knobLpf", true);
    filters.setToy (LogoToy::sieve, "logoSieveHit", { "logoSieve" });

    auto& gate = plateStack.plate (2);
    litGateIn = gate.addLit ("gateInLit");
    litGateLed = gate.addLit ("gateLedLit");
    gate.attach (gateThrKnob, "knobGateThresh", true);
    gate.attach (gateRangeKnob, "knobGateRange", true);
    gate.attach (gateAttKnob, "knobGateAttack", true);
    gate.attach (gateHoldKnob, "knobGateHold", true);
    gate.attach (gateRelKnob, "knobGateRelease", true);
    gate.setToy (LogoToy::tollArm, "logoTollHit", { "logoTollArm" });

    auto& eq = plateStack.plate (3);
    litEqIn = eq.addLit ("eqInLit");
    litLoBellOn = eq.addLit ("loBellOn");
    litHiBellOn = eq.addLit ("hiBellOn");

    // A bell switch is pressed in from the top of its down art to the bottom of its hit area.
    const auto pressedArea = [this] (const juce::String& hitName, const juce::String& downName)
    {
        // Both rectangles are in design pixels, taken from the art by name.
        const auto hit = design.artRect (hitName);
        const auto down = design.artRect (downName);
        // Example: hit at y 400 with height 30 (bottom 430) and down art at y 410 gives y 410,
        // height 20; if the down art starts below the hit area the height clamps to 0.
        return juce::Rectangle<float> (hit.getX(), down.getY(), hit.getWidth(),
                                       std::max (0.0f, hit.getBottom() - down.getY()));
    };
    // The plate owns the pressable; only a pointer is kept here, valid while the plate lives.
    loBellButton = &eq.addPressable ("eq_lf_bell", "loBellHit", pressedArea ("loBellHit", "loBellDown"), "loBellDown");
    for (size_t b = 0; b < 4; ++b)
    {
        eq.attach (*eqGainKnobs[b], eqGainArt[b], true);
        eq.attach (*eqFreqKnobs[b], eqFreqArt[b], true);
    }
    hiBellButton = &eq.addPressable ("eq_hf_bell", "hiBellHit", pressedArea ("hiBellHit", "hiBellDown"), "hiBellDown");
    setupSwitch (*loBellButton, "Low bell", "Low band: bell instead of shelf.");
    setupSwitch (*hiBellButton, "High bell", "High band: bell instead of shelf.");
    eq.setToy (LogoToy::tiltFigure, "logoTiltHit", { "logoTiltFigure" });

    auto& comp = plateStack.plate (4);
    litCompIn = comp.addLit ("compInLit");
    litAuto = comp.addLit ("autoLit");
    comp.attach (compThrKnob, "knobCompThresh", true);
    comp.attach (compRatioKnob, "knobCompRatio", true);
    comp.attach (compAttKnob, "knobCompAttack", true);
    comp.attach (compRelKnob, "knobCompRelease", true);
    comp.attach (compMakeupKnob, "knobCompMakeup", true);
    comp.attach (autoButton, "autoLit", false);
    comp.setToy (LogoToy::vice, "logoViceHit", { "logoViceBody", "logoViceHandle", "logoViceKnob", "logoViceHub" });

    addAndMakeVisible (inputKnob);

    // The fader takes the blank look; its cap is drawn on the overlay by the meters, which
    // onValueChange keeps in step. The look is removed in the destructor before blank is
    // destroyed.
    fader.setLookAndFeel (&blank);
    fader.setSliderSnapsToMousePosition (false);
    fader.setWantsKeyboardFocus (true);
    fader.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    fader.setTitle ("Fader");
    fader.setDescription ("Fader");
    fader.setHelpText (
        "Level out of the strip, last. 0 dB three-quarters up, +10 dB at the top. Double-click for 0 dB.");
    if (auto* parameter = state.getParameter ("fader"))
        fader.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    fader.onValueChange = [this] { meters.updateFaderCap(); };
    addAndMakeVisible (fader);

    // What the LCD can show; the fader's row, last, is shown when nothing else is.
    std::vector<LcdRow> lcdRows {
        { &inputKnob, "input", "gain" },
        { &driveKnob, "drive", "drive" },
        { &stageButtons[0], "drive_stage", "stage" },
        { &stageButtons[1], "drive_stage", "stage" },
        { &stageButtons[2], "drive_stage", "stage" },
        { &drive.inSwitch(), "drive_in", "drive in" },
        { &hpfKnob, "hpf", "hpf" },
        { &lpfKnob, "lpf", "lpf" },
        { &filters.inSwitch(), "filt_in", "filters in" },
        { &gateThrKnob, "gate_thr", "gate thresh" },
        { &gateRangeKnob, "gate_range", "gate range" },
        { &gateAttKnob, "gate_att", "gate attack" },
        { &gateHoldKnob, "gate_hold", "gate hold" },
        { &gateRelKnob, "gate_rel", "gate release" },
        { &gate.inSwitch(), "gate_in", "gate in" },
        { eqGainKnobs[0].get(), "eq_lf_gain", "low gain" },
        { eqGainKnobs[1].get(), "eq_lmf_gain", "lo mid gain" },
        { eqGainKnobs[2].get(), "eq_hmf_gain", "hi mid gain" },
        { eqGainKnobs[3].get(), "eq_hf_gain", "high gain" },
        { eqFreqKnobs[0].get(), "eq_lf_freq", "low freq" },
        { eqFreqKnobs[1].get(), "eq_lmf_freq", "lo mid freq" },
        { eqFreqKnobs[2].get(), "eq_hmf_freq", "hi mid freq" },
        { eqFreqKnobs[3].get(), "eq_hf_freq", "high freq" },
        { loBellButton, "eq_lf_bell", "low bell" },
        { hiBellButton, "eq_hf_bell", "high bell" },
        { &eq.inSwitch(), "eq_in", "eq in" },
        { &compThrKnob, "comp_thr", "comp thresh" },
        { &compRatioKnob, "comp_ratio", "ratio" },
        { &compAttKnob, "comp_att", "comp attack" },
        { &compRelKnob, "comp_rel", "comp release" },
        { &compMakeupKnob, "comp_makeup", "makeup" },
        { &autoButton, "comp_auto", "auto makeup" },
        { &comp.inSwitch(), "comp_in", "comp in" },
        { &fader, "fader", "fader" },
    };
    // Seed plus one gives the LCD a stream distinct from animRandom's yet repeatable under a test
    // seed.
    lcd = std::make_unique<LcdReadout> (design, clockSource, state, std::move (lcdRows),
                                        randomSeed.has_value() ? juce::Random (*randomSeed + 1) : juce::Random());

    // Listening to nested children routes every control's mouse events to this editor's handlers,
    // with e.eventComponent naming the control.
    addMouseListener (this, true);
    // The underlay is added hidden; the overlay is added last so it stands above every other
    // child.
    addChildComponent (underlay);
    addAndMakeVisible (overlay);

    // The smoke's underlay hears every repaint of what stands beneath it.
    underlay.watchWhatIsBeneath();
    design.onRepaintUnderControls = [this] (juce::Rectangle<int> area) { underlay.beneathChanged (area); };

    // Focus order follows the plates' on-screen order, so it is set now and again after each
    // reorder.
    plateStack.onOrderChanged = [this] { updateFocusOrder(); };
    updateFocusOrder();

    for (int s = 0; s < 5; ++s)
        plateStack.plate (s).onToyStarted = [this]
        {
            toysRunning = true;
            updateTimerRate();
        };

    // Lamps, LCD and fader cap are right on the first paint.
    updateLitItems();
    lcd->updateLcd (isStageThree());
    meters.updateFaderCap();

    // The first rate; each tick's updateTimerRate then chooses its own.
    animator.startTimerHz (30);

    setupResizable();
}

TarnwickEditor::~TarnwickEditor()
{
    // The timer stops first so no tick runs while members are being destroyed, and the repaint
    // callback is cleared so later repaints cannot reach the underlay through it.
    animator.stopTimer();
    design.onRepaintUnderControls = nullptr;
    removeMouseListener (this);
    fader.setLookAndFeel (nullptr);
}

//==============================================================================
void TarnwickEditor::layoutContent (juce::Rectangle<int>)
{
    // Everything below reads the scale and letterbox, so the design is placed first; the cached
    // backdrop and the kept smoke area are dropped because both depend on the old size.
    design.place (letterbox(), designScale());
    backdrop.forget();
    underlay.cover ({});

    const float s = design.scale();
    const auto box = design.letterbox();
    const auto lx = static_cast<float> (box.getX());
    const auto ly = static_cast<float> (box.getY());

    overlay.setBounds (getLocalBounds());

    // The knob's art rectangle on screen, grown by 6 pixels that its round hit test takes back.
    const auto r = design.artRect ("knobInput");
    // Example: a 60 by 60 art rectangle at scale 1.5 becomes 102 pixels square, starting 6 pixels
    // up and left of the art's screen position.
    inputKnob.setBounds (juce::roundToInt (r.getX() * s + lx - 6.0f), juce::roundToInt (r.getY() * s + ly - 6.0f),
                         juce::roundToInt (std::max (0.0f, r.getWidth() * s + 12.0f)),
                         juce::roundToInt (std::max (0.0f, r.getHeight() * s + 12.0f)));

    fader.setBounds (design.toScreenRounded (design.artRect ("faderHit")));

    // A drag over the travel's length on screen sweeps the whole range.
    const auto travel = design.artRect ("faderTravel");
    fader.setMouseDragSensitivity (std::max (20, juce::roundToInt (s * (travel.getHeight() - travel.getY()))));

    plateStack.placePlates();
}

void TarnwickEditor::updateFocusOrder()
{
    // Input first, the plates 2 to 6 in the order they stand, fader last at 7: if order[0] is 2,
    // the gate plate takes focus position 2.
    inputKnob.setExplicitFocusOrder (1);

    const auto& order = plateStack.order();

    for (size_t k = 0; k < 5; ++k)
        plateStack.plate (order[k]).setExplicitFocusOrder (static_cast<int> (k) + 2);

    fader.setExplicitFocusOrder (7);
}

//==============================================================================
// Every press, drag, release and wheel step on a control brings its value to the LCD.
void TarnwickEditor::mouseDown (const juce::MouseEvent& e)
{
    // Press and drag pass true and release and wheel pass false, so the LCD can tell a held
    // control from one let go.
    lcd->touch (e.eventComponent, true, isStageThree());
}

void TarnwickEditor::mouseDrag (const juce::MouseEvent& e)
{
    lcd->touch (e.eventComponent, true, isStageThree());
}

void TarnwickEditor::mouseUp (const juce::MouseEvent& e)
{
    lcd->touch (e.eventComponent, false, isStageThree());
}

void TarnwickEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    lcd->touch (e.eventComponent, false, isStageThree());
}

void TarnwickEditor::visibilityChanged()
{
    // The cached visibility is dropped so the rate recount asks the window system afresh.
    windowVisibility.forget();
    updateTimerRate();
}

void TarnwickEditor::parentHierarchyChanged()
{
    ostrel::EditorBase::parentHierarchyChanged();
    windowVisibility.forget();
    updateTimerRate();
}

// Shown by JUCE's account and by the window system's, which also sees the host's windows. Not
// through isShowing(): its Xlib request on a window the host has destroyed would end the process.
bool TarnwickEditor::isOnScreen()
{
    // The clock's time is passed along with the component for the visibility check.
    return windowVisibility.isViewable (*this, clockSource.nowMs());
}

void TarnwickEditor::updateTimerRate()
{
    const bool showing = isOnScreen();
    // busy here is the value the previous tick left at its end, so a change in activity alters the
    // rate one tick later.
    const int interval = TickPace::intervalFor (showing, creature.isFast() || toysRunning, busy);

    // Restarting a timer resets its countdown, so an unchanged interval is left alone.
    if (interval == animator.getTimerInterval())
        return;

    if (showing)
        pace.restart();

    animator.startTimer (interval);
}

void TarnwickEditor::animationTick()
{
    updateTimerRate();

    // While hidden the tick does nothing but recount its rate, which lets it speed up again once
    // the face is seen.
    if (animator.getTimerInterval() == TickPace::hiddenInterval)
        return;

    const double now = clockSource.nowMs();
    const float dt = pace.step (now);

    // Liveness comes from whether the processor's block counter has moved, judged against the
    // current time.
    const bool audioRunning = audioLiveness.update (processor.blockCounter.load (std::memory_order_relaxed), now);

    // Order is polled before gliding so a reorder starts moving on this same tick.
    plateStack.pollOrder();
    plateStack.glidePlates (dt);
    updateLitItems();
    const bool stageThree = isStageThree();

    meters.updateGateLed (dt, audioRunning);
    // The gate LED level is read only after updateGateLed has stepped it for this tick.
    plateStack.plate (2).setLit (litGateLed, meters.gateLedLevel());
    meters.updateGrNeedle (dt, audioRunning);
    meters.updateVuNeedle (dt, audioRunning, stageThree);
    meters.updateFaderCap();

    lcd->updateLcd (stageThree);

    // Every plate's toy steps on; one whose time is up repaints once more, at rest.
    if (toysRunning)
    {
        // Cleared first and set again by any plate whose toy still runs; the clock's milliseconds
        // become seconds here.
        toysRunning = false;

        for (int s = 0; s < 5; ++s)
            if (plateStack.plate (s).advanceToy (now * 0.001))
                toysRunning = true;
    }

    // The creature steps before stage 3, so with a fixed seed both draw from animRandom in the
    // same order on every tick.
    creature.advanceCreature (dt);
    creature.advanceFeelers (pace.runningSeconds());
    stageThreeEffects.advanceStageThree (dt, pace.runningSeconds(), stageThree);
    plateStack.plate (0).setLit (litScorch, stageThreeEffects.scorchLevel());
    plateStack.plate (0).setLit (litS3Lamp, stageThreeEffects.lampLevel());

    // While the smoke rises over plates that stand still, what lies under it is kept; from below
    // the creature, whose blinks would otherwise make the underlay paint afresh each time.
    auto smokeArea = design.toScreen (stageThreeEffects.smokeRect()).getSmallestIntegerContainer();
    // Example: smoke spanning screen rows 100 to 300 with the creature's reach ending at 180 is
    // kept from 180 down; a reach ending at 50 leaves the top at 100.
    smokeArea.setTop (
        std::max (smokeArea.getY(), design.toScreen (creature.reach()).getSmallestIntegerContainer().getBottom()));
    // Nothing is kept while stage 3 is off or a plate moves, since what lies beneath is then
    // changing.
    underlay.cover (stageThreeEffects.isOn() && ! plateStack.isMoving() ? smokeArea : juce::Rectangle<int>());

    // The sum of everything that moves or shows live audio; the next updateTimerRate reads it to
    // pick the pace.
    busy = stageThree || plateStack.isMoving() || creature.isMoving() || meters.isMoving() || lcd->isLit()
           || (audioRunning && meters.hasVuMeter()) || (audioRunning && isOn (processor.parameters, "comp_in"));
}

void TarnwickEditor::updateLitItems()
{
    const auto& state = processor.parameters;
    const auto level = [&state] (const char* id) { return isOn (state, id) ? 1.0f : 0.0f; };

    plateStack.plate (0).setLit (litDriveIn, level ("drive_in"));

    // The stage choice is rounded to an index, and only the matching stage lamp is lit at full
    // level.
    const int stage = juce::roundToInt (state.getRawParameterValue ("drive_stage")->load (std::memory_order_relaxed));
    for (size_t k = 0; k < 3; ++k)
        plateStack.plate (0).setLit (litStage[k], stage == static_cast<int> (k) ? 1.0f : 0.0f);

    plateStack.plate (1).setLit (litFiltersIn, level ("filt_in"));
    plateStack.plate (2).setLit (litGateIn, level ("gate_in"));
    plateStack.plate (3).setLit (litEqIn, level ("eq_in"));
    plateStack.plate (3).setLit (litLoBellOn, level ("eq_lf_bell"));
    plateStack.plate (3).setLit (litHiBellOn, level ("eq_hf_bell"));
    plateStack.plate (4).setLit (litCompIn, level ("comp_in"));
    plateStack.plate (4).setLit (litAuto, level ("comp_auto"));
}

bool TarnwickEditor::isStageThree() const
{
    const auto& state = processor.parameters;
    const float stage = state.getRawParameterValue ("drive_stage")->load (std::memory_order_relaxed);
    // Index 2 is the third choice, stage 3, and it counts only while the drive section is in.
    return juce::roundToInt (stage) == 2 && isOn (state, "drive_in");
}

//==============================================================================
void TarnwickEditor::paint (juce::Graphics& g)
{
    // The base editor paint goes through the cache, so it is redrawn only after the cache is
    // dropped; the creature, drag shadow and LCD are painted fresh over it each time.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& layer) { EditorBase::paint (layer); });
    creature.paintCreature (g);
    plateStack.paintDragShadow (g);

    lcd->paint (g);
}

// The cap, the smoke, the needles over both, and the sparks over everything.
void TarnwickEditor::paintOverlay (juce::Graphics& g)
{
    meters.paintFaderCap (g);
    stageThreeEffects.paintSmoke (g);
    meters.paintNeedles (g);
    stageThreeEffects.paintSparks (g);
}
