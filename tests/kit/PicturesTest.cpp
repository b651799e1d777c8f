// Renders the editor base over the real embedded art and leaves the pictures in the build tree
// (pictures/) for a person to look at.

#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/EditorBase.h"
#include "kit/Palette.h"
#include "resources/ResourceTable.h"

#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

namespace
{
// Whether a picture shows the panel image, sampled on a grid away from the corner that holds
// the logo badge and the resizer.
int pixelsUnlikePanel (const juce::Image& picture, const juce::Image& panel)
{
    const int cornerX = panel.getWidth() * 550 / 634;
    const int cornerY = panel.getHeight() * 770 / 840;
    int unlike = 0;

    for (int y = 5; y < panel.getHeight(); y += 37)
        for (int x = 5; x < panel.getWidth(); x += 29)
            if ((x < cornerX || y < cornerY)
                && ! kittest::near (picture.getPixelAt (x, y),
                                    ostrel::Palette::background.overlaidWith (panel.getPixelAt (x, y)), 2))
                ++unlike;

    return unlike;
}

struct Pictures : ::testing::Test
{
    kittest::KitTestProcessor processor;
    ostrel::EditorBase editor { processor, ostrel::ArtSource { resourceNames, numResources, lookupResource }, 634,
                                840 };
};

TEST_F (Pictures, EditorBaseOverTheEmbeddedArtAt1xAnd2x)
{
    editor.setupResizable();
    auto* panel = editor.artBundle.panel;
    ASSERT_NE (panel, nullptr);

    const auto oneX = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (oneX, "editor-634x840.png");
    ASSERT_EQ (oneX.getBounds(), juce::Rectangle<int> (0, 0, 634, 840));
    EXPECT_EQ (pixelsUnlikePanel (oneX, panel->imageAt (1)), 0);
    EXPECT_FALSE (panel->slots[1].image.isValid()) << "1x only so far";

    ASSERT_TRUE (editor.getLogoBadge().isVisible());
    EXPECT_EQ (editor.getLogoBadge().getBounds(), juce::Rectangle<int> (584, 790, 44, 44));

    // A 2x display: the same editor drawn from the 2x images.
    const auto twoX = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    savePicture (twoX, "editor-634x840@2x.png");
    ASSERT_EQ (twoX.getBounds(), juce::Rectangle<int> (0, 0, 1268, 1680));
    ASSERT_TRUE (panel->slots[1].image.isValid());
    EXPECT_EQ (pixelsUnlikePanel (twoX, panel->imageAt (2)), 0);

    // A window twice the size draws the same way.
    editor.setSize (1268, 1680);
    EXPECT_FLOAT_EQ (editor.designScale(), 2.0f);
    const auto large = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (large, "editor-1268x1680.png");
    EXPECT_EQ (pixelsUnlikePanel (large, panel->imageAt (2)), 0);
}

TEST_F (Pictures, WideWindowAndAboutPanel)
{
    editor.setupResizable();
    editor.setSize (1100, 840);
    savePicture (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "editor-1100x840.png");

    editor.setSize (634, 840);
    editor.showAboutPanel();
    const auto about = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    savePicture (about, "about-634x840.png");
    EXPECT_TRUE (kittest::near (about.getPixelAt (300, 1), ostrel::Palette::copper));
}

TEST (PicturesWithoutArt, FallbackHeader)
{
    kittest::KitTestProcessor processor;
    ostrel::EditorBase editor (processor, 634, 840);
    editor.setupResizable();
    savePicture (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "fallback-634x840.png");
    EXPECT_FALSE (editor.getLogoBadge().isVisible());
}
} // namespace
