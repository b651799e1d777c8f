/*
 * Tests how an embedded resource table becomes an ArtStore of pieces and configuration.
 * parseResourceName splits a resource name into base, scale and type. ArtEntry holds scale slots,
 * checked here at 1 to 3, decodes them lazily and picks one for a drawing scale. ArtStore reads an
 * ArtSource (names, count, lookup) and merges its JSON documents. ArtStoreCache shares one store
 * per source table between holders and threads. ArtBundle names the well-known pieces and turns a
 * context scale into an art scale. FakeArt counts lookups, which lets the tests count how many
 * resources a build reads.
 */
#include "FakeArt.h"
#include "kit/ArtBundle.h"

#include <gtest/gtest.h>
#include <atomic>
#include <limits>
#include <thread>

namespace
{
using kittest::FakeArt;
using kittest::solidImage;

TEST (ArtStore, ResourceNamesSplitIntoPieceScaleAndType)
{
    struct Case
    {
        const char* name;
        bool parses;
        const char* base;
        int scale;
        const char* type;
    };

    // The scale is the single digit before a lowercase 'x' and must be 1 to 3: "alienBlink11x"
    // keeps one 1 in its base, while "4x" and "2X" stay part of the base. A missing suffix means
    // 1, an underscore before the scale is dropped, and the type is lowercased. A name with an
    // empty base, or with no underscore, fails.
    const Case cases[] = {
        { "knobDrive2x_png", true, "knobDrive", 2, "png" },
        { "alienBlink11x_png", true, "alienBlink1", 1, "png" },
        { "art_json", true, "art", 1, "json" },
        { "panel_3x_png", true, "panel", 3, "png" },
        { "logo3x_PNG", true, "logo", 3, "png" },
        { "knob4x_png", true, "knob4x", 1, "png" },
        { "knob2X_png", true, "knob2X", 1, "png" },
        { "2x_png", true, "2x", 1, "png" },
        { "_2x_png", false, "", 2, "png" },
        { "_png", false, "", 0, "" },
        { "nounderscore", false, "", 0, "" },
    };

    // The name is streamed into each failure message, so a failing case points at its own row.
    for (const auto& c : cases)
    {
        juce::String base, type;
        int scale = 0;
        EXPECT_EQ (ostrel::parseResourceName (c.name, base, scale, type), c.parses) << c.name;

        // Outputs are compared only when parsing succeeds, so the values in the failing rows are
        // never checked.
        if (c.parses)
        {
            EXPECT_EQ (base, c.base) << c.name;
            EXPECT_EQ (scale, c.scale) << c.name;
            EXPECT_EQ (type, c.type) << c.name;
        }
    }
}

TEST (ArtStore, BestImageForADrawingScale)
{
    const auto one = solidImage (10, 10, juce::Colours::red);
    const auto two = solidImage (20, 20, juce::Colours::green);
    const auto three = solidImage (30, 30, juce::Colours::blue);
    const auto b1 = kittest::pngBytes (one), b2 = kittest::pngBytes (two), b3 = kittest::pngBytes (three);

    // The three slots have distinct widths (10, 20, 30), so the width shows which slot imageFor
    // chose.
    auto widthFor = [] (ostrel::ArtEntry& entry, float scale) { return entry.imageFor (scale).getWidth(); };

    ostrel::ArtEntry full;
    full.addScale (1, b1.getData(), static_cast<int> (b1.getSize()));
    full.addScale (2, b2.getData(), static_cast<int> (b2.getSize()));
    full.addScale (3, b3.getData(), static_cast<int> (b3.getSize()));

    const float inf = std::numeric_limits<float>::infinity();
    // A drawing scale takes the smallest slot at or above it: 1.2 gives 2x and 2.5 gives 3x, while
    // 1.0005 still takes 1x. Zero, negative values, NaN and -inf go to 1x, and anything above 3,
    // including inf, goes to 3x.
    const std::pair<float, int> cases[] = {
        { 1.0f, 10 },   { 1.0005f, 10 }, { 1.2f, 20 },    { 2.0f, 20 },
        { 2.5f, 30 },   { 3.7f, 30 },    { 0.0f, 10 },    { -3.0f, 10 },
        { 100.0f, 30 }, { 3.0e9f, 30 },  { 1.0e38f, 30 }, { std::numeric_limits<float>::quiet_NaN(), 10 },
        { inf, 30 },    { -inf, 10 },
    };

    for (const auto& [scale, width] : cases)
        EXPECT_EQ (widthFor (full, scale), width) << "scale " << scale;

    ostrel::ArtEntry noTwo;
    noTwo.addScale (1, b1.getData(), static_cast<int> (b1.getSize()));
    noTwo.addScale (3, b3.getData(), static_cast<int> (b3.getSize()));
    EXPECT_EQ (widthFor (noTwo, 2.0f), 30) << "the next finer scale first";

    ostrel::ArtEntry onlyOne;
    onlyOne.addScale (1, b1.getData(), static_cast<int> (b1.getSize()));
    EXPECT_EQ (widthFor (onlyOne, 3.0f), 10) << "then the nearest coarser one";

    ostrel::ArtEntry none;
    EXPECT_FALSE (none.imageFor (1.0f).isValid());
    EXPECT_EQ (none.nominalSize(), juce::Point<int>());

    // Scales 0 and 4 fall outside 1 to 3, and nullptr or a size of 0 gives no data; none of these
    // fills a slot.
    none.addScale (0, b1.getData(), static_cast<int> (b1.getSize()));
    none.addScale (4, b1.getData(), static_cast<int> (b1.getSize()));
    none.addScale (2, nullptr, 10);
    none.addScale (2, b1.getData(), 0);
    EXPECT_EQ (none.maxScale, 0) << "bad scales, null data and empty data are ignored";
}

TEST (ArtStore, NominalSizeComesFromTheFinestImage)
{
    const auto three = kittest::pngBytes (solidImage (792, 233, juce::Colours::white));
    ostrel::ArtEntry entry;
    entry.addScale (3, three.getData(), static_cast<int> (three.getSize()));
    // 792 / 3 = 264 and 233 / 3 = 77.67, which comes out as 77, so the nominal size is the finest
    // image's size divided by its scale and rounded down.
    EXPECT_EQ (entry.nominalSize(), juce::Point<int> (264, 77));
}

//==============================================================================
// A small face: two documents, one the kit never reads, and a few pieces.
struct SmallFace
{
    SmallFace()
    {
        art.addText ("art_json", R"({ "layout": { "content": [0, 0, 100, 100] }, "shade": "art" })");
        art.addPng ("knob1x_png", solidImage (10, 10, juce::Colours::red));
        art.addPng ("knob2x_png", solidImage (20, 20, juce::Colours::red));
        art.addPng ("knob3x_png", solidImage (30, 30, juce::Colours::red));
        art.addText ("charset_json", R"({ "shade": "charset" })");
        art.addPng ("panel1x_png", solidImage (8, 8, juce::Colours::green));
        art.addPng ("panel_png", solidImage (9, 9, juce::Colours::green));
        art.addPng ("lamp2x_png", solidImage (4, 4, juce::Colours::blue));
        art.addText ("common_json", R"({ "frames": { "lamp": 3 }, "shade": "common" })");
    }

    // The counts match what one build reads: the knob's three PNGs, both panel PNGs and the lamp's
    // PNG make 6, and art_json plus common_json make 2. charset_json is not counted.
    static constexpr int numImages = 6;
    static constexpr int numDocuments = 2;
    FakeArt art;
};

TEST (ArtStore, BuildReadsTheTwoDocumentsAndEveryImageButDecodesNothing)
{
    SmallFace face;
    ostrel::ArtStore store (face.art.source());

    // Eight lookups means every image and both documents are read exactly once, and charset_json
    // is never looked up.
    EXPECT_EQ (face.art.lookups(), SmallFace::numDocuments + SmallFace::numImages);
    ASSERT_EQ (store.config.documents.size(), 2u);
    // "shade" is set in both documents, and art's value wins over common's.
    EXPECT_EQ (store.config.get ("shade").toString(), "art") << "common first, art last";
    // get takes a dotted path into the merged documents, here reaching "lamp" inside "frames" from
    // common_json.
    EXPECT_EQ (static_cast<int> (store.config.get ("frames.lamp")), 3);

    ASSERT_NE (store.find ("knob"), nullptr);
    EXPECT_EQ (store.find ("knob")->maxScale, 3);
    // find matches base names exactly, so a different case or a full resource name finds nothing.
    EXPECT_EQ (store.find ("Knob"), nullptr);
    EXPECT_EQ (store.find ("knob1x_png"), nullptr);
    // maxScale is the highest filled slot, 2 for a lamp that has only 2x art.
    EXPECT_EQ (store.find ("lamp")->maxScale, 2);

    for (const auto& [name, entry] : store.pieces)
        for (const auto& slot : entry->slots)
            EXPECT_FALSE (slot.image.isValid()) << name << " was decoded at build";

    // "panel_png" (no suffix) comes later in the table and takes the 1x slot.
    auto* panel = store.find ("panel");
    ASSERT_NE (panel, nullptr);
    // panel_png has no scale suffix, so it is 1x, like panel1x_png; being later in the table, its
    // 9-pixel image replaces the 8-pixel one.
    EXPECT_EQ (panel->imageFor (1.0f).getWidth(), 9);

    auto* knob = store.find ("knob");
    EXPECT_EQ (knob->imageFor (2.0f).getWidth(), 20);
    EXPECT_FALSE (knob->slots[0].image.isValid()) << "only the scale drawn is decoded";
    EXPECT_TRUE (knob->slots[1].image.isValid());
    EXPECT_FALSE (knob->slots[2].image.isValid());
    // The finest knob image is 30 wide at 3x, and 30 / 3 = 10; this check runs after the slot
    // checks, so whatever it needs to read cannot affect them.
    EXPECT_EQ (knob->nominalSize(), juce::Point<int> (10, 10));
}

TEST (ArtStore, AnEmptySourceGivesAnEmptyStore)
{
    SmallFace face;
    const auto full = face.art.source();

    // Each source breaks one field of the full one (null names, zero count, null lookup), and each
    // of them alone yields an empty store.
    for (const auto& source :
         { ostrel::ArtSource { nullptr, full.count, full.lookup }, ostrel::ArtSource { full.names, 0, full.lookup },
           ostrel::ArtSource { full.names, full.count, nullptr } })
    {
        ostrel::ArtStore store (source);
        EXPECT_TRUE (store.pieces.empty());
        EXPECT_TRUE (store.config.documents.empty());
        EXPECT_EQ (store.find ("knob"), nullptr);
        // With no documents, get returns a void var instead of failing.
        EXPECT_TRUE (store.config.get ("shade").isVoid());
    }
}

TEST (ArtStore, ACorruptImageYieldsNothingAndIsTriedAgain)
{
    FakeArt art;
    // The bytes are stored under a png name but do not decode as an image, yet the store still
    // makes a "knob" entry for them.
    art.addText ("knob1x_png", "\x89PNG but not really");
    ostrel::ArtStore store (art.source());

    auto* knob = store.find ("knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_FALSE (knob->imageFor (1.0f).isValid());
    EXPECT_FALSE (knob->imageFor (1.0f).isValid());
    // A failed decode leaves the nominal size at zero, and all three drawing calls below return
    // false.
    EXPECT_EQ (knob->nominalSize(), juce::Point<int>());

    auto image = juce::Image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    EXPECT_FALSE (knob->drawArt (g, { 0, 0, 20, 20 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (knob->drawFrame (g, { 0, 0, 20, 20 }, 1.0f, 0, 1));
    EXPECT_FALSE (knob->drawRotated (g, { 0, 0, 20, 20 }, 1.0f, 0.0f));
}

TEST (ArtStore, AMissingFileMakesNoEntry)
{
    FakeArt art;
    art.addPng ("knob1x_png", solidImage (4, 4, juce::Colours::red));
    auto source = art.source();
    // Only lookup is replaced, so the name stays in the table while its data comes back null with
    // size 0; no entry is made for it.
    source.lookup = [] (const char*, int& size) -> const char*
    {
        size = 0;
        return nullptr;
    };

    ostrel::ArtStore store (source);
    EXPECT_TRUE (store.pieces.empty());
}

//==============================================================================
TEST (ArtStoreCache, OneStorePerTableBuiltOnceAndFreedWithTheLastShare)
{
    SmallFace face;
    const auto source = face.art.source();
    const int oneBuild = SmallFace::numDocuments + SmallFace::numImages;

    // A weak_ptr watches the cache's lifetime without keeping it alive.
    std::weak_ptr<ostrel::ArtStoreCache> watched;
    {
        auto first = ostrel::acquireArtStoreCache();
        auto second = ostrel::acquireArtStoreCache();
        EXPECT_EQ (first, second);
        watched = first;

        auto* store = first->get (source);
        // A second share asking for the same source gets the same store, and the lookup count
        // shows no second build.
        EXPECT_EQ (second->get (source), store);
        EXPECT_EQ (face.art.lookups(), oneBuild) << "the second editor costs a look-up, not a build";

        // Same content, another name list: another table.
        SmallFace twin;
        // twin has the same content but its own FakeArt and so its own name list; stores are keyed
        // by the table, not by what it holds.
        EXPECT_NE (first->get (twin.art.source()), store);
    }

    // first and second were the only shares, and both went at the closing brace.
    EXPECT_TRUE (watched.expired()) << "the cache dies with its last share";

    auto again = ostrel::acquireArtStoreCache();
    again->get (source);
    // The old store died with its cache, so the new cache rebuilds it, making 16 lookups in all.
    EXPECT_EQ (face.art.lookups(), 2 * oneBuild) << "a new cache builds the store again";
}

TEST (ArtStoreCache, StoresAreBuiltOnceWhenEditorsOpenOnManyThreads)
{
    SmallFace face;
    const auto source = face.art.source();
    std::atomic<ostrel::ArtStore*> stores[4] {};

    {
        // keep holds a share for the whole block. Without it, one thread's share could be the
        // last, and the cache could die and be rebuilt for the next thread.
        auto keep = ostrel::acquireArtStoreCache();
        std::vector<std::thread> threads;

        for (auto& store : stores)
            threads.emplace_back ([&store, source] { store = ostrel::acquireArtStoreCache()->get (source); });

        for (auto& thread : threads)
            thread.join();
    }

    for (auto& store : stores)
        EXPECT_EQ (store.load(), stores[0].load());

    EXPECT_EQ (face.art.lookups(), SmallFace::numDocuments + SmallFace::numImages);
}

TEST (ArtBundle, TheWellKnownPiecesAndTheScale)
{
    SmallFace face;
    ostrel::ArtStore store (face.art.source());
    const ostrel::ArtBundle bundle (store);

    // Pieces that exist are found under their fixed names, and the rest stay null.
    EXPECT_EQ (bundle.knob, store.find ("knob"));
    EXPECT_EQ (bundle.panel, store.find ("panel"));
    EXPECT_EQ (bundle.lamp, store.find ("lamp"));

    for (auto* missing :
         { bundle.toggle, bundle.button, bundle.bezel, bundle.glyphs, bundle.lettering, bundle.selector })
        EXPECT_EQ (missing, nullptr);

    EXPECT_EQ (bundle.store, &store);
    EXPECT_EQ (bundle.findArt ("knob"), store.find ("knob"));
    EXPECT_EQ (bundle.config.documents.size(), 2u);
    // Same DynamicObject pointer: the bundle refers to the store's parsed documents rather than
    // holding its own parse.
    EXPECT_EQ (bundle.config.documents[0].getDynamicObject(), store.config.documents[0].getDynamicObject())
        << "the bundle shares the parsed documents";
    EXPECT_EQ (bundle.scale, 1.0f);
    EXPECT_EQ (ostrel::ArtBundle().findArt ("knob"), nullptr);

    // A 2x context at design scale 1.5 draws 3x art.
    auto bundleAt = bundle;
    bundleAt.scale = 1.5f;
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    // The art scale is the context's scale times the bundle's scale: 2 x 1.5 = 3, which selects
    // the 3x art.
    EXPECT_FLOAT_EQ (bundleAt.artScaleFor (g), 3.0f);
}
} // namespace
