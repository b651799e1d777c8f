#include "FaceFixture.h"
#include "editor/LayoutDefaults.h"
#include "processor/dsp/OrderIndex.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
using facetest::Face;

// The rectangle a design rectangle covers on screen, each side rounded on its own.
juce::Rectangle<int> roundedOnScreen (const TarnwickEditor& editor, juce::Rectangle<float> design)
{
    return editor.design.toScreenRounded (design);
}

TEST (EditorAssembly, CompiledInLayoutMatchesTheArtDocument)
{
    int size = 0;
    const auto* data = lookupResource ("art_json", size);
    ASSERT_NE (data, nullptr);
    auto layout = juce::JSON::parse (juce::String::fromUTF8 (data, size))["layout"];
    auto* entries = layout.getDynamicObject();
    ASSERT_NE (entries, nullptr);

    size_t k = 0;
    for (const auto& entry : entries->getProperties())
    {
        if (entry.name == juce::Identifier ("content") || entry.name == juce::Identifier ("logo"))
            continue;

        ASSERT_LT (k, layoutDefaults.size());
        const auto& record = layoutDefaults[k++];
        EXPECT_EQ (entry.name.toString(), juce::String (record.name));
        const float numbers[] = { record.x, record.y, record.w, record.h };
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (static_cast<float> (entry.value[i]), numbers[i]) << record.name << " " << i;
    }

    EXPECT_EQ (k, layoutDefaults.size());
}

TEST (EditorAssembly, FocusRunsDownTheStripAndThroughEachPlate)
{
    Face face (37);
    auto& editor = *face.editor;
    const auto order = orderToPermutation (37);

    EXPECT_EQ (editor.inputKnob.getExplicitFocusOrder(), 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (editor.plates[static_cast<size_t> (order[static_cast<size_t> (k)])]->getExplicitFocusOrder(), k + 2);
    EXPECT_EQ (editor.fader.getExplicitFocusOrder(), 7);

    for (auto& plate : editor.plates)
    {
        EXPECT_EQ (plate->handle.getExplicitFocusOrder(), 1);
        EXPECT_EQ (plate->inButton.getExplicitFocusOrder(), 2);
    }

    // The EQ plate: low bell, the eight knobs band by band (gain before frequency), high bell.
    std::vector<juce::Component*> eqOrder { &editor.loBellButton };
    for (size_t b = 0; b < 4; ++b)
    {
        eqOrder.push_back (editor.eqGainKnobs[b].get());
        eqOrder.push_back (editor.eqFreqKnobs[b].get());
    }
    eqOrder.push_back (&editor.hiBellButton);

    for (size_t i = 0; i < eqOrder.size(); ++i)
        EXPECT_EQ (eqOrder[i]->getExplicitFocusOrder(), static_cast<int> (i) + 3);
}

TEST (EditorAssembly, ASavedOrderOpensStackedWithoutAGlide)
{
    Face face (37);
    auto& editor = *face.editor;
    const auto order = orderToPermutation (37);

    EXPECT_EQ (editor.orderIndex, 37);
    EXPECT_EQ (editor.stripOrder, order);
    EXPECT_EQ (editor.shownOrder, order);

    float y = editor.bayTop;
    for (const int k : order)
    {
        EXPECT_FLOAT_EQ (editor.plateY[static_cast<size_t> (k)], y);
        y += editor.plateHeights[static_cast<size_t> (k)];
    }
    EXPECT_FLOAT_EQ (y, editor.bayBottom);

    // Stacked top to bottom on screen, and nothing moves on the first ticks.
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ (editor.plates[static_cast<size_t> (order[static_cast<size_t> (k)])]->getY(),
                   editor.plates[static_cast<size_t> (order[static_cast<size_t> (k - 1)])]->getBottom());

    face.show();
    std::array<juce::Rectangle<int>, 5> before;
    for (size_t k = 0; k < 5; ++k)
        before[k] = editor.plates[k]->getBounds();

    for (int t = 0; t < 3; ++t)
    {
        face.tick (33);
        EXPECT_FALSE (editor.glidePlates (0.033f));
    }

    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ (editor.plates[k]->getBounds(), before[k]);
}

// Grown controls are 12 pixels larger than their art on screen at every scale; the others
// cover their rounded rectangle exactly.
TEST (EditorAssembly, ControlsCoverTheirArtAtEveryScale)
{
    Face face;
    auto& editor = *face.editor;

    for (const int scale : { 1, 2 })
    {
        editor.setSize (634 * scale, 840 * scale);
        const float s = static_cast<float> (scale);

        const auto input = editor.design.artRect ("knobInput");
        EXPECT_EQ (editor.inputKnob.getBounds(), juce::Rectangle<int> (juce::roundToInt (input.getX() * s - 6),
                                                                       juce::roundToInt (input.getY() * s - 6),
                                                                       juce::roundToInt (input.getWidth() * s + 12),
                                                                       juce::roundToInt (input.getHeight() * s + 12)));
        EXPECT_EQ (editor.fader.getBounds(), roundedOnScreen (editor, editor.design.artRect ("faderHit")));

        for (auto& plate : editor.plates)
        {
            for (const auto& control : plate->controls)
            {
                const auto art = editor.design.artRect (control.layoutName) * s;
                const auto bounds = facetest::boundsIn (editor, *control.component);
                const int grow = control.grown ? 12 : 0;
                EXPECT_EQ (bounds.getWidth(), juce::roundToInt (art.getWidth()) + grow)
                    << control.layoutName << " at " << scale;
                EXPECT_EQ (bounds.getHeight(), juce::roundToInt (art.getHeight()) + grow) << control.layoutName;
                EXPECT_NEAR (bounds.toFloat().getCentreX(), art.getCentreX(), 1.0) << control.layoutName;
                EXPECT_NEAR (bounds.toFloat().getCentreY(), art.getCentreY(), 1.0) << control.layoutName;
            }
        }
    }
}

TEST (EditorAssembly, TheFaderSweepsItsRangeOverItsTravelButNeverFasterThanTwentyPixels)
{
    Face face;
    auto& editor = *face.editor;
    const auto travel = editor.design.artRect ("faderTravel");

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
        EXPECT_EQ (editor.fader.getMouseDragSensitivity(), c.sensitivity) << c.width;
    }
}

TEST (EditorAssembly, ClosingWhileTheTimerRunsStopsItFirst)
{
    // Under the sanitizers, a tick that reached a member on its way out would show here.
    for (int round = 0; round < 3; ++round)
    {
        Face face;
        face.show();
        face.editor->toysRunning = true;
        face.editor->updateTimerRate();
        EXPECT_TRUE (face.editor->animator.isTimerRunning());
        facetest::pumpMessages();
    }
}

TEST (EditorAssembly, EveryDeliverableOpensThisFace)
{
    TarnwickProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<TarnwickEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 634);
    EXPECT_EQ (editor->getHeight(), 840);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 634);
    EXPECT_EQ (constrainer->getMinimumHeight(), 840);
    EXPECT_EQ (constrainer->getMaximumWidth(), 6000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 6000);
}
} // namespace
