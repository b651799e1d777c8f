/*
 * Tests DesignSpace, which answers layout rectangles and numbers for named art pieces and maps
 * design pixels onto a placed letterbox. The fixture places it once, the first test covers where
 * answers come from and that they are kept, and the second covers the scaling and its inverse.
 */
#include "editor/DesignSpace.h"

#include <gtest/gtest.h>

namespace
{
// A design space over a bare component and a one-entry layout, placed at a letterbox.
struct Space
{
    Space()
    {
        const char json[] = R"({ "layout": { "knobDrive": [ 1, 2, 3, 4 ] } })";
        // Subtracting 1 from sizeof leaves out the literal's terminating null, so only the JSON
        // text is passed.
        bundle.config.addDocument (json, static_cast<int> (sizeof json - 1));
        canvas.setSize (1000, 840);
        // 183 is (1000 - 634) / 2, which centres the 634-wide face at scale 1 in the 1000-wide
        // canvas.
        design.place ({ 183, 0, 634, 840 }, 1.0f);
    }

    juce::Component canvas;
    ostrel::ArtBundle bundle;
    // Declared after canvas and bundle because members are built in declaration order and design
    // is given references to both.
    DesignSpace design { canvas, bundle };
};

TEST (DesignSpace, AnswersFromTheDocumentThenTheDefaultsAndRemembersEveryName)
{
    Space space;
    auto& design = space.design;

    EXPECT_EQ (design.artRect ("knobDrive"), juce::Rectangle<float> (1, 2, 3, 4)) << "the document's own entry";
    EXPECT_EQ (design.artRect ("knobHpf"), juce::Rectangle<float> (140.74f, 310.57f, 60.11f, 60.11f))
        << "the compiled-in default";
    EXPECT_EQ (design.artRect ("noSuchPiece"), juce::Rectangle<float>());
    EXPECT_FLOAT_EQ (design.layoutNumber ("knobDrive", 3), 4.0f);
    EXPECT_FLOAT_EQ (design.layoutNumber ("knobDrive", 9), 4.0f) << "elements past the fourth read the fourth";

    // A name asked once is answered from memory, even when it had no answer.
    const char other[] = R"({ "layout": { "knobDrive": [ 9, 9, 9, 9 ], "noSuchPiece": [ 5, 6, 7, 8 ] } })";
    space.bundle.config.addDocument (other, static_cast<int> (sizeof other - 1));
    EXPECT_EQ (design.artRect ("knobDrive"), juce::Rectangle<float> (1, 2, 3, 4));
    EXPECT_EQ (design.artRect ("noSuchPiece"), juce::Rectangle<float>());
}

TEST (DesignSpace, MapsDesignPixelsIntoTheLetterboxAndBack)
{
    Space space;
    auto& design = space.design;
    design.place ({ 10, 20, 951, 1260 }, 1.5f);

    // Each value is scaled by 1.5 and offset by the placed origin: 10 + 2 * 1.5 = 13, 20 + 4 * 1.5
    // = 26, 10 * 1.5 = 15 and 6 * 1.5 = 9.
    EXPECT_EQ (design.toScreen ({ 2, 4, 10, 6 }), juce::Rectangle<float> (13, 26, 15, 9));
    // The left edge 10.45 rounds to 10 and the right edge 11.95 rounds to 12, so the width is 2.
    EXPECT_EQ (design.toScreenRounded ({ 0.3f, 0.3f, 1.0f, 1.0f }), juce::Rectangle<int> (10, 20, 2, 2))
        << "each edge rounded on its own";
    // This is the vertical mapping inverted: (35 - 20) / 1.5 = 10.
    EXPECT_FLOAT_EQ (design.toDesignY (35), 10.0f);
    EXPECT_EQ (juce::Point<float> (2, 4).transformedBy (design.designToScreen()), juce::Point<float> (13, 26));
}
} // namespace
