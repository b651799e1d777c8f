#pragma once

#include "clap/ClapAbi.h"
#include "clap/EmbeddedEditor.h"
#include "clap/HostEventLoop.h"
#include "clap/ParameterEventQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// One CLAP plug-in instance: the processor that JUCE's factory hook makes, mapped to CLAP the
// way JUCE's own wrappers map it to VST3 or LV2. The host talks to it through the C function
// tables below; each one finds this object through the plug-in's plugin_data. The life cycle
// and the audio are in ClapPlugin.cpp, each extension in the file named after it.
class ClapPlugin : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clapabi::Host& host, const clapabi::PluginDescriptor& descriptor);
    ~ClapPlugin() override;

    const clapabi::Plugin* getClapPlugin() const noexcept { return &clapPlugin; }

    // The wrapped processor, for tests that act as its editor.
    juce::AudioProcessor& getProcessor() const noexcept { return *processor; }

private:
    // One per processor parameter, in the processor's order; its address is the CLAP cookie.
    struct Parameter
    {
        juce::RangedAudioParameter* parameter = nullptr;
        clapabi::Id id = 0;
        std::uint32_t flags = 0;
        // Set while the host's own value is being handed to the parameter, so that the change
        // is not echoed back to the host.
        std::atomic<bool> settingFromHost { false };
        // The face's gesture on this parameter, on the message thread: whether one is open, the
        // value it opened on, whether a value went out inside it, and whether it changed the
        // value (an edit, which the host must count as a change to its project).
        bool gestureOpen = false;
        double valueAtGestureBegin = 0.0;
        bool valueSentInGesture = false;
        bool editedInGesture = false;
    };

    enum class PortLayout : clapabi::Id
    {
        mono = 0,
        stereo = 1
    };

    static ClapPlugin& from (const clapabi::Plugin* plugin);

    // The plug-in's life cycle and its audio (ClapPlugin.cpp).
    bool init();
    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    clapabi::ProcessStatus process (const clapabi::Process& data);
    void renderRange (std::uint32_t numChannels, std::uint32_t start, std::uint32_t end) noexcept;
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Parameters (ClapParameters.cpp).
    void makeParameterSlots();
    Parameter* findParameter (clapabi::Id id, void* cookie) noexcept;
    void applyParameterEvent (const clapabi::EventHeader& event) noexcept;
    void sendQueuedChanges (const clapabi::OutputEvents* out) noexcept;
    void flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out) noexcept;
    static double plainValue (const juce::RangedAudioParameter& parameter);
    static float legalValue (const Parameter& slot, double value) noexcept;
    bool getParameterInfo (std::uint32_t index, clapabi::ParamInfo& info) const;
    bool valueToText (clapabi::Id id, double value, char* text, std::uint32_t capacity);
    bool textToValue (clapabi::Id id, const char* text, double& value);

    // Audio ports and their configurations (ClapAudioPorts.cpp).
    bool getAudioPort (std::uint32_t index, clapabi::AudioPortInfo& info) const;
    bool getAudioPortsConfig (std::uint32_t index, clapabi::AudioPortsConfig& config) const;
    bool selectAudioPortsConfig (clapabi::Id id);

    // State (ClapState.cpp).
    bool saveState (const clapabi::OutputStream& stream);
    bool loadState (const clapabi::InputStream& stream);

    // Editor, with the timer and fd support that run its event loop (ClapGui.cpp).
    bool createEditor (const char* api, bool isFloating);

    // Changes that come from the editor (or anything else but the host); the parameters' own
    // are queued for the host in ClapParameters.cpp.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void queueChange (ParameterEventQueue::Item item);
    void markDirty();

    static const clapabi::PluginAudioPorts audioPortsExtension;
    static const clapabi::PluginAudioPortsConfig audioPortsConfigExtension;
    static const clapabi::PluginParams paramsExtension;
    static const clapabi::PluginState stateExtension;
    static const clapabi::PluginLatency latencyExtension;
    static const clapabi::PluginGui guiExtension;
    static const clapabi::PluginTimerSupport timerExtension;
    static const clapabi::PluginPosixFdSupport fdExtension;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const clapabi::Host& host;
    clapabi::Plugin clapPlugin {};
    std::unique_ptr<juce::AudioProcessor> processor;

    std::unique_ptr<Parameter[]> parameters;
    int numParameters = 0;
    std::vector<std::pair<clapabi::Id, int>> parameterIndexById; // sorted by id

    const clapabi::HostParams* hostParams = nullptr;
    const clapabi::HostLatency* hostLatency = nullptr;
    const clapabi::HostGui* hostGui = nullptr;
    const clapabi::HostState* hostState = nullptr;
    std::unique_ptr<HostEventLoop> eventLoop;
    std::unique_ptr<EmbeddedEditor> editor;

    ParameterEventQueue outgoing;
    std::atomic<bool> restoringState { false };
    std::atomic<bool> latencyChanged { false };
    std::atomic<bool> parameterInfoChanged { false };
    std::atomic<bool> dirtyToMark { false };

    PortLayout portLayout = PortLayout::stereo;
    bool active = false;
    juce::MidiBuffer midi;
    std::vector<float*> channelPointers;

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
