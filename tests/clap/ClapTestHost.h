#pragma once

// A small CLAP host for the tests: it loads the built Tarnwick.clap with dlopen and offers the
// host side of the extensions the plug-in asks for. It links no JUCE; the plug-in brings its own.

#include "clap/ClapAbi.h"

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The loaded shared object, kept for the life of the test process.
struct ClapLibrary
{
    static const char* path();
    static const clapabi::PluginEntry& entry();
};

// The factory, with the entry initialised for as long as this object lives.
class FactoryScope
{
public:
    FactoryScope();
    ~FactoryScope();
    const clapabi::PluginFactory& factory() const { return *pluginFactory; }

private:
    const clapabi::PluginFactory* pluginFactory = nullptr;
};

class TestHost
{
public:
    TestHost();
    TestHost (const TestHost&) = delete;
    TestHost& operator= (const TestHost&) = delete;

    const clapabi::Host* get() const { return &host; }

    // What the plug-in asked of the host.
    int paramRescans = 0;
    std::uint32_t lastRescanFlags = 0;
    int flushRequests = 0;
    int restartRequests = 0;
    int callbackRequests = 0;
    int dirtyMarks = 0;                          // clap_host_state.mark_dirty, on the host's main thread
    int dirtyMarksOffMainThread = 0;             // the same anywhere else, which CLAP forbids
    std::map<clapabi::Id, std::uint32_t> timers; // id -> period in ms
    std::map<int, std::uint32_t> fds;            // fd -> flags

    bool lendsTimers = true;
    bool lendsFds = true;

private:
    static TestHost& from (const clapabi::Host*);

    clapabi::Host host {};
    clapabi::HostParams params {};
    clapabi::HostLatency latency {};
    clapabi::HostState state {};
    clapabi::HostTimerSupport timerSupport {};
    clapabi::HostPosixFdSupport fdSupport {};
    clapabi::HostGui gui {};
    clapabi::Id nextTimerId = 1;
    std::thread::id mainThread = std::this_thread::get_id();
};

// Events handed to the plug-in: parameter values, in time order.
class InputEventList
{
public:
    InputEventList();
    void addValue (std::uint32_t time, clapabi::Id id, double value, void* cookie = nullptr,
                   std::uint16_t space = clapabi::coreEventSpace);
    const clapabi::InputEvents* get() const { return &list; }

private:
    std::vector<clapabi::ParamValueEvent> events;
    clapabi::InputEvents list {};
};

// Events the plug-in sends: copies of their headers and, for values, the value.
class OutputEventList
{
public:
    struct Event
    {
        std::uint16_t type;
        std::uint32_t time;
        clapabi::Id id;
        double value;
    };

    OutputEventList();
    const clapabi::OutputEvents* get() const { return &list; }
    std::vector<Event> events;

private:
    clapabi::OutputEvents list {};
};

// Streams that move at most maxPerCall bytes per call, as hosts may.
class MemoryOutputStream
{
public:
    explicit MemoryOutputStream (std::size_t maxPerCall = SIZE_MAX);
    const clapabi::OutputStream* get() const { return &stream; }
    std::vector<std::uint8_t> bytes;

private:
    std::size_t maxPerCall;
    clapabi::OutputStream stream {};
};

class MemoryInputStream
{
public:
    // failAt: an error (-1) is returned once this many bytes have been read.
    MemoryInputStream (std::vector<std::uint8_t> data, std::size_t maxPerCall, std::size_t failAt = SIZE_MAX);
    const clapabi::InputStream* get() const { return &stream; }

private:
    std::vector<std::uint8_t> data;
    std::size_t position = 0, maxPerCall, failAt;
    clapabi::InputStream stream {};
};

// One created and initialised plug-in instance.
class PluginInstance
{
public:
    PluginInstance (const clapabi::PluginFactory& factory, TestHost& host);
    ~PluginInstance();
    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
    const clapabi::PluginState* state = nullptr;
    const clapabi::PluginAudioPorts* audioPorts = nullptr;
    const clapabi::PluginAudioPortsConfig* audioPortsConfig = nullptr;
    const clapabi::PluginLatency* latency = nullptr;
    const clapabi::PluginGui* gui = nullptr;
    const clapabi::PluginTimerSupport* timerSupport = nullptr;
    const clapabi::PluginPosixFdSupport* fdSupport = nullptr;

    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();

    std::vector<clapabi::ParamInfo> parameterInfos() const;
    double value (clapabi::Id id) const;
    void setByFlush (clapabi::Id id, double value) const;

    // Runs one block in place (outputs == inputs) or from separate input buffers.
    std::int32_t process (std::vector<std::vector<float>>& outputs, const std::vector<std::vector<float>>* inputs,
                          std::uint32_t frames, const InputEventList* in = nullptr, OutputEventList* out = nullptr);

private:
    bool active = false;
    bool processing = false;
    std::int64_t steadyTime = 0;
};

// The parameter's CLAP ID as the plug-in derives it: the 32-bit hash of its string ID
// (31 * hash + character, as JUCE's String::hashCode computes it).
clapabi::Id expectedParameterId (const std::string& parameterId);
