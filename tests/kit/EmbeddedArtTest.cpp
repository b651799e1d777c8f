// The kit over the product's real embedded table: its documents, its 240 images and the store
// and cache built from them.

#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/ArtBundle.h"
#include "kit/EditorBase.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

namespace
{
// The real table, with its lookups counted.
int embeddedLookups = 0;

// Forwards to the real resource lookup and counts each call, so tests can tell how many embedded
// items a build read.
const char* countedLookup (const char* name, int& size)
{
    ++embeddedLookups;
    return lookupResource (name, size);
}

ostrel::ArtSource embeddedArt()
{
    // The source is built from the table's names, its count and the counting lookup.
    return { resourceNames, numResources, countedLookup };
}

constexpr int documentsRead = 2; // "common" and "art"; "charset" is never read
// 80 pieces at three scales each give 80 × 3 = 240 images, so one build costs 242 lookups.
constexpr int imagesRead = 240;

struct EmbeddedArt : ::testing::Test
{
    // The counter is global, so each test resets it before building anything.
    EmbeddedArt() { embeddedLookups = 0; }
};

TEST_F (EmbeddedArt, TheDocumentsLayerCommonUnderArt)
{
    ostrel::ArtStore store (embeddedArt());
    const auto& config = store.config;

    // Exactly two documents are layered: common first, with art on top of it.
    ASSERT_EQ (config.documents.size(), 2u);
    EXPECT_EQ (static_cast<int> (config.get ("knob.startDegrees")), -150) << "from common.json";
    EXPECT_EQ (static_cast<int> (config.get ("knob.endDegrees")), 150);
    EXPECT_EQ (static_cast<int> (config.get ("design.width")), 634) << "from art.json";
    EXPECT_EQ (config.designSize (0, 0), juce::Point<int> (634, 840));
    EXPECT_EQ (config.framesFor ("button", 0), 2);
    EXPECT_EQ (config.framesFor ("lamp", 0), 3);

    EXPECT_EQ (config.layoutRect ("content", {}), juce::Rectangle<float> (0, 0, 634, 840));
    EXPECT_EQ (config.layoutRect ("logo", {}), juce::Rectangle<float> (584, 790, 44, 44));
    EXPECT_EQ (config.layoutRect ("knobDrive", {}), juce::Rectangle<float> (175.22f, 206.85f, 84.86f, 84.86f));

    // The needle hubs are four zeros and still count as rectangles.
    for (const char* hub : { "grNeedleHub", "vuNeedleHub" })
    {
        EXPECT_TRUE (config.hasLayoutRect (hub)) << hub;
        // An all-zero rectangle is a real entry, so the fallback (1, 1, 1, 1) is not used.
        EXPECT_EQ (config.layoutRect (hub, { 1, 1, 1, 1 }), juce::Rectangle<float>()) << hub;
    }

    // No knob is a filmstrip.
    int knobs = 0;

    for (const auto& [name, entry] : store.pieces)
    {
        if (juce::String (name).startsWith ("knob"))
        {
            ++knobs;
            // Knob pieces are single images, so none has a frames entry.
            EXPECT_TRUE (config.get ("frames." + juce::String (name)).isVoid()) << name;
        }
    }

    EXPECT_EQ (knobs, 22);

    // The empty fallback is not needed, because the order comes from the documents.
    const auto order = config.glyphOrder ({});
    EXPECT_EQ (order.length(), 41);
    EXPECT_EQ (order.indexOfChar ('%'), 13);
    EXPECT_EQ (order.indexOfChar (' '), 14);
    EXPECT_EQ (order.indexOfChar ('A'), 15);

    EXPECT_TRUE (config.get ("sheet").isVoid()) << "charset.json is never loaded";
    EXPECT_TRUE (config.get ("sheet.title").isVoid());
}

TEST_F (EmbeddedArt, OneBuildReadsTwoDocumentsAnd240ImagesAndDecodesNone)
{
    ostrel::ArtStore store (embeddedArt());

    // One store build costs exactly the two documents and the 240 images.
    EXPECT_EQ (embeddedLookups, documentsRead + imagesRead);
    EXPECT_EQ (store.pieces.size(), 80u);

    for (const auto& [name, entry] : store.pieces)
    {
        // Every piece has images up to 3x.
        EXPECT_EQ (entry->maxScale, 3) << name;

        for (const auto& slot : entry->slots)
        {
            EXPECT_NE (slot.data, nullptr) << name;
            // Each slot keeps its embedded bytes, and its image stays undecoded until first drawn.
            EXPECT_FALSE (slot.image.isValid()) << name;
        }
    }

    EXPECT_EQ (store.find ("knobDrive")->nominalSize(), juce::Point<int> (85, 85));
    EXPECT_EQ (store.find ("alienRest")->nominalSize(), juce::Point<int> (264, 77));
    // The 3x panel is 634 × 3 by 840 × 3 pixels.
    EXPECT_EQ (store.find ("panel")->imageFor (3.0f).getBounds(), juce::Rectangle<int> (0, 0, 1902, 2520));

    // Of the pieces the kit looks for by fixed names, this face has only its panel.
    const ostrel::ArtBundle bundle (store);
    // Of the pieces looked up by fixed names, only the panel is found; the rest stay null.
    EXPECT_NE (bundle.panel, nullptr);

    for (auto* piece : { bundle.knob, bundle.toggle, bundle.button, bundle.lamp, bundle.bezel, bundle.glyphs,
                         bundle.lettering, bundle.selector })
        EXPECT_EQ (piece, nullptr);
}

TEST_F (EmbeddedArt, EditorsShareOneStoreThatDiesWithTheLastOfThem)
{
    kittest::KitTestProcessor processor;
    const ostrel::ArtStore* shared = nullptr;
    {
        // Two editors built from the same source share one store.
        auto first = std::make_unique<ostrel::EditorBase> (processor, embeddedArt(), 634, 840);
        ostrel::EditorBase second (processor, embeddedArt(), 634, 840);

        shared = first->artBundle.store;
        EXPECT_EQ (second.artBundle.store, shared);
        // Building the second editor reads nothing more.
        EXPECT_EQ (embeddedLookups, documentsRead + imagesRead) << "built once";

        first.reset();
        // After the first editor is gone, the second still finds the panel in the shared store.
        EXPECT_EQ (second.artBundle.findArt ("panel"), shared->find ("panel")) << "the second editor keeps the store";

        // Its images are decoded on first draw.
        second.setSize (634, 840);
        EXPECT_FALSE (shared->find ("panel")->slots[0].image.isValid());
        // Drawing at the design size decodes only the 1x slot; the higher slots stay undecoded.
        kittest::snapshot (second);
        EXPECT_TRUE (shared->find ("panel")->slots[0].image.isValid());
        EXPECT_FALSE (shared->find ("panel")->slots[1].image.isValid());
    }

    ostrel::EditorBase third (processor, embeddedArt(), 634, 840);
    // After the last editor is destroyed the store is gone, so a new editor reads everything
    // again: 2 × 242 lookups.
    EXPECT_EQ (embeddedLookups, 2 * (documentsRead + imagesRead)) << "rebuilt after the last editor closed";
    // The rebuilt store starts with undecoded images again.
    EXPECT_FALSE (third.artBundle.panel->slots[0].image.isValid());
}
} // namespace
