/*
 * Tests EditorBase through Face, a subclass that records the content rectangle the base passes to
 * layoutContent. Each resize fits the design size into the window as a centred letterbox that
 * keeps its aspect. It sets the design scale and the art bundle's scale from that letterbox and
 * passes layoutContent a content rectangle. Without panel art, that rectangle lies below a drawn
 * name-and-version header; with panel art, it comes from the art's layout entries. FaceArt
 * supplies panel, logo and optional layout art, and the logo badge opens an About panel that is
 * hidden on close and shown again on the next click.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/ArtDrawing.h"
#include "kit/EditorBase.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using kittest::FakeArt;
using kittest::near;
using kittest::solidImage;
using ostrel::Palette;

// A face that records what the base hands to its layout.
struct Face : ostrel::EditorBase
{
    using EditorBase::EditorBase;

    // The base calls this after each resize with the content rectangle in window pixels; Face
    // keeps the last one and counts the calls.
    void layoutContent (juce::Rectangle<int> content) override
    {
        lastContent = content;
        ++layouts;
    }

    juce::Rectangle<int> lastContent;
    int layouts = 0;
};

// A face's art: a panel, the logo and the layout entries the base reads.
struct FaceArt
{
    // Passing false leaves out art_json, so the base must fall back to its built-in design
    // rectangles.
    explicit FaceArt (bool withLayout = true)
    {
        // Panel and logo are solid colours, so a pixel check can tell which piece covers a point.
        art.addPng ("panel1x_png", solidImage (64, 84, juce::Colours::lime));
        art.addPng ("logo1x_png", solidImage (44, 44, juce::Colours::magenta));

        if (withLayout)
            art.addText ("art_json", R"({ "layout": { "content": [0, 0, 634, 840], "logo": [584, 790, 44, 44] } })");
    }

    FakeArt art;
};

TEST (EditorBase, LetterboxAndDesignScale)
{
    kittest::KitTestProcessor processor;
    Face face (processor, 634, 840);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> letterbox;
        float scale;
    };

    // Each case gives a window, the expected letterbox and the expected scale. The letterbox is
    // the design size times min(w/634, h/840), rounded and centred. For 700 × 700 the width is 634
    // × 700/840 ≈ 528.3 → 528 and x = (700 − 528)/2 = 86. For 6000 × 6000 the width is 4528.6 →
    // 4529 and x = 735.5 → 736. The scale is the rounded width over 634.
    const Case cases[] = {
        { 634, 840, { 0, 0, 634, 840 }, 1.0f },
        { 1268, 1680, { 0, 0, 1268, 1680 }, 2.0f },
        { 1268, 840, { 317, 0, 634, 840 }, 1.0f },
        { 634, 1000, { 0, 80, 634, 840 }, 1.0f },
        { 700, 700, { 86, 0, 528, 700 }, 528.0f / 634.0f },
        { 6000, 6000, { 736, 0, 4529, 6000 }, 4529.0f / 634.0f },
        { 100, 100, { 13, 0, 75, 100 }, 75.0f / 634.0f },
    };

    for (const auto& c : cases)
    {
        face.setSize (c.width, c.height);
        EXPECT_EQ (face.letterbox(), c.letterbox) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (face.designScale(), c.scale) << c.width << " x " << c.height;
        // artBundle.scale must follow designScale after every setSize, so the art matches the
        // current size.
        EXPECT_FLOAT_EQ (face.artBundle.scale, c.scale) << "the bundle follows every resize";
    }

    // A design width of 0 disables letterboxing: the whole window becomes the letterbox and the
    // scale stays 1.
    Face noDesign (processor, 0, 840);
    noDesign.setSize (300, 200);
    EXPECT_EQ (noDesign.letterbox(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_FLOAT_EQ (noDesign.designScale(), 1.0f);
}

TEST (EditorBase, ResizableBetweenTheDesignSizeAnd6000WithTheFaceKeepingItsAspect)
{
    kittest::KitTestProcessor processor;
    Face face (processor, 634, 840);
    // setupResizable also sizes the editor to the design size, as the bounds check below shows.
    face.setupResizable();

    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 634, 840));
    EXPECT_TRUE (face.isResizable());

    auto* constrainer = face.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The minimum is the design size itself, so the face never scales below 1. The maximum is 6000
    // on both sides.
    EXPECT_EQ (constrainer->getMinimumWidth(), 634);
    EXPECT_EQ (constrainer->getMinimumHeight(), 840);
    EXPECT_EQ (constrainer->getMaximumWidth(), 6000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 6000);

    for (const auto& size :
         { juce::Point<int> (1000, 900), juce::Point<int> (700, 3000), juce::Point<int> (6000, 6000) })
    {
        face.setSize (size.x, size.y);
        const auto box = face.letterbox();
        // Wide, tall and square windows all keep the 634:840 aspect to within rounding and leave
        // the letterbox inside the window.
        EXPECT_NEAR (static_cast<double> (box.getWidth()) / box.getHeight(), 634.0 / 840.0, 0.002);
        EXPECT_TRUE (face.getLocalBounds().contains (box));
    }
}

TEST (EditorBase, WithoutArtAFallbackHeaderShowsNameAndVersion)
{
    kittest::KitTestProcessor processor;
    Face face (processor, 634, 840);
    face.setSize (634, 840);

    // Without art there is no logo picture, so the badge stays hidden.
    EXPECT_FALSE (face.getLogoBadge().isVisible()) << "no logo art, no badge";
    // The header takes the top 30 units, and content is inset by 12 on each side and below it.
    // That gives a width of 634 − 24 = 610, a top of 30 + 12 = 42 and a height of 840 − 42 − 12 =
    // 786.
    EXPECT_EQ (face.lastContent, juce::Rectangle<int> (12, 42, 610, 786)) << "below the header, inset by 12";

    // The same header drawn by hand: name on the left, version on the right, a rule below.
    juce::Image expected (juce::Image::ARGB, 634, 840, true);
    {
        // Draws the background, then the name on the left and the version on the right in the same
        // 12 to 622 by 0 to 30 box, then a 1-unit rule at y 30 across that width.
        juce::Graphics g (expected);
        g.fillAll (Palette::background);
        g.setColour (Palette::text);
        g.setFont (ostrel::boldFont (16.0f));
        g.drawText ("Tarnwick", 12, 0, 610, 30, juce::Justification::centredLeft, true);
        g.setColour (Palette::textDim);
        g.setFont (ostrel::plainFont (12.0f));
        g.drawText ("v0.1.1", 12, 0, 610, 30, juce::Justification::centredRight, true);
        g.setColour (Palette::outline);
        g.fillRect (12, 30, 610, 1);
    }

    // Every pixel must match, so any change to the header's fonts, colours, drawing order or
    // geometry shows up here.
    const auto drawn = kittest::snapshot (face);
    int differing = 0;

    for (int y = 0; y < 840; ++y)
        for (int x = 0; x < 634; ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    // Checks that the name is really drawn: more than 30 pixels near the text colour must be
    // present.
    EXPECT_GT (kittest::countPixels (drawn, Palette::text, 60), 30) << "the name is drawn in a real font";

    // At twice the size everything doubles.
    face.setSize (1268, 1680);
    // Doubling the window doubles every inset: 24 and 84, with a width of 1268 − 48 = 1220 and a
    // height of 1680 − 84 − 24 = 1572.
    EXPECT_EQ (face.lastContent, juce::Rectangle<int> (24, 84, 1220, 1572));
    // The badge rectangle is (598, 3, 24, 24) doubled, and its right edge at 1244 lines up with
    // the content's.
    EXPECT_EQ (face.logoRect(), juce::Rectangle<int> (1196, 6, 48, 48));
}

TEST (EditorBase, TheFallbackHeaderMakesRoomForTheBadge)
{
    FakeArt art;
    art.addPng ("logo1x_png", solidImage (44, 44, juce::Colours::magenta));
    kittest::KitTestProcessor processor;
    // With only a logo and no panel, the fallback header is drawn with the badge in it.
    Face face (processor, art.source(), 634, 840);
    face.setSize (634, 840);

    ASSERT_TRUE (face.getLogoBadge().isVisible());
    // The badge is 24 × 24 at the right end of the header: its right edge at 622 lines up with the
    // inset, and y 3 centres it in the 30-unit header.
    EXPECT_EQ (face.getLogoBadge().getBounds(), juce::Rectangle<int> (598, 3, 24, 24));

    // The version and the rule below the header end 6 design pixels before the badge.
    const auto drawn = kittest::snapshot (face);
    // The rule stops 6 units before the badge at 598, so x 591 is still rule and x 593 is
    // background.
    EXPECT_TRUE (near (drawn.getPixelAt (591, 30), Palette::outline));
    EXPECT_TRUE (near (drawn.getPixelAt (593, 30), Palette::background));
    EXPECT_TRUE (near (drawn.getPixelAt (610, 15), juce::Colours::magenta));
}

TEST (EditorBase, TheBackdropTilesAroundTheLetterboxWithDarkenedCorners)
{
    FaceArt faceArt;
    // A 16 × 16 white backdrop tiles everything outside the letterbox.
    faceArt.art.addPng ("backdrop1x_png", solidImage (16, 16, juce::Colours::white));
    kittest::KitTestProcessor processor;
    Face face (processor, faceArt.art.source(), 634, 840);

    // At twice the design width the letterbox spans x 317 to 951, with backdrop on both sides.
    face.setSize (1268, 840);
    auto drawn = kittest::snapshot (face);
    EXPECT_TRUE (near (drawn.getPixelAt (316, 420), juce::Colours::white, 8))
        << "beside the letterbox, near the centre";
    const auto corner = drawn.getPixelAt (1, 1);
    // Corners far from the letterbox are darkened to a brightness between 0.6 and 0.8, instead of
    // white's 1.
    EXPECT_LT (corner.getBrightness(), 0.8f) << "the far corners darken";
    EXPECT_GT (corner.getBrightness(), 0.6f);
    // Inside the letterbox the lime panel covers the backdrop.
    EXPECT_TRUE (near (drawn.getPixelAt (600, 400), juce::Colours::lime));

    // A window the letterbox nearly fills gets no vignette.
    face.setSize (634, 850);
    // At 634 × 850 the letterbox leaves only 5 pixels above and below. That is too little for
    // darkening, so even the corners stay white.
    drawn = kittest::snapshot (face);
    EXPECT_TRUE (near (drawn.getPixelAt (1, 1), juce::Colours::white));
    EXPECT_TRUE (near (drawn.getPixelAt (633, 849), juce::Colours::white));
}

TEST (EditorBase, WithPanelArtThePanelFillsTheLetterbox)
{
    FaceArt faceArt;
    kittest::KitTestProcessor processor;
    Face face (processor, faceArt.art.source(), 634, 840);
    face.setSize (1268, 840);

    const auto drawn = kittest::snapshot (face);
    // The panel covers x 317 to 951 at full height. Outside it, with no backdrop art, the plain
    // background shows at x 310 and 960.
    EXPECT_TRUE (near (drawn.getPixelAt (320, 400), juce::Colours::lime));
    EXPECT_TRUE (near (drawn.getPixelAt (948, 10), juce::Colours::lime));
    EXPECT_TRUE (near (drawn.getPixelAt (310, 400), Palette::background));
    EXPECT_TRUE (near (drawn.getPixelAt (960, 400), Palette::background));

    ASSERT_TRUE (face.getLogoBadge().isVisible());
    // The logo entry (584, 790, 44, 44) is in design units, shifted by the letterbox x of 317 and
    // used at scale 1.
    EXPECT_EQ (face.getLogoBadge().getBounds(), juce::Rectangle<int> (317 + 584, 790, 44, 44));
    // The point (923, 812) is the badge centre, 22 units in from its corner.
    EXPECT_TRUE (near (drawn.getPixelAt (317 + 606, 812), juce::Colours::magenta));
    // The art's content entry replaces the fallback layout, so content starts at the letterbox's
    // top with no header inset.
    EXPECT_EQ (face.lastContent, juce::Rectangle<int> (317, 0, 634, 840));
    // Both the badge's title and its component name are set to the maker's name.
    EXPECT_EQ (face.getLogoBadge().getTitle(), "Brassmoth");
    EXPECT_EQ (face.getLogoBadge().getName(), "Brassmoth");
}

TEST (EditorBase, PanelArtWithoutLayoutEntriesFallsBackToTheDesignRectangles)
{
    FaceArt faceArt (false);
    kittest::KitTestProcessor processor;
    Face face (processor, faceArt.art.source(), 634, 840);
    face.setSize (1268, 1680);

    // Without layout entries the panel face falls back to the design rectangles, but content
    // starts at 30 rather than 42. With panel art there is no 12-unit gap below the header.
    EXPECT_EQ (face.lastContent, juce::Rectangle<int> (24, 60, 1220, 1596)) << "(12, 30, 610, 798) doubled";
    // The logo falls back to the same corner as the header badge, (598, 3, 24, 24) doubled.
    EXPECT_EQ (face.getLogoBadge().getBounds(), juce::Rectangle<int> (1196, 6, 48, 48)) << "the top-right corner";
}

TEST (EditorBase, LogoBadgeShrinksWhenPressedAndGlowsUnderTheMouse)
{
    FaceArt faceArt;
    kittest::KitTestProcessor processor;
    Face face (processor, faceArt.art.source(), 634, 840);
    face.setSize (634, 840);
    auto& badge = face.getLogoBadge();

    // Paints the badge straight into a 44 × 44 image with the given highlight and press flags,
    // without any mouse input.
    auto paintBadge = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 44, 44, true);
        juce::Graphics g (image);
        badge.paintButton (g, highlighted, down);
        return image;
    };

    const auto plain = paintBadge (false, false);
    // Unpressed, the logo fills the badge to its edge.
    EXPECT_TRUE (near (plain.getPixelAt (0, 22), juce::Colours::magenta));

    const auto pressed = paintBadge (true, true);
    // Pressed, the logo is drawn at 92% and centred: 44 × 0.92 = 40.48 and (44 − 40.48)/2 = 1.76.
    // So column 0 stays transparent and column 3 is logo.
    EXPECT_EQ (pressed.getPixelAt (0, 22).getAlpha(), 0) << "pressed, the logo lies in (1.76, 1.76, 40.48, 40.48)";
    EXPECT_TRUE (near (pressed.getPixelAt (3, 22), juce::Colours::magenta));
    // Being highlighted while pressed adds no glow.
    EXPECT_TRUE (near (pressed.getPixelAt (22, 22), juce::Colours::magenta)) << "no glow while pressed";

    const auto hovered = paintBadge (true, false);
    // The hover glow is white at 8% alpha laid over the logo.
    const auto glow = juce::Colours::magenta.overlaidWith (juce::Colours::white.withAlpha (0.08f));
    EXPECT_TRUE (near (hovered.getPixelAt (22, 22), glow));
    // The corner lies outside the glow disc, so it keeps the plain logo colour.
    EXPECT_TRUE (near (hovered.getPixelAt (1, 1), juce::Colours::magenta)) << "the glow is a disc";
}

//==============================================================================
TEST (AboutPanel, OpensFromTheBadgeAndClosesAgain)
{
    FaceArt faceArt;
    kittest::KitTestProcessor processor;
    Face face (processor, faceArt.art.source(), 634, 840);
    face.setSize (634, 840);

    // The panel is created on demand, so none exists before the first click.
    EXPECT_EQ (face.getAboutPanel(), nullptr);
    face.getLogoBadge().triggerClick();
    // Messages are pumped before checking, so anything the click posted has run.
    kittest::pumpMessages();

    auto* panel = face.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getParentComponent(), &face);
    // The panel covers the whole editor, not just the letterbox, and is the front-most child.
    EXPECT_EQ (panel->getBounds(), face.getLocalBounds());
    EXPECT_EQ (face.getIndexOfChildComponent (panel), face.getNumChildComponents() - 1) << "in front";

    face.setSize (700, 900);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 700, 900)) << "the panel follows resizes";

    // Closing hides the panel rather than deleting it: the same pointer comes back on the next
    // click.
    panel->closeButton.triggerClick();
    kittest::pumpMessages();
    EXPECT_FALSE (panel->isVisible());

    face.getLogoBadge().triggerClick();
    kittest::pumpMessages();
    EXPECT_EQ (face.getAboutPanel(), panel) << "the same panel comes back";
    EXPECT_TRUE (panel->isVisible());
}

TEST (AboutPanel, TextsGeometryAndTheWebButton)
{
    kittest::KitTestProcessor processor;
    Face face (processor, 634, 840);
    face.setSize (634, 840);
    // showAboutPanel opens the panel directly, without the badge or any message pumping.
    face.showAboutPanel();
    auto& panel = *face.getAboutPanel();

    EXPECT_EQ (panel.titleLabel.getText(), "Tarnwick");
    EXPECT_EQ (panel.versionLabel.getText(), "Version 0.1.1");
    EXPECT_EQ (panel.makerLabel.getText(), "Free, from Brassmoth.");
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");
    EXPECT_FLOAT_EQ (panel.titleLabel.getFont().getHeight(), 26.0f);
    EXPECT_TRUE (panel.titleLabel.getFont().isBold());
    EXPECT_EQ (panel.versionLabel.findColour (juce::Label::textColourId), Palette::textDim);
    EXPECT_EQ (panel.makerLabel.getJustificationType(), juce::Justification::centred);

    const juce::URL website (TARNWICK_WEBSITE);
    // The web button shows the address without its scheme.
    const auto shown = juce::String (TARNWICK_WEBSITE).fromFirstOccurrenceOf ("://", false, false);
    EXPECT_EQ (panel.webButton.getButtonText(), shown);
    EXPECT_FALSE (shown.contains ("://"));
    // The button's title puts "Open " in front of the shown address.
    EXPECT_EQ (panel.webButton.getTitle(), "Open " + shown);

    // A 634 x 840 panel: a 300 wide column at x 167, from y 337 to 503.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &panel.titleLabel, { 167, 337, 300, 38 } },  { &panel.versionLabel, { 167, 375, 300, 28 } },
        { &panel.makerLabel, { 167, 403, 300, 28 } },  { &panel.webButton, { 167, 443, 300, 28 } },
        { &panel.closeButton, { 167, 475, 300, 28 } },
    };

    // The column is centred at x (634 − 300)/2 = 167 and y (840 − 166)/2 = 337. The 166 is the
    // rows 38 + 28 + 28 + 28 + 28, plus a 12 gap before the web button and a 4 gap before Close.
    for (const auto& [component, bounds] : rows)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    std::vector<juce::URL> opened;
    // openAddress is replaced so the click is recorded instead of opening a browser.
    panel.openAddress = [&] (const juce::URL& url) { opened.push_back (url); };
    panel.webButton.triggerClick();
    kittest::pumpMessages();
    ASSERT_EQ (opened.size(), 1u);
    // The web button opens the full address, scheme included; toString (false) compares the
    // addresses without their GET parameters.
    EXPECT_EQ (opened[0].toString (false), website.toString (false));

    // A copper bar along the top, the rest background.
    const auto drawn = kittest::snapshot (panel);
    // The copper bar is only a few pixels high: y 1 is copper and y 4 is background.
    EXPECT_TRUE (near (drawn.getPixelAt (5, 1), Palette::copper));
    EXPECT_TRUE (near (drawn.getPixelAt (5, 4), Palette::background));

    // Narrow panels get a column of width 0.
    panel.setSize (20, 100);
    // At width 20 the 300-unit column cannot fit, so it collapses to width 0.
    EXPECT_EQ (panel.titleLabel.getWidth(), 0);
}
} // namespace
