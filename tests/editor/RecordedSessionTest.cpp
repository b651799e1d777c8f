#include "FaceFixture.h"
#include "WindowImage.h"
#include "editor/DragHandle.h"
#include "editor/LayoutDefaults.h"
#include "processor/dsp/KernelDispatch.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A scripted session of the face played on the test clock with a fixed seed, every frame as a
// window would show it hashed and held against the frames recorded before: a change of shape
// must not move a single pixel. Set TARNWICK_RECORD_FACE_SESSION=1 to write the recordings anew
// (only with a change that is meant to change the face).
//
// The needles' frames during the tone depend on the compressor's detector, whose span kernels
// round differently for each instruction set; those frames are kept per kernel set. The session
// is played once for every set the kernels' dispatch can take, each forced in turn, so that every
// machine holds the frames of every set it can run.
//
// TARNWICK_SESSION_PICTURE=n saves frame n as a picture; TARNWICK_SESSION_DUMP=folder (with
// TARNWICK_SESSION_DUMP_FROM=n) writes every frame from n on, raw, for tools/compare-frames.

namespace
{
using facetest::Face;

// The instruction set the span kernels take with the registers limited to those given.
std::string kernelSet()
{
    const auto available = xsimd::available_architectures();
    switch (tarnwick::kernelRegisters())
    {
        case tarnwick::EnabledRegisters::avx512:
            if (available.avx512bw)
                return "avx512bw";
            [[fallthrough]];
        case tarnwick::EnabledRegisters::avx:
            if (available.fma3_avx2)
                return "fma3-avx2";
            [[fallthrough]];
        case tarnwick::EnabledRegisters::sse: break;
    }
    return "sse2";
}

// The kernels limited to a set for the life of a test, as the system had them after.
struct KernelSetForced
{
    explicit KernelSetForced (tarnwick::EnabledRegisters widest) { tarnwick::limitKernelRegisters (widest); }
    ~KernelSetForced() { tarnwick::limitKernelRegisters (tarnwick::EnabledRegisters::avx512); }
};

// FNV-1a over a picture's pixels, eight bytes at a time.
std::uint64_t hashOf (const juce::Image& image)
{
    std::uint64_t h = 14695981039346656037ull;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y);
        const auto bytes = static_cast<size_t> (data.width * data.pixelStride);

        for (size_t i = 0; i + 8 <= bytes; i += 8)
        {
            std::uint64_t word = 0;
            std::memcpy (&word, line + i, 8);
            h = (h ^ word) * 1099511628211ull;
        }
    }

    return h;
}

template <typename Wanted>
Wanted* findChild (juce::Component& root, const std::function<bool (Wanted&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && matches (*wanted))
            return wanted;

        if (auto* found = findChild<Wanted> (*child, matches))
            return found;
    }

    return nullptr;
}

// The session: a face in a window, its frames hashed as they are painted.
class Session
{
public:
    Session (int width, int height) : size (juce::String (width) + "x" + juce::String (height))
    {
        face.show();
        face.editor->setSize (width, height);
        window = std::make_unique<facetest::WindowImage> (*face.editor);
        frame ("open");
    }

    // A design point of the face as it opens (the plates in their home order) in window pixels.
    juce::Point<float> at (juce::Point<float> design) const
    {
        const auto box = face.editor->letterbox();
        const float s = face.editor->designScale();
        return { static_cast<float> (box.getX()) + design.x * s, static_cast<float> (box.getY()) + design.y * s };
    }

    juce::Point<float> centreOf (const char* layoutName) const
    {
        return at (facetest::designRect (layoutName).getCentre());
    }

    // Ticks for that long at that step, processing audio before each tick while a tone plays.
    void run (const juce::String& label, double milliseconds, double step)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += step)
        {
            if (toneLevel > 0.0f)
                playTone (step);

            face.tick (step);
            frame (label);
        }
    }

    void frame (const juce::String& label)
    {
        window->paintRequested();
        const auto line = label + " " + juce::String::toHexString (static_cast<juce::int64> (hashOf (window->picture)));
        (toneLevel > 0.0f || afterTone ? toneFrames : frames)
            .add (juce::String (frames.size() + toneFrames.size()) + " " + line);

        const int index = frames.size() + toneFrames.size() - 1;

        if (pictureAt == index)
            savePicture (window->picture, "session-" + size + "-frame.png");

        if (dumpFolder.isDirectory() && index >= dumpFrom)
            dumpFolder.getChildFile (size + "-" + juce::String (index) + ".raw")
                .replaceWithData (juce::Image::BitmapData (window->picture, juce::Image::BitmapData::readOnly).data,
                                  static_cast<size_t> (window->picture.getWidth() * window->picture.getHeight() * 4));
    }

    void startTone (float level)
    {
        face.processor.prepareToPlay (48000.0, 512);
        toneLevel = level;
        afterTone = true;
    }

    void stopTone() { toneLevel = 0.0f; }

    // A 1 kHz tone at the level, as many samples as the step's time holds, in blocks of 256.
    void playTone (double milliseconds)
    {
        int samples = juce::roundToInt (48.0 * milliseconds);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (samples > 0)
        {
            const int n = std::min (samples, 256);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i, ++phase)
            {
                const auto x = toneLevel
                               * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                               * static_cast<double> (phase) / 48000.0));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            face.processor.processBlock (buffer, midi);
            samples -= n;
        }
    }

    Face face;
    juce::String size;
    std::unique_ptr<facetest::WindowImage> window;
    juce::StringArray frames, toneFrames;
    float toneLevel = 0.0f;
    bool afterTone = false;
    juce::int64 phase = 0;
    int pictureAt = -1;
    juce::File dumpFolder;
    int dumpFrom = 0;
};

// Plays the whole session on a face of that size.
void playSession (Session& s)
{
    auto& face = s.face;

    // Idle: the creature blinks, glances and sways.
    s.run ("idle", 10000.0, 33.0);

    // Every logo toy, one after another, each clicked where its logo is.
    for (const auto* hit : { "logoHotpotHit", "logoSieveHit", "logoTollHit", "logoTiltHit", "logoViceHit" })
    {
        face.click (s.centreOf (hit));
        s.run (hit, 1600.0, 16.0);
    }

    // The Drive plate dragged by its grip below the Filters plate, and dropped.
    const auto grip = s.centreOf ("gripDrive");
    face.press (grip);
    s.run ("drag", 32.0, 16.0);

    for (int step = 1; step <= 8; ++step)
    {
        face.pointer (grip.translated (0.0f, static_cast<float> (step) * 12.0f * face.editor->designScale()),
                      juce::ModifierKeys::leftButtonModifier);
        s.run ("drag", 16.0, 16.0);
    }

    face.release (grip.translated (0.0f, 96.0f * face.editor->designScale()));
    s.run ("drop", 600.0, 16.0);

    // The host changes the order: the plates glide.
    face.setParameter ("order", 37.0f);
    s.run ("host order", 600.0, 16.0);

    // The keyboard moves the EQ up one place.
    auto* eqGrip = findChild<DragHandle> (*face.editor, [] (DragHandle& h) { return h.getTitle() == "EQ section"; });
    ASSERT_NE (eqGrip, nullptr);
    face.keyTo (*eqGrip, juce::KeyPress (juce::KeyPress::upKey));
    s.run ("key move", 600.0, 16.0);
    face.editor->unfocusAllComponents();
    s.run ("unfocused", 100.0, 33.0);

    // The LCD: a knob pressed, turned a little, released; the value stays for 2 s.
    face.setParameter ("order", 0.0f);
    s.run ("order back", 600.0, 16.0);
    const auto knob = s.centreOf ("knobDrive");
    face.press (knob);
    s.run ("lcd touched", 100.0, 16.0);
    face.pointer (knob.translated (0.0f, -20.0f), juce::ModifierKeys::leftButtonModifier);
    s.run ("lcd turned", 200.0, 16.0);
    face.release (knob.translated (0.0f, -20.0f));
    s.run ("lcd released", 2600.0, 33.0);

    // Stage 3 on through its spark bursts, then off.
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("drive_stage", 2.0f);
    s.run ("stage 3", 2500.0, 16.0);
    face.setParameter ("drive_in", 0.0f);
    s.run ("stage 3 off", 500.0, 33.0);

    // A loud tone through the compressor: both needles swing, then rest again.
    face.setParameter ("comp_in", 1.0f);
    face.setParameter ("comp_thr", -30.0f);
    s.startTone (0.5f);
    s.run ("tone", 1500.0, 16.0);
    s.stopTone();
    s.run ("tone stopped", 1500.0, 33.0);
}

juce::File recordingFile (const juce::String& name)
{
    return juce::File (TARNWICK_SOURCE_DIR).getChildFile ("tests/editor/recordings").getChildFile (name);
}

// Compares the frames with the recording of that name; writes it instead when asked to.
void holdAgainst (const juce::StringArray& frames, const juce::String& name, const Session& s)
{
    const auto file = recordingFile (name);

    if (std::getenv ("TARNWICK_RECORD_FACE_SESSION") != nullptr)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (frames.joinIntoString ("\n") + "\n");
        return;
    }

    if (! file.existsAsFile())
    {
        ADD_FAILURE() << "no recording " << file.getFullPathName();
        return;
    }

    juce::StringArray recorded;
    recorded.addLines (file.loadFileAsString().trimEnd());
    ASSERT_EQ (recorded.size(), frames.size()) << s.size << ": the session has another number of frames";

    for (int i = 0; i < frames.size(); ++i)
        ASSERT_EQ (recorded[i], frames[i]) << s.size << ": the first frame that differs (set "
                                           << "TARNWICK_SESSION_PICTURE to its number to save it)";
}

struct KernelSetCase
{
    const char* name;
    tarnwick::EnabledRegisters registers;
};

void PrintTo (const KernelSetCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecordedSession : public ::testing::TestWithParam<KernelSetCase>
{};

TEST_P (RecordedSession, EveryFrameAsRecorded)
{
    const KernelSetForced forced (GetParam().registers);
    if (kernelSet() != GetParam().name)
        GTEST_SKIP() << "this machine runs no " << GetParam().name << " (it runs " << kernelSet() << ")";

    const int sizes[][2] = { { 634, 840 }, { 1268, 1680 }, { 1000, 840 } };

    for (const auto& size : sizes)
    {
        Session s (size[0], size[1]);

        if (const char* picture = std::getenv ("TARNWICK_SESSION_PICTURE"))
            s.pictureAt = std::atoi (picture);

        // To set two builds' frames side by side, pixel by pixel: each frame from the given one
        // on, as raw ARGB, into an existing folder.
        if (const char* folder = std::getenv ("TARNWICK_SESSION_DUMP"))
        {
            s.dumpFolder = juce::File (folder);
            s.dumpFrom = juce::String (std::getenv ("TARNWICK_SESSION_DUMP_FROM")).getIntValue();
        }

        playSession (s);
        holdAgainst (s.frames, "face-session-" + s.size + ".txt", s);
        holdAgainst (s.toneFrames, "face-session-tone-" + s.size + "-" + kernelSet() + ".txt", s);
    }
}

INSTANTIATE_TEST_SUITE_P (KernelSets, RecordedSession,
                          ::testing::Values (KernelSetCase { "sse2", tarnwick::EnabledRegisters::sse },
                                             KernelSetCase { "fma3-avx2", tarnwick::EnabledRegisters::avx },
                                             KernelSetCase { "avx512bw", tarnwick::EnabledRegisters::avx512 }),
                          [] (const auto& testInfo)
                          {
                              std::string name = testInfo.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
} // namespace
