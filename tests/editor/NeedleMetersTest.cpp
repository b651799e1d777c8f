#include "FaceFixture.h"
#include "WindowImage.h"
#include "editor/AudioLiveness.h"
#include "editor/LayoutDefaults.h"
#include "editor/NeedleMeters.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// This layout's needle angles.
constexpr float grRest = -71.8f, grFull = 71.6f;
constexpr float vuRest = -72.7f, vuMinus20 = -68.7f, vuZero = 36.6f, vuPlus3 = 70.9f;

using LayoutEdit = std::function<void (juce::DynamicObject& layout)>;

// The face's own art document, its layout changed by the edit, as the only configuration.
struct Layout
{
    explicit Layout (const LayoutEdit& edit)
    {
        int size = 0;
        const auto* data = lookupResource ("art_json", size);
        auto document = juce::JSON::parse (juce::String::fromUTF8 (data, size));

        if (auto* layout = document["layout"].getDynamicObject(); layout != nullptr && edit)
            edit (*layout);

        const auto text = juce::JSON::toString (document).toStdString();
        bundle.config.addDocument (text.data(), static_cast<int> (text.size()));
    }

    ostrel::ArtBundle bundle;
};

// Paints the needles on white, so that what they draw shows dark.
struct MeterCanvas : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);

        if (meters != nullptr)
            meters->paintNeedles (g);
    }

    const NeedleMeters* meters = nullptr;
};

// The meters alone over the face's layout at 1:1, reading a processor's published meters and its
// parameters, and ticked as the face ticks them: audio counts as running as the face's rule has it.
struct Meters
{
    explicit Meters (const LayoutEdit& edit = {}) : layout (edit)
    {
        canvas.setSize (634, 840);
        canvas.setVisible (true);
        canvas.meters = &meters;
        design.place ({ 0, 0, 634, 840 }, 1.0f);
        fader.setRange (0.0, 1.0);
        setParameter ("comp_in", 1.0f);
    }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void publish (float compDb, float gateDb, float meanSquare)
    {
        processor.compGainReductionDb.store (compDb);
        processor.gateGainReductionDb.store (gateDb);
        processor.outputMeanSquare.store (meanSquare);
    }

    // One tick of the face's meters, in the face's order.
    void tick (double milliseconds, bool stageThree = false)
    {
        now += milliseconds;
        const auto dt = static_cast<float> (milliseconds * 0.001);
        const bool audio = liveness.update (processor.blockCounter.load(), now);
        meters.updateGateLed (dt, audio);
        meters.updateGrNeedle (dt, audio);
        meters.updateVuNeedle (dt, audio, stageThree);
        meters.updateFaderCap();
    }

    // Ticks for that long, a new block arriving before every tick while audio plays.
    void run (double milliseconds, double step, bool audio, bool stageThree = false)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += step)
        {
            if (audio)
                processor.blockCounter.fetch_add (1);

            tick (step, stageThree);
        }
    }

    // The needles as a whole paint shows them.
    juce::Image picture() { return canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f); }

    tarnwick::TarnwickProcessor processor;
    Layout layout;
    MeterCanvas canvas;
    DesignSpace design { canvas, layout.bundle };
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    NeedleMeters meters { design,
                          processor.compGainReductionDb,
                          processor.gateGainReductionDb,
                          processor.outputMeanSquare,
                          *processor.parameters.getRawParameterValue ("comp_in"),
                          *processor.parameters.getParameter ("fader"),
                          fader };
    double now = 1000.0;
    AudioLiveness liveness { processor.blockCounter.load() };
};

// Whether any pixel inside the design rectangle is dark.
bool anyDarkIn (const juce::Image& image, juce::Rectangle<float> design)
{
    const auto area = design.getSmallestIntegerContainer().getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                return true;

    return false;
}

TEST (NeedleMeters, VuNeedleSettlesWhereTheLevelLawPutsIt)
{
    const float fullScale = vuPlus3 + 12.0f;
    const float stageThree = vuPlus3 + 9.0f;
    const float silence = vuRest + std::pow (10.0f, -5.1f) / 0.1f * (vuMinus20 - vuRest);

    const struct
    {
        const char* name;
        float meanSquare;
        bool audio, stageThreeOn;
        float expected, tolerance;
    } cases[] = {
        { "silence rests a hair above the stop", 0.0f, true, false, silence, 3.0e-4f },
        { "-18 dBFS RMS reads 0 VU", std::pow (10.0f, -1.8f), true, false, vuZero, 0.01f },
        { "-38 dBFS RMS reads -20 VU", std::pow (10.0f, -3.8f), true, false, vuMinus20, 0.01f },
        { "-15 dBFS RMS reads +3 VU", std::pow (10.0f, -1.5f), true, false, vuPlus3, 0.01f },
        { "full scale pins past the end", 1.0f, true, false, fullScale, 1.0e-4f },
        { "stage 3 holds it on silence", 0.0f, true, true, stageThree, 0.01f },
        { "stage 3 holds it on full scale", 1.0f, true, true, stageThree, 0.01f },
        { "stopped audio reads silence", 1.0f, false, false, silence, 3.0e-4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Meters m;
        m.publish (0.0f, 0.0f, c.meanSquare);
        m.run (3000.0, 1000.0 / 30.0, c.audio, c.stageThreeOn);

        EXPECT_NEAR (m.meters.vuAngle(), c.expected, c.tolerance);
        EXPECT_GT (m.meters.vuAngle(), vuRest);
        EXPECT_LE (m.meters.vuAngle(), fullScale);
    }
}

// A mass on a spring integrated in small steps: ticks of 15, 30 and 60 Hz trace one path.
TEST (NeedleMeters, VuNeedleSwingsAlikeAtEveryTickRate)
{
    const float zeroVu = std::pow (10.0f, -1.8f);

    // Each rate's angle at every 15th of a second: out to 0 VU for a second, then back.
    const auto path = [zeroVu] (int hertz)
    {
        Meters m;
        std::vector<float> angles;
        const int perSample = hertz / 15;
        const double step = 1000.0 / hertz;

        for (int k = 0; k < 30; ++k)
        {
            m.publish (0.0f, 0.0f, k < 15 ? zeroVu : 0.0f);
            m.run (step * perSample, step, true);
            angles.push_back (m.meters.vuAngle());
        }

        return angles;
    };

    const auto slow = path (15), middle = path (30), fast = path (60);
    ASSERT_GT (slow[1], vuRest + 0.5f * (vuZero - vuRest)) << "the needle is on its way after two ticks";
    ASSERT_LT (slow[1], vuZero) << "and not there yet";
    ASSERT_LT (slow[16], vuZero - 0.5f * (vuZero - vuRest)) << "it falls back when the tone ends";

    for (size_t k = 0; k < slow.size(); ++k)
    {
        SCOPED_TRACE (testing::Message() << "at " << (k + 1) * 1000 / 15 << " ms");
        EXPECT_NEAR (middle[k], fast[k], 0.05f);
        EXPECT_NEAR (slow[k], fast[k], 0.05f);
    }
}

TEST (NeedleMeters, GainReductionReadsTheSquareRootOfTwentyDecibels)
{
    const float half = grRest + 0.5f * (grFull - grRest);

    const struct
    {
        const char* name;
        bool compIn, audio;
        float reductionDb, expected;
    } cases[] = {
        { "none", true, true, 0.0f, grRest },
        { "5 dB reads halfway", true, true, -5.0f, half },
        { "20 dB reads full scale", true, true, -20.0f, grFull },
        { "30 dB reads as 20", true, true, -30.0f, grFull },
        { "a positive reading is none", true, true, 3.0f, grRest },
        { "compressor out rests", false, true, -10.0f, grRest },
        { "audio stopped rests", true, false, -10.0f, grRest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Meters m;
        m.setParameter ("comp_in", c.compIn ? 1.0f : 0.0f);
        m.publish (c.reductionDb, 0.0f, 0.0f);
        m.run (3000.0, 1000.0 / 30.0, c.audio);

        EXPECT_NEAR (m.meters.grAngle(), c.expected, 1.0e-4f);
        EXPECT_EQ (m.meters.isMoving(), c.expected != grRest) << "a needle off its rest keeps the face ticking";
    }
}

// Out in 20 ms, back in 300 ms: each a true one-pole fall, whatever the tick rate.
TEST (NeedleMeters, GainReductionSwingsOutFastAndFallsBackSlowly)
{
    const struct
    {
        const char* name;
        float fromDb, toDb;
        bool switchOut;
        double tau;
    } cases[] = {
        { "reduction rises", 0.0f, -20.0f, false, 20.0 },
        { "reduction releases", -20.0f, 0.0f, false, 300.0 },
        { "compressor switched out while audio runs", -20.0f, -20.0f, true, 300.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Meters m;
        m.publish (c.fromDb, 0.0f, 0.0f);
        m.run (2000.0, 5.0, true);

        const float from = m.meters.grAngle();
        const float to = grRest + std::sqrt (-c.toDb / 20.0f) * (grFull - grRest) * (c.switchOut ? 0.0f : 1.0f);

        m.publish (c.toDb, 0.0f, 0.0f);
        if (c.switchOut)
            m.setParameter ("comp_in", 0.0f);

        m.run (c.tau, c.tau / 20.0, true);
        EXPECT_NEAR (m.meters.grAngle(), to + (from - to) * std::exp (-1.0f), 0.02f);
    }
}

TEST (NeedleMeters, GateLedLightsAtOnceAndFadesInEightyMilliseconds)
{
    Meters m;
    EXPECT_FALSE (m.meters.isMoving());

    m.publish (0.0f, -3.0f, 0.0f);
    m.run (10.0, 10.0, true);
    EXPECT_FLOAT_EQ (m.meters.gateLedLevel(), 0.5f);
    EXPECT_TRUE (m.meters.isMoving()) << "a lit LED keeps the face ticking";

    m.publish (0.0f, -12.0f, 0.0f);
    m.run (10.0, 10.0, true);
    EXPECT_FLOAT_EQ (m.meters.gateLedLevel(), 1.0f);

    m.publish (0.0f, 0.0f, 0.0f);
    m.run (80.0, 10.0, true);
    EXPECT_NEAR (m.meters.gateLedLevel(), std::exp (-1.0f), 1.0e-4f);

    m.run (400.0, 10.0, true);
    EXPECT_EQ (m.meters.gateLedLevel(), 0.0f);
    EXPECT_FALSE (m.meters.isMoving());
}

// Every move of a needle repaints its window: what the window keeps from frame to frame is what a
// whole paint shows, and nothing else is repainted.
TEST (NeedleMeters, RepaintWhatTheyMove)
{
    Meters m;
    m.meters.updateFaderCap();
    facetest::WindowImage window (m.canvas);
    window.forget();
    const auto meterWindows = m.design.artRect ("grWindow").getUnion (m.design.artRect ("vuWindow"));

    const float readings[][3] = { { -20.0f, 0.0f, 1.0f }, { -5.0f, 0.0f, 0.01f }, { 0.0f, 0.0f, 0.0f } };

    for (const auto& r : readings)
    {
        m.publish (r[0], r[1], r[2]);

        for (int t = 0; t < 40; ++t)
        {
            m.run (1000.0 / 30.0, 1000.0 / 30.0, true);
            const auto requested = window.requested().getBounds().toFloat();
            ASSERT_TRUE (requested.isEmpty() || meterWindows.expanded (2.0f).contains (requested))
                << requested.toString();
            window.paintRequested();
            ASSERT_TRUE (facetest::sameImages (window.picture, window.fullPaint())) << "tick " << t;
        }
    }
}

// A reading that is not a number, or infinite, is no reading: the meters do as they do when the
// processor publishes none, and come back with the next real reading.
TEST (NeedleMeters, ANonFiniteReadingCountsAsNoReading)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* reading;
        int index;
    } readings[] = { { "comp gain reduction", 0 }, { "gate gain reduction", 1 }, { "output mean square", 2 } };

    const float normal[3] = { -10.0f, -3.0f, 0.01f };

    for (const auto& reading : readings)
    {
        for (const float bad : { nan, inf, -inf })
        {
            SCOPED_TRACE (testing::Message() << reading.reading << " of " << bad);
            Meters m, twin;

            // Both play for a while, then one tick has the bad reading where the twin has none.
            for (auto* meters : { &m, &twin })
            {
                meters->publish (normal[0], normal[1], normal[2]);
                meters->run (1000.0, 1000.0 / 30.0, true);
            }

            float withBad[3] = { normal[0], normal[1], normal[2] };
            float withNone[3] = { normal[0], normal[1], normal[2] };
            withBad[reading.index] = bad;
            withNone[reading.index] = 0.0f;
            m.publish (withBad[0], withBad[1], withBad[2]);
            twin.publish (withNone[0], withNone[1], withNone[2]);

            const auto expectAlike = [&m, &twin] (const char* when)
            {
                SCOPED_TRACE (when);
                EXPECT_EQ (m.meters.grAngle(), twin.meters.grAngle());
                EXPECT_EQ (m.meters.vuAngle(), twin.meters.vuAngle());
                EXPECT_EQ (m.meters.gateLedLevel(), twin.meters.gateLedLevel());
                EXPECT_EQ (m.meters.isMoving(), twin.meters.isMoving());
            };

            for (int t = 0; t < 3; ++t)
            {
                m.run (1000.0 / 30.0, 1000.0 / 30.0, true);
                twin.run (1000.0 / 30.0, 1000.0 / 30.0, true);
                expectAlike ("with the bad reading");
            }

            // Real readings again: the needles and the LED follow them.
            for (auto* meters : { &m, &twin })
            {
                meters->publish (normal[0], normal[1], normal[2]);
                meters->run (1000.0, 1000.0 / 30.0, true);
            }
            expectAlike ("with real readings again");
            EXPECT_NEAR (m.meters.grAngle(), grRest + std::sqrt (0.5f) * (grFull - grRest), 1.0e-3f);
            EXPECT_FLOAT_EQ (m.meters.gateLedLevel(), 0.5f);

            // Silence: everything comes to rest and the face may tick slowly again.
            m.publish (0.0f, 0.0f, 0.0f);
            m.run (3000.0, 1000.0 / 30.0, true);
            EXPECT_EQ (m.meters.grAngle(), grRest);
            EXPECT_EQ (m.meters.gateLedLevel(), 0.0f);
            EXPECT_FALSE (m.meters.isMoving());
        }
    }
}

TEST (NeedleMeters, VuNeedleOpensAtRest)
{
    Meters m;
    EXPECT_EQ (m.meters.vuAngle(), vuRest);

    // The first paint draws it where a minute of silence leaves it, but for the edge of a pixel
    // or two (silence rests a hair above the stop).
    const auto opened = m.picture();
    m.run (60000.0, 1000.0 / 15.0, false);
    const auto difference = facetest::differenceOf (opened, m.picture(), 4);
    EXPECT_EQ (difference.pixels, 0) << difference.bounds.toString() << " by up to " << difference.largest;
}

TEST (NeedleMeters, NoVuNeedleWithoutItsPivotOrWindow)
{
    Meters whole;
    const auto vuWindow = whole.design.artRect ("vuWindow");
    ASSERT_TRUE (whole.meters.hasVuMeter());
    ASSERT_TRUE (anyDarkIn (whole.picture(), vuWindow));

    for (const auto* missing : { "vuNeedlePivot", "vuWindow" })
    {
        SCOPED_TRACE (missing);
        Meters m ([missing] (juce::DynamicObject& layout) { layout.removeProperty (missing); });
        m.meters.updateFaderCap();
        facetest::WindowImage window (m.canvas);
        window.forget();
        EXPECT_FALSE (m.meters.hasVuMeter());

        // Full scale moves nothing and repaints nothing there, and no needle is drawn.
        m.publish (0.0f, 0.0f, 1.0f);
        m.run (1000.0, 1000.0 / 30.0, true);

        EXPECT_TRUE (window.requested().isEmpty()) << window.requested().getBounds().toString();
        EXPECT_FALSE (anyDarkIn (m.picture(), vuWindow));
        EXPECT_TRUE (anyDarkIn (m.picture(), m.design.artRect ("grWindow"))) << "the other needle stays";
    }
}

TEST (NeedleMeters, HubFollowsItsLayoutEntry)
{
    const struct
    {
        const char* name;
        juce::var entry;
        float probeAbove;
        bool dark;
    } cases[] = {
        { "entry of 0 draws none", juce::Array<juce::var> { 0, 0, 0, 0 }, 3.0f, false },
        { "no entry draws 8.6 px", juce::var(), 3.0f, true },
        { "no entry: not wider than 8.6 px", juce::var(), 5.5f, false },
        { "entry of 12 draws 12 px", juce::Array<juce::var> { 12, 0, 0, 0 }, 5.5f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Meters m (
            [&c] (juce::DynamicObject& layout)
            {
                if (c.entry.isVoid())
                    layout.removeProperty ("grNeedleHub");
                else
                    layout.setProperty ("grNeedleHub", c.entry);
            });

        const auto pixel = m.picture().getPixelAt (305, juce::roundToInt (139.26f - c.probeAbove));
        EXPECT_EQ (pixel.getBrightness() < 0.15f, c.dark) << pixel.toDisplayString (true);
    }
}

// The cap rides the travel from its bottom (0) to its top (1): at the parameter's position, or at
// the slider's own while the slider has the keyboard or the mouse.
TEST (NeedleMeters, FaderCapSlidesAlongItsTravel)
{
    // The cap art's top is 36.54 px above its centre; the travel runs from y 812.01 up to 713.24.
    const float capAboveCentre = 739.89f - 703.35f;
    const float bottom = 812.01f, top = 713.24f;

    Meters m;
    const auto centreY = [&m, capAboveCentre]
    {
        const auto cap = m.meters.faderCapRect();
        EXPECT_FLOAT_EQ (cap.getX(), 14.04f);
        EXPECT_FLOAT_EQ (cap.getHeight(), 73.08f);
        return cap.getY() + capAboveCentre;
    };

    EXPECT_NEAR (centreY(), bottom, 1.0e-3f) << "not yet placed";

    for (const float position : { 0.0f, 0.5f, 1.0f, 0.75f })
    {
        SCOPED_TRACE (position);
        m.setParameter ("fader", position);
        m.meters.updateFaderCap();
        EXPECT_NEAR (centreY(), bottom + (top - bottom) * position, 1.0e-3f);
    }

    // The slider alone moves it only while it has the keyboard.
    facetest::forgiveXErrors();
    m.fader.setBounds (0, 0, 40, 200);
    m.fader.setWantsKeyboardFocus (true);
    m.fader.addToDesktop (0);
    m.fader.setVisible (true);
    m.fader.setValue (0.25, juce::dontSendNotification);
    m.meters.updateFaderCap();
    EXPECT_NEAR (centreY(), bottom + (top - bottom) * 0.75f, 1.0e-3f);

    facetest::focus (m.fader);
    ASSERT_TRUE (m.fader.hasKeyboardFocus (false));
    m.meters.updateFaderCap();
    EXPECT_NEAR (centreY(), bottom + (top - bottom) * 0.25f, 1.0e-3f);
    m.fader.removeFromDesktop();
}

//==============================================================================
// The face: its meters read its processor, the Gate plate shows the LED, the overlay draws the cap.

// A face on screen at 634 x 840, whose processor's published meters the test sets by hand.
struct MeterFace : facetest::Face
{
    MeterFace()
    {
        show();
        editor->setSize (634, 840);
    }

    void publish (float compDb, float gateDb, float meanSquare)
    {
        processor.compGainReductionDb.store (compDb);
        processor.gateGainReductionDb.store (gateDb);
        processor.outputMeanSquare.store (meanSquare);
    }

    void run (double milliseconds, double step, bool audio)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += step)
        {
            if (audio)
                processor.blockCounter.fetch_add (1);

            tick (step);
        }
    }

    juce::Image area (const char* name) { return area (design (name)); }

    juce::Image area (juce::Rectangle<float> design)
    {
        return snapshot().getClippedImage (design.toNearestInt().getIntersection (editor->getLocalBounds()));
    }

    // Closes the face and opens it anew on the same processor, clock and seed.
    void reopen()
    {
        editor.reset();
        editor = std::make_unique<TarnwickEditor> (processor, clock, juce::int64 { 1234 });
        show();
        editor->setSize (634, 840);
    }

    static juce::Rectangle<float> design (const char* name) { return facetest::designRect (name); }
};

TEST (NeedleMeters, TheFaceShowsTheGateLedOnTheGatePlate)
{
    MeterFace face;
    const auto dark = face.area ("gateLedLit");

    face.publish (0.0f, -12.0f, 0.0f);
    face.run (100.0, 1000.0 / 30.0, true);
    EXPECT_FALSE (facetest::sameImages (face.area ("gateLedLit"), dark)) << "lit";

    face.publish (0.0f, 0.0f, 0.0f);
    face.run (1000.0, 1000.0 / 30.0, true);
    EXPECT_TRUE (facetest::sameImages (face.area ("gateLedLit"), dark)) << "dark again";
}

TEST (NeedleMeters, TheFaceOpensWithItsVuNeedleAtRest)
{
    MeterFace face;
    const auto opened = face.area ("vuWindow");
    face.run (2000.0, 1000.0 / 30.0, false);
    const auto difference = facetest::differenceOf (face.area ("vuWindow"), opened, 4);
    EXPECT_EQ (difference.pixels, 0) << difference.bounds.toString() << " by up to " << difference.largest;
}

// Wherever the fader is moved to, the cap is drawn as on a face opened there.
TEST (NeedleMeters, TheFaceDrawsTheCapAtTheFader)
{
    // The cap's whole travel, and the slot around it.
    const juce::Rectangle<float> travel { 0.0f, 660.0f, 90.0f, 180.0f };

    for (const float position : { 0.0f, 0.25f, 1.0f })
    {
        SCOPED_TRACE (position);
        MeterFace opened;
        opened.setParameter ("fader", position);
        opened.reopen();
        const auto expected = opened.area (travel);

        MeterFace moved;
        ASSERT_FALSE (facetest::sameImages (moved.area (travel), expected));
        moved.setParameter ("fader", position);
        EXPECT_TRUE (facetest::sameImages (moved.area (travel), expected)) << "at once, between ticks";
        moved.tick (33.0);
        EXPECT_TRUE (facetest::sameImages (moved.area (travel), expected)) << "after a tick";
    }
}

// The processor playing a steady 1 kHz tone into a compressor that is working hard, in blocks
// of the host's size, while the meters tick at their own pace.
template <typename Bench>
struct Playing : Bench
{
    Playing (double rate, int blockSize) : sampleRate (rate), buffer (2, blockSize)
    {
        this->setParameter ("comp_in", 1.0f);
        this->setParameter ("comp_thr", -30.0f);
        this->setParameter ("comp_ratio", 4.0f);
        this->setParameter ("comp_auto", 0.0f);
        this->processor.setRateAndBufferSizeDetails (rate, blockSize);
        this->processor.prepareToPlay (rate, blockSize);
    }

    void processOneBlock()
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = 0.5f * static_cast<float> (std::sin (phase));
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 1000.0 / sampleRate,
                               juce::MathConstants<double>::twoPi);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        this->processor.processBlock (buffer, midi);
    }

    // Blocks arrive at their real pace between ticks of the given step.
    void play (double milliseconds, double tickMs, const std::function<void()>& afterTick = {})
    {
        const double blockMs = 1000.0 * buffer.getNumSamples() / sampleRate;

        for (const double end = playedMs + milliseconds; playedMs < end; playedMs += tickMs)
        {
            while (nextBlockMs <= playedMs + tickMs)
            {
                processOneBlock();
                nextBlockMs += blockMs;
            }

            this->tick (tickMs);

            if (afterTick)
                afterTick();
        }
    }

    float grTarget() const
    {
        const float r = juce::jlimit (0.0f, 20.0f, -this->processor.compGainReductionDb.load());
        return grRest + std::sqrt (r / 20.0f) * (grFull - grRest);
    }

    float vuTarget() const
    {
        const float level = std::min (6.0f,
                                      10.0f * std::log10 (std::max (1.0e-12f, this->processor.outputMeanSquare.load()))
                                          + 18.0f);
        const float a = std::pow (10.0f, level / 20.0f);
        return a <= 0.1f   ? vuRest + a / 0.1f * (vuMinus20 - vuRest)
               : a <= 1.0f ? vuMinus20 + (a - 0.1f) / 0.9f * (vuZero - vuMinus20)
                           : vuZero + (a - 1.0f) / (1.4125375f - 1.0f) * (vuPlus3 - vuZero);
    }

    double sampleRate;
    double phase = 0.0;
    double playedMs = 0.0, nextBlockMs = 0.0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST (NeedleMeters, ReadTheProcessorPlayingAToneIntoTheCompressor)
{
    Playing<Meters> m (48000.0, 480);
    m.play (2000.0, 1000.0 / 30.0);

    // A -9 dBFS RMS tone some 20 dB over a 4:1 threshold: about 15 dB of reduction, and the
    // VU up on the scale.
    const float reduction = -m.processor.compGainReductionDb.load();
    EXPECT_GT (reduction, 10.0f);
    EXPECT_LT (reduction, 20.0f);
    EXPECT_NEAR (m.meters.grAngle(), m.grTarget(), 0.5f);
    EXPECT_GT (m.meters.grAngle(), grRest + 0.7f * (grFull - grRest));

    EXPECT_GT (m.processor.outputMeanSquare.load(), 0.0f);
    EXPECT_NEAR (m.meters.vuAngle(), m.vuTarget(), 0.5f);
    EXPECT_GT (m.meters.vuAngle(), vuMinus20);

    // The transport stops: both needles fall back to rest.
    m.run (3000.0, 1000.0 / 30.0, false);
    EXPECT_EQ (m.meters.grAngle(), grRest);
    EXPECT_NEAR (m.meters.vuAngle(), vuRest, 0.01f);
}

// The same on the face: both needles swing while the tone plays and the GR needle is back at
// rest, pixel for pixel, once the transport stops.
TEST (NeedleMeters, TheFaceNeedlesFollowItsProcessor)
{
    Playing<MeterFace> face (48000.0, 480);
    const auto gr = face.area ("grWindow");
    const auto vu = face.area ("vuWindow");

    face.play (2000.0, 1000.0 / 30.0);
    EXPECT_FALSE (facetest::sameImages (face.area ("grWindow"), gr));
    EXPECT_FALSE (facetest::sameImages (face.area ("vuWindow"), vu));

    face.run (3000.0, 1000.0 / 30.0, false);
    EXPECT_TRUE (facetest::sameImages (face.area ("grWindow"), gr));
}

// 8192 samples at 44.1 kHz arrive every 186 ms, eleven ticks apart at 60 Hz; between blocks the
// needles must hold, not drop to rest and jump back.
TEST (NeedleMeters, StayLiveBetweenLargeHostBlocks)
{
    Playing<Meters> m (44100.0, 8192);
    m.play (1500.0, 16.0);

    const float gr = m.meters.grAngle();
    const float vu = m.meters.vuAngle();
    ASSERT_GT (gr, grRest + 0.7f * (grFull - grRest));
    ASSERT_GT (vu, vuMinus20);

    float lowestGr = gr, lowestVu = vu;
    m.play (3000.0, 16.0,
            [&]
            {
                lowestGr = std::min (lowestGr, m.meters.grAngle());
                lowestVu = std::min (lowestVu, m.meters.vuAngle());
            });

    EXPECT_GT (lowestGr, gr - 1.0f);
    EXPECT_GT (lowestVu, vu - 1.0f);
}
} // namespace
