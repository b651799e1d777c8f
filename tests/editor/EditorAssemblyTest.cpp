/*
 * Builds the whole editor face through the facetest::Face fixture and checks how it is put
 * together. The checks cover the compiled-in layout against the art resource, the keyboard Tab
 * order and focus ring, and how plates stack and glide when the section order changes. They also
 * cover where every control sits at several sizes, the fader's drag sensitivity, closing while
 * timers, focus or hover are live, the accessibility texts, and the same face for every plugin
 * wrapper. Face(n) opens with the order parameter at n. orderToPermutation turns such a number
 * into the top-to-bottom list of section indices, and tick advances the animation by the given
 * milliseconds.
 */
#include "FaceFixture.h"
#include "editor/LayoutDefaults.h"
#include "processor/dsp/OrderIndex.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
using facetest::Face;

TEST (EditorAssembly, CompiledInLayoutMatchesTheArtDocument)
{
    // The string is built from exactly the size bytes that lookupResource reports.
    int size = 0;
    const auto* data = lookupResource ("art_json", size);
    ASSERT_NE (data, nullptr);
    auto layout = juce::JSON::parse (juce::String::fromUTF8 (data, size))["layout"];
    auto* entries = layout.getDynamicObject();
    ASSERT_NE (entries, nullptr);

    // k walks layoutDefaults in step with the document's properties, so the defaults must list
    // their entries in the document's own order.
    size_t k = 0;
    for (const auto& entry : entries->getProperties())
    {
        // content and logo are in the document's layout but are matched to no record, so they are
        // skipped without advancing k.
        if (entry.name == juce::Identifier ("content") || entry.name == juce::Identifier ("logo"))
            continue;

        // This is asserted before indexing, so a document with more entries than defaults stops
        // the test instead of reading past the array.
        ASSERT_LT (k, layoutDefaults.size());
        const auto& record = layoutDefaults[k++];
        EXPECT_EQ (entry.name.toString(), juce::String (record.name));
        const float numbers[] = { record.x, record.y, record.w, record.h };
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (static_cast<float> (entry.value[i]), numbers[i]) << record.name << " " << i;
    }

    // Catches the opposite case, where records are left over after the document's entries run out.
    EXPECT_EQ (k, layoutDefaults.size());
}

// Tab walks the face as the keyboard meets it: the input knob, each plate from the top of the
// strip (its grip, its "in" switch, then its controls), the fader, the maker's badge, and round
// again.
TEST (EditorAssembly, TabWalksInputThePlatesDownTheStripThenTheFaderAndTheBadge)
{
    Face face (37);
    face.show();
    // The permutation for order 37 decides which plate the walk must reach right after Input.
    const auto order = orderToPermutation (37);

    juce::StringArray walked;
    juce::Component* focused = facetest::findTitled (*face.editor, "Input"); // the knob's slider

    // 45 steps go past the 41 stops of one round: Input, 5 grips, 5 in switches, 27 plate
    // controls, Fader, badge and Input again. The surplus is trimmed at the end.
    for (int step = 0; step < 45; ++step)
    {
        // A grip carries its plate's title, so " grip" is appended to tell the two apart in the
        // list.
        walked.add (dynamic_cast<DragHandle*> (focused) != nullptr ? focused->getTitle() + " grip"
                                                                   : focused->getTitle());
        // Taking the focus can fail while another test's window has the system's focus: Tab
        // again from the same place until the focus has moved.
        juce::Component* next = nullptr;
        // keyTo's second member is the component holding the focus after the key. The loop stops
        // as soon as that differs from where it started.
        for (int attempt = 0; attempt < 20 && (next == nullptr || next == focused); ++attempt)
            next = face.keyTo (*focused, juce::KeyPress (juce::KeyPress::tabKey)).second;

        ASSERT_NE (next, nullptr);
        focused = next;
    }

    juce::StringArray expected { "Input" };
    const std::map<int, juce::StringArray> plateControls {
        { 0, { "Drive", "Stage 1", "Stage 2", "Stage 3" } },
        { 1, { "High-pass", "Low-pass" } },
        { 2, { "Gate threshold", "Gate range", "Gate attack", "Gate hold", "Gate release" } },
        { 3,
          { "Low bell", "Low gain", "Low frequency", "Low-mid gain", "Low-mid frequency", "High-mid gain",
            "High-mid frequency", "High gain", "High frequency", "High bell" } },
        { 4, { "Comp threshold", "Comp ratio", "Comp attack", "Comp release", "Makeup", "Auto makeup" } },
    };

    // Plates are expected in the permuted order, each as its grip, then its in switch, then its
    // controls in plateControls' order.
    for (const int section : order)
    {
        const juce::String name (SectionPlate::sectionInfo (section).name);
        expected.add (name + " section grip");
        expected.add (name + " in");
        expected.addArray (plateControls.at (section));
    }

    expected.add ("Fader");
    expected.add ("Brassmoth"); // the maker's badge, which opens the About panel
    expected.add ("Input");

    // Cuts the walk to the expected length, dropping the steps taken after Input comes round
    // again.
    walked.removeRange (expected.size(), walked.size());
    EXPECT_EQ (walked.joinIntoString (" | "), expected.joinIntoString (" | "));
}

// The grip shows its focus ring when Tab brings the focus there, not when a click does.
TEST (EditorAssembly, AGripShowsItsFocusRingOnTabNotOnAClick)
{
    Face face;
    face.show();
    // Grips are indexed by section, so grip 1 belongs to the Filters plate, whose grip comes just
    // before "Filters in" in Tab order.
    auto& grip = face.grip (1);

    face.click (face.centreOf (grip));
    EXPECT_FALSE (grip.showsFocusRing());

    // Shift+Tab from the Filters in switch steps back to that plate's grip. It is retried like the
    // walk above, because taking the focus can fail.
    for (int attempt = 0; attempt < 20 && ! grip.hasKeyboardFocus (false); ++attempt)
        face.keyTo (face.control ("Filters in"),
                    juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_TRUE (grip.hasKeyboardFocus (false));
    EXPECT_TRUE (grip.showsFocusRing());
}

TEST (EditorAssembly, ASavedOrderOpensStackedWithoutAGlide)
{
    Face face (37);
    const auto order = orderToPermutation (37);

    // Stacked top to bottom in the bay, on screen too.
    float y = face.plate (0).homeRect().getY();
    // The running y starts at the top of plate 0's home rectangle and adds each plate's home
    // height in the saved order.
    for (size_t k = 0; k < 5; ++k)
    {
        auto& plate = face.plate (order[k]);
        EXPECT_FLOAT_EQ (plate.shownY(), y);
        y += plate.homeRect().getHeight();

        if (k > 0)
        {
            // Neighbouring plates touch exactly in integer bounds, with no gap or overlap.
            EXPECT_EQ (plate.getY(), face.plate (order[k - 1]).getBottom());
        }
    }
    // The stack ends at plate 4's home bottom, so the reordered plates fill the same bay that the
    // home rectangles span.
    EXPECT_FLOAT_EQ (y, face.plate (4).homeRect().getBottom());

    // Nothing moves on the first ticks.
    face.show();
    // The face is shown only now, so the stacking checked above was set when the face was built
    // and not by any tick.
    std::array<juce::Rectangle<int>, 5> before;
    for (int k = 0; k < 5; ++k)
        before[static_cast<size_t> (k)] = face.plate (k).getBounds();

    // Bounds after about 100 ms of ticks must equal those taken before any tick.
    for (int t = 0; t < 3; ++t)
        face.tick (33);

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (face.plate (k).getBounds(), before[static_cast<size_t> (k)]);
}

// Every control on the plates: its title, the layout entry it covers and whether it is grown.
struct PlacedControl
{
    const char* title;
    const char* layoutName;
    // When grown is true, bounds are 12 pixels wider and taller than the art and keep its centre,
    // a 6-pixel margin on each side at any scale.
    bool grown;
};

// Listed plate by plate in section index order, each plate's in switch first. The reorder test
// also uses this list as the set of controls whose bounds it compares.
const PlacedControl placedControls[] = {
    { "Drive in", "driveInLit", false },
    { "Drive", "knobDrive", true },
    { "Stage 1", "stage1Lit", false },
    { "Stage 2", "stage2Lit", false },
    { "Stage 3", "stage3Lit", false },
    { "Filters in", "filtersInLit", false },
    { "High-pass", "knobHpf", true },
    { "Low-pass", "knobLpf", true },
    { "Gate in", "gateInLit", false },
    { "Gate threshold", "knobGateThresh", true },
    { "Gate range", "knobGateRange", true },
    { "Gate attack", "knobGateAttack", true },
    { "Gate hold", "knobGateHold", true },
    { "Gate release", "knobGateRelease", true },
    { "EQ in", "eqInLit", false },
    { "Low bell", "loBellHit", false },
    { "Low gain", "knobEqLowGain", true },
    { "Low frequency", "knobEqLowFreq", true },
    { "Low-mid gain", "knobEqLoMidGain", true },
    { "Low-mid frequency", "knobEqLoMidFreq", true },
    { "High-mid gain", "knobEqHiMidGain", true },
    { "High-mid frequency", "knobEqHiMidFreq", true },
    { "High gain", "knobEqHighGain", true },
    { "High frequency", "knobEqHighFreq", true },
    { "High bell", "hiBellHit", false },
    { "Compressor in", "compInLit", false },
    { "Comp threshold", "knobCompThresh", true },
    { "Comp ratio", "knobCompRatio", true },
    { "Comp attack", "knobCompAttack", true },
    { "Comp release", "knobCompRelease", true },
    { "Makeup", "knobCompMakeup", true },
    { "Auto makeup", "autoLit", false },
};

// Grown controls are 12 pixels larger than their art on screen at every scale; the others
// cover their rounded rectangle exactly.
TEST (EditorAssembly, ControlsCoverTheirArtAtEveryScale)
{
    Face face;
    auto& editor = *face.editor;

    for (const int scale : { 1, 2 })
    {
        // Exactly 1x and 2x the 634 by 840 design size, so s is the whole scale.
        editor.setSize (634 * scale, 840 * scale);
        const float s = static_cast<float> (scale);

        const auto input = facetest::designRect ("knobInput");
        // Input is checked by exact bounds: the 6-pixel margin is applied to the scaled values,
        // and each one is rounded on its own.
        EXPECT_EQ (face.control ("Input").getBounds(),
                   juce::Rectangle<int> (juce::roundToInt (input.getX() * s - 6),
                                         juce::roundToInt (input.getY() * s - 6),
                                         juce::roundToInt (input.getWidth() * s + 12),
                                         juce::roundToInt (input.getHeight() * s + 12)));

        // The fader's hit area is scaled first and then rounded edge by edge, so its width is the
        // difference of two rounded edges rather than a rounded width.
        const auto hit = facetest::designRect ("faderHit") * s;
        EXPECT_EQ (face.control ("Fader").getBounds(),
                   juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (hit.getX()),
                                                             juce::roundToInt (hit.getY()),
                                                             juce::roundToInt (hit.getRight()),
                                                             juce::roundToInt (hit.getBottom())));

        // Only grip widths are checked, each the rounded, scaled width of its section's gripLayout
        // rectangle.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (facetest::boundsIn (editor, face.grip (k)).getWidth(),
                       juce::roundToInt (facetest::designRect (SectionPlate::sectionInfo (k).gripLayout).getWidth()
                                         * s));

        for (const auto& control : placedControls)
        {
            // The art is scaled by s and the bounds are taken relative to the editor, so both are
            // in the editor's pixels.
            const auto art = facetest::designRect (control.layoutName) * s;
            const auto bounds = facetest::boundsIn (editor, face.control (control.title));
            // For example, an art width of 60.11 gives 60 + 12 = 72 at scale 1 and 120 + 12 = 132
            // at scale 2.
            const int grow = control.grown ? 12 : 0;
            EXPECT_EQ (bounds.getWidth(), juce::roundToInt (art.getWidth()) + grow) << control.title << " at " << scale;
            EXPECT_EQ (bounds.getHeight(), juce::roundToInt (art.getHeight()) + grow) << control.title;
            // The centre may be off by up to one pixel because size and position are rounded
            // separately.
            EXPECT_NEAR (bounds.toFloat().getCentreX(), art.getCentreX(), 1.0) << control.title;
            EXPECT_NEAR (bounds.toFloat().getCentreY(), art.getCentreY(), 1.0) << control.title;
        }
    }
}

// After a reorder and its glide every control sits where a face opened in that order puts it,
// also at sizes that are not whole multiples of the design.
TEST (EditorAssembly, ControlsSitOnTheirArtAfterAReorderAsIfOpenedThatWay)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 700, 927 }, { 951, 1260 }, { 800, 1060 } };

    // Gathers every placed control and every grip, keyed by title or by "k grip", in the editor's
    // pixels, so two faces compare with one map equality.
    const auto boundsOf = [] (Face& face)
    {
        std::map<juce::String, juce::Rectangle<int>> all;
        for (const auto& control : placedControls)
            all[control.title] = facetest::boundsIn (*face.editor, face.control (control.title));
        for (int k = 0; k < 5; ++k)
            all[juce::String (k) + " grip"] = facetest::boundsIn (*face.editor, face.grip (k));
        return all;
    };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (testing::Message() << size.width << " x " << size.height);

        // By the keyboard: Drive one place down (order 24); from the host: order 119.
        Face moved;
        // Sized before it is shown, so the move happens at the size under test.
        moved.editor->setSize (size.width, size.height);
        moved.show();
        moved.keyTo (moved.grip (0), juce::KeyPress (juce::KeyPress::downKey));
        // 60 ticks of 16 ms, 960 ms in all, let the glide finish before comparing.
        for (int t = 0; t < 60; ++t)
            moved.tick (16.0);

        // Never shown: its layout at construction and setSize is the reference the glided face
        // must reach.
        Face opened (24);
        opened.editor->setSize (size.width, size.height);
        EXPECT_EQ (boundsOf (moved), boundsOf (opened)) << "after a keyboard move";

        // The same face then takes a host change of the order, starting from order 24.
        moved.setParameter ("order", 119.0f);
        for (int t = 0; t < 60; ++t)
            moved.tick (16.0);

        Face opened119 (119);
        opened119.editor->setSize (size.width, size.height);
        EXPECT_EQ (boundsOf (moved), boundsOf (opened119)) << "after a host change";
    }
}

TEST (EditorAssembly, TheFaderSweepsItsRangeOverItsTravelButNeverFasterThanTwentyPixels)
{
    Face face;
    auto& editor = *face.editor;
    const auto travel = facetest::designRect ("faderTravel");

    // At design size the expected value is the travel rectangle's height minus its y, rounded, and
    // at 2x it doubles. The tiny size checks the 20-pixel floor.
    const struct
    {
        int width, height, sensitivity;
    } cases[] = {
        { 634, 840, juce::roundToInt (travel.getHeight() - travel.getY()) },
        { 1268, 1680, juce::roundToInt (2.0f * (travel.getHeight() - travel.getY())) },
        { 100, 133, 20 },
    };

    for (const auto& c : cases)
    {
        editor.setSize (c.width, c.height);
        EXPECT_EQ (dynamic_cast<juce::Slider&> (face.control ("Fader")).getMouseDragSensitivity(), c.sensitivity)
            << c.width;
    }
}

TEST (EditorAssembly, ClosingWhileTheTimerRunsStopsItFirst)
{
    // Under the sanitizers, a tick that reached a member on its way out would show here.
    for (int round = 0; round < 3; ++round)
    {
        Face face;
        face.show();
        // The click at toyCentre(4) leaves the animation timer running at 16 ms when the face goes
        // out of scope.
        face.click (face.toyCentre (4));
        EXPECT_EQ (face.editor->animationInterval(), 16);
        // Lets pending messages, timer callbacks included, run before the face is destroyed at the
        // end of the round.
        facetest::pumpMessages();
    }
}

// The face closes cleanly whatever a switch on a plate is doing: focused, just pressed from the
// keyboard (JUCE still holds it down), or under the pointer. Under the sanitizers a callback into
// a plate already taken down would show here.
TEST (EditorAssembly, ClosingWithASwitchFocusedPressedOrHoveredReachesNothingGone)
{
    enum class Switch
    {
        focused,
        pressed,
        hovered
    };

    for (const auto state : { Switch::focused, Switch::pressed, Switch::hovered })
    {
        // These are switches on the plates: both EQ bell toggles, an in switch, the auto makeup
        // switch and a drive stage.
        for (const auto* title : { "Low bell", "High bell", "EQ in", "Auto makeup", "Stage 2" })
        {
            SCOPED_TRACE (testing::Message() << title << " " << static_cast<int> (state));
            Face face;
            face.show();
            // A dynamic_cast to a reference throws std::bad_cast if the titled control is not a
            // Button, which fails the test.
            auto& button = dynamic_cast<juce::Button&> (face.control (title));

            if (state == Switch::hovered)
            {
                // Moving the pointer to the switch's centre makes it report isOver.
                face.pointer (face.centreOf (button), {});
                ASSERT_TRUE (button.isOver());
            }
            else
            {
                facetest::focus (button);
                ASSERT_TRUE (button.hasKeyboardFocus (false));

                // The key goes in through the peer so it takes the same path as a real key press
                // to the focused switch. The face was shown, so the editor has a peer.
                if (state == Switch::pressed)
                {
                    // JUCE holds a key-clicked button down for 100 ms of real time; it is closed
                    // while still down, however slow the machine.
                    face.editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
                    facetest::pumpMessages();
                    button.setState (juce::Button::buttonDown);
                }
            }

            // Destroying the editor while the switch is in the chosen state is the step under
            // test. The rest of the Face goes at the end of the iteration.
            face.editor.reset();
        }
    }
}

// What a screen reader says of each part of the face: every plate a title and a description,
// every grip a title and a help text, every knob, switch and the fader all three. The help text
// is held by its first sentence.
TEST (EditorAssembly, EveryPlateGripAndControlSaysWhatItIs)
{
    enum Kind
    {
        plate,
        grip,
        control
    };

    const struct
    {
        Kind kind;
        const char* title;
        const char* description;
        const char* helpStart;
    } texts[] = {
        { plate, "Drive section", "Drive section of the strip", "" },
        { grip, "Drive section", "", "Drag up or down to move this section in the strip" },
        { control, "Drive in", "Drive in", "Puts the drive section in the signal path" },
        { control, "Drive", "Drive", "How hard the chosen stage is driven" },
        { control, "Stage 1", "Drive stage: 1", "Which circuit is driven" },
        { control, "Stage 2", "Drive stage: 2", "Which circuit is driven" },
        { control, "Stage 3", "Drive stage: 3", "Which circuit is driven" },
        { plate, "Filters section", "Filters section of the strip", "" },
        { grip, "Filters section", "", "Drag up or down to move this section in the strip" },
        { control, "Filters in", "Filters in", "Puts the filters section in the signal path" },
        { control, "High-pass", "High-pass", "High-pass filter, 12 dB per octave, 25 Hz to 3.15 kHz" },
        { control, "Low-pass", "Low-pass", "Low-pass filter, 12 dB per octave, 160 Hz to 20 kHz" },
        { plate, "Gate section", "Gate section of the strip", "" },
        { grip, "Gate section", "", "Drag up or down to move this section in the strip" },
        { control, "Gate in", "Gate in", "Puts the gate section in the signal path" },
        { control, "Gate threshold", "Gate threshold", "Where the gate opens" },
        { control, "Gate range", "Gate range", "How far the signal drops when the gate is closed" },
        { control, "Gate attack", "Gate attack", "How fast the gate opens" },
        { control, "Gate hold", "Gate hold",
          "How long the gate stays open after the signal falls below the threshold" },
        { control, "Gate release", "Gate release", "How fast the gate closes after the hold" },
        { plate, "EQ section", "EQ section of the strip", "" },
        { grip, "EQ section", "", "Drag up or down to move this section in the strip" },
        { control, "EQ in", "EQ in", "Puts the eq section in the signal path" },
        { control, "Low bell", "Low bell", "Low band: bell instead of shelf" },
        { control, "Low gain", "Low gain", "Low band gain, plus or minus 15 dB" },
        { control, "Low frequency", "Low frequency", "Low band frequency" },
        { control, "Low-mid gain", "Low-mid gain", "Low-mid band gain, plus or minus 15 dB" },
        { control, "Low-mid frequency", "Low-mid frequency", "Low-mid band frequency" },
        { control, "High-mid gain", "High-mid gain", "High-mid band gain, plus or minus 15 dB" },
        { control, "High-mid frequency", "High-mid frequency", "High-mid band frequency" },
        { control, "High gain", "High gain", "High band gain, plus or minus 15 dB" },
        { control, "High frequency", "High frequency", "High band frequency" },
        { control, "High bell", "High bell", "High band: bell instead of shelf" },
        { plate, "Compressor section", "Compressor section of the strip", "" },
        { grip, "Compressor section", "", "Drag up or down to move this section in the strip" },
        { control, "Compressor in", "Compressor in", "Puts the compressor section in the signal path" },
        { control, "Comp threshold", "Comp threshold", "Where compression starts" },
        { control, "Comp ratio", "Comp ratio", "How hard it compresses above the threshold" },
        { control, "Comp attack", "Comp attack", "How fast the compressor reacts to a peak" },
        { control, "Comp release", "Comp release", "How fast it lets go" },
        { control, "Makeup", "Makeup", "With Auto off, the make-up gain" },
        { control, "Auto makeup", "Auto makeup", "Automatic make-up: holds the loudness as Threshold and Ratio move" },
        { control, "Input", "Input",
          "Level into the strip, before everything: how hard the drive, gate and compressor are hit" },
        { control, "Fader", "Fader", "Level out of the strip, last" },
    };

    Face face;

    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.title);
        juce::Component* c = nullptr;

        // A grip carries its plate's title, so plate and grip rows both match the plate's title
        // and then pick the plate or its grip at that index.
        for (int k = 0; k < 5 && c == nullptr; ++k)
            if (t.kind != control && face.plate (k).getTitle() == t.title)
                c = t.kind == plate ? static_cast<juce::Component*> (&face.plate (k)) : &face.grip (k);

        // Controls are searched for by title anywhere under the editor.
        if (t.kind == control)
            c = facetest::findTitled (*face.editor, t.title);

        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->getDescription(), t.description);
        // An empty helpStart always passes, so the plates depend on the check below.
        EXPECT_TRUE (c->getHelpText().startsWith (t.helpStart)) << c->getHelpText();
        // Help text must be empty for plates only and present for every grip and control.
        EXPECT_EQ (c->getHelpText().isEmpty(), t.kind == plate);
    }
}

// Every format's build makes the same processor, told apart only by its wrapper type (CLAP's
// wrapper leaves it undefined): each opens this face, at its design size with the same limits,
// and paints the same pixels.
TEST (EditorAssembly, EveryDeliverableOpensThisFace)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
    } deliverables[] = {
        { juce::AudioProcessor::wrapperType_Standalone, "standalone" },
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
        { juce::AudioProcessor::wrapperType_LV2, "LV2" },
        { juce::AudioProcessor::wrapperType_Undefined, "CLAP" },
    };

    juce::Image firstFace;

    for (const auto& deliverable : deliverables)
    {
        SCOPED_TRACE (deliverable.name);
        // The wrapper type is taken when a processor is constructed. It is set just before and put
        // back to undefined right after, so later processors are not tagged.
        juce::AudioProcessor::setTypeOfNextNewPlugin (deliverable.type);
        TarnwickProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType, deliverable.type);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<TarnwickEditor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 634);
        EXPECT_EQ (editor->getHeight(), 840);
        EXPECT_TRUE (editor->isResizable());

        // The constrainer bounds the host's resizing: never smaller than the design size and never
        // over 6000 either way.
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 634);
        EXPECT_EQ (constrainer->getMinimumHeight(), 840);
        EXPECT_EQ (constrainer->getMaximumWidth(), 6000);
        EXPECT_EQ (constrainer->getMaximumHeight(), 6000);

        // The second argument includes child components, so every plate and control is part of the
        // compared image.
        const auto painted = editor->createComponentSnapshot (editor->getLocalBounds(), true);
        // The first deliverable, the standalone, sets the reference image that each later one must
        // equal.
        if (firstFace.isNull())
            firstFace = painted;
        else
            EXPECT_TRUE (facetest::sameImages (painted, firstFace)) << "another face than the standalone's";
    }
}
} // namespace
